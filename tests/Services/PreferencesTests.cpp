/*
 * Tests the preference store over a temporary ini file: typed reads, removal, change signals
 * across threads and the switch of the shared store to another file. Typed reads return an
 * optional, so a missing or unparsable value stays distinct from a real one. The shared-store
 * fixture builds on the plain one and puts the original file path back afterwards, since the
 * shared object outlives each test.
 */
#include "Services/Preferences.h"

#include "Services/LocalizationManager.h"
#include "Services/PreferencesNotifier.h"

#include <QtCore/QFile>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

class PreferencesStore : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Must follow dir, because it is built from it at initialisation. The file does not exist
    // until a test writes it.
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
        // The inner scope destroys this store, so the values read below come from the file and not
        // from its memory.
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
    // Parsing must take the whole text: "12a" does not give 12, and "1.5" does not give the
    // integer 1 but does read as a real. "yes" is not accepted as a boolean. An empty value is no
    // integer, yet it is present as an empty string.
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

TEST_F(PreferencesStore, EveryWriteAndRemovalAnnouncesItsKeyOnceTheValueIsReadable)
{
    Preferences preferences(path);
    QStringList seen;
    QObject receiver;
    // The slot reads the store while handling the signal. Were the signal sent before the write,
    // the first entry would be "appearance=<absent>". Writing an equal value and removing an
    // unknown key both still announce, so receivers must cope with signals that change nothing.
    QObject::connect(preferences.notifier(), &PreferencesNotifier::valueChanged, &receiver,
                     [&](const QString &key) {
                         seen.append(key + u'=' + preferences.string(key).value_or(u"<absent>"_s));
                     });
    preferences.setValue(u"appearance"_s, u"dark"_s);
    preferences.setValue(u"appearance"_s, u"dark"_s);
    preferences.remove(u"appearance"_s);
    preferences.remove(u"never-set"_s);
    EXPECT_EQ(seen, (QStringList{u"appearance=dark"_s, u"appearance=dark"_s, u"appearance=<absent>"_s,
                                 u"never-set=<absent>"_s}));
}

// A write on a worker thread must not run a GUI receiver on that thread.
TEST_F(PreferencesStore, AWriteOnAnotherThreadReachesTheReceiverOnItsOwnThread)
{
    Preferences preferences(path);
    QObject receiver;
    QList<QThread *> threads;
    QObject::connect(preferences.notifier(), &PreferencesNotifier::valueChanged, &receiver,
                     [&](const QString &) { threads.append(QThread::currentThread()); });
    // The receiver belongs to the test's thread, so a signal emitted on this one is queued and not
    // run in place.
    std::thread writer([&] { preferences.setValue(u"appearance"_s, u"light"_s); });
    writer.join();
    // After the join the signal has been sent, so an empty list shows that the slot did not run on
    // the writer thread. sendPostedEvents then delivers it here, without an event loop.
    EXPECT_TRUE(threads.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(threads, QList<QThread *>{receiver.thread()});
}

// The shared store is one object for the life of the process: pointing it at another file must
// not leave a reference taken earlier dangling (the localisation manager keeps one).
class SharedPreferences : public PreferencesStore
{
protected:
    // Runs before the base fixture deletes its temporary folder, so the shared store is not left
    // pointing into a removed directory.
    ~SharedPreferences() override { Preferences::setSharedFilePath(original); }

    // Read when the fixture is built, before the test body can repoint the store.
    const QString original = Preferences::shared().filePath();
};

TEST_F(SharedPreferences, RepointingKeepsTheObjectAndReadsTheNewFile)
{
    writeFile("[General]\nlargeFileSizeMB=42\n");
    Preferences &before = Preferences::shared();

    Preferences::setSharedFilePath(path);

    // The address must be the same, and the earlier reference must read 42 from the new file
    // without being fetched again.
    EXPECT_EQ(&Preferences::shared(), &before);
    EXPECT_EQ(before.filePath(), path);
    EXPECT_EQ(before.integer(u"largeFileSizeMB"_s), 42);
}

TEST_F(SharedPreferences, AManagerMadeBeforeRepointingWritesToTheNewFile)
{
    LocalizationManager manager(Preferences::shared());

    Preferences::setSharedFilePath(path);
    manager.setLanguage(u"zh-Hans"_s);
    // The check below opens a separate store on the same file, so the value has to be on disk
    // first.
    Preferences::shared().sync();

    EXPECT_EQ(Preferences(path).string(u"appLanguage"_s), u"zh-Hans"_s);
}
