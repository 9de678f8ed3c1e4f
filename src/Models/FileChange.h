#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QColor>

#include <optional>
#include <variant>

struct FileDiff;
struct ThemeColors;

// The state of a tracked path on one side (index or working tree): the letter of git's short
// status.
enum class TrackedStatus {
    unmodified,  // " "
    modified,    // "M"
    typeChanged, // "T"
    added,       // "A"
    deleted,     // "D"
    renamed,     // "R"
    copied,      // "C"
};

// The "XY" pair with which git marks an unmerged path.
enum class ConflictType {
    bothDeleted,   // "DD"
    addedByUs,     // "AU"
    deletedByThem, // "UD"
    addedByThem,   // "UA"
    deletedByUs,   // "DU"
    bothAdded,     // "AA"
    bothModified,  // "UU"
};

QString rawValue(TrackedStatus status);
QString rawValue(ConflictType type);
// Exact, case-sensitive matches of the raw values only: "." or "m" give no value.
std::optional<TrackedStatus> trackedStatusFromRawValue(QStringView raw);
std::optional<ConflictType> conflictTypeFromRawValue(QStringView raw);

size_t qHash(TrackedStatus status, size_t seed = 0);
size_t qHash(ConflictType type, size_t seed = 0);

// The cases of FileStatusKind.
namespace FileStatusCase {

// A tracked path that is not in conflict: index against HEAD, working tree against index.
struct Tracked
{
    TrackedStatus index = TrackedStatus::unmodified;
    TrackedStatus worktree = TrackedStatus::unmodified;
    bool operator==(const Tracked &) const = default;
};

struct Unmerged
{
    ConflictType type = ConflictType::bothModified;
    bool operator==(const Unmerged &) const = default;
};

struct Untracked
{
    bool operator==(const Untracked &) const = default;
};

struct Ignored
{
    bool operator==(const Ignored &) const = default;
};

} // namespace FileStatusCase

// How a path differs. The alternatives keep their order: tracked 0, unmerged 1, untracked 2,
// ignored 3 (the hash feeds that number).
struct FileStatusKind
    : std::variant<FileStatusCase::Tracked, FileStatusCase::Unmerged, FileStatusCase::Untracked,
                   FileStatusCase::Ignored>
{
    using Tracked = FileStatusCase::Tracked;
    using Unmerged = FileStatusCase::Unmerged;
    using Untracked = FileStatusCase::Untracked;
    using Ignored = FileStatusCase::Ignored;
    using Base = std::variant<Tracked, Unmerged, Untracked, Ignored>;
    using Base::Base;

    static FileStatusKind tracked(TrackedStatus index, TrackedStatus worktree)
    {
        return Tracked{index, worktree};
    }
    static FileStatusKind unmerged(ConflictType type) { return Unmerged{type}; }
    static FileStatusKind untracked() { return Untracked{}; }
    static FileStatusKind ignored() { return Ignored{}; }

    const Base &base() const { return *this; }
    bool operator==(const FileStatusKind &other) const { return base() == other.base(); }
};

size_t qHash(const FileStatusKind &kind, size_t seed = 0);

// One changed, conflicted, untracked or ignored path.
struct FileChange
{
    // Identity in lists; the parsers set it to the path.
    QString id;
    // Relative to the top of the working tree; for a rename or copy, the new path.
    QString path;
    std::optional<QString> originalPath;
    FileStatusKind status;
    // Set by a view that shows one side of a tracked path only.
    std::optional<TrackedStatus> displayStatus;
    // Blob hashes of the three stages of an unmerged path.
    std::optional<QString> baseHash;
    std::optional<QString> oursHash;
    std::optional<QString> theirsHash;
    bool isSubmodule = false;
    bool isSymlink = false;
    // git named the path (or the path before a rename) in bytes that are not UTF-8: the texts
    // above carry replacement characters, so they name no file and must never go back to git.
    bool hasUndecodableName = false;
    // The bytes of the path itself when they are not UTF-8, else empty: twins that show alike
    // (one named in such bytes, one with real replacement characters) stay two files.
    QByteArray pathBytes;

    // The id of an entry whose path git gave as these bytes: the pieces as shown, each piece that
    // is not UTF-8 followed by a NUL and its bytes in hex. No path holds a NUL, so it is never a
    // valid path's id, and two such names never share one.
    static QString undecodableId(const QByteArray &pathBytes);
    // Both entries stand for one file: one path, and for a name that is not UTF-8 the same bytes.
    bool isSameFile(const FileChange &other) const { return path == other.path && pathBytes == other.pathBytes; }
    // The changed-file record of one file of a commit's diff: a tracked change of the index side.
    static FileChange fromDiff(const FileDiff &diff);
    // The file of a diff is this entry's own: for an entry with an earlier path, the rename or
    // copy between exactly these two names; otherwise a change of this path that pairs it with
    // no other (a copy of this file names it as its source too).
    bool isOwnDiff(const FileDiff &diff) const;

    // The letter a list shows for a tracked entry: displayStatus, else the index side. Absent
    // for unmerged, untracked and ignored entries.
    std::optional<TrackedStatus> shownStatus() const;
    // How every file list labels the entry: " ", "M", ... for a tracked one, the two letters of
    // a conflict, "?" untracked, "!" ignored.
    QString statusCode() const;
    // From the theme's file-status colours.
    QColor statusColor(const ThemeColors &colors) const;
    // The symbol name of the status, which the rows map to their icons.
    QString statusSymbol() const;
    bool isRenameOrCopy() const;
    // The entry stands for a folder: a submodule, or a folder git lists whole (a repository
    // inside the working tree, named with a final "/").
    bool isFolder() const { return isSubmodule || path.endsWith(u'/'); }
    // A submodule whose checkout or content changed: git restores neither from outside it.
    bool isChangedSubmodule() const;
    // The names that tell apart files of one file name, by id: the last two path pieces
    // ("guide/intro.md"). A unique file name, or a file at the top level, gets none.
    static QHash<QString, QString> disambiguatedDisplayNames(const QList<FileChange> &files);

    bool operator==(const FileChange &) const = default;
};

size_t qHash(const FileChange &change, size_t seed = 0);
