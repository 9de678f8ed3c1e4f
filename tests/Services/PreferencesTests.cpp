#include "Services/Preferences.h"

#include "Services/LocalizationManager.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class PreferencesStore : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.path() + u"/prefs.ini"_s;

    void writeFile(const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(PreferencesStore, ValuesSurviveAReopen)
{
    {
        Preferences preferences(path);
        preferences.setValue(u"largeFileSizeMB"_s, 20);
        preferences.setValue(u"autoPrune"_s, false);
        preferences.setValue(u"appLanguage"_s, u"zh-Hans"_s);
        preferences.setValue(u"recentRepositoryPaths"_s, QStringList{u"/a"_s, u"/b c"_s});
        preferences.sync();
    }
    Preferences preferences(path);
    EXPECT_EQ(preferences.integer(u"largeFileSizeMB"_s), 20);
    EXPECT_EQ(preferences.boolean(u"autoPrune"_s), false);
    EXPECT_EQ(preferences.string(u"appLanguage"_s), u"zh-Hans"_s);
    EXPECT_EQ(preferences.stringList(u"recentRepositoryPaths"_s), (QStringList{u"/a"_s, u"/b c"_s}));
}

TEST_F(PreferencesStore, MissingOrUnparsableValuesAreAbsent)
{
    writeFile("[General]\nsize=12a\nspaced= 12\nhalf=1.5\nflag=yes\nempty=\nneg=-3\n");
    Preferences preferences(path);
    EXPECT_EQ(preferences.integer(u"missing"_s), std::nullopt);
    EXPECT_EQ(preferences.integer(u"size"_s), std::nullopt);
    EXPECT_EQ(preferences.integer(u"half"_s), std::nullopt);
    EXPECT_EQ(preferences.integer(u"empty"_s), std::nullopt);
    EXPECT_EQ(preferences.integer(u"neg"_s), -3);
    EXPECT_EQ(preferences.boolean(u"flag"_s), std::nullopt);
    EXPECT_EQ(preferences.boolean(u"missing"_s), std::nullopt);
    EXPECT_EQ(preferences.real(u"half"_s), 1.5);
    EXPECT_EQ(preferences.string(u"missing"_s), std::nullopt);
    EXPECT_EQ(preferences.string(u"empty"_s), u""_s);
}

TEST_F(PreferencesStore, RemoveMakesAValueAbsent)
{
    Preferences preferences(path);
    preferences.setValue(u"gitBinaryPath"_s, u"/usr/bin/git"_s);
    EXPECT_TRUE(preferences.contains(u"gitBinaryPath"_s));
    preferences.remove(u"gitBinaryPath"_s);
    EXPECT_FALSE(preferences.contains(u"gitBinaryPath"_s));
    EXPECT_EQ(preferences.string(u"gitBinaryPath"_s), std::nullopt);
}

// The shared store is one object for the life of the process: pointing it at another file must
// not leave a reference taken earlier dangling (the localisation manager keeps one).
class SharedPreferences : public PreferencesStore
{
protected:
    ~SharedPreferences() override { Preferences::setSharedFilePath(original); }

    const QString original = Preferences::shared().filePath();
};

TEST_F(SharedPreferences, RepointingKeepsTheObjectAndReadsTheNewFile)
{
    writeFile("[General]\nlargeFileSizeMB=42\n");
    Preferences &before = Preferences::shared();

    Preferences::setSharedFilePath(path);

    EXPECT_EQ(&Preferences::shared(), &before);
    EXPECT_EQ(before.filePath(), path);
    EXPECT_EQ(before.integer(u"largeFileSizeMB"_s), 42);
}

TEST_F(SharedPreferences, AManagerMadeBeforeRepointingWritesToTheNewFile)
{
    LocalizationManager manager(Preferences::shared());

    Preferences::setSharedFilePath(path);
    manager.setLanguage(u"zh-Hans"_s);
    Preferences::shared().sync();

    EXPECT_EQ(Preferences(path).string(u"appLanguage"_s), u"zh-Hans"_s);
}
