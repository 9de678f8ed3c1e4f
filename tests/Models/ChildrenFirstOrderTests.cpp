#include "Models/ChildrenFirstOrder.h"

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
};

class ChildrenFirstOrder : public testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(ChildrenFirstOrder, PutsChildrenBeforeParentsAndKeepsTheRest)
{
    QList<GraphCommit> commits = commitsOf(GetParam().given);
    orderChildrenBeforeParents(commits);
    EXPECT_EQ(hashesOf(commits), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildrenFirstOrder,
    testing::Values(
        OrderCase{"empty", {}, u""_s},
        OrderCase{"alreadyOrdered", {u"d:c"_s, u"x:b"_s, u"c:b"_s, u"b:a"_s, u"a:"_s}, u"d x c b a"_s},
        // A child whose clock ran behind comes after its parent in date order.
        OrderCase{"skewedChild", {u"y:p"_s, u"p:r"_s, u"x:p"_s, u"r:"_s}, u"y x p r"_s},
        // The parent moves down only as far as its last child; other commits keep their places.
        OrderCase{"parentMovesJustPastItsChild",
                  {u"p:r"_s, u"u:"_s, u"c:p"_s, u"v:"_s, u"r:"_s},
                  u"u c p v r"_s},
        OrderCase{"mergeAfterBothParents", {u"a:"_s, u"b:"_s, u"m:a b"_s}, u"m a b"_s},
        // Parents beyond the loaded window do not hold anything back.
        OrderCase{"parentsOutsideTheList", {u"b:z"_s, u"a:y z"_s}, u"b a"_s},
        OrderCase{"chainReversed", {u"a:"_s, u"b:a"_s, u"c:b"_s}, u"c b a"_s}),
    [](const testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

TEST(ChildrenFirstOrderData, KeepsEachCommitWhole)
{
    QList<GraphCommit> commits = commitsOf({u"p:"_s, u"c:p"_s});
    commits[0].subject = u"parent"_s;
    commits[1].subject = u"child"_s;
    orderChildrenBeforeParents(commits);
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].subject, u"child"_s);
    EXPECT_EQ(commits[0].parentHashes, QStringList{u"p"_s});
    EXPECT_EQ(commits[1].subject, u"parent"_s);
}
