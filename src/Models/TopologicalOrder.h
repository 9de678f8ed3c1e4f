#pragma once

#include "Models/GraphCommit.h"

#include <QtCore/QList>

// Arranges commits given in git's default (date) order as git's "--topo-order" arranges the same
// commits: no commit before all of its children that are in the list, and one line of history at
// a time. The commits that no other one in the list descends from start in their given order;
// the commits whose children are all placed form a stack, so a merge is followed by its last
// parent's line, and a line runs on down to where it meets one already placed. Parents outside
// the list are ignored. Reading the newest commits in date order and arranging them here gives
// the rows git's own topological walk would, without waiting for that walk over the whole history.
void orderTopologically(QList<GraphCommit> &commits);
