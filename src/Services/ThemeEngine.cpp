/*
 * Keeps the application's appearance state in step with the preferences store, the themes folder
 * and the signals that tell widgets to repaint. Two choices run side by side: the JSON theme in
 * m_currentTheme, and the catalogue palette, whose active id is the pending one or else the saved
 * one. An edit cycle starts with saveSnapshot, goes through preview and the font setters, and ends
 * in commit or revert, which both leave no pending id and no snapshot. Setters change their field
 * before they emit, so a slot that asks the engine reads the new state.
 */
#include "Services/ThemeEngine.h"

#include "Models/ThemeDecodeError.h"
#include "Models/ThemeError.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kFontSizeKey = u"themeFontSize"_s;
const QString kMonoFamilyKey = u"themeMonoFontFamily"_s;
const QString kUIFamilyKey = u"themeUIFontFamily"_s;
const QString kSavedPaletteKey = u"tovikThemeID"_s;
const QString kSelectedThemeKey = u"selectedThemeID"_s;

// The shortest text that reads back as the same number, with ".0" on whole numbers: 2 is "2.0".
QString decimalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // The test for "e" leaves 1e+22 as it is, and the test for a finite value keeps "inf" and
    // "nan" from becoming "inf.0" and "nan.0".
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

QString boolText(bool value) { return value ? u"true"_s : u"false"_s; }

// A name that, put in front of ".theme.json", stays one file directly in the folder.
bool isFileNameSafe(const QString &id) { return !id.contains(u'/') && !id.contains(QChar(u'\0')); }

} // namespace

// Fields are assigned directly, because the setters would store, log and signal what was only just
// read. The engine keeps a reference to the preferences, so they must outlive it. Both theme lists
// have to be filled before the stored id is looked up in them.
ThemeEngine::ThemeEngine(Preferences &preferences, QString themesFolder, BuiltInSources sources, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_themesFolder(std::move(themesFolder))
{
    // A stored offset that is no finite number counts as none; NaN would reach every font size.
    const std::optional<double> offset = preferences.real(kFontSizeKey);
    m_fontSizeOffset = offset && std::isfinite(*offset) ? *offset : 0;
    m_monoFontFamily = preferences.string(kMonoFamilyKey);
    m_uiFontFamily = preferences.string(kUIFamilyKey);
    m_savedThemeID = preferences.string(kSavedPaletteKey).value_or(u"dala"_s);

    m_builtInThemes = discoverBuiltInThemes(sources);
    m_externalThemes = loadThemes(themesDirectory(), false);

    // A stored id that names no theme stays stored until a commit, revert or delete writes it.
    const QString selected = preferences.string(kSelectedThemeKey).value_or(u"tovik"_s);
    if (const Theme *theme = findTheme(selected))
        m_currentTheme = *theme;
    else
        m_currentTheme = startingFallbackTheme();

    Log::app().info("op=theme.init builtIn=%ld external=%ld activeId=%s", m_builtInThemes.size(),
                    m_externalThemes.size(), m_currentTheme.id);
}

QString ThemeEngine::defaultThemesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tovik/Themes"_s;
}

QString ThemeEngine::themesDirectory() const
{
    // A folder that cannot be made is not reported: loading finds nothing, an import fails to write.
    QDir().mkpath(m_themesFolder);
    return m_themesFolder;
}

// The pointer leads into one of the two lists and is good only until that list changes, so callers
// copy the theme rather than keep the pointer.
const Theme *ThemeEngine::findTheme(const QString &id) const
{
    for (const QList<Theme> *list : {&m_builtInThemes, &m_externalThemes}) {
        for (const Theme &theme : *list) {
            if (theme.id == id)
                return &theme;
        }
    }
    return nullptr;
}

void ThemeEngine::setCurrentTheme(const Theme &theme) { assignCurrentTheme(theme); }

// Does not store the choice: a caller that wants it to survive a restart calls
// storeSelectedThemeID afterwards. The signal goes out even when the theme is the same as before.
void ThemeEngine::assignCurrentTheme(const Theme &theme)
{
    m_currentTheme = theme;
    Q_EMIT currentThemeChanged();
}

