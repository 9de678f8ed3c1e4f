#pragma once

#include "Models/LocalChangesOption.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// A branch creation that waits for the user to confirm discarding the uncommitted changes.
struct PendingBranchCreation
{
    QString name;
    bool checkout = true;
    LocalChangesOption localChanges = LocalChangesOption::discard;
    // Files the status listed when the user asked, untracked ones included.
    int fileCount = 0;
    // Of those, the ones the discard would reset (every one but the untracked): the most it may
    // throw away once confirmed.
    QStringList discardedPaths;

    friend bool operator==(const PendingBranchCreation &, const PendingBranchCreation &) = default;
};
