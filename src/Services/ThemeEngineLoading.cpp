/*
 * Turns theme files into Theme values and supplies the compiled-in theme for when there are none.
 * A folder's entries go one by one through loadTheme, which has readThemeFile fetch the bytes and
 * ThemeJSON parse them. readThemeFile throws, while loadTheme logs the error and returns nothing,
 * so one bad file does not stop the rest. These functions are static and touch no engine state, so
 * the constructor can call them while the engine is still being set up.
 */
#include "Services/ThemeEngine.h"

#include "Models/ThemeError.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;


QByteArray ThemeEngine::readThemeFile(const QString &filePath)
{
    // Qt would read a folder as an empty file and report it as no JSON.
    if (QFileInfo(filePath).isDir())
        throw ThemeError::readFailed(u"it is a folder"_s);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ThemeError::readFailed(file.errorString());
    // At most one byte past the limit: the size on disk may change between the check and the read.
    const QByteArray bytes = file.read(maxThemeFileBytes + 1);
    // A failed read also returns an empty array, so the error state is what tells it from an empty
    // file.
    if (file.error() != QFileDevice::NoError)
        throw ThemeError::readFailed(file.errorString());
    // The limit is 262144 bytes and up to 262145 are read: a file of exactly the limit passes, and
    // the one extra byte proves a larger one.
    if (bytes.size() > maxThemeFileBytes)
        throw ThemeError::readFailed(u"it is larger than %1 KB"_s.arg(maxThemeFileBytes / 1024));
    return bytes;
}

QFileInfoList ThemeEngine::folderEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

ThemeEngine::BuiltInSources ThemeEngine::BuiltInSources::standard()
{
    return {u":/Themes"_s, u":/"_s, QStringLiteral(TOVIK_SOURCE_DIR "/resources/Themes"),
            QDir::currentPath() + u"/resources/Themes"_s};
}

std::optional<Theme> ThemeEngine::loadTheme(const QString &filePath, bool isBuiltIn)
{
    try {
        return Theme(ThemeJSON::fromJson(readThemeFile(filePath)), isBuiltIn);
    } catch (const LocalizedError &error) {
        Log::app().error("op=theme.load reason=%{public}s", logSafeDescription(error));
        return std::nullopt;
    }
}

QList<Theme> ThemeEngine::loadThemes(const QString &folder, bool isBuiltIn)
{
    QList<Theme> themes;
    for (const QFileInfo &entry : folderEntries(folder)) {
        // The suffix is the part after the last dot, so "ocean.theme.json" and "ocean.json" both
        // pass and "ocean.JSON" does not. A folder named "x.json" passes as well and is then
        // refused and logged by loadTheme.
        if (entry.suffix() != u"json"_s)
            continue;
        if (std::optional<Theme> theme = loadTheme(entry.filePath(), isBuiltIn))
            themes.append(std::move(*theme));
    }
    return themes;
}

QList<Theme> ThemeEngine::discoverBuiltInThemes() { return discoverBuiltInThemes(BuiltInSources::standard()); }

QList<Theme> ThemeEngine::discoverBuiltInThemes(const BuiltInSources &sources)
{
    if (QList<Theme> themes = loadThemes(sources.resourceFolder, true); !themes.isEmpty())
        return themes;

    QList<Theme> topLevel;
    for (const QFileInfo &entry : folderEntries(sources.resourceRoot)) {
        // The full ending is required here, unlike in loadThemes, because the root may hold other
        // JSON: "data.json" is skipped without being logged as a bad theme.
        if (!entry.isFile() || entry.suffix() != u"json"_s || !entry.fileName().endsWith(u".theme.json"_s))
            continue;
        if (std::optional<Theme> theme = loadTheme(entry.filePath(), true))
            topLevel.append(std::move(*theme));
    }
    if (!topLevel.isEmpty())
        return topLevel;

    for (const QString &folder : {sources.sourceTreeFolder, sources.workingDirectoryFolder}) {
        // QDir takes an empty path for the current directory, so an unset source must not get as
        // far as loadThemes.
        if (folder.isEmpty() || !QFileInfo::exists(folder))
            continue;
        if (QList<Theme> themes = loadThemes(folder, true); !themes.isEmpty()) {
            Log::app().info("op=theme.init count=%ld source=sourceTree", themes.size());
            return themes;
        }
    }

    Log::app().error("op=theme.init reason=noThemeFilesFound fallback=true");
    return {fallbackTheme()};
}

void ThemeEngine::removeThemes(QList<Theme> &themes, const QString &id)
{
    themes.removeIf([&id](const Theme &theme) { return theme.id == id; });
}

Theme ThemeEngine::fallbackTheme()
{
    const auto c = [](const char16_t *text) { return ThemeColor(QString::fromUtf16(text)); };
    Theme theme;
    // The same id the engine assumes when no choice is stored, so a first start without theme
    // files finds this theme by the normal lookup.
    theme.id = u"tovik"_s;
    theme.name = u"Tovik"_s;
    theme.version = 1;
    theme.isBuiltIn = true;
    theme.fonts = ThemeFonts::defaults();
    // The lists below fill each colour group by position, so two swapped entries swap their
    // colours without a compile error. The graph group takes a nested list of eight colours and
    // then a single one.
    ThemeColors &colors = theme.colors;
    colors.status = {c(u"#34C759"), c(u"#FF9500"), c(u"#FF3B30"), c(u"#5AC8FA")};
    colors.diff = {c(u"#34C75926"), c(u"#FF3B3026"), c(u"#00000000"), c(u"#8080801A")};
    colors.fileStatus = {c(u"#34C759"), c(u"#FF3B30"), c(u"#FF9500"), c(u"#007AFF"), c(u"#8E8E93")};
    colors.graph = {{c(u"#007AFF"), c(u"#34C759"), c(u"#FF9500"), c(u"#AF52DE"), c(u"#FF2D55"), c(u"#5AC8FA"),
                     c(u"#FFCC00"), c(u"#FF3B30")},
                    c(u"#1E1E1E")};
    colors.refs = {c(u"#007AFF"), c(u"#AF52DE"), c(u"#FF9500"), c(u"#34C759"), c(u"#34C759")};
    colors.sidebar = {c(u"#007AFF33"), c(u"#FFFFFF0F"), c(u"#34C759"),
                      c(u"#FF9500"),   c(u"#34C759"),   c(u"#FF9500")};
    colors.toolbar = {c(u"#FFFFFF14"), c(u"#007AFF")};
    colors.conflict = {c(u"#FF9500"), c(u"#FFFFFF"), c(u"#FFFFFF4D")};
    colors.toast = {c(u"#34C759"), c(u"#FF9500"), c(u"#FF3B30")};
    colors.syntax = {c(u"#C775D1"), c(u"#59C2D4"), c(u"#DE8F66"), c(u"#737F8C"), c(u"#D1BA80"),
                     c(u"#99C7F0"), c(u"#62BA6B"), c(u"#CC9475"), c(u"#E0E0E0")};
    colors.general = {c(u"#007AFF"), c(u"#34C759"), c(u"#FF3B30"), c(u"#34C759"), c(u"#FF3B30")};
    return theme;
}
