/*
 * Tests layoutCommitGraph, which turns commits in display order into rows of lanes. Hand-written
 * cases compare rows with short texts made by laneText() and lanesText(). Random and wide
 * histories go through drawingFaults(), which checks that lines join up between neighbouring rows,
 * and through firstDifference() against plainLayout(), a second implementation of the same rules.
 * The last test runs the layout in several threads and compares encode() results. A change to the
 * lane rules therefore has to be made in plainLayout() and in the written cases too.
 */
#include "Models/CommitGraphLayout.h"
#include "support/QtPrinters.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString numbers(const QList<int> &values)
{
    QStringList parts;
    for (int value : values)
        parts.append(QString::number(value));
    return u'[' + parts.join(u',') + u']';
}

// One lane entry as "<index>c<colour>", then "*" for the node, "U" for a line up, "D" for a line
// down, and the merge and branch lists when they are not empty: "1c1*UD m[2] b[3]".
QString laneText(const GraphLane &lane)
{
    QString text = QString::number(lane.index) + u'c' + QString::number(lane.colorIndex);
    if (lane.hasNode)
        text += u'*';
    if (lane.lineUp)
        text += u'U';
    if (lane.lineDown)
        text += u'D';
    if (!lane.mergesFrom.isEmpty())
        text += u" m"_s + numbers(lane.mergesFrom);
    if (!lane.branchesTo.isEmpty())
        text += u" b"_s + numbers(lane.branchesTo);
    return text;
}

// Entries are joined in row order, so comparing two of these texts also checks the order of the
// lanes.
QString lanesText(const CommitRow &row)
{
    QStringList parts;
    for (const GraphLane &lane : row.lanes)
        parts.append(laneText(lane));
    return parts.join(u" | "_s);
}

// The pointer leads into row.lanes and is valid only while the row lives unchanged; it is null
// when no entry has the node.
const GraphLane *nodeEntry(const CommitRow &row)
{
    for (const GraphLane &lane : row.lanes) {
        if (lane.hasNode)
            return &lane;
    }
    return nullptr;
}

DAGNode node(const QString &hash, const QStringList &parents = {})
{
    return DAGNode{hash, parents};
}

struct Texts
{
    QString shortHash;
    QString message;
    QString author;
    QString date;
};

struct ExpectedRow
{
    int activeLane;
    // Every entry of the row, or only the node's entry when `nodeOnly`.
    QString lanes;
    // Set where the rows also hold many other lanes, which then go unchecked.
    bool nodeOnly = false;
    std::optional<Texts> texts = std::nullopt;
};

// nodes[i] belongs to rows[i]; infos is looked up by hash, so it may lack commits or hold ones
// that are not in nodes.
struct LayoutCase
{
    std::string name;
    std::vector<DAGNode> nodes;
    std::vector<ExpectedRow> rows;
    QHash<QString, CommitInfo> infos = {};

    friend void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }
};

class CommitGraphLayoutRows : public testing::TestWithParam<LayoutCase>
{};

TEST_P(CommitGraphLayoutRows, GiveEachRowItsLanes)
{
    const LayoutCase &c = GetParam();
    const QList<CommitRow> rows = layoutCommitGraph(c.nodes, c.infos);

    ASSERT_EQ(size_t(rows.size()), c.rows.size());
    for (size_t r = 0; r < c.rows.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        const CommitRow &row = rows[qsizetype(r)];
        const ExpectedRow &expected = c.rows[r];
        EXPECT_EQ(row.hash, c.nodes[r].hash);
        // The row shares the commit's text instead of copying it.
        EXPECT_EQ(row.hash.constData(), c.nodes[r].hash.constData());
        EXPECT_EQ(row.id(), row.hash);
        EXPECT_EQ(row.activeLane, expected.activeLane);
        const GraphLane *entry = nodeEntry(row);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->index, row.activeLane);
        EXPECT_EQ(expected.nodeOnly ? laneText(*entry) : lanesText(row), expected.lanes);
        if (expected.texts) {
            EXPECT_EQ(row.shortHash, expected.texts->shortHash);
            EXPECT_EQ(row.message, expected.texts->message);
            EXPECT_EQ(row.author, expected.texts->author);
            EXPECT_EQ(row.date, expected.texts->date);
        }
    }
}

