/*
 * Decides what a diff pane shows for one file, and builds the paths and git object names that lead
 * to its content. The decision runs through content, which takes the display path, has previewKind
 * judge it as text, image or unsupported, then weighs that against the mode, the diff's binary
 * flag and the size policy. An inspection, when there is one, outranks the file extension. Nothing
 * here reads file content or keeps changing state, so the functions can be called in any order.
 */
#include "Models/CodeDiffContent.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace {

QString lowerExtension(const QString &path) { return QFileInfo(path).suffix().toLower(); }

FilePreviewKind unsupported(QString label) { return {FilePreviewKind::Kind::unsupported, std::move(label)}; }

// A file whose content is not text is called binary whatever its name says: "x.md" full of
// random bytes is no Markdown file that cannot be shown.
FilePreviewKind binary() { return unsupported(u"binary"_s); }

} // namespace

namespace CodeDiffRouting {

QString displayPath(const FileDiff &file) { return file.newPath.isEmpty() ? file.oldPath : file.newPath; }

QString blobObject(const QString &commit, const FileDiff &file)
{
    if (file.newPath.isEmpty())
        return commit + u"^:"_s + file.oldPath;
    return commit + u':' + file.newPath;
}

QString fullPath(const QString &repoPath, const QString &filePath)
{
    // An empty repoPath must not gain a slash: "src/a.cpp" would become the absolute path
    // "/src/a.cpp".
    if (repoPath.endsWith(u'/') || filePath.startsWith(u'/') || repoPath.isEmpty())
        return repoPath + filePath;
    return repoPath + u'/' + filePath;
}

FilePreviewKind previewKind(const QString &path, bool isBinary)
{
    static const QSet<QString> imageExtensions{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s,  u"bmp"_s, u"tiff"_s,
                                               u"tif"_s, u"webp"_s, u"heic"_s, u"ico"_s, u"svg"_s};
    // Tested before the binary flag, because a diff normally calls a PNG binary and it would then
    // end as a notice instead of a picture.
    if (imageExtensions.contains(lowerExtension(path)))
        return {FilePreviewKind::Kind::image, {}};
    if (!isBinary)
        return {FilePreviewKind::Kind::text, {}};
    return binary();
}

FilePreviewKind previewKind(const std::optional<FileInspection> &inspection, const QString &path, bool isBinary)
{
    if (!inspection)
        return previewKind(path, isBinary);
    switch (inspection->policy) {
    case FileOpenPolicy::text:
    case FileOpenPolicy::largeText:
        return {FilePreviewKind::Kind::text, {}};
    case FileOpenPolicy::image:
        return {FilePreviewKind::Kind::image, {}};
    case FileOpenPolicy::unsupported:
        if (inspection->metadata.isBinary)
            return binary();
        // Not a regular file (a pipe, a socket, a device): there is no content to call binary.
        return unsupported(lowerExtension(path).isEmpty() ? u"binary"_s : lowerExtension(path));
    case FileOpenPolicy::directory:
        return unsupported(u"folder"_s);
    }
    return {FilePreviewKind::Kind::text, {}};
}

bool isBeyondDisplayLimit(const std::optional<FileInspection> &inspection)
{
    // The limit itself is still allowed: 100,000,000 bytes can be shown on request, 100,000,001
    // cannot.
    return inspection && inspection->policy == FileOpenPolicy::largeText &&
           inspection->metadata.size > displayLimitBytes;
}

CodeDiffContent content(CodeDiffMode mode, const FileDiff &file, const std::optional<FileInspection> &inspection,
                        bool forceLargeFile)
{
    using Kind = CodeDiffContent::Kind;
    // Forcing lifts the notice only up to the display limit: a largeText file of 50,000,000 bytes
    // is then shown, one of 100,000,001 stays a notice. Without an inspection no file counts as
    // large.
    const bool large = inspection && inspection->policy == FileOpenPolicy::largeText &&
                       (!forceLargeFile || isBeyondDisplayLimit(inspection));
    const FilePreviewKind preview = previewKind(inspection, displayPath(file), file.isBinary);
    if (mode == CodeDiffMode::diff || mode == CodeDiffMode::split) {
        if (large)
            return {Kind::largeFileNotice, {}};
        if (!file.isBinary)
            return {mode == CodeDiffMode::diff ? Kind::unifiedHunks : Kind::splitHunks, {}};
        switch (preview.kind) {
        case FilePreviewKind::Kind::image:
            return {Kind::image, {}};
        case FilePreviewKind::Kind::unsupported:
            return {Kind::unsupportedNotice, preview.label};
        case FilePreviewKind::Kind::text:
            // Reached when the inspection says text but the diff says binary; there are no text
            // hunks to show, so the notice says binary.
            return {Kind::unsupportedNotice, binary().label};
        }
    }
    if (preview.kind == FilePreviewKind::Kind::image)
        return {Kind::image, {}};
    if (preview.kind == FilePreviewKind::Kind::unsupported)
        return {Kind::unsupportedNotice, preview.label};
    // The whole-file view heeds the diff's binary flag only through previewKind, so a file
    // inspected as text gets here even if the diff called it binary.
    if (large)
        return {Kind::largeFileNotice, {}};
    return {Kind::wholeFile, {}};
}

} // namespace CodeDiffRouting
