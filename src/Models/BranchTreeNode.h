#pragma once

#include "Models/BranchEntry.h"
#include "Models/RemoteBranchGroup.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One node of the sidebar's branch tree: "feature/login/form" is the folder "feature" holding the
// folder "login" holding the branch "form". A node can be a branch and a folder at once when one
// branch's name is the folder of others ("a" and "a/b").
struct BranchTreeNode
{
    // A branch's full ref name; for a pure folder the id prefix, "/" and the folder's path.
    QString id;
    // The last component of the path.
    QString name;
    // In sibling order.
    QList<BranchTreeNode> children;
    // Absent for a pure folder.
    std::optional<BranchEntry> branch;

    // The sorted top level of the tree of `branches`, built from their names. Empty pieces of a
    // name ("a//b", "/a", "a/") are dropped; of two branches with one name the later one wins,
    // and whatever was below the earlier one goes with it. Folder ids start with `idPrefix`
    // ("local", a remote's name), or are the bare path when it is empty.
    static QList<BranchTreeNode> buildTree(const QList<BranchEntry> &branches,
                                           const QString &idPrefix);

    // Folders before branches (a node that carries a branch counts as a branch, children or
    // not), then by name under the current locale, ignoring case, digits one by one. Stable:
    // "Fix" and "fix" keep their order.
    static void sortSiblings(QList<BranchTreeNode> &nodes);

    // One group per remote: the part of each name before its first "/" (leading slashes
    // skipped); a name without a second part goes to "origin". Groups sorted by remote in plain,
    // case-sensitive text order; branches keep their order and their full names.
    static QList<RemoteBranchGroup> groupByRemote(const QList<BranchEntry> &branches);
};