LayoutCase ninthLaneCase()
{
    // Nine tips of one parent: the ninth lane opened wraps round to the first colour.
    LayoutCase c{"NinthLaneTakesColourZeroAgain", {}, {}};
    QStringList branches;
    for (int i = 0; i < 9; ++i) {
        // Nothing waits for a tip, so each opens the next lane: t8 gets lane 8 and colour 8 % 8 =
        // 0, written 8c0*D.
        c.nodes.push_back(node(u"t%1"_s.arg(i), {u"p"_s}));
        c.rows.push_back({i, u"%1c%2*D"_s.arg(i).arg(i % 8), true});
        // p lands in lane 0, the lowest one waiting, so only lanes 1 to 8 run into it from the
        // side.
        if (i > 0)
            branches.append(QString::number(i));
    }
    c.nodes.push_back(node(u"p"_s));
    c.rows.push_back({0, u"0c0*U b["_s + branches.join(u',') + u']', true});
    return c;
}

// How TwoTipsOfOneParent comes about: X opens lane 0 and keeps it for P. Nothing waits for Y, so
// it opens lane 1, also for P, while lane 0 runs past as 0c0UD. P then takes 0, the lower of its
// two lanes, and lists the other in b[1]; lane 1 ends there from the side, so its entry is a bare
// 1c1 without lines up or down.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitGraphLayoutRows,
    testing::Values(
        LayoutCase{"NoNodes", {}, {}},
        LayoutCase{"LinearHistory",
                   {node(u"A"_s, {u"B"_s}), node(u"B"_s, {u"C"_s}), node(u"C"_s)},
                   {{0, u"0c0*D"_s}, {0, u"0c0*UD"_s}, {0, u"0c0*U"_s}}},
        LayoutCase{"TwoTipsOfOneParent",
                   {node(u"X"_s, {u"P"_s}), node(u"Y"_s, {u"P"_s}), node(u"P"_s)},
                   {{0, u"0c0*D"_s}, {1, u"0c0UD | 1c1*D"_s}, {0, u"0c0*U b[1] | 1c1"_s}}},
        LayoutCase{"MergeOpensALaneForItsSecondParent",
                   {node(u"M"_s, {u"A"_s, u"B"_s}), node(u"A"_s, {u"R"_s}), node(u"B"_s, {u"R"_s}), node(u"R"_s)},
                   {{0, u"0c0*D m[1] | 1c1"_s},
                    {0, u"0c0*UD | 1c1UD"_s},
                    {1, u"0c0UD | 1c1*UD"_s},
                    {0, u"0c0*U b[1] | 1c1"_s}}},
        // The last tip gets colour 2: the merge used no colour for B.
        LayoutCase{"MergeReusesTheLaneWaitingForItsSecondParent",
                   {node(u"X"_s, {u"B"_s}), node(u"M"_s, {u"A"_s, u"B"_s}), node(u"A"_s, {u"B"_s}), node(u"B"_s),
                    node(u"T"_s)},
                   {{0, u"0c0*D"_s},
                    {1, u"0c0UD | 1c1*D m[0]"_s},
                    {1, u"0c0UD | 1c1*UD"_s},
                    {0, u"0c0*U b[1] | 1c1"_s},
                    {0, u"0c2*"_s}}},
        // C already has lane 0, B opens lane 2: the merge list follows the parents, not the lanes.
        LayoutCase{"OctopusListsItsExtraParentsInParentOrder",
                   {node(u"Y"_s, {u"C"_s}), node(u"O"_s, {u"A"_s, u"B"_s, u"C"_s}), node(u"A"_s), node(u"B"_s),
                    node(u"C"_s)},
                   {{0, u"0c0*D"_s},
                    {1, u"0c0UD | 1c1*D m[2,0] | 2c2"_s},
                    {1, u"0c0UD | 1c1*U | 2c2UD"_s},
                    {2, u"0c0UD | 2c2*U"_s},
                    {0, u"0c0*U"_s}}},
        LayoutCase{"SecondParentEqualToTheFirstOpensALane",
                   {node(u"M"_s, {u"A"_s, u"A"_s}), node(u"A"_s)},
                   {{0, u"0c0*D m[1] | 1c1"_s}, {0, u"0c0*U b[1] | 1c1"_s}}},
        LayoutCase{"SecondParentEqualToTheFirstTakesAnotherWaitingLane",
                   {node(u"X"_s, {u"A"_s}), node(u"M"_s, {u"A"_s, u"A"_s}), node(u"A"_s)},
                   {{0, u"0c0*D"_s}, {1, u"0c0UD | 1c1*D m[0]"_s}, {0, u"0c0*U b[1] | 1c1"_s}}},
        // B's waiting lanes arrive as 3, then 1: the merge takes 1 and lane 3 runs on to B.
        LayoutCase{"ExtraParentTakesTheLowestOfSeveralWaitingLanes",
                   {node(u"T0"_s, {u"A"_s}), node(u"T1"_s, {u"Q"_s}), node(u"T2"_s, {u"C"_s}),
                    node(u"T3"_s, {u"B"_s}), node(u"Q"_s, {u"B"_s}), node(u"M"_s, {u"A"_s, u"B"_s}), node(u"A"_s),
                    node(u"B"_s), node(u"C"_s)},
                   {{0, u"0c0*D"_s},
                    {1, u"0c0UD | 1c1*D"_s},
                    {2, u"0c0UD | 1c1UD | 2c2*D"_s},
                    {3, u"0c0UD | 1c1UD | 2c2UD | 3c3*D"_s},
                    {1, u"0c0UD | 1c1*UD | 2c2UD | 3c3UD"_s},
                    {4, u"0c0UD | 1c1UD | 2c2UD | 3c3UD | 4c4*D m[1]"_s},
                    {0, u"0c0*U b[4] | 1c1UD | 2c2UD | 3c3UD | 4c4"_s},
                    {1, u"1c1*U b[3] | 2c2UD | 3c3"_s},
                    {2, u"2c2*U"_s}}},
        ninthLaneCase(),
        LayoutCase{"UnloadedParentKeepsItsLaneToTheLastRow",
                   {node(u"A"_s, {u"gone"_s}), node(u"B"_s, {u"C"_s}), node(u"C"_s, {u"D"_s}), node(u"D"_s)},
                   {{0, u"0c0*D"_s}, {1, u"0c0UD | 1c1*D"_s}, {1, u"0c0UD | 1c1*UD"_s}, {1, u"0c0UD | 1c1*U"_s}}},
        // Lane 1 ends in N from the side and opens again at once for B: one entry, B's colour.
        LayoutCase{"ConvergingLaneReopenedForAnExtraParentIsListedOnce",
                   {node(u"X"_s, {u"N"_s}), node(u"Y"_s, {u"N"_s}), node(u"N"_s, {u"A"_s, u"B"_s}), node(u"A"_s),
                    node(u"B"_s)},
                   {{0, u"0c0*D"_s},
                    {1, u"0c0UD | 1c1*D"_s},
                    {0, u"0c0*UD m[1] b[1] | 1c2"_s},
                    {0, u"0c0*U | 1c2UD"_s},
                    {1, u"1c2*U"_s}}},
        LayoutCase{"TextsComeUnchangedFromTheInfoOfTheRowsHash",
                   {node(u"wip"_s, {u"1a2b3c4d5e"_s}), node(u"1a2b3c4d5e"_s, {u"abc"_s}), node(u"abc"_s)},
                   {{0, u"0c0*D"_s, false, Texts{u"wip"_s, u"// WIP"_s, QString(), u"2 unstaged, 1 staged"_s}},
                    {0, u"0c0*UD"_s, false, Texts{u"1a2b3c4"_s, u"1a2b3c4d5e"_s, QString(), QString()}},
                    {0, u"0c0*U"_s, false, Texts{u"abc"_s, u"  first\tline "_s, u"Ann Example"_s, u"3 days ago"_s}}},
                   {{u"wip"_s, CommitInfo{u"// WIP"_s, QString(), u"2 unstaged, 1 staged"_s}},
                    {u"abc"_s, CommitInfo{u"  first\tline "_s, u"Ann Example"_s, u"3 days ago"_s}},
                    {u"other"_s, CommitInfo{u"not shown"_s, u"Bo"_s, u"now"_s}}}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return info.param.name; });

