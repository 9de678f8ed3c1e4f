/*
 * Checks the table model that puts the graph pane's commits into rows and columns, through the
 * roles, text and signals a view would receive. The fixture loads a 314-commit history with
 * non-zero working-change counts, so each test starts with 315 rows: row 0 is the working changes,
 * and a commit at sample index i sits at row i + 1. Tests then change the graph pane model or the
 * highlight set and watch whether the table resets, announces changed data or stays silent. Spies
 * are created after that first load, so they count only what the test itself causes.
 */
#include "ViewModels/GraphRowsModel.h"

#include "GraphPaneFixture.h"

#include "ViewModels/GraphRowRole.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

class GraphRowsModelTest : public Test
{
protected:
    // The counts are set before the load, so the working-changes row is already there when the
    // tests begin. This load takes held call 0 of commitGraph.
    void SetUp() override
    {
        sample = MockGitService::longHistorySampleGraph();
        ASSERT_EQ(sample.size(), 314);
        model.setWIPCounts(3, 2);
        loadWith(sample);
        ASSERT_EQ(rows.rowCount(), 315);
    }

    QList<GraphCommit> sample;
    // Built on the base fixture's model, which is constructed earlier and destroyed later. The
    // tester comes after the rows for the same reason, and in Fatal mode it aborts the run as soon
    // as a signal or index breaks Qt's item model contract.
    GraphRowsModel rows{&model};
    QAbstractItemModelTester tester{&rows, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(GraphRowsModelTest, EveryCellAnswersTheRowRolesAndTextColumnsTheirText)
{
    // Row numbers index commits() directly because that list includes the working-changes row; row
    // 5 is sample.at(4).
    const int row = 5;
    const CommitRow &commit = model.commits().at(row);
    for (int column = 0; column < rows.columnCount(); ++column) {
        const QModelIndex index = rows.index(row, column);
        EXPECT_EQ(index.data(GraphRowRole::Hash).toString(), commit.hash);
        EXPECT_EQ(index.data(GraphRowRole::ActiveLane).toInt(), commit.activeLane);
        EXPECT_EQ(index.data(GraphRowRole::Lanes).value<QList<GraphLane>>().size(), commit.lanes.size());
        EXPECT_DOUBLE_EQ(index.data(GraphRowRole::Opacity).toDouble(), 1.0);
    }
    EXPECT_EQ(rows.index(row, GraphRowsModel::messageColumn).data().toString(), commit.message);
    EXPECT_EQ(rows.index(row, GraphRowsModel::authorColumn).data().toString(), commit.author);
    EXPECT_EQ(rows.index(row, GraphRowsModel::hashColumn).data().toString(), commit.shortHash);
    EXPECT_EQ(rows.index(row, GraphRowsModel::dateColumn).data().toString(), commit.date);
    // The graph column has no display text; its lanes are read through the roles checked above.
    EXPECT_FALSE(rows.index(row, GraphRowsModel::graphColumn).data().isValid());
    EXPECT_EQ(rows.headerData(GraphRowsModel::refsColumn, Qt::Horizontal).toString(), u"Branch / Tag"_s);
}

TEST_F(GraphRowsModelTest, RefsHeadAndOpacitiesComeFromTheGraphModel)
{
    for (auto entry = model.refsByRow().cbegin(); entry != model.refsByRow().cend(); ++entry) {
        const QModelIndex index = rows.index(entry.key(), GraphRowsModel::refsColumn);
        EXPECT_EQ(index.data(GraphRowRole::Refs).value<QList<GraphRef>>(), entry.value());
        const auto opacities = index.data(GraphRowRole::RefOpacities).value<QHash<QString, double>>();
        EXPECT_EQ(opacities, model.refOpacitiesByRow().value(entry.key()).toHash());
    }
    // After a load the selected commit is expected to be the head, which gives the test its hash
    // without searching the refs.
    const QString head = model.selectedHash().value_or(QString());
    const int headRow = rows.rowOfHash(head);
    // Rules out both -1, for a hash not found, and 0, the working-changes row.
    ASSERT_GT(headRow, 0);
    EXPECT_TRUE(rows.index(headRow, 1).data(GraphRowRole::IsHead).toBool());
    EXPECT_FALSE(rows.index(headRow + 1, 1).data(GraphRowRole::IsHead).toBool());
    // The working-changes row: no refs, no head, its counts as its date and no hash text.
    EXPECT_TRUE(rows.index(0, 1).data(GraphRowRole::Refs).value<QList<GraphRef>>().isEmpty());
    EXPECT_FALSE(rows.index(0, 1).data(GraphRowRole::IsHead).toBool());
    EXPECT_EQ(rows.index(0, GraphRowsModel::dateColumn).data().toString(), u"\u270E 3 / 2"_s);
    EXPECT_EQ(rows.index(0, GraphRowsModel::hashColumn).data().toString(), QString());
}

TEST_F(GraphRowsModelTest, ANewFirstRowOrCountResets)
{
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);

    // Two zero counts remove row 0, so 315 rows become 314 and every commit moves up by one.
    model.setWIPCounts(0, 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows.rowCount(), 314);

    // With no working-changes row, sample and row indexes now agree. Swapping the first two
    // commits keeps the count at 314, so only the different first hash can cause the second reset.
    QList<GraphCommit> moved = sample;
    moved.move(0, 1);
    loadWith(moved);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(rows.index(0, 0).data(GraphRowRole::Hash).toString(), sample.at(1).hash);
    EXPECT_EQ(changes.count(), 0);
}

// A reset makes views drop their selection and current index, so a reload with the same row count
// and first row must arrive as one dataChanged over the whole table.
TEST_F(GraphRowsModelTest, AnEqualShapeReplacementAnnouncesEveryRow)
{
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    QList<GraphCommit> tagged = sample;
    // Sample index 1 appears at row 2, below the working changes.
    tagged[1].refs.append(tag(u"v-new"_s));

    loadWith(tagged);

    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).value<QModelIndex>(), rows.index(0, 0));
    EXPECT_EQ(changes.first().at(1).value<QModelIndex>(), rows.index(314, GraphRowsModel::dateColumn));
    const QList<GraphRef> refs = rows.index(2, 1).data(GraphRowRole::Refs).value<QList<GraphRef>>();
    EXPECT_TRUE(refs.contains(tag(u"v-new"_s)));

    // Going from 3 / 2 to 2 / 2 keeps the row in place, so only its text changes.
    model.setWIPCounts(2, 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(rows.index(0, GraphRowsModel::dateColumn).data().toString(), u"\u270E 2 / 2"_s);
}

