#pragma once

#include "Models/BranchTreeNode.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The folder tree of one remote's branches, their names without the remote's prefix.
struct RemoteBranchTree
{
    QString remote;
    QList<BranchTreeNode> nodes;
};