void ThemeEngine::setRefreshID(int refreshID)
{
    m_refreshID = refreshID;
    Q_EMIT refreshIDChanged();
}

void ThemeEngine::setFontSizeOffset(double offset)
{
    m_fontSizeOffset = offset;
    m_preferences.setValue(kFontSizeKey, offset);
    Log::app().info("op=font.customized size=%f", offset);
    sendUsageSignal(u"font.customized"_s, {{u"size"_s, decimalText(offset)}});
    Q_EMIT fontsChanged();
}

// No family means no override: the key is removed rather than written, and only a chosen family is
// logged and reported. fontsChanged is emitted in both cases, since dropping an override changes
// the fonts too.
void ThemeEngine::setMonoFontFamily(const std::optional<QString> &family)
{
    m_monoFontFamily = family;
    if (family) {
        m_preferences.setValue(kMonoFamilyKey, *family);
        Log::app().info("op=font.customized family=%s mono=true", *family);
        sendUsageSignal(u"font.customized"_s, {{u"mono"_s, boolText(true)}});
    } else {
        m_preferences.remove(kMonoFamilyKey);
    }
    Q_EMIT fontsChanged();
}

void ThemeEngine::setUIFontFamily(const std::optional<QString> &family)
{
    m_uiFontFamily = family;
    if (family) {
        m_preferences.setValue(kUIFamilyKey, *family);
        Log::app().info("op=font.customized family=%s mono=false", *family);
        sendUsageSignal(u"font.customized"_s, {{u"mono"_s, boolText(false)}});
    } else {
        m_preferences.remove(kUIFamilyKey);
    }
    Q_EMIT fontsChanged();
}

QString ThemeEngine::activeThemeID() const { return m_pendingThemeID.value_or(m_savedThemeID); }

void ThemeEngine::notifyIfPaletteChanged(const QString &previousActiveID)
{
    if (activeThemeID() != previousActiveID)
        Q_EMIT tokensChanged();
}

void ThemeEngine::setSavedThemeID(const QString &id)
{
    // Has to be read before the assignment, or the comparison at the end would find no difference.
    // While a palette is pending the active id is the pending one, so changing the saved id then
    // emits no tokensChanged.
    const QString previous = activeThemeID();
    m_savedThemeID = id;
    m_preferences.setValue(kSavedPaletteKey, id);
    Q_EMIT savedThemeIDChanged();
    notifyIfPaletteChanged(previous);
}

void ThemeEngine::setPendingThemeID(const std::optional<QString> &id)
{
    const QString previous = activeThemeID();
    m_pendingThemeID = id;
    Q_EMIT pendingThemeIDChanged();
    notifyIfPaletteChanged(previous);
}

void ThemeEngine::setSnapshot(const std::optional<Snapshot> &snapshot)
{
    m_snapshot = snapshot;
    Q_EMIT snapshotChanged();
}

void ThemeEngine::storeSelectedThemeID() { m_preferences.setValue(kSelectedThemeKey, m_currentTheme.id); }

const ThemeTokens &ThemeEngine::tokens(ColorScheme scheme) const
{
    // The saved id was taken from the preferences without a check against the catalogue, so the
    // lookup can come back empty here.
    const TovikTheme *theme = TovikTheme::find(activeThemeID());
    if (!theme)
        theme = &TovikTheme::dala();
    return scheme == ColorScheme::dark ? theme->palette.dark : theme->palette.light;
}

void ThemeEngine::setColorScheme(ColorScheme scheme)
{
    if (scheme == m_colorScheme)
        return;
    // Set before both signals, because tokens() picks the light or dark set by this field.
    m_colorScheme = scheme;
    Q_EMIT colorSchemeChanged();
    Q_EMIT tokensChanged();
}