TEST_F(GraphRowsModelTest, HighlightingDimsOtherRowsButNeverTheWorkingChangesRow)
{
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(&model, &RepoGraphPaneViewModel::selectedHashChanged);
    const QString kept = model.commits().at(7).hash;

    rows.setHighlightedHashes(QSet<QString>{kept});

    EXPECT_DOUBLE_EQ(rows.index(7, 3).data(GraphRowRole::Opacity).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(rows.index(0, 3).data(GraphRowRole::Opacity).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(rows.index(8, 0).data(GraphRowRole::Opacity).toDouble(), GraphRowsModel::dimmedOpacity);
    ASSERT_EQ(changes.count(), 1);
    // Naming the single role tells views that text and lanes are unchanged.
    EXPECT_EQ(changes.first().at(2).value<QList<int>>(), QList<int>{GraphRowRole::Opacity});

    // Setting an equal set again emits nothing, so the count stays at 1.
    rows.setHighlightedHashes(QSet<QString>{kept});
    EXPECT_EQ(changes.count(), 1);
    // Passing nullopt ends highlighting and brings row 8 back to full opacity.
    rows.setHighlightedHashes(std::nullopt);
    EXPECT_DOUBLE_EQ(rows.index(8, 0).data(GraphRowRole::Opacity).toDouble(), 1.0);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(GraphRowsModelTest, AFailedLoadEmptiesTheRows)
{
    model.load(repo);
    // Index 1 is this load's call, since finished calls keep their place and the fixture's load
    // was 0.
    git->fail(u"commitGraph"_s, 1, GitServiceError::commandFailed(u"log"_s, u"fatal"_s, 128));
    ManualScheduler::settle();
    // The working-changes row goes too, although its counts are still 3 and 2.
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.rowOfHash(sample.first().hash), -1);
}

} // namespace
