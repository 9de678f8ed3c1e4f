#pragma once

#include "Models/LocalChangesOption.h"

#include <QtCore/QString>

// A branch creation that waits for the user to confirm discarding the uncommitted changes.
struct PendingBranchCreation
{
    QString name;
    bool checkout = true;
    LocalChangesOption localChanges = LocalChangesOption::discard;
    // Files the status listed when the user asked, untracked ones included.
    int fileCount = 0;

    friend bool operator==(const PendingBranchCreation &, const PendingBranchCreation &) = default;
};