// Every lane field of every row as one list of numbers: cheap to compare in bulk.
std::vector<int> encode(const QList<CommitRow> &rows)
{
    std::vector<int> out;
    out.reserve(size_t(rows.size()) * 24);
    for (const CommitRow &row : rows) {
        out.push_back(row.activeLane);
        out.push_back(int(row.lanes.size()));
        for (const GraphLane &lane : row.lanes) {
            // List lengths are written before their elements, so the same numbers in different
            // lists stay distinct: merges [1] and no branches end in 1,1,0, the reverse in 0,1,1.
            out.insert(out.end(), {lane.index, lane.colorIndex, lane.hasNode, lane.lineUp, lane.lineDown,
                                   int(lane.mergesFrom.size())});
            out.insert(out.end(), lane.mergesFrom.begin(), lane.mergesFrom.end());
            out.push_back(int(lane.branchesTo.size()));
            out.insert(out.end(), lane.branchesTo.begin(), lane.branchesTo.end());
        }
    }
    return out;
}

// The first row in which two layouts differ, written out; empty when they agree.
QString firstDifference(const QList<CommitRow> &actual, const QList<CommitRow> &expected)
{
    if (encode(actual) == encode(expected))
        return {};
    for (qsizetype r = 0; r < std::min(actual.size(), expected.size()); ++r) {
        const QString a = QString::number(actual[r].activeLane) + u": "_s + lanesText(actual[r]);
        const QString e = QString::number(expected[r].activeLane) + u": "_s + lanesText(expected[r]);
        if (a != e)
            return u"row %1 is %2, expected %3"_s.arg(r).arg(a, e);
    }
    // The texts show the same fields as encode(), so when no shared row differs, the row count
    // does.
    return u"%1 rows, expected %2"_s.arg(actual.size()).arg(expected.size());
}

