/*
 * Holds the general settings twice, as edited (m_current) and as last read or applied
 * (m_original), and keeps the hasChanges signal in step with the difference. Values come in from
 * the store through readSnapshot(). Setters go through setField(), which changes the edited copy
 * alone, so nothing is written and no effect is seen until apply(). That call clamps, reports
 * against the old baseline, stores, moves the baseline and then puts appearance and language into
 * effect, in that order. The static readers at the end work on a given store and ignore unapplied
 * edits.
 */
#include "ViewModels/GeneralSettingsViewModel.h"

#include "Services/FetchSettings.h"
#include "Services/LargeFileLimits.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/ThemeEngine.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/AppearanceController.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Both readSnapshot() and store() use these keys. Changing the text of one leaves the value saved
// under the old key unread, and the setting falls back to its default.
const QString kAppearance = u"appearance"_s;
const QString kLanguage = u"language"_s;
const QString kAutoFetchInterval = u"autoFetchInterval"_s;
const QString kAutoPrune = u"autoPrune"_s;
const QString kBranchSpaceReplacement = u"branchSpaceReplacement"_s;
const QString kLargeFileSizeMB = u"largeFileSizeMB"_s;
const QString kLargeFileLineCountK = u"largeFileLineCountK"_s;
const QString kEmptyRepoInitMessage = u"emptyRepoInitMessage"_s;
const QString kEmptyRepoInitDesc = u"emptyRepoInitDesc"_s;
const QString kEmptyRepoInitFile = u"emptyRepoInitFile"_s;

QString boolText(bool value) { return value ? u"true"_s : u"false"_s; }

} // namespace

GeneralSettingsViewModel::GeneralSettingsViewModel(Preferences &defaults, AppearanceController *appearanceController,
                                                   LocalizationManager &localization, ThemeEngine *themeEngine,
                                                   QObject *parent)
    : QObject(parent), m_defaults(defaults), m_appearanceController(appearanceController),
      m_localization(localization), m_themeEngine(themeEngine)
{
    // Set directly rather than through the setters, so no signal is sent. Both copies start equal,
    // which matches m_lastHasChanges starting as false. The language is not put into effect here,
    // only the appearance.
    m_current = readSnapshot(defaults);
    m_original = m_current;
    applyAppearance();
}

GeneralSettingsViewModel::~GeneralSettingsViewModel() = default;

// A missing key gets its default here. Stored numbers get no range check: a stored interval of 90
// is shown as 90 until apply() cuts it to 60.
GeneralSettingsViewModel::Snapshot GeneralSettingsViewModel::readSnapshot(const Preferences &defaults)
{
    Snapshot stored;
    stored.appearance = defaults.string(kAppearance).value_or(u"system"_s);
    stored.language = defaults.string(kLanguage).value_or(defaultLanguage());
    stored.autoFetchInterval = defaults.integer(kAutoFetchInterval).value_or(5);
    stored.autoPrune = defaults.boolean(kAutoPrune).value_or(true);
    stored.branchSpaceReplacement = defaults.string(kBranchSpaceReplacement).value_or(u"-"_s);
    stored.largeFileSizeMB = defaults.integer(kLargeFileSizeMB).value_or(10);
    stored.largeFileLineCountK = defaults.integer(kLargeFileLineCountK).value_or(15);
    stored.emptyRepoInitMessage = defaults.string(kEmptyRepoInitMessage).value_or(u"Initialization"_s);
    stored.emptyRepoInitDesc = defaults.string(kEmptyRepoInitDesc).value_or(defaultEmptyRepoInitDescription());
    stored.emptyRepoInitFile = currentEmptyRepoInitFile(defaults);
    return stored;
}

void GeneralSettingsViewModel::reload()
{
    // What the store holds now, also what was changed elsewhere (the toolbar's appearance),
    // becomes both the shown and the saved values.
    m_original = readSnapshot(m_defaults);
    // The baseline is already the new one, so the setters compare against it. When two fields
    // differ from the store, hasChanges can turn true after the first and false again after the
    // second.
    setValues(m_original);
}

// The member pointer picks the field and the signal, so the setters share one rule: an equal value
// sends nothing, which also ends a two-way binding's echo. The field is written before its signal,
// so a listener reads the new value.
template <class T>
void GeneralSettingsViewModel::setField(T Snapshot::*field, const T &value,
                                        void (GeneralSettingsViewModel::*changed)())
{
    if (m_current.*field == value)
        return;
    m_current.*field = value;
    Q_EMIT(this->*changed)();
    updateHasChanges();
}

void GeneralSettingsViewModel::setAppearance(const QString &value)
{
    setField(&Snapshot::appearance, value, &GeneralSettingsViewModel::appearanceChanged);
}

