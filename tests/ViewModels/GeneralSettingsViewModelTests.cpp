/*
 * Exercises a settings form's view model through its cycle: the fields are read from the store
 * when the model is built, edited through setters, then written back by apply or put back by
 * revert. A shared fixture supplies the collaborators and reduces the recorded log lines and usage
 * signals to the settings entries, so tests compare whole lists. Tables of rows cover reading,
 * default language, clamping and the static accessors, which work on the store without a model.
 * Stored values, locale and version have to be in place before the model is built, because it
 * takes its starting values then.
 */
#include "ViewModels/GeneralSettingsViewModel.h"

#include "Models/AppearancePalettes.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/AppearanceController.h"

#include "support/FakeDesktopSettings.h"
#include "support/RecordingLogSink.h"
#include "support/TestThemeEngine.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A temporary store, an English locale, a desktop that prefers light, the recording sink and a
// recording usage client; the application's palette, version and locale are put back afterwards.
class GeneralSettingsTest : public testing::Test
{
protected:
    // The test framework calls this after the members are constructed, so the localisation and
    // appearance objects already exist when the locale and desktop scheme change. Models come
    // later, from makeModel, and so start from the English locale, version 1.2.3 and a light
    // desktop.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCoreApplication::setApplicationVersion(u"1.2.3"_s);
        desktop.setColorScheme(ColorScheme::light);
        // The fixture keeps its own share of the client, which lets settingsSignals read back what
        // was sent through the global analytics.
        initializeUsageAnalytics(u"test"_s, usage);
    }

    // Runs after the test body, when its local models are gone, and before the members are
    // destroyed, so the saved originals can still be read here.
    void TearDown() override
    {
        QGuiApplication::setPalette(originalPalette);
        QCoreApplication::setApplicationVersion(originalVersion);
        QLocale::setDefault(originalLocale);
        resetUsageAnalyticsForTesting();
    }

    // Tests call this themselves, after preparing the store, so that construction sees their
    // values. The model is wired to the fixture's own members and must not outlive the fixture;
    // holding it in a local of the test body ensures that.
    std::unique_ptr<GeneralSettingsViewModel> makeModel()
    {
        return std::make_unique<GeneralSettingsViewModel>(preferences, &appearance, localization, &theme.engine());
    }

    // The settings lines only: the localisation's own line is checked apart.
    QStringList settingsLines() const
    {
        // The prefix is matched from the start of the line: "op=settings.locale.switched" is kept,
        // while the localisation's "op=locale.switched" is dropped.
        QStringList lines;
        for (const QString &line : log.lines(u"app"_s, Log::Level::info)) {
            if (line.startsWith(u"op=settings."_s))
                lines.append(line);
        }
        return lines;
    }

    // The filter keeps texts that contain "settings.", so "settings.locale.switched {lang=en}"
    // would stay and a plain "locale.switched {lang=en}" goes.
    QStringList settingsSignals() const { return usageSignalTexts(*usage).filter(u"settings."_s); }

    // The three originals are captured by member initialisers, which run before SetUp changes the
    // application's state.
    const QPalette originalPalette = QGuiApplication::palette();
    const QString originalVersion = QCoreApplication::applicationVersion();
    // A default-constructed QLocale takes the current default locale, which at this point is still
    // the one from before SetUp.
    const QLocale originalLocale;
    // Members are built in declaration order and destroyed in reverse. The directory must come
    // before the store whose path it provides, and it is removed only after that store is gone;
    // the objects below likewise follow what they are built from.
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"Tovik.ini"_s)};
    LocalizationManager localization{preferences};
    FakeDesktopSettings desktop;
    AppearanceController appearance{&desktop};
    TestThemeEngine theme;
    RecordingLogSink log;
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
};

