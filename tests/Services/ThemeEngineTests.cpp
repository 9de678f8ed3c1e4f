/*
 * Exercises the theme engine against real files: an ini store, a folder of user themes and two
 * built-in themes, all inside one temporary directory. Two ids run through the tests and must not
 * be mixed up: the palette id behind tokens(), stored as tovikThemeID, and the theme file id
 * behind currentTheme(), stored as selectedThemeID. Tests put files and stored values in place,
 * build an engine, drive it, then compare its state with the store on disk, the log lines, the
 * usage signals and the Qt signals. An edit runs from saveSnapshot() through preview() to commit()
 * or revert().
 */
#include "Services/ThemeEngine.h"

#include "Models/ThemeDecodeError.h"
#include "Models/ThemeError.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"

#include "support/RecordingLogSink.h"
#include "support/TestThemeEngine.h"
#include "support/ThemePrinters.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// If the resource cannot be opened the result is empty, and themeBytes() would then build an
// object holding nothing but an id and a name.
QByteArray shippedBytes()
{
    QFile file(u":/Themes/tovik.theme.json"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shipped theme under another id and name.
QByteArray themeBytes(const QString &id, const QString &name = u"Named"_s)
{
    QJsonObject object = QJsonDocument::fromJson(shippedBytes()).object();
    object.insert(u"id"_s, id);
    object.insert(u"name"_s, name);
    // The indented form opens with a brace and a line break, which the import test relies on when
    // it splices an extra key in.
    return QJsonDocument(object).toJson();
}

// Missing parent folders are created first. ASSERT_TRUE returns from this helper only, so after a
// failed open the test is marked failed but the calling test runs on. The bytes are on disk once
// the QFile goes out of scope, before the caller continues.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A file that is missing or cannot be opened reads as empty bytes, so comparing with non-empty
// content also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList idsOf(const QList<Theme> &themes)
{
    QStringList ids;
    for (const Theme &theme : themes)
        ids.append(theme.id);
    return ids;
}

// Every file under a folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden and system entries are listed too, so that a leftover temporary file shows up when
    // listings from before and after an operation are compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the callers compare whole lists.
    files.sort();
    return files;
}

// A temporary store, a temporary themes folder and built-in themes "tovik" and "shoq" in a
// folder of their own; every log line, with private values shown, and every usage signal.
class ThemeEngineTest : public testing::Test
{
protected:
    // Declared first because the paths and folders below are initialised from it in declaration
    // order. It is also destroyed last, after the store that keeps its file inside.
    QTemporaryDir dir;
    QString storePath = dir.filePath(u"Tovik.ini"_s);
    QString themesFolder = dir.filePath(u"user/Themes"_s);
    ThemeEngine::BuiltInSources sources{folder(u"builtin"_s), folder(u"resources"_s), QString(), QString()};
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    std::unique_ptr<Preferences> store;
    std::unique_ptr<RecordingLogSink> sink;

    void SetUp() override
    {
        // Both files go to the resource folder; the built-in folder exists but stays empty. The
        // tests expect tovik to be the first built-in theme, the one to fall back on, and shoq to
        // be the last.
        writeFile(sources.resourceFolder + u"/tovik.theme.json"_s, themeBytes(u"tovik"_s, u"Tovik"_s));
        writeFile(sources.resourceFolder + u"/shoq.theme.json"_s, themeBytes(u"shoq"_s, u"Shoq"_s));
        // This switch is global, not part of the fixture, so TearDown has to turn it off again or
        // it would carry over into later tests.
        Log::setShowsPrivateData(true);
        sink = std::make_unique<RecordingLogSink>();
        initializeUsageAnalytics(u"test"_s, usage);
        // Starting usage analytics may log lines of its own; emptying the sink afterwards keeps
        // them out of the lines a test compares.
        sink->clear();
        store = std::make_unique<Preferences>(storePath);
    }

    void TearDown() override
    {
        sink.reset();
        Log::setShowsPrivateData(false);
        resetUsageAnalyticsForTesting();
    }

    QString folder(const QString &name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    // Every call builds a fresh engine on the same store and folders, so a second call in a test
    // acts like a restart of the application. Stored values and theme files that the engine should
    // start with must be written before the call.
    std::unique_ptr<ThemeEngine> makeEngine()
    {
        return std::make_unique<ThemeEngine>(*store, themesFolder, sources);
    }

    // What the store holds on disk.
    std::map<QString, QString> storedKeys()
    {
        // Values still held in memory have to reach the ini file before the second QSettings reads
        // it. Callers compare the whole map, so a key that should not have been written fails a
        // test just as a wrong value does.
        store->sync();
        QSettings file(storePath, QSettings::IniFormat);
        std::map<QString, QString> keys;
        for (const QString &key : file.allKeys())
            keys[key] = file.value(key).toString();
        return keys;
    }

    QStringList appLines() const { return sink->lines(u"app"_s); }

    QStringList signalNames() const
    {
        QStringList names;
        for (const auto &signal : usage->receivedSignals())
            names.append(signal.name);
        return names;
    }

    // Call this after makeEngine() to leave the start-up line out of the expectations. Analytics
    // is restarted with a new client, and the member has to point to that same client or
    // signalNames() would read the old one. The second clear drops whatever the restart itself
    // logged. Counts of a QSignalSpy are not touched.
    void clearRecords()
    {
        sink->clear();
        resetUsageAnalyticsForTesting();
        usage = std::make_shared<RecordingUsageAnalyticsClient>();
        initializeUsageAnalytics(u"test"_s, usage);
        sink->clear();
    }
};

TEST_F(ThemeEngineTest, AnEmptyStoreStartsWithTheDefaultsAndWritesNothing)
{
    const auto engine = makeEngine();

    EXPECT_EQ(engine->fontSizeOffset(), 0);
    EXPECT_EQ(engine->monoFontFamily(), std::nullopt);
    EXPECT_EQ(engine->uiFontFamily(), std::nullopt);
    // The saved palette id is dala while the current theme id is tovik: the defaults already
    // differ, as one names a palette and the other a theme file.
    EXPECT_EQ(engine->savedThemeID(), u"dala"_s);
    EXPECT_EQ(engine->pendingThemeID(), std::nullopt);
    EXPECT_EQ(engine->snapshot(), std::nullopt);
    EXPECT_EQ(engine->refreshID(), 0);
    EXPECT_EQ(engine->currentTheme().id, u"tovik"_s);
    EXPECT_EQ(engine->currentTheme().name, u"Tovik"_s);
    EXPECT_TRUE(engine->currentTheme().isBuiltIn);
    EXPECT_EQ(engine->tokens(ColorScheme::dark), TovikTheme::dala().palette.dark);
    EXPECT_EQ(engine->tokens(ColorScheme::light), TovikTheme::dala().palette.light);
    // The themes folder is created at start, even though nothing is written to the store.
    EXPECT_TRUE(QFileInfo(themesFolder).isDir());
    EXPECT_TRUE(engine->externalThemes().isEmpty());

    EXPECT_TRUE(storedKeys().empty());
    EXPECT_EQ(appLines(), QStringList{u"op=theme.init builtIn=2 external=0 activeId=tovik"_s});
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
}

TEST_F(ThemeEngineTest, StoredValuesAreReadAndUnknownIdsLeftAlone)
{
    store->setValue(u"themeFontSize"_s, 2.5);
    store->setValue(u"themeMonoFontFamily"_s, u"Iosevka"_s);
    // An empty family is a value of its own: it must read back as an empty string, whereas a key
    // that was never set reads as nullopt.
    store->setValue(u"themeUIFontFamily"_s, u""_s);
    store->setValue(u"tovikThemeID"_s, u"no-such-palette"_s);
    store->setValue(u"selectedThemeID"_s, u"no-such-theme"_s);
    const auto before = storedKeys();

    const auto engine = makeEngine();

    EXPECT_EQ(engine->fontSizeOffset(), 2.5);
    EXPECT_EQ(engine->monoFontFamily(), u"Iosevka"_s);
    EXPECT_EQ(engine->uiFontFamily(), u""_s);
    // The unknown palette id is reported as stored, while tokens() falls back to dala and
    // currentTheme() to the first built-in theme. The store is compared afterwards because a
    // fallback must not overwrite the user's choice.
    EXPECT_EQ(engine->savedThemeID(), u"no-such-palette"_s);
    EXPECT_EQ(engine->tokens(ColorScheme::dark), TovikTheme::dala().palette.dark);
    EXPECT_EQ(engine->currentTheme(), engine->builtInThemes().first());
    EXPECT_EQ(storedKeys(), before);
}

TEST_F(ThemeEngineTest, AnOffsetThatIsNoNumberReadsAsZero)
{
    // QString's number conversion accepts "nan" and "inf", so checking that the conversion
    // succeeded is not enough; the value must also be finite. "large" covers text that does not
    // convert at all.
    for (const QString &text : {u"large"_s, u"nan"_s, u"inf"_s}) {
        store->setValue(u"themeFontSize"_s, text);
        EXPECT_EQ(makeEngine()->fontSizeOffset(), 0) << text.toStdString();
    }
}

TEST_F(ThemeEngineTest, LookupsFindBuiltInThemesBeforeTheUsersOwn)
{
    writeFile(themesFolder + u"/shoq.theme.json"_s, themeBytes(u"shoq"_s, u"My Shoq"_s));
    writeFile(themesFolder + u"/mine.json"_s, themeBytes(u"mine"_s, u"Mine"_s));
    store->setValue(u"selectedThemeID"_s, u"shoq"_s);
    {
        const auto engine = makeEngine();
        EXPECT_EQ(engine->currentTheme().name, u"Shoq"_s);
        EXPECT_TRUE(engine->currentTheme().isBuiltIn);
        // The user's shoq is still listed beside mine, so the count is 2; only the lookup by id
        // prefers the built-in one. The file mine.json also shows that a plain .json ending is
        // enough to be loaded.
        EXPECT_EQ(engine->externalThemes().size(), 2);
    }
    store->setValue(u"selectedThemeID"_s, u"mine"_s);
    const auto engine = makeEngine();
    EXPECT_EQ(engine->currentTheme().id, u"mine"_s);
    EXPECT_FALSE(engine->currentTheme().isBuiltIn);
}

TEST_F(ThemeEngineTest, WithoutAnyThemeFileTheFallbackIsCurrent)
{
    QDir(sources.resourceFolder).removeRecursively();
    const auto engine = makeEngine();
    // The list of built-in themes is never left empty here: it holds the fallback, so code that
    // takes its first element still finds one.
    EXPECT_EQ(engine->builtInThemes(), QList<Theme>{ThemeEngine::fallbackTheme()});
    EXPECT_EQ(engine->currentTheme(), ThemeEngine::fallbackTheme());
}

TEST_F(ThemeEngineTest, TokensFollowThePreviewThenTheSavedPalette)
{
    store->setValue(u"tovikThemeID"_s, u"shoq"_s);
    const auto engine = makeEngine();
    EXPECT_EQ(engine->tokens(ColorScheme::dark), TovikTheme::shoq().palette.dark);
    engine->preview(TovikTheme::aiqyn());
    EXPECT_EQ(engine->activeThemeID(), u"aiqyn"_s);
    EXPECT_EQ(engine->tokens(ColorScheme::light), TovikTheme::aiqyn().palette.light);
    // There is no snapshot, so revert only drops the previewed palette, and the saved one, shoq,
    // shows through again.
    engine->revert();
    EXPECT_EQ(engine->tokens(ColorScheme::light), TovikTheme::shoq().palette.light);
}

// One row of the font table: the offset and overrides set on the engine, the font asked for and
// the kind of call, then the expected size and family. An empty optional means no override on the
// way in and no family on the way out.
struct FontCase
{
    const char *label;
    double offset;
    std::optional<QString> mono;
    std::optional<QString> ui;
    ThemeFont font;
    bool monospaced;
    double size;
    std::optional<QString> family;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// FontCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FontCase &row, std::ostream *os) { *os << row.label; }

class ThemeEngineFonts : public ThemeEngineTest, public testing::WithParamInterface<FontCase> {};

TEST_P(ThemeEngineFonts, ApplyTheOffsetAndOverrides)
{
    const FontCase &row = GetParam();
    const auto engine = makeEngine();
    engine->setFontSizeOffset(row.offset);
    engine->setMonoFontFamily(row.mono);
    engine->setUIFontFamily(row.ui);

    const ThemeFont resolved = engine->resolvedFont(row.font, row.monospaced);

    // Exact comparison of doubles works because the sizes and offsets in the rows, such as 13 +
    // 1.5 = 14.5, have exact binary forms.
    EXPECT_EQ(resolved.size, row.size);
    EXPECT_EQ(resolved.family, row.family);
    // Weight and design pass through unchanged, even when the size is raised or the family
    // replaced.
    EXPECT_EQ(resolved.weight, row.font.weight);
    EXPECT_EQ(resolved.design, row.font.design);
}

// A weight and design unlike those of the other fonts, so a result rebuilt from default values
// would be noticed.
const ThemeFont body{13, u"bold"_s, u"serif"_s, std::nullopt};
const ThemeFont caption{11, u"regular"_s, u"default"_s, std::nullopt};
const ThemeFont named{13, u"regular"_s, u"default"_s, u"Menlo"_s};

// The size is the font's own plus the offset, but at least 8: 11 - 4 gives 7 and is raised to 8,
// and a font of size 4 becomes 8 even with an offset of 0. An override replaces the family only
// for its own kind of call. In the last row Inter is set for the interface, so the monospaced call
// keeps the font's own Menlo.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThemeEngineFonts,
    testing::Values(FontCase{"11 - 4 stops at 8", -4, {}, {}, caption, false, 8, {}},
                    FontCase{"13 - 4", -4, {}, {}, body, false, 9, {}},
                    FontCase{"13 + 8", 8, {}, {}, body, false, 21, {}},
                    FontCase{"4 with no offset", 0, {}, {}, ThemeFont{4, {}, {}, {}}, false, 8, {}},
                    FontCase{"mono override on a mono call", 0, u"Iosevka"_s, {}, body, true, 13, u"Iosevka"_s},
                    FontCase{"mono override only, ui call", 0, u"Iosevka"_s, {}, named, false, 13, u"Menlo"_s},
                    FontCase{"ui override, ui call", 0, u"Iosevka"_s, u"Inter"_s, body, false, 13, u"Inter"_s},
                    FontCase{"empty ui override counts", 0, {}, u""_s, named, false, 13, u""_s},
                    FontCase{"ui override only, mono call", 1.5, {}, u"Inter"_s, named, true, 14.5, u"Menlo"_s}));

TEST_F(ThemeEngineTest, FontSettersStoreLogAndSignalEveryTime)
{
    const auto engine = makeEngine();
    clearRecords();
    QSignalSpy fonts(engine.get(), &ThemeEngine::fontsChanged);

    engine->setFontSizeOffset(2);
    // The same value again is not skipped: it logs, sends a usage signal and emits fontsChanged
    // like the first.
    engine->setFontSizeOffset(2);
    engine->setFontSizeOffset(-1.5);
    engine->setMonoFontFamily(u"Iosevka"_s);
    engine->setUIFontFamily(u""_s);

    // The log carries the size with six decimals and the family name. The usage signals checked
    // below carry one decimal, 2.0, and for a family only whether it was the monospaced one, not
    // its name.
    EXPECT_EQ(appLines(), (QStringList{u"op=font.customized size=2.000000"_s, u"op=font.customized size=2.000000"_s,
                                       u"op=font.customized size=-1.500000"_s,
                                       u"op=font.customized family=Iosevka mono=true"_s,
                                       u"op=font.customized family= mono=false"_s}));
    const auto sent = usage->receivedSignals();
    // Must be an ASSERT, because the checks below index up to sent[4].
    ASSERT_EQ(sent.size(), 5);
    for (const auto &signal : sent)
        EXPECT_EQ(signal.name, u"font.customized"_s);
    EXPECT_EQ(sent[0].parameters, (QMap<QString, QString>{{u"size"_s, u"2.0"_s}}));
    EXPECT_EQ(sent[2].parameters, (QMap<QString, QString>{{u"size"_s, u"-1.5"_s}}));
    EXPECT_EQ(sent[3].parameters, (QMap<QString, QString>{{u"mono"_s, u"true"_s}}));
    EXPECT_EQ(sent[4].parameters, (QMap<QString, QString>{{u"mono"_s, u"false"_s}}));
    EXPECT_EQ(fonts.count(), 5);
    EXPECT_EQ(storedKeys(), (std::map<QString, QString>{{u"themeFontSize"_s, u"-1.5"_s},
                                                        {u"themeMonoFontFamily"_s, u"Iosevka"_s},
                                                        {u"themeUIFontFamily"_s, u""_s}}));
    // A new engine reads them back.
    const auto reread = makeEngine();
    EXPECT_EQ(reread->fontSizeOffset(), -1.5);
    EXPECT_EQ(reread->monoFontFamily(), u"Iosevka"_s);
    EXPECT_EQ(reread->uiFontFamily(), u""_s);

    clearRecords();
    // Clearing an override removes its key from the store and neither logs nor sends a usage
    // signal. Views still have to update, so fontsChanged is emitted both times: 5 from before
    // plus 2 makes 7.
    engine->setMonoFontFamily(std::nullopt);
    engine->setUIFontFamily(std::nullopt);
    EXPECT_TRUE(appLines().isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_EQ(fonts.count(), 7);
    EXPECT_EQ(storedKeys(), (std::map<QString, QString>{{u"themeFontSize"_s, u"-1.5"_s}}));
}

// One edit of the settings window: the operations, then where the engine and the store stand.
struct CycleCase
{
    const char *label;
    std::function<void(ThemeEngine &)> run;
    std::optional<QString> pending;
    // The palette id, while the next field is the theme file id. They part ways when a palette has
    // no theme file: aiqyn ends up saved while tovik stays current.
    QString saved;
    QString current;
    // The complete content of the store, so an unexpected key fails the row as well.
    std::map<QString, QString> stored;
    QStringList lines;
};

void PrintTo(const CycleCase &row, std::ostream *os) { *os << row.label; }

class ThemeEngineEditCycle : public ThemeEngineTest, public testing::WithParamInterface<CycleCase> {};

TEST_P(ThemeEngineEditCycle, EndsWhereTheUserLeftIt)
{
    // The user theme is there for all rows, although only the rows that delete it make use of it.
    writeFile(themesFolder + u"/mine.theme.json"_s, themeBytes(u"mine"_s, u"Mine"_s));
    const auto engine = makeEngine();
    // Drops the line logged at start-up, so the rows list only what their own operations log.
    sink->clear();

    GetParam().run(*engine);

    EXPECT_EQ(engine->pendingThemeID(), GetParam().pending);
    EXPECT_EQ(engine->savedThemeID(), GetParam().saved);
    EXPECT_EQ(engine->currentTheme().id, GetParam().current);
    // No row may leave a snapshot behind, whether it ends in a commit or a revert.
    EXPECT_EQ(engine->snapshot(), std::nullopt);
    EXPECT_EQ(storedKeys(), GetParam().stored);
    EXPECT_EQ(appLines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ThemeEngineEditCycle,
    testing::Values(
        CycleCase{"preview then commit",
                  [](ThemeEngine &e) {
                      e.saveSnapshot();
                      e.preview(TovikTheme::shoq());
                      // Commit stores both ids, then discards the snapshot. Nothing about fonts is
                      // written, unlike on a revert that has a snapshot.
                      e.commit();
                  },
                  std::nullopt, u"shoq"_s, u"shoq"_s,
                  {{u"selectedThemeID"_s, u"shoq"_s}, {u"tovikThemeID"_s, u"shoq"_s}},
                  {u"op=snapshot.saved themeId=tovik"_s, u"op=theme.preview themeId=shoq"_s,
                   u"op=theme.commit themeId=shoq"_s, u"op=snapshot.cleared themeId=shoq"_s}},
        CycleCase{"preview then revert",
                  [](ThemeEngine &e) {
                      e.saveSnapshot();
                      e.preview(TovikTheme::shoq());
                      // With a snapshot, revert assigns the old offset back. That stores
                      // themeFontSize as 0 and logs font.customized although no font was touched,
                      // while overrides that were unset leave neither a key nor a line. No palette
                      // id is stored, since none was committed.
                      e.revert();
                  },
                  std::nullopt, u"dala"_s, u"tovik"_s,
                  {{u"selectedThemeID"_s, u"tovik"_s}, {u"themeFontSize"_s, u"0"_s}},
                  {u"op=snapshot.saved themeId=tovik"_s, u"op=theme.preview themeId=shoq"_s,
                   u"op=font.customized size=0.000000"_s, u"op=theme.revert hadSnapshot=true themeId=tovik"_s}},
        CycleCase{"commit, then a preview reverted without a snapshot",
                  [](ThemeEngine &e) {
                      // With nothing pending, commit stores the current theme id but no palette
                      // id, so tovikThemeID stays absent.
                      e.commit();
                      e.preview(TovikTheme::shoq());
                      e.revert();
                  },
                  // The previewed theme goes with its palette: shown and stored agree.
                  std::nullopt, u"dala"_s, u"tovik"_s, {{u"selectedThemeID"_s, u"tovik"_s}},
                  {u"op=theme.commit themeId=tovik"_s, u"op=snapshot.cleared themeId=tovik"_s,
                   u"op=theme.preview themeId=shoq"_s, u"op=theme.revert hadSnapshot=false"_s}},
        CycleCase{"a palette without a theme file",
                  [](ThemeEngine &e) {
                      e.saveSnapshot();
                      // The preview logs the palette id, aiqyn. No theme file has that id, so the
                      // current theme remains tovik, and the commit line names tovik while the
                      // store receives the two different ids.
                      e.preview(TovikTheme::aiqyn());
                      e.commit();
                  },
                  std::nullopt, u"aiqyn"_s, u"tovik"_s,
                  {{u"selectedThemeID"_s, u"tovik"_s}, {u"tovikThemeID"_s, u"aiqyn"_s}},
                  {u"op=snapshot.saved themeId=tovik"_s, u"op=theme.preview themeId=aiqyn"_s,
                   u"op=theme.commit themeId=tovik"_s, u"op=snapshot.cleared themeId=tovik"_s}},
        CycleCase{"font changes are cancelled",
                  [](ThemeEngine &e) {
                      // Set before the snapshot, so it has to come back. The offset goes from 0 to
                      // 2 and back to 0, Iosevka is cleared and restored, and Inter, set after the
                      // snapshot, disappears from the store. Clearing Iosevka logs nothing, which
                      // is why six calls give seven lines: revert alone accounts for three.
                      e.setMonoFontFamily(u"Iosevka"_s);
                      e.saveSnapshot();
                      e.setFontSizeOffset(2);
                      e.setMonoFontFamily(std::nullopt);
                      e.setUIFontFamily(u"Inter"_s);
                      e.revert();
                  },
                  std::nullopt, u"dala"_s, u"tovik"_s,
                  {{u"themeFontSize"_s, u"0"_s}, {u"themeMonoFontFamily"_s, u"Iosevka"_s}},
                  {u"op=font.customized family=Iosevka mono=true"_s, u"op=snapshot.saved themeId=tovik"_s,
                   u"op=font.customized size=2.000000"_s, u"op=font.customized family=Inter mono=false"_s,
                   u"op=font.customized size=0.000000"_s, u"op=font.customized family=Iosevka mono=true"_s,
                   u"op=theme.revert hadSnapshot=true themeId=tovik"_s}},
        CycleCase{"the current user theme is deleted during an edit",
                  [](ThemeEngine &e) {
                      e.setCurrentTheme(e.externalThemes().first());
                      e.saveSnapshot();
                      // The snapshot names mine, which no longer exists when revert looks for it,
                      // so tovik stays current and is the id that revert logs.
                      e.deleteTheme(e.externalThemes().first());
                      e.revert();
                  },
                  std::nullopt, u"dala"_s, u"tovik"_s,
                  {{u"selectedThemeID"_s, u"tovik"_s}, {u"themeFontSize"_s, u"0"_s}},
                  {u"op=snapshot.saved themeId=mine"_s, u"op=font.customized size=0.000000"_s,
                   u"op=theme.revert hadSnapshot=true themeId=tovik"_s}},
        // The theme to go back to is gone: the fallback is shown and stored, never a theme the
        // store does not name.
        CycleCase{"the saved user theme is deleted after another was picked",
                  [](ThemeEngine &e) {
                      const Theme mine = e.externalThemes().first();
                      e.setCurrentTheme(mine);
                      e.commit();
                      e.saveSnapshot();
                      e.preview(TovikTheme::shoq());
                      // At this point shoq is current because of the preview, while the store and
                      // the snapshot still name mine. Revert therefore cannot simply keep what is
                      // current: it has to end on tovik.
                      e.deleteTheme(mine);
                      e.revert();
                  },
                  std::nullopt, u"dala"_s, u"tovik"_s,
                  {{u"selectedThemeID"_s, u"tovik"_s}, {u"themeFontSize"_s, u"0"_s}},
                  {u"op=theme.commit themeId=mine"_s, u"op=snapshot.cleared themeId=mine"_s,
                   u"op=snapshot.saved themeId=mine"_s, u"op=theme.preview themeId=shoq"_s,
                   u"op=font.customized size=0.000000"_s, u"op=theme.revert hadSnapshot=true themeId=tovik"_s}}));

TEST_F(ThemeEngineTest, RevertWithoutSnapshotOnlyDropsThePreview)
{
    const auto engine = makeEngine();
    engine->preview(TovikTheme::kokBolat());
    clearRecords();

    // One log line and one usage signal, both without a theme id, and no font is assigned back.
    // The store therefore stays empty, while a revert with a snapshot would have written
    // themeFontSize.
    engine->revert();

    EXPECT_EQ(engine->pendingThemeID(), std::nullopt);
    EXPECT_EQ(appLines(), QStringList{u"op=theme.revert hadSnapshot=false"_s});
    ASSERT_EQ(usage->receivedSignals().size(), 1);
    EXPECT_EQ(usage->receivedSignals()[0].name, u"theme.revert"_s);
    EXPECT_EQ(usage->receivedSignals()[0].parameters, (QMap<QString, QString>{{u"hadSnapshot"_s, u"false"_s}}));
    EXPECT_TRUE(storedKeys().empty());
}

TEST_F(ThemeEngineTest, SignalsOfTheEditCycle)
{
    const auto engine = makeEngine();
    clearRecords();
    engine->saveSnapshot();
    engine->preview(TovikTheme::shoq());
    engine->commit();
    // Taken after the commit, so the revert below returns to shoq and names it in its signal.
    // Saving a snapshot is logged but sends no usage signal: the five calls give four signals, two
    // of them from revert.
    engine->saveSnapshot();
    engine->revert();

    // Revert assigns the snapshot's offset back, which signals as any assignment does.
    EXPECT_EQ(signalNames(),
              (QStringList{u"theme.preview"_s, u"theme.commit"_s, u"font.customized"_s, u"theme.revert"_s}));
    const auto sent = usage->receivedSignals();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].parameters, (QMap<QString, QString>{{u"themeId"_s, u"shoq"_s}}));
    EXPECT_EQ(sent[1].parameters, (QMap<QString, QString>{{u"themeId"_s, u"shoq"_s}}));
    EXPECT_EQ(sent[3].parameters, (QMap<QString, QString>{{u"hadSnapshot"_s, u"true"_s}, {u"themeId"_s, u"shoq"_s}}));
}

TEST_F(ThemeEngineTest, ASnapshotRecordsTheStateAndDropsThePreview)
{
    const auto engine = makeEngine();
    engine->setFontSizeOffset(1);
    engine->setUIFontFamily(u"Inter"_s);
    engine->preview(TovikTheme::shoq());
    QSignalSpy snapshots(engine.get(), &ThemeEngine::snapshotChanged);
    // The preview has already made shoq the current theme, so the snapshot pairs theme shoq with
    // the saved palette dala. Dropping the preview clears the pending palette only.
    engine->saveSnapshot();
    engine->setFontSizeOffset(3);
    // A second save replaces the first snapshot, so the recorded offset is 3 and not 1, and
    // snapshotChanged is emitted once for each save.
    engine->saveSnapshot();

    EXPECT_EQ(engine->snapshot(),
              (ThemeEngine::Snapshot{u"shoq"_s, u"dala"_s, 3, std::nullopt, u"Inter"_s}));
    EXPECT_EQ(engine->pendingThemeID(), std::nullopt);
    EXPECT_EQ(snapshots.count(), 2);
}

TEST_F(ThemeEngineTest, TokensChangeOnlyWhenTheActivePaletteDoes)
{
    const auto engine = makeEngine();
    QSignalSpy tokens(engine.get(), &ThemeEngine::tokensChanged);
    QSignalSpy current(engine.get(), &ThemeEngine::currentThemeChanged);

    engine->preview(TovikTheme::dala()); // the saved palette: nothing to repaint
    EXPECT_EQ(tokens.count(), 0);
    engine->preview(TovikTheme::shoq());
    EXPECT_EQ(tokens.count(), 1);
    EXPECT_EQ(current.count(), 1);
    engine->commit(); // saved becomes the previewed one: the active palette stays
    EXPECT_EQ(tokens.count(), 1);
    // From here on revert leads back to shoq, the palette just committed, and no longer to dala.
    // The change from aiqyn to shoq is the third repaint.
    engine->saveSnapshot();
    engine->preview(TovikTheme::aiqyn());
    EXPECT_EQ(tokens.count(), 2);
    EXPECT_EQ(current.count(), 1); // no theme file "aiqyn": the current theme stays
    engine->revert();
    EXPECT_EQ(tokens.count(), 3);
    EXPECT_EQ(engine->tokens(ColorScheme::dark), TovikTheme::shoq().palette.dark);
}

// The scheme is whatever was set, light or dark, and a change of it is a change of the tokens.
TEST_F(ThemeEngineTest, CarriesTheSchemeItIsGiven)
{
    const auto engine = makeEngine();
    QSignalSpy tokens(engine.get(), &ThemeEngine::tokensChanged);
    QSignalSpy scheme(engine.get(), &ThemeEngine::colorSchemeChanged);
    EXPECT_EQ(engine->colorScheme(), ColorScheme::dark);
    // Without an argument tokens() follows the engine's own scheme, which is dark until another is
    // set. The form with an argument answers for the scheme it is given.
    EXPECT_EQ(engine->tokens(), TovikTheme::dala().palette.dark);

    engine->setColorScheme(ColorScheme::light);
    EXPECT_EQ(engine->colorScheme(), ColorScheme::light);
    EXPECT_EQ(engine->tokens(), TovikTheme::dala().palette.light);
    EXPECT_EQ(scheme.count(), 1);
    EXPECT_EQ(tokens.count(), 1);
    engine->setColorScheme(ColorScheme::light);
    EXPECT_EQ(tokens.count(), 1) << "the same scheme again repaints nothing";

    engine->preview(TovikTheme::shoq());
    EXPECT_EQ(engine->tokens(), TovikTheme::shoq().palette.light) << "a new palette keeps the scheme";
    engine->setColorScheme(ColorScheme::dark);
    EXPECT_EQ(engine->tokens(), TovikTheme::shoq().palette.dark);
    EXPECT_EQ(scheme.count(), 2);
}

TEST_F(ThemeEngineTest, SettingTheCurrentThemeStoresNothing)
{
    const auto engine = makeEngine();
    QSignalSpy current(engine.get(), &ThemeEngine::currentThemeChanged);
    // A theme picked this way lives in memory only; its id reaches the store with commit().
    engine->setCurrentTheme(engine->builtInThemes().last());
    EXPECT_EQ(engine->currentTheme(), engine->builtInThemes().last());
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(storedKeys().empty());
}

class ThemeEngineImport : public ThemeEngineTest
{
protected:
    // Writes the file to a folder beside the themes folder, as if the user had picked it there,
    // and returns the path to import. The name given here has no influence on the name under which
    // the theme is stored.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder(u"picked"_s) + u'/' + name;
        writeFile(path, bytes);
        return path;
    }
};

TEST_F(ThemeEngineImport, StoresTheFilesOwnBytesAndListsTheThemeLast)
{
    writeFile(themesFolder + u"/a.theme.json"_s, themeBytes(u"a"_s));
    const auto engine = makeEngine();
    const Theme current = engine->currentTheme();
    clearRecords();
    QSignalSpy external(engine.get(), &ThemeEngine::externalThemesChanged);
    // Odd spacing and a key Tovik does not read: kept as they are.
    QByteArray bytes = themeBytes(u"fresh"_s);
    // Every brace followed by a line break is replaced, so nested objects written that way receive
    // the extra key as well. The import has to accept it and still copy the bytes rather than
    // write the parsed theme out again.
    bytes.replace("{\n", "{\n  \"author\":   \"someone\",\n");

    engine->importTheme(source(u"picked.json"_s, bytes));

    // The stored file is named after the theme's id, fresh, not after picked.json.
    EXPECT_EQ(readFile(themesFolder + u"/fresh.theme.json"_s), bytes);
    EXPECT_EQ(idsOf(engine->externalThemes()), (QStringList{u"a"_s, u"fresh"_s}));
    EXPECT_FALSE(engine->externalThemes().last().isBuiltIn);
    // Importing a theme does not select it, and it leaves no trace in the log, the usage signals
    // or the store.
    EXPECT_EQ(engine->currentTheme(), current);
    EXPECT_EQ(external.count(), 1);
    EXPECT_TRUE(appLines().isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
    EXPECT_TRUE(storedKeys().empty());
}

TEST_F(ThemeEngineImport, ReimportingAnIdReplacesItsEntryAtTheEnd)
{
    writeFile(themesFolder + u"/a.theme.json"_s, themeBytes(u"a"_s, u"First"_s));
    writeFile(themesFolder + u"/b.theme.json"_s, themeBytes(u"b"_s));
    const auto engine = makeEngine();
    const QByteArray second = themeBytes(u"a"_s, u"Second"_s);

    // The same id leads to the same file name, so a.theme.json is overwritten. In the list the old
    // entry goes and the new one is appended: a, b becomes b, a.
    engine->importTheme(source(u"a.json"_s, second));

    ASSERT_EQ(engine->externalThemes().size(), 2);
    EXPECT_EQ(engine->externalThemes().first().id, u"b"_s);
    EXPECT_EQ(engine->externalThemes().last().name, u"Second"_s);
    EXPECT_EQ(readFile(themesFolder + u"/a.theme.json"_s), second);
}

TEST_F(ThemeEngineImport, AThemeWithABuiltInIdIsListedButNeverShadowsIt)
{
    const auto engine = makeEngine();
    engine->importTheme(source(u"shoq.json"_s, themeBytes(u"shoq"_s, u"My Shoq"_s)));
    EXPECT_EQ(idsOf(engine->externalThemes()), QStringList{u"shoq"_s});
    // Both lists hold a theme called shoq now, and the preview must pick the built-in one.
    engine->preview(TovikTheme::shoq());
    EXPECT_EQ(engine->currentTheme().name, u"Shoq"_s);
    EXPECT_TRUE(engine->currentTheme().isBuiltIn);
}

TEST_F(ThemeEngineImport, AFailureChangesNothingAnywhere)
{
    QDir(dir.path()).mkpath(themesFolder);
    writeFile(themesFolder + u"/a.theme.json"_s, themeBytes(u"a"_s));
    const QString outside = folder(u"elsewhere"_s) + u"/target.json"_s;
    writeFile(outside, "untouched");
    // An import of id linked would write to linked.theme.json, which already exists as a link to a
    // file outside the themes folder. Writing through the link would overwrite target.json, so its
    // content is checked at the end.
    ASSERT_TRUE(QFile::link(outside, themesFolder + u"/linked.theme.json"_s));

    // The source files are written while this table is built, so the listings taken in the loop
    // already contain them. The large theme is a valid one padded with maxThemeFileBytes spaces,
    // which JSON allows, so its size is the only reason to refuse it.
    const std::vector<std::pair<const char *, QString>> rows{
        {"not JSON", source(u"bad.json"_s, "{ not json")},
        {"not a theme", source(u"partial.json"_s, R"({"id": "p", "name": "P", "version": 1})")},
        {"missing file", dir.filePath(u"picked/absent.json"_s)},
        {"a folder", folder(u"picked/folder.json"_s)},
        {"over the size limit",
         source(u"large.json"_s, themeBytes(u"large"_s) + QByteArray(ThemeEngine::maxThemeFileBytes, ' '))},
        {"id leaving the folder", source(u"escape.json"_s, themeBytes(u"../../escape"_s))},
        {"id with a slash", source(u"slash.json"_s, themeBytes(u"a/b"_s))},
        {"id of a link leading out", source(u"linked.json"_s, themeBytes(u"linked"_s))},
    };
    for (const auto &[label, path] : rows) {
        SCOPED_TRACE(label);
        const auto engine = makeEngine();
        const QStringList before = filesUnder(dir.path());
        const QList<Theme> external = engine->externalThemes();
        QSignalSpy changed(engine.get(), &ThemeEngine::externalThemesChanged);

        // The rows fail with different error types, which are checked here through their common
        // base.
        EXPECT_THROW(engine->importTheme(path), LocalizedError);

        // The listing covers the whole temporary directory, so a file written outside the themes
        // folder or a half-written one left behind would show. It compares names only, not
        // contents.
        EXPECT_EQ(filesUnder(dir.path()), before);
        EXPECT_EQ(engine->externalThemes(), external);
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_EQ(readFile(outside), "untouched");
    // From user/Themes the id ../../escape climbs two levels, which would put the file at the top
    // of the temporary directory.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"escape.theme.json"_s)));
}

TEST_F(ThemeEngineImport, ErrorsSayWhatWentWrong)
{
    const auto engine = makeEngine();
    try {
        engine->importTheme(source(u"escape.json"_s, themeBytes(u"../../escape"_s)));
        // Reached only if nothing was thrown. FAIL() returns from the test, and an exception of
        // another type escapes the catch and fails the test too.
        FAIL() << "imported";
    } catch (const ThemeError &error) {
        EXPECT_EQ(error.kind(), ThemeError::Kind::invalidID);
        EXPECT_EQ(error.errorDescription(), u"Invalid theme id: ../../escape"_s);
    }
    try {
        QJsonObject object = QJsonDocument::fromJson(themeBytes(u"x"_s)).object();
        // The rest of the theme stays complete, so colors is the one key the message can name.
        object.remove(u"colors"_s);
        engine->importTheme(source(u"x.json"_s, QJsonDocument(object).toJson()));
        FAIL() << "imported";
    } catch (const ThemeDecodeError &error) {
        EXPECT_EQ(error.errorDescription(), u"Invalid theme file: missing key colors"_s);
    }
}

class ThemeEngineDelete : public ThemeEngineTest {};

TEST_F(ThemeEngineDelete, TheCurrentThemeFallsBackAndTheChoiceIsStoredAtOnce)
{
    writeFile(themesFolder + u"/mine.theme.json"_s, themeBytes(u"mine"_s));
    store->setValue(u"selectedThemeID"_s, u"mine"_s);
    const auto engine = makeEngine();
    ASSERT_EQ(engine->currentTheme().id, u"mine"_s);
    clearRecords();

    engine->deleteTheme(engine->externalThemes().first());

    EXPECT_TRUE(engine->externalThemes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(themesFolder + u"/mine.theme.json"_s));
    EXPECT_EQ(engine->currentTheme(), engine->builtInThemes().first());
    // Unlike setCurrentTheme(), deleting the current theme writes the new choice without waiting
    // for a commit. Otherwise the store would go on naming a theme that no longer exists.
    EXPECT_EQ(storedKeys(), (std::map<QString, QString>{{u"selectedThemeID"_s, engine->builtInThemes().first().id}}));
    EXPECT_TRUE(appLines().isEmpty());
    EXPECT_TRUE(usage->receivedSignals().isEmpty());
}

TEST_F(ThemeEngineDelete, AFileAlreadyGoneIsNoError)
{
    writeFile(themesFolder + u"/gone.theme.json"_s, themeBytes(u"gone"_s));
    const auto engine = makeEngine();
    // Removed behind the engine's back, so its list still holds the theme when deleteTheme() runs.
    // The theme was not the current one, which is why the store stays empty.
    QFile::remove(themesFolder + u"/gone.theme.json"_s);
    engine->deleteTheme(engine->externalThemes().first());
    EXPECT_TRUE(engine->externalThemes().isEmpty());
    EXPECT_EQ(engine->currentTheme().id, u"tovik"_s);
    EXPECT_TRUE(storedKeys().empty());
}

TEST_F(ThemeEngineDelete, EveryFileHoldingTheIdGoesSoTheThemeStaysGone)
{
    writeFile(themesFolder + u"/y.json"_s, themeBytes(u"x"_s));
    writeFile(themesFolder + u"/x.theme.json"_s, themeBytes(u"x"_s));
    writeFile(themesFolder + u"/other.json"_s, themeBytes(u"other"_s));
    writeFile(themesFolder + u"/broken.json"_s, "{");
    writeFile(themesFolder + u"/notes.txt"_s, themeBytes(u"x"_s));
    const auto engine = makeEngine();
    // Two files with id x and one with id other. The broken file is skipped without an error, and
    // notes.txt is not read as a theme because of its ending.
    ASSERT_EQ(engine->externalThemes().size(), 3);

    // The order of the list is left open. Only one of the three entries is not x, so if the first
    // is other, the last must be x.
    engine->deleteTheme(engine->externalThemes().first().id == u"x"_s ? engine->externalThemes().first()
                                                                      : engine->externalThemes().last());

    EXPECT_EQ(idsOf(engine->externalThemes()), QStringList{u"other"_s});
    // The file notes.txt stays although it holds id x, since it does not count as a theme file.
    // The new engine below reads the folder again and proves that x does not return.
    EXPECT_EQ(filesUnder(themesFolder), (QStringList{u"broken.json"_s, u"notes.txt"_s, u"other.json"_s}));
    EXPECT_EQ(idsOf(makeEngine()->externalThemes()), QStringList{u"other"_s});
}

TEST_F(ThemeEngineDelete, AnIdNamingAPlaceElsewhereRemovesNothingOutside)
{
    // A file may carry any id; only files inside the folder are ever removed.
    writeFile(themesFolder + u"/odd.json"_s, themeBytes(u"../outside"_s));
    // The path that joining the themes folder, the id ../outside and the usual ending would give.
    // Deleting by a name built from the id would remove this file; odd.json must go instead,
    // because its content carries the id.
    const QString outside = dir.filePath(u"user/outside.theme.json"_s);
    writeFile(outside, "keep");
    const auto engine = makeEngine();
    ASSERT_EQ(idsOf(engine->externalThemes()), QStringList{u"../outside"_s});

    engine->deleteTheme(engine->externalThemes().first());

    EXPECT_TRUE(engine->externalThemes().isEmpty());
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_FALSE(QFileInfo::exists(themesFolder + u"/odd.json"_s));
}

TEST(TestThemeEngine, StartsOnTheShippedThemes)
{
    TestThemeEngine theme;
    // The arrow reaches the engine inside the helper, while the dot used for themesFolder() calls
    // the helper itself.
    EXPECT_EQ(theme->currentTheme().id, u"tovik"_s);
    EXPECT_EQ(theme->tokens(ColorScheme::dark), ThemeTokens::defaultTokens());
    EXPECT_TRUE(QFileInfo(theme.themesFolder()).isDir());
}

} // namespace
