#pragma once

#include "Models/BranchEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The context menu of a branch row in the sidebar, as data: what each entry says, its
// identifier, whether it can be chosen and what it does. Local rows and remote-tracking rows
// have menus of their own.
namespace BranchRowMenu {

enum class Action {
    separator,
    checkout,
    fastForward,
    push,
    pull,
    merge,
    rebase,
    interactiveRebase,
    newBranch,
    newTag,
    rename,
    remove,
    copyName,
};

struct Entry
{
    Action action = Action::separator;
    QString title;
    QString objectName;
    bool enabled = true;
    bool destructive = false;

    friend bool operator==(const Entry &, const Entry &) = default;
};

// The remote-tracking branch as git names it: "origin/feature" for refs/remotes/origin/feature,
// where a remote tree's entry is named "feature". Anything else keeps its name.
QString remoteShortName(const BranchEntry &branch);

// The ref the name-based entries (merge, rebase, interactive rebase) hand to git: the row's full
// ref name ("refs/heads/v2", "refs/remotes/origin/feature"), which no tag of the same name shadows.
QString refArgument(const BranchEntry &branch, bool isLocal);

// The entries in order, separators included. currentBranchName is empty on a detached HEAD.
QList<Entry> entries(const BranchEntry &branch, bool isLocal, const QString &currentBranchName);

} // namespace BranchRowMenu
