#pragma once

#include <QtCore/QHash>
#include <QtCore/QtGlobal>

// How far the painted columns of one table are scrolled sideways: one offset for the whole graph
// column, and one per row of pills that the user moved (rows not listed are at their left end).
struct GraphSideOffsets
{
    qreal graph = 0;
    // How wide the widest row's lanes are: every row paints within this, so all rows follow the
    // graph offset as far as it goes.
    qreal graphContentWidth = 0;
    QHash<int, qreal> pillRows;
};
