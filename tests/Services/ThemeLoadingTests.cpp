/*
 * Exercises theme loading from a folder, from a single file and from the ordered list of built-in
 * sources, using files in temporary folders. Most inputs derive from the shipped theme: themeBytes
 * swaps its id, paddedTheme stretches it, and writeFile puts the bytes on disk. Folder results are
 * compared by id through sortedIds, so the order of loading does not matter, and a
 * RecordingLogSink created before the load captures what was logged.
 */
#include "Services/ThemeEngine.h"

#include "support/RecordingLogSink.h"
#include "support/ThemePrinters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QByteArray shippedBytes()
{
    QFile file(u":/Themes/tovik.theme.json"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shipped file with another id.
QByteArray themeBytes(const QString &id)
{
    QJsonObject object = QJsonDocument::fromJson(shippedBytes()).object();
    object.insert(u"id"_s, id);
    return QJsonDocument(object).toJson();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A fatal assertion leaves just this helper: the test is marked failed, but its next statement
    // still runs. The file is closed, and so flushed, when it goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QStringList sortedIds(const QList<Theme> &themes)
{
    QStringList ids;
    for (const Theme &theme : themes)
        ids.append(theme.id);
    // Sorting hides the order of loading but keeps duplicates: files with ids x, a, x give a, x,
    // x.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(ThemeLoading, ShippedFileMatchesTheCompiledInFallback)
{
    // Two transcriptions of the same colours and fonts, one in JSON, one in code.
    const Theme shipped(ThemeJSON::fromJson(shippedBytes()), true);
    const Theme fallback = ThemeEngine::fallbackTheme();
    EXPECT_EQ(shipped.colors, fallback.colors);
    EXPECT_EQ(shipped.fonts, fallback.fonts);
    EXPECT_EQ(shipped, fallback);
    EXPECT_EQ(fallback.colors.graph.lanePalette.size(), 8);
    EXPECT_EQ(fallback.colors.graph.lanePalette.first().hex(), u"#007AFF"_s);
    EXPECT_EQ(fallback.colors.graph.lanePalette.last().hex(), u"#FF3B30"_s);
    EXPECT_EQ(fallback.fonts, ThemeFonts::defaults());
}

TEST(ThemeLoading, ReadsEveryJsonEntryOfAFolderAndLogsEachBadOne)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"a.json"_s), themeBytes(u"a"_s));
    writeFile(dir.filePath(u"b.JSON"_s), themeBytes(u"b"_s));
    // Its id repeats the one in x.theme.json: loading takes ids from the content and does not drop
    // duplicates.
    writeFile(dir.filePath(u"y.json"_s), themeBytes(u"x"_s));
    writeFile(dir.filePath(u"x.theme.json"_s), themeBytes(u"x"_s));
    writeFile(dir.filePath(u"notes.txt"_s), themeBytes(u"n"_s));
    writeFile(dir.filePath(u"broken.json"_s), "{\"id\": \"broken\"");
    writeFile(dir.filePath(u"._x.json"_s), "\x00\x05\x16\x07");
    // A folder whose name ends in .json: it matches by name but cannot be read as a file, and the
    // theme inside it is not picked up.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"more.json"_s));
    writeFile(dir.filePath(u"more.json/c.json"_s), themeBytes(u"c"_s));

    RecordingLogSink sink;
    const QList<Theme> themes = ThemeEngine::loadThemes(dir.path(), false);

    // b.JSON is left out because the suffix match is case-sensitive, and notes.txt because of its
    // suffix; neither leads to an error line.
    EXPECT_EQ(sortedIds(themes), (QStringList{u"a"_s, u"x"_s, u"x"_s}));
    for (const Theme &theme : themes)
        EXPECT_FALSE(theme.isBuiltIn);
    const QStringList errors = sink.lines(u"app"_s, Log::Level::error);
    // The three are broken.json, ._x.json and the folder more.json.
    EXPECT_EQ(errors.filter(u"op=theme.load reason="_s).size(), 3) << errors.join(u'\n').toStdString();
    // Reasons are made safe: no folder of this machine reaches the log.
    for (const QString &line : errors)
        EXPECT_FALSE(line.contains(dir.path())) << line.toStdString();
}

TEST(ThemeLoading, AMissingFolderGivesNothingQuietly)
{
    QTemporaryDir dir;
    RecordingLogSink sink;
    EXPECT_TRUE(ThemeEngine::loadThemes(dir.filePath(u"absent"_s), false).isEmpty());
    writeFile(dir.filePath(u"file"_s), themeBytes(u"a"_s));
    EXPECT_TRUE(ThemeEngine::loadThemes(dir.filePath(u"file"_s), false).isEmpty());
    EXPECT_TRUE(sink.records().isEmpty());
}

TEST(ThemeLoading, OneFileGivesItsThemeOrNothingWithALogLine)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"good.json"_s), themeBytes(u"good"_s));
    writeFile(dir.filePath(u"bad.json"_s), "[]");
    RecordingLogSink sink;

    const std::optional<Theme> good = ThemeEngine::loadTheme(dir.filePath(u"good.json"_s), true);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->id, u"good"_s);
    EXPECT_TRUE(good->isBuiltIn);
    EXPECT_TRUE(sink.records().isEmpty());

    EXPECT_EQ(ThemeEngine::loadTheme(dir.filePath(u"bad.json"_s), true), std::nullopt);
    // Unlike an absent folder, an absent file asked for by its path is an error and gets its own
    // log line.
    EXPECT_EQ(ThemeEngine::loadTheme(dir.filePath(u"absent.json"_s), true), std::nullopt);
    const QStringList errors = sink.lines(u"app"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.first(),
              u"op=theme.load reason=Invalid theme file: wrong type at the top level (expected an object)"_s);
}

