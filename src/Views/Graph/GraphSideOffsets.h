#pragma once

#include <QtCore/QHash>
#include <QtCore/QtGlobal>

// How far the painted columns of one table are scrolled sideways: one offset for the whole graph
// column, and one per row of pills that the user moved (rows not listed are at their left end).
struct GraphSideOffsets
{
    qreal graph = 0;
    QHash<int, qreal> pillRows;
};