TEST_F(GeneralSettingsTest, AnEmptyStoreGivesTheDefaults)
{
    auto model = makeModel();
    // The values are positional: appearance, language, fetch interval, prune, space replacement,
    // size in MB, lines in thousands, message, description, file. Swapping neighbours of the same
    // type, such as 10 and 15, would still compile.
    const GeneralSettingsViewModel::Snapshot expected{
        u"system"_s, u"en"_s, 5, true, u"-"_s, 10, 15, u"Initialization"_s, u"Init by Tovik 1.2.3 - Git GUI"_s,
        EmptyRepoInitFile::readme};
    EXPECT_EQ(model->snapshot(), expected);
    EXPECT_EQ(model->original(), expected);
    EXPECT_FALSE(model->hasChanges());
}

// One stored text and what the model makes of it. The reader turns the field into text, so
// numbers, a flag, an enum and strings fit the same table.
struct ReadCase
{
    const char *name;
    QString key;
    QString stored;
    // Reads one field back as text.
    QString (*field)(const GeneralSettingsViewModel &);
    QString expected;
};

// The test framework finds this overload by argument type and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ReadCase &row, std::ostream *os) { *os << row.name; }

class GeneralSettingsRead : public GeneralSettingsTest, public testing::WithParamInterface<ReadCase>
{
};

TEST_P(GeneralSettingsRead, TakesAValueOnlyOfItsKind)
{
    const ReadCase &row = GetParam();
    preferences.setValue(row.key, row.stored);
    auto model = makeModel();
    EXPECT_EQ(row.field(*model), row.expected);
    // Even when the stored text was replaced by a default, the value read is also the original, so
    // a fresh model has nothing to apply.
    EXPECT_FALSE(model->hasChanges());
}

QString interval(const GeneralSettingsViewModel &m) { return QString::number(m.autoFetchInterval()); }
QString prune(const GeneralSettingsViewModel &m) { return m.autoPrune() ? u"true"_s : u"false"_s; }
QString sizeMB(const GeneralSettingsViewModel &m) { return QString::number(m.largeFileSizeMB()); }
QString linesK(const GeneralSettingsViewModel &m) { return QString::number(m.largeFileLineCountK()); }
// Goes through the raw value, so a file stored as "readme.md" comes back in the canonical spelling
// "README.md".
QString initFile(const GeneralSettingsViewModel &m) { return rawValue(m.emptyRepoInitFile()); }
QString appearanceOf(const GeneralSettingsViewModel &m) { return m.appearance(); }
QString message(const GeneralSettingsViewModel &m) { return m.emptyRepoInitMessage(); }

// Text that is not a whole number gives the default: "1.5" becomes 5, not a truncated 1. Whole
// numbers are held even out of range, so 90 and -3 come back as they are; clamping waits for
// apply.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralSettingsRead,
    testing::Values(ReadCase{"interval not a number", u"autoFetchInterval"_s, u"abc"_s, interval, u"5"_s},
                    ReadCase{"interval 1.5", u"autoFetchInterval"_s, u"1.5"_s, interval, u"5"_s},
                    ReadCase{"interval out of range is held", u"autoFetchInterval"_s, u"90"_s, interval, u"90"_s},
                    ReadCase{"negative interval is held", u"autoFetchInterval"_s, u"-3"_s, interval, u"-3"_s},
                    ReadCase{"prune yes", u"autoPrune"_s, u"yes"_s, prune, u"true"_s},
                    ReadCase{"prune false", u"autoPrune"_s, u"false"_s, prune, u"false"_s},
                    ReadCase{"size 0 is held", u"largeFileSizeMB"_s, u"0"_s, sizeMB, u"0"_s},
                    ReadCase{"size text", u"largeFileSizeMB"_s, u"big"_s, sizeMB, u"10"_s},
                    ReadCase{"lines 12", u"largeFileLineCountK"_s, u"12"_s, linesK, u"12"_s},
                    ReadCase{"file readme.md", u"emptyRepoInitFile"_s, u"readme.md"_s, initFile, u"README.md"_s},
                    ReadCase{"file README.MD", u"emptyRepoInitFile"_s, u"README.MD"_s, initFile, u"README.md"_s},
                    ReadCase{"file .gitignore", u"emptyRepoInitFile"_s, u".gitignore"_s, initFile, u".gitignore"_s},
                    ReadCase{"file .gitkeep", u"emptyRepoInitFile"_s, u".gitkeep"_s, initFile, u".gitkeep"_s},
                    ReadCase{"appearance kept as typed", u"appearance"_s, u"Dark"_s, appearanceOf, u"Dark"_s},
                    ReadCase{"empty message kept", u"emptyRepoInitMessage"_s, u""_s, message, u""_s}));

