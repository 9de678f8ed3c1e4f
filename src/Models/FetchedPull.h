#pragma once

#include "Models/PullStrategy.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// A pull between its fetch and its merge: what it read when it was asked for (the branch and
// git's pull settings, as "git pull" reads them before its fetch) and what its own fetch brought.
// The merge or rebase it makes later depends on nothing else.
struct FetchedPull
{
    QString remote;
    PullStrategy strategy = PullStrategy::merge;
    // The branch checked out when the pull was asked for, without "refs/heads/"; empty on a
    // detached HEAD.
    QString branch;
    // Its tip then; empty on an unborn branch.
    QString headBefore;
    // branch.<name>.merge and branch.<name>.remote, each its last value.
    QString upstreamRef;
    QString upstreamRemote;
    // How it joins what it fetched: "" merges; "true" or "merges" rebase.
    QString rebase;
    // No setting and no option chose between a merge and a rebase.
    bool joinUnspecified = false;
    // pull.ff as an option of git merge ("--ff", "--no-ff", "--ff-only"), or empty.
    QString ffOption;
    // rebase.autoStash.
    bool autoStash = false;
    // Where the branch forked from its upstream's remote-tracking ref, for a rebase; empty when
    // that is unknown.
    QString forkPoint;
    // The lines of FETCH_HEAD that its fetch wrote for merging, as git wrote them.
    QByteArray mergeHeads;
    // A service that never splits a pull fills nothing of the above, and pulls whole later.
    bool whole = false;
};