void GeneralSettingsViewModel::setLanguage(const QString &value)
{
    setField(&Snapshot::language, value, &GeneralSettingsViewModel::languageChanged);
}

void GeneralSettingsViewModel::setAutoFetchInterval(qint64 value)
{
    setField(&Snapshot::autoFetchInterval, value, &GeneralSettingsViewModel::autoFetchIntervalChanged);
}

void GeneralSettingsViewModel::setAutoPrune(bool value)
{
    setField(&Snapshot::autoPrune, value, &GeneralSettingsViewModel::autoPruneChanged);
}

void GeneralSettingsViewModel::setBranchSpaceReplacement(const QString &value)
{
    setField(&Snapshot::branchSpaceReplacement, value, &GeneralSettingsViewModel::branchSpaceReplacementChanged);
}

void GeneralSettingsViewModel::setLargeFileSizeMB(qint64 value)
{
    setField(&Snapshot::largeFileSizeMB, value, &GeneralSettingsViewModel::largeFileSizeMBChanged);
}

void GeneralSettingsViewModel::setLargeFileLineCountK(qint64 value)
{
    setField(&Snapshot::largeFileLineCountK, value, &GeneralSettingsViewModel::largeFileLineCountKChanged);
}

void GeneralSettingsViewModel::setEmptyRepoInitMessage(const QString &value)
{
    setField(&Snapshot::emptyRepoInitMessage, value, &GeneralSettingsViewModel::emptyRepoInitMessageChanged);
}

void GeneralSettingsViewModel::setEmptyRepoInitDesc(const QString &value)
{
    setField(&Snapshot::emptyRepoInitDesc, value, &GeneralSettingsViewModel::emptyRepoInitDescChanged);
}

// Unlike the other nine fields this one has no Q_PROPERTY, so it is reached through its C++
// accessors and signal.
void GeneralSettingsViewModel::setEmptyRepoInitFile(EmptyRepoInitFile value)
{
    setField(&Snapshot::emptyRepoInitFile, value, &GeneralSettingsViewModel::emptyRepoInitFileChanged);
}

void GeneralSettingsViewModel::apply()
{
    // Clamping goes through the setters so that the shown fields follow: 90 minutes becomes 60, a
    // size of 0 becomes 1. It comes before logging, so 90 typed over a saved 60 ends up equal and
    // is not reported as a change.
    setAutoFetchInterval(std::clamp<qint64>(m_current.autoFetchInterval, 0, 60));
    setLargeFileSizeMB(std::clamp<qint64>(m_current.largeFileSizeMB, 1, 100));
    setLargeFileLineCountK(std::clamp<qint64>(m_current.largeFileLineCountK, 10, 30));
    // Has to run while m_original still holds the old values; after the assignment below there
    // would be no difference to report.
    logChanges();
    store();
    m_original = m_current;
    // The setters cannot notice that the baseline moved, so the flag is brought up to date here.
    updateHasChanges();
    applyAppearance();
    applyLanguage();
}

// Reports the fields whose value differs from the baseline, each to the log and as a usage signal.
// The large-file limits and the three values for empty repositories are stored without a report.
void GeneralSettingsViewModel::logChanges() const
{
    const Snapshot &now = m_current;
    const Snapshot &before = m_original;
    if (now.appearance != before.appearance) {
        Log::app().info("op=settings.appearance.changed value=%{public}s", now.appearance);
        sendUsageSignal(u"settings.appearance.changed"_s, {{u"value"_s, now.appearance}});
    }
    if (now.language != before.language) {
        Log::app().info("op=settings.locale.switched lang=%{public}s", now.language);
        sendUsageSignal(u"settings.locale.switched"_s, {{u"lang"_s, now.language}});
    }
    if (now.autoFetchInterval != before.autoFetchInterval) {
        // The field counts minutes and the report seconds: 5 becomes 300.
        const qint64 seconds = now.autoFetchInterval * 60;
        Log::app().info("op=settings.autoFetch.intervalChanged seconds=%ld", seconds);
        sendUsageSignal(u"settings.autoFetch.intervalChanged"_s, {{u"seconds"_s, QString::number(seconds)}});
    }
    if (now.autoPrune != before.autoPrune) {
        Log::app().info("op=settings.autoPrune.toggled value=%{bool}d", now.autoPrune);
        sendUsageSignal(u"settings.autoPrune.toggled"_s, {{u"value"_s, boolText(now.autoPrune)}});
    }
    if (now.branchSpaceReplacement != before.branchSpaceReplacement) {
        // Reported as whether spaces are replaced at all: a single space keeps them.
        const bool replaces = now.branchSpaceReplacement != u" "_s;
        // Sent on any change of the text, so going from "-" to "_" reports true again. An empty
        // replacement also counts as true.
        Log::app().info("op=settings.branchSpaceReplacement.toggled value=%{bool,public}d", replaces);
        sendUsageSignal(u"settings.branchSpaceReplacement.toggled"_s, {{u"value"_s, boolText(replaces)}});
    }
}

