#pragma once

#include "Models/ColorScheme.h"
#include "Models/Theme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class Preferences;

// The appearance state of the whole application: the current JSON theme (colour groups and
// fonts), the built-in and the user's JSON themes, the saved and the previewed catalogue palette
// (the design tokens), and the user's font size offset and family overrides. It persists them
// and carries the settings window's edit cycle: saveSnapshot when it opens, preview while the
// user chooses, commit on Apply, revert on Cancel or close.
//
// One engine is made first at start-up and handed to everything that paints. GUI thread only.
class ThemeEngine : public QObject
{
    Q_OBJECT

public:
    // Where built-in theme files are looked for, in order; the first that yields a theme wins.
    struct BuiltInSources
    {
        // A folder of theme files embedded in the program (":/Themes").
        QString resourceFolder;
        // A folder whose "*.theme.json" files are themes (":/").
        QString resourceRoot;
        // Development checkouts: the source tree's resources/Themes, then the one under the
        // current directory.
        QString sourceTreeFolder;
        QString workingDirectoryFolder;

        static BuiltInSources standard();
    };

    // What the settings window restores on Cancel.
    struct Snapshot
    {
        QString themeID;
        QString tovikSavedThemeID;
        double fontSizeOffset = 0;
        std::optional<QString> monoFontFamily;
        std::optional<QString> uiFontFamily;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    // Reads the saved state and loads the themes; writes nothing to the store.
    explicit ThemeEngine(Preferences &preferences, QString themesFolder = defaultThemesFolder(),
                         BuiltInSources sources = BuiltInSources::standard(), QObject *parent = nullptr);

    // ~/.local/share/Tovik/Themes
    static QString defaultThemesFolder();

    // Always holds a theme.
    const Theme &currentTheme() const { return m_currentTheme; }
    // Picks a theme without storing the choice (commit stores it).
    void setCurrentTheme(const Theme &theme);
    const QList<Theme> &builtInThemes() const { return m_builtInThemes; }
    const QList<Theme> &externalThemes() const { return m_externalThemes; }

    // Raised by the settings when the interface language changes; the engine only holds it.
    int refreshID() const { return m_refreshID; }
    void setRefreshID(int refreshID);

    // Each setter stores, logs and signals on every assignment, an equal value included.
    double fontSizeOffset() const { return m_fontSizeOffset; }
    void setFontSizeOffset(double offset);
    const std::optional<QString> &monoFontFamily() const { return m_monoFontFamily; }
    void setMonoFontFamily(const std::optional<QString> &family);
    const std::optional<QString> &uiFontFamily() const { return m_uiFontFamily; }
    void setUIFontFamily(const std::optional<QString> &family);

    // The committed catalogue palette.
    const QString &savedThemeID() const { return m_savedThemeID; }
    // The palette being previewed, never stored.
    const std::optional<QString> &pendingThemeID() const { return m_pendingThemeID; }
    // The previewed palette when there is one, else the saved one.
    QString activeThemeID() const;
    const std::optional<Snapshot> &snapshot() const { return m_snapshot; }

    // The active palette's tokens for a scheme; "dala"'s when the id names no catalogue theme.
    const ThemeTokens &tokens(ColorScheme scheme) const;
    // The same for the scheme the engine carries.
    const ThemeTokens &tokens() const { return tokens(m_colorScheme); }

    // Light or dark: set by the appearance setting and carried as it is, never read back from
    // the colours of a palette (a theme may well have a light-coloured dark set). Dark until set.
    ColorScheme colorScheme() const { return m_colorScheme; }
    // Signals colorSchemeChanged and tokensChanged when the scheme is another one.
    void setColorScheme(ColorScheme scheme);
    // The font with the user's size offset (never below 8) and family override applied.
    ThemeFont resolvedFont(const ThemeFont &font, bool monospaced) const;

    void saveSnapshot();
    void preview(const TovikTheme &theme);
    void commit();
    void revert();

    // Copies a theme file into the themes folder, byte for byte, and lists it among the user's
    // themes. Throws ThemeDecodeError or ThemeError and then changes nothing.
    void importTheme(const QString &filePath);
    // Removes a user theme from the folder and the list; never fails.
    void deleteTheme(const Theme &theme);

    // Made when missing.
    QString themesDirectory() const;

    // A theme file is a few KB of colours and fonts; a larger one is refused unread, so a stray
    // file in the themes folder cannot hold up the first window.
    static constexpr qint64 maxThemeFileBytes = 256 * 1024;

    // Every direct entry whose suffix is exactly "json", in listing order (hidden ones
    // included). A file that cannot be read as a theme is logged and left out; a folder that
    // cannot be listed gives no themes.
    static QList<Theme> loadThemes(const QString &folder, bool isBuiltIn);
    // Nothing, after a log line, when the file cannot be read as a theme.
    static std::optional<Theme> loadTheme(const QString &filePath, bool isBuiltIn);
    // Never empty: the compiled-in fallback when no source yields a theme.
    static QList<Theme> discoverBuiltInThemes();
    static QList<Theme> discoverBuiltInThemes(const BuiltInSources &sources);
    // The theme "tovik", compiled in, for an installation without theme files.
    static Theme fallbackTheme();
    // Removes every theme with exactly this id; the others keep their order.
    static void removeThemes(QList<Theme> &themes, const QString &id);

Q_SIGNALS:
    void currentThemeChanged();
    void builtInThemesChanged();
    void externalThemesChanged();
    void refreshIDChanged();
    // The size offset or a family override was assigned.
    void fontsChanged();
    void savedThemeIDChanged();
    void pendingThemeIDChanged();
    void snapshotChanged();
    void colorSchemeChanged();
    // The active palette or the scheme changed: themed widgets repaint.
    void tokensChanged();

private:
    // Built-ins first, so a user theme never shadows one of Tovik's.
    const Theme *findTheme(const QString &id) const;
    void assignCurrentTheme(const Theme &theme);
    // The first built-in theme, or the compiled-in one: what stands in for a theme that is gone.
    Theme startingFallbackTheme() const;
    void setSavedThemeID(const QString &id);
    void setPendingThemeID(const std::optional<QString> &id);
    void setSnapshot(const std::optional<Snapshot> &snapshot);
    void storeSelectedThemeID();
    // Emits tokensChanged when the active palette is no longer the one given.
    void notifyIfPaletteChanged(const QString &previousActiveID);
    // The file <id>.theme.json directly in the themes folder, or nothing when the id could name
    // a place elsewhere. For a write, a link of that name must lead back into the folder too.
    static std::optional<QString> themeFilePath(const QString &folder, const QString &id, bool forWriting);
    // The whole file; throws ThemeError (a folder, a file that cannot be read, one larger than
    // maxThemeFileBytes).
    static QByteArray readThemeFile(const QString &filePath);
    // Direct entries in the order the file system lists them, hidden ones and folders included.
    static QFileInfoList folderEntries(const QString &folder);

    Preferences &m_preferences;
    QString m_themesFolder;
    Theme m_currentTheme;
    QList<Theme> m_builtInThemes;
    QList<Theme> m_externalThemes;
    int m_refreshID = 0;
    double m_fontSizeOffset = 0;
    std::optional<QString> m_monoFontFamily;
    std::optional<QString> m_uiFontFamily;
    QString m_savedThemeID;
    std::optional<QString> m_pendingThemeID;
    std::optional<Snapshot> m_snapshot;
    ColorScheme m_colorScheme = ColorScheme::dark;
};