struct LanguageCase
{
    const char *name;
    QLocale locale;
    QString expected;
};

void PrintTo(const LanguageCase &row, std::ostream *os) { *os << row.name; }

class GeneralSettingsLanguage : public GeneralSettingsTest, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(GeneralSettingsLanguage, DefaultsToTheLocalesLanguageCode)
{
    // Replaces the English default from SetUp, and has to precede makeModel because the default
    // language is worked out from the locale during construction. TearDown restores the original.
    QLocale::setDefault(GetParam().locale);
    EXPECT_EQ(makeModel()->language(), GetParam().expected);
}

// The C locale names no real language, and the expected fallback is "en".
INSTANTIATE_TEST_SUITE_P(
    Locales, GeneralSettingsLanguage,
    testing::Values(LanguageCase{"German", QLocale(QLocale::German, QLocale::Germany), u"de"_s},
                    // No script: the tab offers only zh-Hans, so it shows no selection.
                    LanguageCase{"Simplified Chinese", QLocale(QLocale::Chinese, QLocale::China), u"zh"_s},
                    LanguageCase{"the C locale", QLocale::c(), u"en"_s}));

TEST_F(GeneralSettingsTest, ConstructionAppliesTheStoredAppearance)
{
    preferences.setValue(u"appearance"_s, u"dark"_s);
    auto model = makeModel();
    // The fixture's desktop prefers light, so a dark palette here can come only from the stored
    // value.
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::dark);
    EXPECT_EQ(appearance.appliedValue(), u"dark"_s);
}

TEST_F(GeneralSettingsTest, ApplyClampsReportsAndStoresAnOutOfRangeInterval)
{
    // Stored before the model exists, so 90 is both the current and the original value. The change
    // that apply reports below therefore comes from clamping alone, without a setter call.
    preferences.setValue(u"autoFetchInterval"_s, 90);
    auto model = makeModel();
    // Attached after construction, so the count covers just the notification sent by apply.
    QSignalSpy intervalChanges(model.get(), &GeneralSettingsViewModel::autoFetchIntervalChanged);
    model->apply();
    EXPECT_EQ(model->autoFetchInterval(), 60);
    EXPECT_EQ(intervalChanges.count(), 1) << "the form shows the clamped value";
    // The interval is held in minutes and reported in seconds, after clamping: 90 becomes 60, and
    // 60 * 60 gives 3600.
    EXPECT_EQ(settingsLines(), QStringList{u"op=settings.autoFetch.intervalChanged seconds=3600"_s});
    EXPECT_EQ(settingsSignals(), QStringList{u"settings.autoFetch.intervalChanged {seconds=3600}"_s});
    EXPECT_EQ(preferences.integer(u"autoFetchInterval"_s), 60);
    EXPECT_FALSE(model->hasChanges());
}

// A setter and getter pair as member pointers, so one test body serves the three numeric fields.
// The typed value is what the setter receives, the applied one what the field and the store hold
// after apply.
struct ClampCase
{
    const char *name;
    void (GeneralSettingsViewModel::*set)(qint64);
    qint64 (GeneralSettingsViewModel::*get)() const;
    QString key;
    qint64 typed;
    qint64 applied;
};

