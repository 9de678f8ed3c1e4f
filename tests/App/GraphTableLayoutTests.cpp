/*
 * Checks the column widths of the commit table in the running program at several window sizes. One
 * test opens a history of many parallel branches, or an empty repository, and checks that each
 * column fits the viewport with its title uncut. The other drags column dividers with mouse events
 * and checks the clamped widths, the lanes' scroll bar and that the widths outlast window resizes.
 * Both build any history before the program starts, then wait for the expected rows and let git
 * work settle before they measure. The fixtures delete the repository only after the base
 * tear-down.
 */
#include "ViewModels/AppViewModel.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Graph/GraphColumns.h"
#include "Views/Shell/MainView.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A history of `lanes` branches side by side off one root, `rounds` commits each, their commits
// interleaved in time, every branch under a long name and a long tag on one of them.
void makeParallelLanes(const TempRepo &repo, int lanes, int rounds)
{
    // commit-tree builds commits straight from a tree, without touching the index or the working
    // files, so one tree serves all of them. Git ends its output with a newline, which has to go
    // before the hash can be an argument.
    const QString tree = repo.git({u"write-tree"_s}).trimmed();
    const QString root = repo.git({u"commit-tree"_s, tree, u"-m"_s, u"root"_s}).trimmed();
    // Each lane starts at the root. A new commit takes its lane's tip as parent and then replaces
    // it, so the lanes share no commit but the root.
    QStringList tips(lanes, root);
    int minute = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int lane = 0; lane < lanes; ++lane) {
            // Later commits are newer, so git lists the lanes' commits in turn.
            const QString when = u"@%1 +0000"_s.arg(1704110400 + 60 * ++minute);
            // Git reads both dates from the environment. With 3 lanes, round 0 gets minutes 1 to 3
            // and round 1 starts again at lane 0 with minute 4.
            qputenv("GIT_AUTHOR_DATE", when.toUtf8());
            qputenv("GIT_COMMITTER_DATE", when.toUtf8());
            tips[lane] = repo.git({u"commit-tree"_s, tree, u"-p"_s, tips[lane], u"-m"_s,
                                   u"Work on lane %1, round %2, with a subject of some length"_s.arg(lane).arg(round)})
                             .trimmed();
        }
    }
    // The variables belong to the whole process, so the date of the last lane would otherwise
    // reach each git command started later.
    qputenv("GIT_AUTHOR_DATE", "2024-01-01T12:00:00+00:00");
    qputenv("GIT_COMMITTER_DATE", "2024-01-01T12:00:00+00:00");
    for (int lane = 0; lane < lanes; ++lane)
        repo.git({u"update-ref"_s, u"refs/heads/feature/lane-%1-with-a-rather-long-branch-name"_s.arg(lane), tips[lane]});
    // Shares the tip of lane 0, so it adds a label but no row.
    repo.git({u"update-ref"_s, u"refs/heads/main"_s, tips[0]});
    // Needs at least two lanes.
    repo.git({u"tag"_s, u"release-candidate-with-a-long-tag-name"_s, tips[1]});
}

struct WindowCase
{
    const char *name;
    QSize size;
    // Lanes of the history; 0: a repository without commits.
    int lanes;
};

void PrintTo(const WindowCase &c, std::ostream *os) { *os << c.name; }

class GraphTableLayout : public ProgramTest, public testing::WithParamInterface<WindowCase>
{
protected:
    // The base tear-down runs while the repository still exists. The pointer lets it be deleted
    // right here, where a plain member would last until the fixture's destructor.
    void TearDown() override
    {
        ProgramTest::TearDown();
        repo.reset();
    }

    std::unique_ptr<TempRepo> repo = std::make_unique<TempRepo>();
};

