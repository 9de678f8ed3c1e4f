#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The rows of the graph table: the lane layout reads DAGNode and CommitInfo and writes CommitRow
// with its GraphLane entries. Plain values without equality of their own.

// One commit handed to the lane layout.
struct DAGNode
{
    QString hash;
    // The commit's parents unchanged, first parent first; parents that were not loaded stay.
    QStringList parents;
};

// The texts of one row, already worded for display.
struct CommitInfo
{
    QString message;
    QString author;
    QString date;
};

// What one lane column shows in one row.
struct GraphLane
{
    // The column, 0 for the leftmost.
    int index = 0;
    // 0 to 7, an index into the theme's lane palette.
    int colorIndex = 0;
    // The row's commit sits in this lane.
    bool hasNode = false;
    // A line enters from the row above.
    bool lineUp = false;
    // A line leaves towards the row below.
    bool lineDown = false;
    // Node entry only: the lanes carrying the second and further parents, in parent order.
    QList<int> mergesFrom;
    // Node entry only: the other lanes that end in this commit, ascending.
    QList<int> branchesTo;
};

// One row of the graph table, in display order.
struct CommitRow
{
    QString hash;
    QString shortHash;
    QString message;
    QString author;
    QString date;
    // Sorted by index, at most one entry per lane, exactly one with hasNode.
    QList<GraphLane> lanes;
    // The lane of the row's commit.
    int activeLane = 0;

    const QString &id() const { return hash; }
};

// A commit is named to the user by its first 7 characters, or the whole hash when shorter.
inline QString shortHash(const QString &hash)
{
    return hash.left(7);
}