void PrintTo(const ClampCase &row, std::ostream *os) { *os << row.name; }

class GeneralSettingsClamp : public GeneralSettingsTest, public testing::WithParamInterface<ClampCase>
{
};

TEST_P(GeneralSettingsClamp, ApplyBringsTheValueIntoRange)
{
    const ClampCase &row = GetParam();
    auto model = makeModel();
    (model.get()->*row.set)(row.typed);
    EXPECT_EQ((model.get()->*row.get)(), row.typed) << "held unchanged until Apply";
    model->apply();
    EXPECT_EQ((model.get()->*row.get)(), row.applied);
    EXPECT_EQ(preferences.integer(row.key), row.applied);
}

// Values below the range rise to its lower end (-3 to 0 for the interval, 0 to 1 for the size, 5
// to 10 for the lines) and values above it drop to the upper end (120 to 60, 500 to 100, 31 to
// 30). A size of 15 lies inside and passes through.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralSettingsClamp,
    testing::Values(
        ClampCase{"interval -3", &GeneralSettingsViewModel::setAutoFetchInterval,
                  &GeneralSettingsViewModel::autoFetchInterval, u"autoFetchInterval"_s, -3, 0},
        ClampCase{"interval 120", &GeneralSettingsViewModel::setAutoFetchInterval,
                  &GeneralSettingsViewModel::autoFetchInterval, u"autoFetchInterval"_s, 120, 60},
        ClampCase{"size 0", &GeneralSettingsViewModel::setLargeFileSizeMB, &GeneralSettingsViewModel::largeFileSizeMB,
                  u"largeFileSizeMB"_s, 0, 1},
        ClampCase{"size 500", &GeneralSettingsViewModel::setLargeFileSizeMB,
                  &GeneralSettingsViewModel::largeFileSizeMB, u"largeFileSizeMB"_s, 500, 100},
        ClampCase{"size 15 stays", &GeneralSettingsViewModel::setLargeFileSizeMB,
                  &GeneralSettingsViewModel::largeFileSizeMB, u"largeFileSizeMB"_s, 15, 15},
        ClampCase{"lines 5", &GeneralSettingsViewModel::setLargeFileLineCountK,
                  &GeneralSettingsViewModel::largeFileLineCountK, u"largeFileLineCountK"_s, 5, 10},
        ClampCase{"lines 31", &GeneralSettingsViewModel::setLargeFileLineCountK,
                  &GeneralSettingsViewModel::largeFileLineCountK, u"largeFileLineCountK"_s, 31, 30}));