// Every column of the commit table lies inside the table, its title whole, and the message keeps
// room for about 30 characters: the lanes and the pills give way first.
TEST_P(GraphTableLayout, EveryTitleIsWholeInsideTheViewAndTheMessageKeepsItsRoom)
{
    const WindowCase &c = GetParam();
    // With no lanes there would be no tips[0] to point main at, so the repository stays without
    // commits.
    if (c.lanes > 0)
        makeParallelLanes(*repo, c.lanes, 3);
    start();
    MainView &window = *app->mainWindow();
    window.resize(c.size);
    app->appViewModel().openRepository(repo->path());
    ASSERT_TRUE(serveEventsUntil([&] { return window.findChild<GitGraphView *>() != nullptr; }));
    auto *table = window.findChild<GitGraphView *>();
    // Three rounds in each lane plus the shared root: 30 lanes give 91 rows.
    const int expectedRows = c.lanes > 0 ? c.lanes * 3 + 1 : 0;
    ASSERT_TRUE(serveEventsUntil([&] { return table->rowsModel()->rowCount() == expectedRows && table->isVisible(); }));
    settleGitWork();
    QCoreApplication::processEvents();
    if (c.lanes > 0) {
        // Lane indexes start at 0, so 30 lanes must reach at least 29. Without this check a
        // history drawn in a few lanes would pass without putting the widths under any pressure.
        int widest = 0;
        for (const CommitRow &row : table->rowsModel()->rows())
            for (const GraphLane &lane : row.lanes)
                widest = std::max(widest, lane.index);
        ASSERT_GE(widest, c.lanes - 1) << "the history runs in parallel lanes";
    }

    QHeaderView *header = table->horizontalHeader();
    // The style's margin stands on both sides of a title, hence twice in the width required below.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < GraphRowsModel::columnCount_; ++column) {
        SCOPED_TRACE(column);
        const QString title = table->rowsModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GE(header->sectionSize(column), QFontMetrics(header->font()).horizontalAdvance(title) + 2 * margin)
            << title.toStdString() << " is cut";
        // The left and right edges together show that the column can be seen without scrolling
        // sideways.
        EXPECT_GE(header->sectionViewportPosition(column), 0);
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), table->viewport()->width())
            << title.toStdString() << " lies beyond the table";
    }
    EXPECT_GE(header->sectionSize(GraphRowsModel::messageColumn), table->messageRoom());
    // The check above relies on the table's own figure, so this one holds that figure to at least
    // 25 average characters.
    EXPECT_GE(table->messageRoom(), QFontMetrics(header->font()).averageCharWidth() * 25);
}