// JSON allows any amount of white space, so the padded file is still a valid theme.
QByteArray paddedTheme(const QString &id, qint64 size)
{
    QByteArray bytes = themeBytes(id);
    // The size must be at least the theme's own length. A theme of 6,000 bytes padded to 5,000,000
    // gets 4,994,000 spaces.
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

TEST(ThemeLoading, AFileOverTheSizeLimitIsRefusedUnreadWithALogLine)
{
    QTemporaryDir dir;
    // The limit is inclusive: a file of exactly maxThemeFileBytes loads, and one byte more is
    // refused.
    writeFile(dir.filePath(u"limit.json"_s), paddedTheme(u"limit"_s, ThemeEngine::maxThemeFileBytes));
    writeFile(dir.filePath(u"over.json"_s), paddedTheme(u"over"_s, ThemeEngine::maxThemeFileBytes + 1));
    writeFile(dir.filePath(u"huge.json"_s), paddedTheme(u"huge"_s, 5 * 1000 * 1000));
    RecordingLogSink sink;

    EXPECT_EQ(sortedIds(ThemeEngine::loadThemes(dir.path(), false)), QStringList{u"limit"_s});
    QStringList errors = sink.lines(u"app"_s, Log::Level::error);
    errors.sort();
    // The message does not name the file, so over.json and huge.json give two identical lines.
    EXPECT_EQ(errors, QStringList(2, u"op=theme.load reason=Could not read the theme file: it is larger than 256 KB"_s));
}

// Gives a test the four folders that discovery looks through, in search order, all existing and
// without files.
class ThemeDiscovery : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Initialisers run in declaration order and folder() uses dir, so dir has to stay declared
    // above.
    ThemeEngine::BuiltInSources sources{folder(u"resources/Themes"_s), folder(u"resources"_s),
                                        folder(u"source/Themes"_s), folder(u"cwd/Themes"_s)};

    QString folder(const QString &name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }
};

TEST_F(ThemeDiscovery, ThePackagedThemesAreFoundFirstAndQuietly)
{
    RecordingLogSink sink;
    const QList<Theme> themes = ThemeEngine::discoverBuiltInThemes();
    ASSERT_FALSE(themes.isEmpty());
    EXPECT_EQ(themes.first().id, u"tovik"_s);
    EXPECT_TRUE(themes.first().isBuiltIn);
    EXPECT_TRUE(sink.records().isEmpty());
}