ThemeFont ThemeEngine::resolvedFont(const ThemeFont &font, bool monospaced) const
{
    ThemeFont resolved = font;
    // With an offset of 2 a font of size 13 becomes 15; with an offset of -6 the sum is 7 and the
    // result is 8. The offset itself stays -6, so larger fonts still shrink by the full amount.
    resolved.size = std::max(font.size + m_fontSizeOffset, 8.0);
    if (const std::optional<QString> &family = monospaced ? m_monoFontFamily : m_uiFontFamily)
        resolved.family = *family;
    return resolved;
}

void ThemeEngine::saveSnapshot()
{
    // Records the saved palette, not the pending one, which is dropped next, so the cycle starts
    // from the committed state. A second call replaces the earlier snapshot.
    setSnapshot(Snapshot{m_currentTheme.id, m_savedThemeID, m_fontSizeOffset, m_monoFontFamily, m_uiFontFamily});
    setPendingThemeID(std::nullopt);
    Log::app().info("op=snapshot.saved themeId=%s", m_currentTheme.id);
}

// Writes nothing to the preferences, which is what lets revert go back. A palette without a JSON
// theme of the same id changes the design tokens only and leaves m_currentTheme alone.
void ThemeEngine::preview(const TovikTheme &theme)
{
    setPendingThemeID(theme.id);
    if (const Theme *json = findTheme(theme.id))
        assignCurrentTheme(Theme(*json));
    Log::app().info("op=theme.preview themeId=%s", theme.id);
    sendUsageSignal(u"theme.preview"_s, {{u"themeId"_s, theme.id}});
}

// Stores the JSON theme's id even when no palette is pending, since setCurrentTheme may have
// picked one. The fonts need no step here: their setters have already stored them.
void ThemeEngine::commit()
{
    storeSelectedThemeID();
    if (m_pendingThemeID) {
        // Saved first, cleared second. With "dala" saved and "x" pending, the active id is "x"
        // before, between and after the two calls, so no tokensChanged is emitted. The other way
        // round it would drop back to "dala" for a moment.
        setSavedThemeID(*m_pendingThemeID);
        setPendingThemeID(std::nullopt);
    }
    setSnapshot(std::nullopt);
    const QString id = m_currentTheme.id;
    Log::app().info("op=theme.commit themeId=%s", id);
    sendUsageSignal(u"theme.commit"_s, {{u"themeId"_s, id}});
    Log::app().info("op=snapshot.cleared themeId=%s", id);
}

void ThemeEngine::revert()
{
    setPendingThemeID(std::nullopt);
    if (!m_snapshot) {
        // Nothing to go back to but what is stored: a theme picked since the last commit is
        // dropped, so the theme shown is the one a start would show.
        const QString stored = m_preferences.string(kSelectedThemeKey).value_or(u"tovik"_s);
        if (m_currentTheme.id != stored) {
            const Theme *theme = findTheme(stored);
            assignCurrentTheme(theme ? Theme(*theme) : startingFallbackTheme());
        }
        Log::app().info("op=theme.revert hadSnapshot=false");
        sendUsageSignal(u"theme.revert"_s, {{u"hadSnapshot"_s, boolText(false)}});
        return;
    }
    // A copy, because the setters below emit signals, and a slot that changes m_snapshot would
    // otherwise alter the values still to be restored.
    const Snapshot snapshot = *m_snapshot;
    if (m_currentTheme.id != snapshot.themeID) {
        // A theme deleted meanwhile stays gone: the fallback takes its place, stored, so that
        // the theme shown and the one stored agree.
        const Theme *theme = findTheme(snapshot.themeID);
        assignCurrentTheme(theme ? Theme(*theme) : startingFallbackTheme());
        storeSelectedThemeID();
    }
    if (m_savedThemeID != snapshot.tovikSavedThemeID)
        setSavedThemeID(snapshot.tovikSavedThemeID);
    // The font setters stored every edit at once, so going back means storing the old values
    // again. A family that was unset in the snapshot has its key removed.
    setFontSizeOffset(snapshot.fontSizeOffset);
    setMonoFontFamily(snapshot.monoFontFamily);
    setUIFontFamily(snapshot.uiFontFamily);
    setSnapshot(std::nullopt);
    const QString id = m_currentTheme.id;
    Log::app().info("op=theme.revert hadSnapshot=true themeId=%s", id);
    sendUsageSignal(u"theme.revert"_s, {{u"hadSnapshot"_s, boolText(true)}, {u"themeId"_s, id}});
}