TEST_F(GeneralSettingsTest, ApplyReportsTheTrackedChangesInOrderAndTheRestSilently)
{
    auto model = makeModel();
    // Set in the reverse of the reported order: the report follows the fields' order.
    model->setBranchSpaceReplacement(u" "_s);
    // Auto prune defaults to true, so false is needed here to make a change that can be reported.
    model->setAutoPrune(false);
    model->setAutoFetchInterval(2);
    model->setLanguage(u"zh-Hans"_s);
    model->setAppearance(u"dark"_s);
    model->setLargeFileSizeMB(20);
    model->setLargeFileLineCountK(25);
    model->setEmptyRepoInitMessage(u""_s);
    model->setEmptyRepoInitDesc(u"first"_s);
    model->setEmptyRepoInitFile(EmptyRepoInitFile::gitignore);
    // Stops the test at once if the setters left no change, since the checks after apply would
    // then mean little.
    ASSERT_TRUE(model->hasChanges());

    model->apply();

    // Ten fields changed but five are reported; sizes, line count, message, description and file
    // are stored without a line. The interval of 2 minutes shows as 120 seconds, and a space as
    // replacement is reported as false, meaning that spaces are kept.
    EXPECT_EQ(settingsLines(), (QStringList{u"op=settings.appearance.changed value=dark"_s,
                                            u"op=settings.locale.switched lang=zh-Hans"_s,
                                            u"op=settings.autoFetch.intervalChanged seconds=120"_s,
                                            u"op=settings.autoPrune.toggled value=false"_s,
                                            u"op=settings.branchSpaceReplacement.toggled value=false"_s}));
    EXPECT_EQ(settingsSignals(), (QStringList{u"settings.appearance.changed {value=dark}"_s,
                                              u"settings.locale.switched {lang=zh-Hans}"_s,
                                              u"settings.autoFetch.intervalChanged {seconds=120}"_s,
                                              u"settings.autoPrune.toggled {value=false}"_s,
                                              u"settings.branchSpaceReplacement.toggled {value=false}"_s}));
    // Apply makes the applied values the new original, so the form counts as unchanged again.
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::dark);
    EXPECT_EQ(localization.currentLanguage(), u"zh-Hans"_s);

    // Every key, with its stored kind, as a new store reads the file.
    preferences.sync();
    // Opened on the same path after the sync, so the values compared below come from the file and
    // not from the memory of the store that the model wrote to.
    const Preferences reread(preferences.filePath());
    EXPECT_EQ(reread.string(u"appearance"_s), u"dark"_s);
    EXPECT_EQ(reread.string(u"language"_s), u"zh-Hans"_s);
    EXPECT_EQ(reread.integer(u"autoFetchInterval"_s), 2);
    EXPECT_EQ(reread.boolean(u"autoPrune"_s), false);
    EXPECT_EQ(reread.string(u"branchSpaceReplacement"_s), u" "_s);
    EXPECT_EQ(reread.integer(u"largeFileSizeMB"_s), 20);
    EXPECT_EQ(reread.integer(u"largeFileLineCountK"_s), 25);
    EXPECT_EQ(reread.string(u"emptyRepoInitMessage"_s), u""_s);
    EXPECT_EQ(reread.string(u"emptyRepoInitDesc"_s), u"first"_s);
    EXPECT_EQ(reread.string(u"emptyRepoInitFile"_s), u".gitignore"_s);
}

// Counterpart of the space case above: the report carries a flag, not the character. Going from
// the default "-" to "_" still counts as a change and is sent as true.
TEST_F(GeneralSettingsTest, AnUnderscoreReplacementIsReportedAsReplacing)
{
    auto model = makeModel();
    model->setBranchSpaceReplacement(u"_"_s);
    model->apply();
    EXPECT_EQ(settingsLines(), QStringList{u"op=settings.branchSpaceReplacement.toggled value=true"_s});
    EXPECT_EQ(settingsSignals(), QStringList{u"settings.branchSpaceReplacement.toggled {value=true}"_s});
}

TEST_F(GeneralSettingsTest, ApplyWithNothingChangedStillStoresAndAppliesLanguageAndAppearance)
{
    auto model = makeModel();
    // Read after construction, so the difference checked below belongs to apply alone.
    const int refreshBefore = theme->refreshID();
    log.clear();
    // Puts the palette out of step with the desktop's light scheme. If apply skipped the
    // appearance because the field is unchanged, the palette would stay dark and the check below
    // would fail.
    QGuiApplication::setPalette(AppearancePalettes::dark());

    model->apply();

    EXPECT_TRUE(settingsLines().isEmpty());
    EXPECT_TRUE(settingsSignals().isEmpty());
    EXPECT_EQ(log.lines(u"app"_s, Log::Level::info).filter(u"op=locale.switched"_s).size(), 1);
    // The usage client is not cleared as the log is, so this count of one also covers
    // construction: building the model must not send the signal.
    EXPECT_EQ(usageSignalTexts(*usage).filter(u"locale.switched {lang=en}"_s).size(), 1);
    EXPECT_EQ(theme->refreshID(), refreshBefore + 1);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::light) << "system, desktop light";
    // The store started empty, so finding the ten keys shows that apply writes unchanged defaults
    // as well as edits.
    for (const QString &key :
         {u"appearance"_s, u"language"_s, u"autoFetchInterval"_s, u"autoPrune"_s, u"branchSpaceReplacement"_s,
          u"largeFileSizeMB"_s, u"largeFileLineCountK"_s, u"emptyRepoInitMessage"_s, u"emptyRepoInitDesc"_s,
          u"emptyRepoInitFile"_s})
        EXPECT_TRUE(preferences.contains(key)) << key.toStdString();
}