TEST_F(ThemeDiscovery, WithNothingAnywhereTheFallbackStandsAlone)
{
    // A bare theme.json does not count at the top level, where a name must end in .theme.json.
    writeFile(sources.resourceRoot + u"/theme.json"_s, themeBytes(u"not-a-theme-name"_s));
    RecordingLogSink sink;
    const QList<Theme> themes = ThemeEngine::discoverBuiltInThemes(sources);
    EXPECT_EQ(themes, QList<Theme>{ThemeEngine::fallbackTheme()});
    EXPECT_EQ(sink.lines(u"app"_s), (QStringList{u"op=theme.init reason=noThemeFilesFound fallback=true"_s}));
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::error).size(), 1);
}

TEST_F(ThemeDiscovery, TopLevelThemeFilesComeSecond)
{
    writeFile(sources.resourceFolder + u"/broken.json"_s, "{");
    writeFile(sources.resourceRoot + u"/one.theme.json"_s, themeBytes(u"one"_s));
    writeFile(sources.resourceRoot + u"/plain.json"_s, themeBytes(u"plain"_s));
    writeFile(sources.resourceRoot + u"/theme.json"_s, themeBytes(u"bare"_s));
    writeFile(sources.resourceRoot + u"/Two.Theme.json"_s, themeBytes(u"two"_s));
    writeFile(sources.sourceTreeFolder + u"/dev.json"_s, themeBytes(u"dev"_s));
    const QList<Theme> themes = ThemeEngine::discoverBuiltInThemes(sources);
    // The broken Themes folder yields nothing, so the top level is tried. There plain.json,
    // theme.json and Two.Theme.json fail the case-sensitive .theme.json match, and dev.json is not
    // reached because one theme was found.
    EXPECT_EQ(sortedIds(themes), QStringList{u"one"_s});
}

TEST_F(ThemeDiscovery, ABrokenThemesFolderFallsThroughToTheSourceTree)
{
    writeFile(sources.resourceFolder + u"/broken.json"_s, "{");
    writeFile(sources.sourceTreeFolder + u"/dev.json"_s, themeBytes(u"dev"_s));
    writeFile(sources.sourceTreeFolder + u"/dev2.theme.json"_s, themeBytes(u"dev2"_s));
    writeFile(sources.workingDirectoryFolder + u"/cwd.json"_s, themeBytes(u"cwd"_s));
    RecordingLogSink sink;

    const QList<Theme> themes = ThemeEngine::discoverBuiltInThemes(sources);

    // Both files of the source tree are taken, with or without .theme in the name; the search then
    // stops, so cwd.json adds nothing.
    EXPECT_EQ(sortedIds(themes), (QStringList{u"dev"_s, u"dev2"_s}));
    for (const Theme &theme : themes)
        EXPECT_TRUE(theme.isBuiltIn);
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::info).contains(u"op=theme.init count=2 source=sourceTree"_s));
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::error).filter(u"op=theme.load"_s).size(), 1);
}

TEST_F(ThemeDiscovery, TheWorkingDirectoryFolderIsTheLastSource)
{
    // The first two folders hold no themes and the third is now gone, which leaves the working
    // directory; its themes are logged under source=sourceTree as well.
    QDir(sources.sourceTreeFolder).removeRecursively();
    writeFile(sources.workingDirectoryFolder + u"/cwd.json"_s, themeBytes(u"cwd"_s));
    RecordingLogSink sink;
    EXPECT_EQ(sortedIds(ThemeEngine::discoverBuiltInThemes(sources)), QStringList{u"cwd"_s});
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::info).contains(u"op=theme.init count=1 source=sourceTree"_s));
}

TEST(ThemeLoading, RemovingAnIdKeepsTheOthersInOrder)
{
    const auto named = [](const QString &id) {
        Theme theme = ThemeEngine::fallbackTheme();
        theme.id = id;
        return theme;
    };
    QList<Theme> themes{named(u"a"_s), named(u"x"_s), named(u"b"_s), named(u"x"_s), named(u"c"_s)};
    // All entries with the id go, not just the first: a, x, b, x, c becomes a, b, c. An id that no
    // theme carries, as in the second call, changes nothing.
    ThemeEngine::removeThemes(themes, u"x"_s);
    EXPECT_EQ(themes, (QList<Theme>{named(u"a"_s), named(u"b"_s), named(u"c"_s)}));
    ThemeEngine::removeThemes(themes, u"X"_s);
    EXPECT_EQ(themes, (QList<Theme>{named(u"a"_s), named(u"b"_s), named(u"c"_s)}));
}

} // namespace
