#pragma once

#include "Models/BranchEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The remote-tracking branches of one remote, as the sidebar lists them under that remote.
struct RemoteBranchGroup
{
    QString remote;
    // Full names ("origin/main"), in the order the branch listing gave them.
    QList<BranchEntry> branches;
};
