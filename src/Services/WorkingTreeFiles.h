#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// File work in a repository's working tree that runs without git. Every function returns the
// failure's text, or nothing on success.
namespace WorkingTreeFiles {

// The .gitignore line that ignores exactly this path: a backslash before "\", "*", "?" and "[",
// before a leading "#" or "!" and before each trailing space; other names stay byte for byte.
// Absent for a name holding a line break, which no line can name.
std::optional<QByteArray> gitignoreLine(const QString &path);

// Appends the path's line to <root>/.gitignore, creating it when missing, after a line feed when
// the content lacks a final one. Refuses a .gitignore that is a symbolic link or not UTF-8 (its
// content is never replaced). Written whole through a temporary file.
std::optional<QString> appendToGitignore(const QString &root, const QString &path);

// Removes the item at <root>/<path>, a folder with everything in it; a symbolic link is removed
// itself, never what it points at. Refused unless the path is relative, holds no "." or ".."
// piece and its parent lies inside the root. Refused too, with nothing removed, when
// repositoryKept gives a reason.
std::optional<QString> removeItem(const QString &root, const QString &path);

// Whether <root>/<path> is a folder now; a symbolic link, even to a folder, is not one. False for
// a path that removeItem refuses.
bool isFolder(const QString &root, const QString &path);

// Why removeItem keeps the item at <root>/<path> whatever anyone answers: it is or holds, at any
// depth, an entry named ".git" (a folder or a file), and a repository's own commits, or a
// submodule's uncommitted work, would go with it. A folder that cannot be read whole is kept
// too. The item's own ".git" is looked for first; only a folder without one is walked, for as
// long as its tree is large. None for a path that removeItem refuses for another reason.
std::optional<QString> repositoryKept(const QString &root, const QString &path);

struct KeptAnswer
{
    // Why the item is kept; none when it is not, or while the answer is not settled.
    std::optional<QString> reason;
    // False when only a walk through the folder can tell.
    bool settled = true;
    bool operator==(const KeptAnswer &) const = default;
};

// What repositoryKept can tell without listing any folder (from the item's name and its own
// ".git"): a few lookups, fit for the GUI thread. Unsettled for a folder without its own ".git".
KeptAnswer repositoryKeptAtOnce(const QString &root, const QString &path);

struct RemovalFailure
{
    QString path;
    QString reason;
    bool operator==(const RemovalFailure &) const = default;
};

// Removes each item as removeItem does, one after another in the given order, and gives the
// paths that could not be removed with their reasons, in that order. Blocks for as long as the
// removals take: a whole working tree's worth belongs on a worker thread.
QList<RemovalFailure> removeItems(const QString &root, const QStringList &paths);

} // namespace WorkingTreeFiles
