#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

// The kind of change of one file in a diff. Its raw value is git's one-letter status.
enum class DiffStatus {
    added,
    copied,
    deleted,
    modified,
    renamed,
    typeChanged,
    unmerged,
};

// The kind of one body line of a hunk. Its raw value is the line's first symbol.
enum class DiffLineType {
    context,
    addition,
    deletion,
    noNewlineAtEnd,
};

// Only an exact one-symbol raw value gives a case.
std::optional<DiffStatus> diffStatusFromRawValue(QStringView text);
QString rawValue(DiffStatus status);
std::optional<DiffLineType> diffLineTypeFromRawValue(QStringView text);
QString rawValue(DiffLineType type);

inline size_t qHash(DiffStatus status, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(status), seed);
}
inline size_t qHash(DiffLineType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

// One body line of a hunk. For a noNewlineAtEnd line the content is the whole line.
struct DiffLine
{
    QUuid id;
    DiffLineType type = DiffLineType::context;
    QString content;
    std::optional<qint64> oldLineNumber;
    std::optional<qint64> newLineNumber;
};

// One hunk of a file's diff as far as finding hunks again needs: a digest of its lines and how
// many lines it adds to the file (negative: removes).
struct HunkOutline
{
    size_t linesDigest = 0;
    qint64 gained = 0;
};

// One hunk. The four range numbers are the header's own; they find the hunk again in fresh output.
struct DiffHunk
{
    QUuid id;
    qint64 oldStart = 0;
    qint64 oldCount = 0;
    qint64 newStart = 0;
    qint64 newCount = 0;
    std::optional<QString> sectionHeader;
    QList<DiffLine> lines;
    // Where it stood among its file's changes when it was read: the outlines of all the hunks of
    // that diff of the file, in order, and its own place among them. None for a hunk that was not
    // read from git's diff.
    std::shared_ptr<const QList<HunkOutline>> fileHunks = nullptr;
    qsizetype place = -1;
};

// One file of a diff. Paths are relative to the repository root; a side that is /dev/null is empty.
struct FileDiff
{
    QUuid id;
    QString oldPath;
    QString newPath;
    DiffStatus status = DiffStatus::modified;
    bool isBinary = false;
    QList<DiffHunk> hunks;
    qint64 additions = 0;
    qint64 deletions = 0;
    // git named a side in bytes that are not UTF-8: the path above with replacement characters
    // may be another file's name.
    bool hasUndecodableName = false;
    // A file of one type became one of another (a file a symbolic link, a link a file, either a
    // submodule): git shows the old one removed and the new one added, and the hunks are those
    // two. Neither applies on its own as a change of the path.
    bool isTypeReplacement = false;
};

// The parsed output of one diff run, files in output order.
struct DiffResult
{
    QUuid id;
    QList<FileDiff> files;
};