Theme ThemeEngine::startingFallbackTheme() const
{
    return m_builtInThemes.isEmpty() ? fallbackTheme() : m_builtInThemes.first();
}

std::optional<QString> ThemeEngine::themeFilePath(const QString &folder, const QString &id, bool forWriting)
{
    if (!isFileNameSafe(id))
        return std::nullopt;
    // Refusing the slash is enough to keep the name in the folder: even the id ".." only gives the
    // plain file name "...theme.json".
    const QString path = folder + u'/' + id + u".theme.json"_s;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return path; // no folder: the write fails on its own, and there is nothing to remove
    const QFileInfo target(path);
    // Saving replaces the file a link leads to, so the link must not lead out of the folder.
    if (forWriting && target.isSymLink()) {
        const QString resolved = target.canonicalFilePath();
        // A link that leads nowhere resolves to an empty path and is refused. So is one into a
        // subfolder, because the file's parent must be the themes folder itself.
        if (resolved.isEmpty() || QFileInfo(resolved).absolutePath() != canonicalFolder)
            return std::nullopt;
        return path;
    }
    // Both sides are resolved, so a themes folder that is itself a link still matches. For a
    // removal the file's own link is not followed, since removing it takes away the link and not
    // its target.
    if (QFileInfo(target.absolutePath()).canonicalFilePath() != canonicalFolder)
        return std::nullopt;
    return path;
}

void ThemeEngine::importTheme(const QString &filePath)
{
    const QByteArray bytes = readThemeFile(filePath);
    // Parsed before anything is written, so bytes that are no theme leave by exception with the
    // existing files and the list untouched.
    const Theme theme(ThemeJSON::fromJson(bytes), false);

    const std::optional<QString> target = themeFilePath(themesDirectory(), theme.id, true);
    if (!target)
        throw ThemeError::invalidID(theme.id);
    // The file's own bytes, so nothing the file holds beyond what Tovik reads is lost.
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly))
        throw ThemeError::writeFailed(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting, which sets an error text of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ThemeError::writeFailed(reason);
    }
    if (!file.commit())
        throw ThemeError::writeFailed(file.errorString());

    // Only after the file is in place, so the list never shows a theme whose import failed.
    // Importing an id again replaces the entry and moves it to the end.
    removeThemes(m_externalThemes, theme.id);
    m_externalThemes.append(theme);
    Q_EMIT externalThemesChanged();
}

void ThemeEngine::deleteTheme(const Theme &theme)
{
    // A copy, because the argument may be an element of m_externalThemes, which removeThemes
    // destroys while the id is still needed below.
    const QString id = theme.id;
    const QString folder = themesDirectory();
    const std::optional<QString> ownFile = themeFilePath(folder, id, false);
    if (ownFile)
        QFile::remove(*ownFile);
    // Every ".json" of the folder is loaded at start, so any other file holding this id would
    // bring the theme back.
    for (const QFileInfo &entry : folderEntries(folder)) {
        if (!entry.isFile() || entry.suffix() != u"json"_s || (ownFile && entry.filePath() == *ownFile))
            continue;
        try {
            if (ThemeJSON::fromJson(readThemeFile(entry.filePath())).id == id)
                QFile::remove(entry.filePath());
        } catch (const LocalizedError &) {
            // Not a theme: not this theme.
        }
    }

    removeThemes(m_externalThemes, id);
    Q_EMIT externalThemesChanged();
    if (m_currentTheme.id == id) {
        assignCurrentTheme(startingFallbackTheme());
        storeSelectedThemeID();
    }
}
