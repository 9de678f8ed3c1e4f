#pragma once

#include "Models/Theme.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Holds Tovik's themes: finds the built-in ones, reads the user's folder of theme files.
class ThemeEngine
{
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
};