TEST_F(GeneralSettingsTest, RevertRestoresTheFieldsAndTouchesNothingElse)
{
    auto model = makeModel();
    // Taken before the setters, so the later comparison shows that neither editing nor reverting
    // refreshes the theme.
    const int refreshBefore = theme->refreshID();
    model->setAppearance(u"dark"_s);
    model->setLanguage(u"zh-Hans"_s);
    model->setAutoFetchInterval(30);
    model->setEmptyRepoInitFile(EmptyRepoInitFile::gitkeep);
    // Attached once the edits have already raised the flag. The single signal expected is the drop
    // back to false, although four fields are restored.
    QSignalSpy hasChanges(model.get(), &GeneralSettingsViewModel::hasChangesChanged);
    log.clear();

    model->revert();

    EXPECT_EQ(model->snapshot(), model->original());
    EXPECT_FALSE(model->hasChanges());
    EXPECT_EQ(hasChanges.count(), 1);
    // Setters only hold their values; the palette and language were not touched by the edits, so
    // revert has nothing to undo there.
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::light);
    EXPECT_EQ(localization.currentLanguage(), u"en"_s);
    EXPECT_EQ(theme->refreshID(), refreshBefore);
    EXPECT_TRUE(log.records().isEmpty());
    // The key is still absent, which shows that building, editing and reverting a model write
    // nothing to the store for it.
    EXPECT_FALSE(preferences.contains(u"appearance"_s));
}

TEST_F(GeneralSettingsTest, AnOpenModelDoesNotSeeALaterWriteAndAppliesItsOwnValue)
{
    auto model = makeModel();
    // Written behind the open model, whose fields were read at construction. Apply then stores the
    // model's "system" over this "dark": the last apply wins, with no merging.
    preferences.setValue(u"appearance"_s, u"dark"_s);
    EXPECT_EQ(model->appearance(), u"system"_s);
    model->apply();
    EXPECT_EQ(preferences.string(u"appearance"_s), u"system"_s);
}

// A row for the static accessors. An empty optional leaves the key out of the store, which is
// different from storing a text that cannot be used.
struct AccessorCase
{
    const char *name;
    QString key;
    std::optional<QString> stored;
    QString (*read)(const Preferences &);
    QString expected;
};

void PrintTo(const AccessorCase &row, std::ostream *os) { *os << row.name; }

class GeneralSettingsAccessors : public GeneralSettingsTest, public testing::WithParamInterface<AccessorCase>
{
};

// No model is built here: the accessors take the store directly and apply defaults and clamping on
// each read, so callers get a usable value even if apply has not run.
TEST_P(GeneralSettingsAccessors, ReadTheStoreAnew)
{
    const AccessorCase &row = GetParam();
    if (row.stored)
        preferences.setValue(row.key, *row.stored);
    EXPECT_EQ(row.read(preferences), row.expected);
    if (row.stored) {
        // Compares with the original text, so a clamped or defaulted result that was written back,
        // such as 100 over "500", would be caught.
        EXPECT_EQ(preferences.string(row.key), row.stored) << "an accessor writes nothing";
    }
}

