#include "Models/CommitGraphLayout.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>

namespace {

constexpr int laneColorCount = 8;

// Lanes heading for one commit, ascending. Nearly always one or two.
using LaneSet = QVarLengthArray<int, 4>;

void insertSorted(LaneSet &set, int lane)
{
    set.insert(std::lower_bound(set.begin(), set.end(), lane), lane);
}

struct Lane
{
    int color = 0;
    bool occupied = false;
    // Occupied once the previous row was done: decides whether a line comes in from above.
    bool occupiedAbove = false;
    // The row in which the lane was opened for an extra parent, and the row in which it last
    // ended in a node from the side.
    qsizetype openedInRow = -1;
    qsizetype convergedInRow = -1;
};

// The state of one run: the lanes by index (a free lane is a slot that is not occupied) and,
// per commit, the lanes heading for it. A lane's commit needs no slot of its own: when the
// commit's row comes, all of its waiting lanes are taken at once.
class LaneTable
{
public:
    std::vector<Lane> lanes;
    int occupiedCount = 0;

    // The lanes heading for `hash`, which from now on wait for nothing.
    LaneSet takeWaiting(const QString &hash) { return m_waiting.take(hash); }

    const LaneSet *waitingFor(const QString &hash) const
    {
        auto it = m_waiting.constFind(hash);
        return it == m_waiting.cend() ? nullptr : &it.value();
    }

    int lowestFreeLane()
    {
        const auto free = std::find_if(lanes.begin(), lanes.end(), [](const Lane &l) { return !l.occupied; });
        if (free != lanes.end())
            return int(free - lanes.begin());
        lanes.emplace_back();
        return int(lanes.size()) - 1;
    }

    // `index` is free, or its waiting set was taken.
    void reserveLane(int index, const QString &hash, int color)
    {
        Lane &lane = lanes[size_t(index)];
        lane.color = color;
        occupiedCount += lane.occupied ? 0 : 1;
        lane.occupied = true;
        insertSorted(m_waiting[hash], index);
    }

    // Only for a lane whose waiting set was taken; the colour stays for the row's entry.
    void freeLane(int index)
    {
        Lane &lane = lanes[size_t(index)];
        occupiedCount -= lane.occupied ? 1 : 0;
        lane.occupied = false;
    }

private:
    QHash<QString, LaneSet> m_waiting;
};

} // namespace

QList<CommitRow> layoutCommitGraph(const std::vector<DAGNode> &nodes, const QHash<QString, CommitInfo> &infos)
{
    QList<CommitRow> rows;
    rows.reserve(qsizetype(nodes.size()));

    LaneTable table;
    int colorCounter = 0;
    const auto nextColor = [&colorCounter] { return colorCounter++ % laneColorCount; };

    for (qsizetype row = 0; row < qsizetype(nodes.size()); ++row) {
        const DAGNode &node = nodes[size_t(row)];

        // Every lane waiting for this commit ends here; the lowest carries on as the node's own.
        const LaneSet waiting = table.takeWaiting(node.hash);
        int nodeLane;
        int nodeColor;
        if (waiting.isEmpty()) {
            nodeLane = table.lowestFreeLane();
            nodeColor = nextColor();
        } else {
            nodeLane = waiting.front();
            nodeColor = table.lanes[size_t(nodeLane)].color;
        }

        QList<int> branchesTo;
        if (waiting.size() > 1) {
            branchesTo.reserve(waiting.size() - 1);
            for (qsizetype i = 1; i < waiting.size(); ++i) {
                const int lane = waiting[i];
                branchesTo.append(lane);
                table.freeLane(lane);
                table.lanes[size_t(lane)].convergedInRow = row;
            }
        }

        // The first parent continues in the node's lane and colour; a root ends its lane.
        QList<int> mergesFrom;
        table.freeLane(nodeLane);
        if (!node.parents.isEmpty()) {
            table.reserveLane(nodeLane, node.parents.front(), nodeColor);
            if (node.parents.size() > 1)
                mergesFrom.reserve(node.parents.size() - 1);
            for (qsizetype p = 1; p < node.parents.size(); ++p) {
                const QString &parent = node.parents[p];
                int lane = -1;
                // The lowest lane already running to the parent, never the node's own.
                if (const LaneSet *set = table.waitingFor(parent)) {
                    for (int candidate : *set) {
                        if (candidate != nodeLane) {
                            lane = candidate;
                            break;
                        }
                    }
                }
                if (lane < 0) {
                    lane = table.lowestFreeLane();
                    table.reserveLane(lane, parent, nextColor());
                    table.lanes[size_t(lane)].openedInRow = row;
                }
                mergesFrom.append(lane);
            }
        }

        CommitRow &out = rows.emplace_back();
        out.hash = node.hash;
        out.shortHash = shortHash(node.hash);
        if (auto info = infos.constFind(node.hash); info != infos.cend()) {
            out.message = info->message;
            out.author = info->author;
            out.date = info->date;
        } else {
            out.message = node.hash;
        }
        out.activeLane = nodeLane;

        // One walk over the lanes in index order yields the entries already sorted: the node,
        // the lanes passing through or just opened, and the lanes that ended here from the side.
        // The rows are the bulk of the graph's memory, so each gets exactly its entries.
        qsizetype entryCount = table.occupiedCount;
        if (!table.lanes[size_t(nodeLane)].occupied)
            ++entryCount;
        for (int lane : std::as_const(branchesTo)) {
            if (!table.lanes[size_t(lane)].occupied)
                ++entryCount;
        }
        out.lanes.resize(entryCount);
        GraphLane *entry = out.lanes.data();
        const qsizetype laneCount = qsizetype(table.lanes.size());
        for (qsizetype index = 0; index < laneCount; ++index) {
            Lane &lane = table.lanes[size_t(index)];
            const bool above = lane.occupiedAbove;
            lane.occupiedAbove = lane.occupied;
            if (index == nodeLane) {
                entry->index = int(index);
                entry->colorIndex = nodeColor;
                entry->hasNode = true;
                entry->lineUp = above;
                entry->lineDown = !node.parents.isEmpty();
                entry->mergesFrom = std::move(mergesFrom);
                entry->branchesTo = std::move(branchesTo);
                ++entry;
            } else if (lane.occupied) {
                const bool opened = lane.openedInRow == row;
                entry->index = int(index);
                entry->colorIndex = lane.color;
                entry->lineUp = !opened && above;
                entry->lineDown = !opened;
                ++entry;
            } else if (lane.convergedInRow == row) {
                entry->index = int(index);
                entry->colorIndex = lane.color;
                ++entry;
            }
        }
        Q_ASSERT(entry == out.lanes.data() + entryCount);
        // Free lanes at the right end are gone for good until reopened; dropping them keeps the
        // walks of later rows as short as the widest lane still in use.
        while (!table.lanes.empty() && !table.lanes.back().occupied)
            table.lanes.pop_back();
    }
    return rows;
}
