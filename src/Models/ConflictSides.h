#pragma once

#include "Models/RepoEntry.h"

#include <QtCore/QString>

#include <optional>

// What the two sides of a conflicted file are, in the terms of the git operation that stopped on
// it. During a merge "ours" is the current branch and "theirs" the merged commit; during a rebase
// "ours" is the branch being rebased onto (with the commits replayed so far) and "theirs" the
// commit being replayed.
struct ConflictSides
{
    // merging, rebasing, cherryPicking or reverting; clean when no such operation is under way
    // (a stash that did not apply cleanly, say).
    RepositoryState operation = RepositoryState::clean;
    // The commit HEAD points at.
    std::optional<QString> oursCommit;
    // The commit merged, picked, reverted or replayed.
    std::optional<QString> theirsCommit;
    // During a rebase: the branch being rebased ("feature"); absent when it is not known.
    std::optional<QString> rebasedBranch;

    friend bool operator==(const ConflictSides &, const ConflictSides &) = default;
};
