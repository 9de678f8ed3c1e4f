#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>

#include <map>

// Which lines of one conflict hunk go into the merged text: one flag per line of each side. A
// line without a flag counts as left out; flags past the end of a side are ignored.
struct LineSelection
{
    QList<bool> oursIncluded;
    QList<bool> theirsIncluded;

    friend bool operator==(const LineSelection &, const LineSelection &) = default;
};

// The user's choices, by hunk id.
using ConflictDecisions = std::map<qint64, LineSelection>;

size_t qHash(const LineSelection &selection, size_t seed = 0);