// Megabytes are decimal here: 20 gives 20 * 1,000,000 = 20000000 bytes, not a multiple of 1024 *
// 1024.
QString sizeBytes(const Preferences &p) { return QString::number(GeneralSettingsViewModel::largeFileSizeLimitBytes(p)); }
QString lineLimit(const Preferences &p) { return QString::number(GeneralSettingsViewModel::largeFileLineLimit(p)); }
QString pruneEnabled(const Preferences &p) { return GeneralSettingsViewModel::autoPruneEnabled(p) ? u"true"_s : u"false"_s; }
QString currentFile(const Preferences &p) { return rawValue(GeneralSettingsViewModel::currentEmptyRepoInitFile(p)); }

// Clamping comes before scaling: a size of 500 is cut to 100 and gives 100000000, and 31 thousand
// lines become 30000. "20a" is not read as 20 but gives the default 10. For prune, "0" does not
// count as false, and ".GITIGNORE" in capitals falls back to README.md.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralSettingsAccessors,
    testing::Values(AccessorCase{"size unset", u"largeFileSizeMB"_s, std::nullopt, sizeBytes, u"10000000"_s},
                    AccessorCase{"size 0", u"largeFileSizeMB"_s, u"0"_s, sizeBytes, u"1000000"_s},
                    AccessorCase{"size 500", u"largeFileSizeMB"_s, u"500"_s, sizeBytes, u"100000000"_s},
                    AccessorCase{"size 20", u"largeFileSizeMB"_s, u"20"_s, sizeBytes, u"20000000"_s},
                    AccessorCase{"size not a number", u"largeFileSizeMB"_s, u"20a"_s, sizeBytes, u"10000000"_s},
                    AccessorCase{"lines unset", u"largeFileLineCountK"_s, std::nullopt, lineLimit, u"15000"_s},
                    AccessorCase{"lines 31", u"largeFileLineCountK"_s, u"31"_s, lineLimit, u"30000"_s},
                    AccessorCase{"prune unset", u"autoPrune"_s, std::nullopt, pruneEnabled, u"true"_s},
                    AccessorCase{"prune false", u"autoPrune"_s, u"false"_s, pruneEnabled, u"false"_s},
                    AccessorCase{"prune 0", u"autoPrune"_s, u"0"_s, pruneEnabled, u"true"_s},
                    AccessorCase{"file unset", u"emptyRepoInitFile"_s, std::nullopt, currentFile, u"README.md"_s},
                    AccessorCase{"file .gitkeep", u"emptyRepoInitFile"_s, u".gitkeep"_s, currentFile, u".gitkeep"_s},
                    AccessorCase{"file GITIGNORE", u"emptyRepoInitFile"_s, u".GITIGNORE"_s, currentFile,
                                 u"README.md"_s}));

TEST_F(GeneralSettingsTest, TheDefaultDescriptionNamesTheVersionOrZero)
{
    EXPECT_EQ(GeneralSettingsViewModel::defaultEmptyRepoInitDescription(), u"Init by Tovik 1.2.3 - Git GUI"_s);
    // The description is composed from the version at the time of the call, so clearing the
    // version changes the next result. The model built afterwards picks up the same text as its
    // default.
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(GeneralSettingsViewModel::defaultEmptyRepoInitDescription(), u"Init by Tovik 0 - Git GUI"_s);
    EXPECT_EQ(makeModel()->emptyRepoInitDesc(), u"Init by Tovik 0 - Git GUI"_s);
}

// Needs no fixture, as these functions use no store or application state. The list order is part
// of the check, and a raw value must include its leading dot: "gitkeep" yields no case.
TEST(EmptyRepoInitFile, CasesAndRawValuesInOrder)
{
    QStringList raw;
    for (EmptyRepoInitFile file : allEmptyRepoInitFiles())
        raw.append(rawValue(file));
    EXPECT_EQ(raw, (QStringList{u".gitkeep"_s, u"README.md"_s, u".gitignore"_s}));
    EXPECT_EQ(emptyRepoInitFileFromRawValue(u"README.md"), EmptyRepoInitFile::readme);
    EXPECT_EQ(emptyRepoInitFileFromRawValue(u"gitkeep"), std::nullopt);
}

} // namespace