// The rules written out plainly with ordered maps and sets, one step after another: the layout
// under test takes shortcuts for speed and must give the same rows.
QList<CommitRow> plainLayout(const std::vector<DAGNode> &nodes)
{
    // Each occupied lane with the commit it waits for and its colour. waiting below is the same
    // relation by commit, so the two must change together, through freeLane and reserveLane.
    std::map<int, std::pair<QString, int>> table;
    std::map<QString, std::set<int>> waiting;
    // Counts the colours handed out. It moves only when a lane is opened, not when one is reused.
    int counter = 0;
    // Lanes still occupied after the row above, from which lineUp is set.
    std::set<int> previous;

    // Does nothing for a free lane. Empty sets are removed, so a commit found in waiting has at
    // least one lane, and the table entry goes last because its hash is the key for the steps
    // before.
    const auto freeLane = [&](int lane) {
        auto it = table.find(lane);
        if (it == table.end())
            return;
        auto &set = waiting[it->second.first];
        set.erase(lane);
        if (set.empty())
            waiting.erase(it->second.first);
        table.erase(it);
    };
    const auto reserveLane = [&](int lane, const QString &hash, int color) {
        // Drops the lane's earlier commit first; otherwise waiting would still list the lane under
        // that hash.
        freeLane(lane);
        table[lane] = {hash, color};
        waiting[hash].insert(lane);
    };
    const auto lowestFreeLane = [&] {
        int lane = 0;
        while (table.count(lane))
            ++lane;
        return lane;
    };

    QList<CommitRow> result;
    for (const DAGNode &n : nodes) {
        // A copy in ascending order, since freeLane changes the set while the loop below walks
        // these lanes.
        std::vector<int> w;
        if (auto it = waiting.find(n.hash); it != waiting.end())
            w.assign(it->second.begin(), it->second.end());
        int lane;
        int color;
        // No earlier commit named this one as a parent, so it is a tip and opens a lane with the
        // next colour.
        if (w.empty()) {
            lane = lowestFreeLane();
            color = counter++ % 8;
            reserveLane(lane, n.hash, color);
        } else {
            lane = w.front();
            color = table[lane].second;
        }
        GraphLane nodeLane;
        nodeLane.index = lane;
        nodeLane.colorIndex = color;
        nodeLane.hasNode = true;
        nodeLane.lineUp = previous.count(lane) > 0;
        nodeLane.lineDown = !n.parents.isEmpty();
        std::map<int, int> converging;
        for (size_t i = 1; i < w.size(); ++i) {
            nodeLane.branchesTo.append(w[i]);
            // The colour has to be saved before freeLane erases it from the table.
            converging[w[i]] = table[w[i]].second;
            freeLane(w[i]);
        }
        // Lanes that begin in this row at the node's side, for an extra parent; they get no line
        // up or down here.
        std::set<int> opened;
        if (n.parents.isEmpty()) {
            freeLane(lane);
        } else {
            // The first parent inherits the node's lane and colour, which keeps the line straight.
            reserveLane(lane, n.parents.front(), color);
            for (qsizetype p = 1; p < n.parents.size(); ++p) {
                int taken = -1;
                if (auto it = waiting.find(n.parents[p]); it != waiting.end()) {
                    for (int candidate : it->second) {
                        // The node's own lane already waits for the first parent and cannot serve
                        // an extra one. A merge of A and A in lane 0 with no other lane waiting
                        // for A therefore opens a second lane. The set is ordered, so the first
                        // match is the lowest.
                        if (candidate != lane) {
                            taken = candidate;
                            break;
                        }
                    }
                }
                if (taken < 0) {
                    // This may be a lane that ended in this very row. With N in lane 0 and its
                    // other lane 1 just freed, the extra parent B gets lane 1 again, with a new
                    // colour.
                    taken = lowestFreeLane();
                    reserveLane(taken, n.parents[p], counter++ % 8);
                    opened.insert(taken);
                }
                nodeLane.mergesFrom.append(taken);
            }
        }
        CommitRow &row = result.emplace_back();
        row.activeLane = lane;
        row.lanes.append(nodeLane);
        for (const auto &[key, value] : table) {
            // The node's lane is still in the table when it has a parent, but its entry is already
            // in the row.
            if (key == lane)
                continue;
            GraphLane entry;
            entry.index = key;
            entry.colorIndex = value.second;
            if (!opened.count(key)) {
                entry.lineUp = previous.count(key) > 0;
                entry.lineDown = true;
            }
            row.lanes.append(entry);
        }
        for (const auto &[key, colour] : converging) {
            // A lane reopened above is already listed with its new colour; adding it here would
            // repeat the index.
            if (opened.count(key))
                continue;
            GraphLane entry;
            entry.index = key;
            entry.colorIndex = colour;
            row.lanes.append(entry);
        }
        std::sort(row.lanes.begin(), row.lanes.end(),
                  [](const GraphLane &a, const GraphLane &b) { return a.index < b.index; });
        // Taken after all changes to the table, so lanes opened in this row count as occupied
        // above the next one.
        previous.clear();
        for (const auto &[key, value] : table)
            previous.insert(key);
    }
    return result;
}

