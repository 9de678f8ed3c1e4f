#include "Models/TopologicalOrder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// "a:b c" is commit a with parents b and c.
QList<GraphCommit> commitsOf(const QStringList &lines)
{
    QList<GraphCommit> commits;
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        GraphCommit commit;
        commit.hash = line.left(colon);
        commit.parentHashes = line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts);
        commits.append(commit);
    }
    return commits;
}

QString hashesOf(const QList<GraphCommit> &commits)
{
    QStringList hashes;
    for (const GraphCommit &commit : commits)
        hashes.append(commit.hash);
    return hashes.join(u' ');
}

struct OrderCase
{
    const char *name;
    QStringList given;
    QString expected;

    friend void PrintTo(const OrderCase &row, std::ostream *os) { *os << row.name; }
};

class TopologicalOrder : public testing::TestWithParam<OrderCase>
{
};

} // namespace

// The lists are given in date order, as git's default log prints them.
TEST_P(TopologicalOrder, ArrangesOneLineOfHistoryAtATime)
{
    QList<GraphCommit> commits = commitsOf(GetParam().given);
    orderTopologically(commits);
    EXPECT_EQ(hashesOf(commits), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopologicalOrder,
    testing::Values(
        OrderCase{"empty", {}, u""_s},
        OrderCase{"one", {u"a:"_s}, u"a"_s},
        // Two lines from one base: the first tip's line runs down to the base's other child.
        OrderCase{"linesAreNotInterleaved", {u"d:c"_s, u"x:b"_s, u"c:b"_s, u"b:a"_s, u"a:"_s}, u"d c x b a"_s},
        // A child whose clock ran behind comes after its parent in date order.
        OrderCase{"skewedChild", {u"y:p"_s, u"p:r"_s, u"x:p"_s, u"r:"_s}, u"y x p r"_s},
        // A line ends where it meets one already placed; unrelated tips keep their given order.
        OrderCase{"aLineRunsToItsRoot", {u"p:r"_s, u"u:"_s, u"c:p"_s, u"v:"_s, u"r:"_s}, u"u c p r v"_s},
        // A merged topic sits right under its merge, before the line it was merged into.
        OrderCase{"mergedTopicUnderItsMerge",
                  {u"m:a2 t2"_s, u"a2:a1"_s, u"t2:t1"_s, u"a1:b"_s, u"t1:b"_s, u"b:"_s},
                  u"m t2 t1 a2 a1 b"_s},
        // An octopus takes its last parent's line first.
        OrderCase{"octopus", {u"o:a b c"_s, u"a:r"_s, u"b:r"_s, u"c:r"_s, u"r:"_s}, u"o c b a r"_s},
        OrderCase{"mergeOfUnrelatedRoots", {u"a:"_s, u"b:"_s, u"m:a b"_s}, u"m b a"_s},
        // Parents beyond the loaded window do not hold anything back.
        OrderCase{"parentsOutsideTheList", {u"b:z"_s, u"a:y z"_s}, u"b a"_s},
        OrderCase{"chainReversed", {u"a:"_s, u"b:a"_s, u"c:b"_s}, u"c b a"_s},
        // Lists git never gives: nothing is lost, and what cannot be placed keeps its order last.
        OrderCase{"cycle", {u"t:a"_s, u"a:b"_s, u"b:a"_s, u"s:s"_s}, u"t a b s"_s},
        OrderCase{"sameHashTwice", {u"a:"_s, u"c:a"_s, u"a:"_s}, u"a c a"_s}),
    [](const testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

TEST(TopologicalOrderData, KeepsEachCommitWhole)
{
    QList<GraphCommit> commits = commitsOf({u"p:"_s, u"c:p"_s});
    commits[0].subject = u"parent"_s;
    commits[1].subject = u"child"_s;
    orderTopologically(commits);
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].subject, u"child"_s);
    EXPECT_EQ(commits[0].parentHashes, QStringList{u"p"_s});
    EXPECT_EQ(commits[1].subject, u"parent"_s);
}
