#pragma once

#include "Models/GraphCommit.h"

#include <QtCore/QList>

// Puts every commit before its parents that are in the list, keeping the given order wherever it
// already holds. git's default order is by commit date and can list a parent before a child whose
// clock ran behind; the lane layout needs children first. Parents outside the list are ignored.
void orderChildrenBeforeParents(QList<GraphCommit> &commits);