// A random history of `count` commits in a valid display order: every parent is a later node or
// a commit that was not loaded. Merges, octopus merges, repeated parents and several tips.
std::vector<DAGNode> randomHistory(unsigned seed, int count)
{
    // The C++ standard fixes the sequence of mt19937, and roll takes a plain remainder, so a seed
    // gives the same history whatever the standard library. The bound passed to roll must be
    // positive.
    std::mt19937 random(seed);
    const auto roll = [&random](int below) { return int(random() % unsigned(below)); };
    std::vector<DAGNode> nodes;
    for (int i = 0; i < count; ++i) {
        DAGNode n{u"c%1-%2"_s.arg(seed).arg(i), {}};
        const int kind = roll(100);
        // Out of 100: 8 roots, 70 commits with one parent, 15 with two, 5 with three and 2 with
        // four.
        const int parentCount = kind < 8 ? 0 : kind < 78 ? 1 : kind < 93 ? 2 : kind < 98 ? 3 : 4;
        for (int p = 0; p < parentCount; ++p) {
            const int source = roll(100);
            // Repeats a parent already chosen. A commit's first parent has nothing to repeat, so
            // such a roll falls through to an unloaded one.
            if (source < 5 && !n.parents.isEmpty()) {
                n.parents.append(n.parents[roll(int(n.parents.size()))]);
            } else if (source < 15 || i == count - 1) {
                // Only four names, so several commits can wait for the same unloaded parent. The
                // last commit has no later node to point to and comes here for its first parent.
                n.parents.append(u"unloaded-%1"_s.arg(roll(4)));
            } else {
                // Mostly near parents, now and then a far one, as long-lived branches give.
                const int span = source < 85 ? 4 : count;
                // At least i + 1, which keeps parents below their children, and at most the last
                // node: with 50 commits, i = 48 and a roll of 3 give 52, cut to 49.
                const int parent = std::min(count - 1, i + 1 + roll(span));
                n.parents.append(u"c%1-%2"_s.arg(seed).arg(parent));
            }
        }
        nodes.push_back(std::move(n));
    }
    return nodes;
}

