#pragma once

#include <QtCore/Qt>

// What the painted columns of the graph table read from its model. Every cell of a row answers
// every role, so a delegate reads them from the index it paints.
namespace GraphRowRole {

enum Role : int {
    // QString: the row's commit hash; "wip" for the working-changes row.
    Hash = Qt::UserRole + 1,
    // QList<GraphLane>: the row's lane entries, sorted by index.
    Lanes,
    // int: the lane of the row's node.
    ActiveLane,
    // QList<GraphRef>: the refs shown on the row, in git's decoration order.
    Refs,
    // bool: HEAD points at the row's commit.
    IsHead,
    // QHash<QString, double>: the fading of each ref pill, keyed by the ref's identity text.
    RefOpacities,
    // double: the strength of the whole row, 1 when absent; search dims non-matching rows.
    Opacity,
};

} // namespace GraphRowRole