INSTANTIATE_TEST_SUITE_P(Windows, GraphTableLayout,
                         testing::Values(WindowCase{"Lanes30At1200x800", {1200, 800}, 30},
                                         WindowCase{"Lanes30At1600x1000", {1600, 1000}, 30},
                                         WindowCase{"EmptyAt1200x800", {1200, 800}, 0},
                                         WindowCase{"EmptyAt1600x1000", {1600, 1000}, 0}),
                         [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

class GraphColumnDrags : public ProgramTest
{
protected:
    void TearDown() override
    {
        ProgramTest::TearDown();
        repo.reset();
    }

    std::unique_ptr<TempRepo> repo = std::make_unique<TempRepo>();
};

// At 1200 pixels the columns start fitted, the lanes and the pills narrowed for the message; the
// user still widens and narrows "Graph" and "Branch / Tag" by their dividers, within 40 to 600 and
// 60 to 300, and the widths stay when the window changes.
TEST_F(GraphColumnDrags, TheUserSizesTheLanesAndThePillsAtEveryWindowWidth)
{
    // Three lanes of three commits and the root make the 10 rows awaited below.
    makeParallelLanes(*repo, 3, 3);
    start();
    MainView &window = *app->mainWindow();
    window.resize(1200, 800);
    app->appViewModel().openRepository(repo->path());
    ASSERT_TRUE(serveEventsUntil([&] { return window.findChild<GitGraphView *>() != nullptr; }));
    auto *table = window.findChild<GitGraphView *>();
    ASSERT_TRUE(serveEventsUntil([&] { return table->rowsModel()->rowCount() == 10 && table->isVisible(); }));
    settleGitWork();
    QCoreApplication::processEvents();
    QHeaderView *header = table->horizontalHeader();
    // Rounded up to whole pixels, so that a column of this width holds the last fraction of a
    // lane.
    const int lanesWidth = int(std::ceil(table->columns()->graphContentWidth()));
    ASSERT_LT(header->sectionSize(GraphRowsModel::graphColumn), lanesWidth) << "the lanes start narrowed";

    // Drags the divider at the right of `column` to `x` of the header, as a mouse does.
    const auto drag = [&](int column, int x) {
        // The header handles the mouse on its viewport, and section positions are in the same
        // coordinates.
        QWidget *bar = header->viewport();
        const int y = bar->height() / 2;
        // The last pixel inside the section, where the divider can be gripped: a section at 100
        // that is 80 wide gives 179.
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(edge, y));
        // Moves in four steps, as a real drag sends several events. From 179 to 249 they land on
        // 196, 214, 231 and 249.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(bar, QPoint(edge + (x - edge) * step / 4, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, y));
        QCoreApplication::processEvents();
    };
    struct Drag
    {
        const char *name;
        int column;
        // How far the divider moves; far left: to the header's left end.
        int by;
        // The limits, in pixels, that the dragged column's width is clamped to.
        int minimum;
        int maximum;
    };
    // A marker that is compared and not added: such a drag ends at x = 1.
    constexpr int farLeft = -100000;
    // The order matters, since each drag starts from the widths the earlier ones left. The last
    // one widens the lanes again from their least, 40 + 120 = 160, so the resizes below start from
    // a width that is at neither limit.
    const Drag drags[] = {
        {"lanesWider", GraphRowsModel::graphColumn, 70, 40, 600},
        {"pillsWider", GraphRowsModel::refsColumn, 90, 60, 300},
        {"lanesBeyondTheirMost", GraphRowsModel::graphColumn, 900, 40, 600},
        {"pillsBeyondTheirMost", GraphRowsModel::refsColumn, 900, 60, 300},
        {"lanesBelowTheirLeast", GraphRowsModel::graphColumn, farLeft, 40, 600},
        {"pillsBelowTheirLeast", GraphRowsModel::refsColumn, farLeft, 60, 300},
        {"lanesBack", GraphRowsModel::graphColumn, 120, 40, 600},
    };
    for (const Drag &d : drags) {
        SCOPED_TRACE(d.name);
        const int before = header->sectionSize(d.column);
        const int edge = header->sectionViewportPosition(d.column) + before - 1;
        const int x = d.by == farLeft ? 1 : edge + d.by;
        drag(d.column, x);
        // The width follows the divider until a limit stops it. A column of 100 dragged by 900
        // would be 1000, so the lanes stop at 600 and the pills at 300. A drag to x = 1 would
        // leave 2 pixels or fewer, so the least width applies.
        EXPECT_EQ(header->sectionSize(d.column), std::clamp(before + x - edge, d.minimum, d.maximum));
        // Holds after each drag, even with the lanes at their most.
        EXPECT_GE(header->sectionSize(GraphRowsModel::messageColumn), 150);
        EXPECT_EQ(table->columns()->graphScrollBar()->isVisible(),
                  header->sectionSize(GraphRowsModel::graphColumn) < lanesWidth)
            << "the lanes scroll only while they do not fit";
    }

    const int lanes = header->sectionSize(GraphRowsModel::graphColumn);
    const int pills = header->sectionSize(GraphRowsModel::refsColumn);
    // Narrower, wider and back to the first size, so neither a shrinking nor a growing window may
    // fit the columns anew once the user has sized them.
    for (const QSize size : {QSize(1000, 800), QSize(1600, 800), QSize(1200, 800)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(header->sectionSize(GraphRowsModel::graphColumn), lanes);
        EXPECT_EQ(header->sectionSize(GraphRowsModel::refsColumn), pills);
    }
}


} // namespace