// What the drawing relies on, as a list of faults (empty when the rows are sound).
QStringList drawingFaults(const std::vector<DAGNode> &nodes, const QList<CommitRow> &rows)
{
    QStringList faults;
    if (size_t(rows.size()) != nodes.size())
        return {u"%1 rows for %2 nodes"_s.arg(rows.size()).arg(nodes.size())};
    // Per lane index: the colour of the line leaving the row above (-1: none), whether the
    // node above merges from it, and the entry of this row that a line arrives in.
    std::vector<int> leaving;
    std::vector<char> merged;
    std::vector<const GraphLane *> arriving;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const CommitRow &row = rows[r];
        const auto fault = [&faults, &row, r](const QString &text) {
            faults.append(u"row %1 (%2): %3"_s.arg(r).arg(lanesText(row), text));
        };
        if (row.hash != nodes[size_t(r)].hash)
            fault(u"hash "_s + row.hash);
        const GraphLane *here = nullptr;
        int nodeCount = 0;
        for (qsizetype i = 0; i < row.lanes.size(); ++i) {
            const GraphLane &lane = row.lanes[i];
            // Strictly rising indexes rule out repeats as well as disorder, and make back() the
            // lane furthest right.
            if (i > 0 && row.lanes[i - 1].index >= lane.index)
                fault(u"lanes not sorted or not unique"_s);
            if (lane.index < 0 || lane.colorIndex < 0 || lane.colorIndex > 7)
                fault(u"lane %1 colour %2"_s.arg(lane.index).arg(lane.colorIndex));
            if (lane.hasNode) {
                ++nodeCount;
                here = &lane;
                if (lane.index != row.activeLane)
                    fault(u"active lane %1"_s.arg(row.activeLane));
            } else if (!lane.mergesFrom.isEmpty() || !lane.branchesTo.isEmpty()) {
                fault(u"edges outside the node's entry"_s);
            }
        }
        // The line checks need here and a sorted, non-empty row, so any fault found so far ends
        // the walk.
        if (nodeCount != 1 || !faults.isEmpty())
            return faults << u"row %1 has %2 node entries"_s.arg(r).arg(nodeCount);

        // Every line that leaves the row above arrives in this row, and every line that arrives
        // here left the row above.
        const int width = std::max(row.lanes.back().index, r > 0 ? rows[r - 1].lanes.back().index : 0) + 1;
        arriving.assign(size_t(width), nullptr);
        for (const GraphLane &lane : row.lanes) {
            // A line arrives straight from above, or from the side into the node; in the row 0c0*U
            // b[1] | 1c1 that is lanes 0 and 1. A lane opened by a merge has neither.
            if (lane.lineUp || here->branchesTo.contains(lane.index))
                arriving[size_t(lane.index)] = &lane;
        }
        if (r > 0) {
            for (int index = 0; index < width; ++index) {
                // leaving and merged have the width of the row above, so lanes beyond it count as
                // having no line.
                const int colour = index < int(leaving.size()) ? leaving[size_t(index)] : -1;
                const bool mergeLine = index < int(merged.size()) && merged[size_t(index)];
                const GraphLane *arrival = arriving[size_t(index)];
                if ((colour >= 0 || mergeLine) && !arrival)
                    fault(u"the line from lane %1 above goes nowhere"_s.arg(index));
                if (arrival && colour < 0 && !mergeLine)
                    fault(u"the line into lane %1 comes from nowhere"_s.arg(index));
                // A lane that ends from the side may open again at once for another parent and
                // then shows that one's colour; a line that goes straight on keeps its colour.
                if (arrival && colour >= 0 && arrival->lineUp && arrival->colorIndex != colour)
                    fault(u"lane %1 changes colour"_s.arg(index));
            }
        } else if (here->lineUp) {
            fault(u"a line comes into the first row"_s);
        }
        leaving.assign(size_t(row.lanes.back().index + 1), -1);
        merged.assign(leaving.size(), 0);
        for (const GraphLane &lane : row.lanes) {
            if (lane.lineDown)
                leaving[size_t(lane.index)] = lane.colorIndex;
        }
        // A lane opened in this row has no line down, so its merge edge is the only thing that
        // explains its arrival in the next row.
        for (int index : here->mergesFrom) {
            if (index >= 0 && index < int(merged.size()))
                merged[size_t(index)] = 1;
            else
                fault(u"merge from lane %1, which the row does not list"_s.arg(index));
        }
    }
    return faults;
}