// Writes all ten values, edited or not. Defaults are thereby fixed in the store: after the first
// apply, the default description keeps the version it was made with.
void GeneralSettingsViewModel::store() const
{
    m_defaults.setValue(kAppearance, m_current.appearance);
    m_defaults.setValue(kLanguage, m_current.language);
    m_defaults.setValue(kAutoFetchInterval, m_current.autoFetchInterval);
    m_defaults.setValue(kAutoPrune, m_current.autoPrune);
    m_defaults.setValue(kBranchSpaceReplacement, m_current.branchSpaceReplacement);
    m_defaults.setValue(kLargeFileSizeMB, m_current.largeFileSizeMB);
    m_defaults.setValue(kLargeFileLineCountK, m_current.largeFileLineCountK);
    m_defaults.setValue(kEmptyRepoInitMessage, m_current.emptyRepoInitMessage);
    m_defaults.setValue(kEmptyRepoInitDesc, m_current.emptyRepoInitDesc);
    m_defaults.setValue(kEmptyRepoInitFile, rawValue(m_current.emptyRepoInitFile));
}

// Only fields go back. The setters put no appearance or language into effect, so there is no
// effect to undo.
void GeneralSettingsViewModel::revert()
{
    setValues(m_original);
}

void GeneralSettingsViewModel::setValues(const Snapshot &values)
{
    setAppearance(values.appearance);
    setLanguage(values.language);
    setAutoFetchInterval(values.autoFetchInterval);
    setAutoPrune(values.autoPrune);
    setBranchSpaceReplacement(values.branchSpaceReplacement);
    setLargeFileSizeMB(values.largeFileSizeMB);
    setLargeFileLineCountK(values.largeFileLineCountK);
    setEmptyRepoInitMessage(values.emptyRepoInitMessage);
    setEmptyRepoInitDesc(values.emptyRepoInitDesc);
    setEmptyRepoInitFile(values.emptyRepoInitFile);
    // Needed when no setter found a difference but the baseline moved. Say 10 was typed over a
    // saved 5 and the store now holds 10: on reload() the setter returns early, yet hasChanges
    // must drop to false.
    updateHasChanges();
}

// The controller is held by a QPointer, so this does nothing once it has been destroyed.
void GeneralSettingsViewModel::applyAppearance()
{
    if (m_appearanceController)
        m_appearanceController->apply(m_current.appearance);
}

// The manager gets the language before the refresh id moves; the other way round, texts would be
// looked up in the old language. Runs on each apply(), even with the language unchanged.
void GeneralSettingsViewModel::applyLanguage()
{
    m_localization.setLanguage(m_current.language);
    // Texts already on screen are looked up again when the refresh id moves.
    if (m_themeEngine)
        m_themeEngine->setRefreshID(m_themeEngine->refreshID() + 1);
    Q_EMIT languageApplied();
}

// Compares with the value last announced, so the signal marks a flip and not every edit.
void GeneralSettingsViewModel::updateHasChanges()
{
    const bool changes = hasChanges();
    if (changes == m_lastHasChanges)
        return;
    m_lastHasChanges = changes;
    Q_EMIT hasChangesChanged();
}

qint64 GeneralSettingsViewModel::largeFileSizeLimitBytes(const Preferences &defaults)
{
    return LargeFileLimits::sizeLimitBytes(defaults);
}

qint64 GeneralSettingsViewModel::largeFileLineLimit(const Preferences &defaults)
{
    return LargeFileLimits::lineLimit(defaults);
}

bool GeneralSettingsViewModel::autoPruneEnabled(const Preferences &defaults)
{
    return FetchSettings::autoPruneEnabled(defaults);
}

QString GeneralSettingsViewModel::defaultEmptyRepoInitDescription()
{
    // The version is empty when the application has none set; "0" then fills its place in the
    // sentence.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = u"0"_s;
    return u"Init by Tovik "_s + version + u" - Git GUI"_s;
}

EmptyRepoInitFile GeneralSettingsViewModel::currentEmptyRepoInitFile(const Preferences &defaults)
{
    const std::optional<QString> stored = defaults.string(kEmptyRepoInitFile);
    // A missing key and a text the conversion does not know both end as readme.
    return (stored ? emptyRepoInitFileFromRawValue(*stored) : std::nullopt).value_or(EmptyRepoInitFile::readme);
}

// Gives the language without its territory, so pt_BR yields "pt". A language with no two-letter
// code, such as Hawaiian, falls back to "en".
QString GeneralSettingsViewModel::defaultLanguage()
{
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return u"en"_s;
    const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1);
    return code.isEmpty() ? u"en"_s : code;
}
