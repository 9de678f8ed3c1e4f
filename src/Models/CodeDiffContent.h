#pragma once

#include "Models/CodeDiffMode.h"
#include "Models/DiffResult.h"
#include "Models/FileInspection.h"

#include <QtCore/QString>

#include <optional>

// What a file can be previewed as; an unsupported file carries a short label for the notice:
// "binary" for content that is not text, "folder", or for a path that is no regular file its
// lower-cased extension.
struct FilePreviewKind
{
    enum class Kind { text, image, unsupported };
    Kind kind = Kind::text;
    QString label;

    friend bool operator==(const FilePreviewKind &, const FilePreviewKind &) = default;
};

// What the code diff pane shows for a file in a mode.
struct CodeDiffContent
{
    enum class Kind { largeFileNotice, unifiedHunks, splitHunks, image, unsupportedNotice, wholeFile };
    Kind kind = Kind::unifiedHunks;
    // The unsupported notice's label.
    QString label;

    friend bool operator==(const CodeDiffContent &, const CodeDiffContent &) = default;
};

namespace CodeDiffRouting {

// The file's new path, or its old path when it has no new one (a deletion).
QString displayPath(const FileDiff &file);

// The git object holding the file as the commit shows it: "<commit>:<newPath>", or for a deletion
// the version before it, "<commit>^:<oldPath>" (the first parent, the side a merge is shown against).
QString blobObject(const QString &commit, const FileDiff &file);

// A repository-relative path inside the working tree, with one "/" between the two.
QString fullPath(const QString &repoPath, const QString &filePath);

// From the path alone: an image extension (any case) is an image, else a text unless the diff
// called it binary, which it then is whatever its extension.
FilePreviewKind previewKind(const QString &path, bool isBinary);
// From an inspection when there is one, else from the path.
FilePreviewKind previewKind(const std::optional<FileInspection> &inspection, const QString &path, bool isBinary);

// The most any file view reads of a large file, even when the user asks to see it anyway: the
// highest large-file size limit the settings offer. A larger file would be held in memory three
// times over (its bytes, its text, its line table) and keep the pane waiting for long.
constexpr quint64 displayLimitBytes = 100'000'000;

// A large text file above displayLimitBytes: it is never shown, and never offered to be.
bool isBeyondDisplayLimit(const std::optional<FileInspection> &inspection);

// The content for the mode: hunks for a text diff, the whole file, an image, or a notice when the
// file is too large (and the user has not asked to see it anyway, or it is beyond the display
// limit) or cannot be shown.
CodeDiffContent content(CodeDiffMode mode, const FileDiff &file, const std::optional<FileInspection> &inspection,
                        bool forceLargeFile);

} // namespace CodeDiffRouting