TEST(CommitGraphLayout, RandomHistoriesGiveRowsTheDrawingCanFollow)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<DAGNode> nodes = randomHistory(seed, 50);
        QHash<QString, CommitInfo> infos;
        // Every second commit has an info, so rows with and without one alternate.
        for (size_t i = 0; i < nodes.size(); i += 2)
            infos.insert(nodes[i].hash, CommitInfo{u"subject %1"_s.arg(i), u"Ann"_s, u"today"_s});

        const QList<CommitRow> rows = layoutCommitGraph(nodes, infos);
        // Soundness is checked apart from equality with plainLayout(), which would not notice a
        // fault that both layouts share. The first failing seed ends the test, and its number is
        // enough to rebuild the history.
        ASSERT_EQ(drawingFaults(nodes, rows), QStringList());
        ASSERT_EQ(firstDifference(rows, plainLayout(nodes)), QString());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const bool hasInfo = r % 2 == 0;
            ASSERT_EQ(rows[r].message, hasInfo ? u"subject %1"_s.arg(r) : nodes[size_t(r)].hash) << "row " << r;
            ASSERT_EQ(rows[r].author, hasInfo ? u"Ann"_s : QString()) << "row " << r;
        }
    }
}

// Lanes that never find their commit pile up to the right; the rows stay consistent however
// wide the graph gets and however the lanes free up again afterwards.
TEST(CommitGraphLayout, WideHistoriesStayConsistent)
{
    std::vector<DAGNode> nodes;
    // Each tip keeps a lane of its own for an unloaded first parent, while the lane opened by tip0
    // for base serves the later tips as well.
    for (int i = 0; i < 60; ++i)
        nodes.push_back(node(u"tip%1"_s.arg(i), {u"unloaded%1"_s.arg(i), u"base"_s}));
    nodes.push_back(node(u"base"_s, {u"root"_s}));
    nodes.push_back(node(u"root"_s));
    const QList<CommitRow> rows = layoutCommitGraph(nodes, {});
    EXPECT_EQ(drawingFaults(nodes, rows), QStringList());
    EXPECT_EQ(firstDifference(rows, plainLayout(nodes)), QString());
    // 60 lanes still wait for their unloaded parents, and root's own entry makes 61.
    EXPECT_EQ(rows.back().lanes.size(), 61);
}

TEST(CommitGraphLayout, ThreadsLayingOutAtOnceGetTheirOwnRows)
{
    std::vector<std::vector<DAGNode>> histories;
    std::vector<std::vector<int>> expected;
    for (unsigned seed = 1000; seed < 1004; ++seed) {
        histories.push_back(randomHistory(seed, 200));
        // Expected rows come from plainLayout() before the threads start; from then on the
        // histories and results are only read.
        expected.push_back(encode(plainLayout(histories.back())));
    }
    // Each thread counts in its own element, so no lock is needed.
    std::vector<int> mismatches(histories.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < histories.size(); ++t) {
        // t is captured by value because the loop changes it; the rest is by reference and has to
        // outlive the threads.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                if (encode(layoutCommitGraph(histories[t], {})) != expected[t])
                    ++mismatches[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (size_t t = 0; t < histories.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << "history " << t;
}

} // namespace
