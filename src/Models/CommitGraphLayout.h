#pragma once

#include "Models/CommitRow.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <vector>

// Lays out the commits of the graph, in display order with every child before its parents, into
// one row per node: the lane of each node, the colour of each lane, the lines passing through the
// row and the edges to the lanes of extra parents and from the lanes that end in the node. The
// order is trusted, not checked. A node without an entry in `infos` shows its full hash as its
// message. Pure: no state outlives the call, so any thread may call it.
QList<CommitRow> layoutCommitGraph(const std::vector<DAGNode> &nodes,
                                   const QHash<QString, CommitInfo> &infos);
