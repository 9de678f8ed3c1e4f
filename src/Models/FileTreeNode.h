#pragma once

#include "Models/FileChange.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <map>
#include <optional>
#include <variant>

struct FileTreeEntry;

// A folder of changes before its entries are put in order: its entries keyed by their exact path
// piece, a view into the path of a change that outlives the folder.
using FileTreeDirectory = std::map<QStringView, FileTreeEntry>;

// An entry of such a folder: the change of a file, or a folder.
struct FileTreeEntry
{
    std::variant<FileChange, FileTreeDirectory> value;
};

// One node of a file tree: a folder (no file) or a file. Folders exist only because a file lies
// below them, so a built tree has no empty folder.
struct FileTreeNode
{
    // The path pieces from the root down to this node joined by "/", whatever the change's id:
    // a path that is staged and unstaged has one node id in both trees. A piece that is not UTF-8
    // is its piece of FileChange::undecodableId, so it never shares a node with a look-alike.
    QString id;
    QString name;
    QList<FileTreeNode> children;
    std::optional<FileChange> file;

    bool isFolder() const { return !file.has_value(); }

    // The top level of the tree of the changes' paths. Empty pieces are dropped ("/a//b/" is
    // "a/b") and a path without pieces is skipped. A later change of one path replaces the
    // earlier one; a file and a folder of one name are both shown (a deleted file and the
    // untracked folder now in its place), the folder first. On every level
    // folders come first, then files, each by name in code point order after NFC normalisation
    // (case-sensitive: "Zeta" before "alpha", "file10" before "file2"). Single-child folder
    // chains stay one node per folder.
    static QList<FileTreeNode> buildTree(const QList<FileChange> &changes);

    bool operator==(const FileTreeNode &) const = default;
};
