/*
 * Exercises the commit graph table as a user and its callers would: selecting, scrolling, tabbing,
 * resizing columns, opening the context menu and reading painted pixels. A shared fixture loads
 * commits into the view model and shows a table on it; most tests then change the model or send
 * input, and compare the table's selection and scroll position with the model. Rows follow the
 * model's commits, except that a working-changes row, when there is one, sits on top and shifts
 * each commit down by one. Many checks rely on real geometry, so the window must be exposed, or
 * active where focus is involved, before they run.
 */
#include "Views/Graph/GitGraphView.h"

#include "ViewModels/GraphPaneFixture.h"
#include "ViewModels/GraphSearch.h"

#include "ViewModels/GraphRowRole.h"
#include "ViewModels/GraphRowsModel.h"
#include "Views/Graph/GraphCellDelegate.h"
#include "Views/Graph/GraphCellPainter.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Graph/GraphColumns.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Graph/GraphTextDelegate.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

// Counts the cells a column's delegate paints, and paints them as the delegate would.
class CountingDelegate final : public QStyledItemDelegate
{
public:
    // The inner delegate is borrowed and must outlive this one.
    explicit CountingDelegate(QAbstractItemDelegate *inner) : m_inner(inner) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++paints;
        m_inner->paint(painter, option, index);
    }
    // Mutable because paint is const in the delegate interface.
    mutable int paints = 0;

private:
    QAbstractItemDelegate *m_inner;
};

class GitGraphViewTest : public Test
{
protected:
    // Commits are loaded before the view exists, so it starts out with its rows in place. The wait
    // for exposure matters because row positions and painting are checked right afterwards.
    void show(const QList<GraphCommit> &list, QSize size = {900, 600})
    {
        loadWith(list);
        view = std::make_unique<GitGraphView>(&model);
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    }

    // A row counts as visible even if only part of it is inside the viewport. A row that does not
    // exist has an empty rectangle and so counts as not visible.
    bool rowVisible(int row) const
    {
        const QRect rect = view->visualRect(view->rowsModel()->index(row, 2));
        return view->viewport()->rect().intersects(rect);
    }

    // In viewport coordinates, so clicks using it have to be sent to the viewport and not to the
    // table.
    QPoint centreOf(int row) const { return view->visualRect(view->rowsModel()->index(row, 2)).center(); }

    std::unique_ptr<GitGraphView> view;
};

TEST_F(GitGraphViewTest, ASelectionFromOutsideSelectsAndScrollsOnce)
{
    show(MockGitService::longHistorySampleGraph());
    const QString target = model.commits().at(40).hash;

    model.setSelectedHash(target);
    EXPECT_EQ(selectedRows(), QList<int>{40});
    EXPECT_TRUE(rowVisible(40));

    // Scrolls away from the selected row, so that a reload which scrolled to it again would be
    // noticed. The reload brings the same history, and both the position 0 and the selection must
    // survive it.
    view->verticalScrollBar()->setValue(0);
    ASSERT_FALSE(rowVisible(40));
    loadWith(MockGitService::longHistorySampleGraph());
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(selectedRows(), QList<int>{40});

    // A hash without a row empties the table's selection, but the model keeps the hash; the table
    // must not write its empty selection back.
    model.setSelectedHash(u"not-a-row"_s);
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(model.selectedHash(), u"not-a-row"_s);
}

// An update that keeps the selected commit leaves the table where the user scrolled it: at the
// top the newest rows stay in view; further down the same commits stay at the top edge, however
// many rows came above them.
enum class Update { newCommit, workingChanges };

// With atTop false the test starts in the middle of the history, part way into a row, where
// holding the scroll value would shift the commits on screen.
struct KeptPlaceCase
{
    const char *name;
    Update update;
    bool atTop;
};

void PrintTo(const KeptPlaceCase &c, std::ostream *os) { *os << c.name; }

class GitGraphViewKeepsItsPlace : public GitGraphViewTest, public testing::WithParamInterface<KeptPlaceCase>
{
protected:
    // The row at the top edge of the viewport and how far it is scrolled past.
    std::pair<QString, int> topEdge() const
    {
        // A top row that is partly scrolled off has a negative position, so a shift of a few
        // pixels shows up as well as a change of commit. Where no row is found, the hash comes out
        // empty.
        const int row = view->verticalHeader()->logicalIndexAt(0);
        return {view->rowsModel()->rows().value(row).hash, view->verticalHeader()->sectionViewportPosition(row)};
    }
};

// Both kinds of update add exactly one row above 200 commits, so c150 moves from row 150 to 151.
// The selection has to follow the commit while the scroll position follows what was on screen.
TEST_P(GitGraphViewKeepsItsPlace, WhenAnUpdateKeepsTheSelection)
{
    TestThemeEngine theme;
    QList<GraphCommit> list = chain(u"c"_s, 200);
    list[0].isHead = true;
    show(list);
    WindowTheme::attach(view.get(), &theme.engine());
    model.setSelectedHash(u"c150"_s);
    ASSERT_TRUE(rowVisible(150));
    // Selecting c150 has just scrolled to it, so the table is moved away first. With rows 24 high
    // the lower start is 60 * 24 + 7 = 1447, which puts c60 at the top edge with 7 pixels cut off.
    view->verticalScrollBar()->setValue(GetParam().atTop ? 0 : 60 * GitGraphView::rowHeight + 7);
    const std::pair<QString, int> before = topEdge();

    switch (GetParam().update) {
    case Update::newCommit:
        // The head moves to the new commit, as it would after a real commit; the selection must
        // not move with it.
        list[0].isHead = false;
        list.prepend(commit(u"new"_s, {u"c0"_s}, {}, true));
        loadWith(list);
        break;
    case Update::workingChanges:
        model.setWIPCounts(2, 1);
        break;
    }
    // Whatever Qt leaves to the event loop has run too.
    QCoreApplication::processEvents();
    // The second pass serves events that handlers posted during the first.
    QCoreApplication::processEvents();

    ASSERT_EQ(view->rowsModel()->rowCount(), 201);
    EXPECT_EQ(model.selectedHash(), u"c150"_s);
    EXPECT_EQ(selectedRows(), QList<int>{151});
    // The selected row stays out of view: following it would take the user away from the place
    // they scrolled to.
    EXPECT_FALSE(rowVisible(151));
    if (GetParam().atTop) {
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(rowVisible(0));
        saveLightAndDarkScreenshots(*view, u"graph-table-kept-top-"_s + QString::fromLatin1(GetParam().name),
                                    {900, 600});
        // Checked again because the table has been rendered for the pictures in between.
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    } else {
        // Fixes the starting point too, so the comparison after it cannot pass on two equally
        // wrong positions.
        EXPECT_EQ(before, (std::pair<QString, int>{u"c60"_s, -7}));
        EXPECT_EQ(topEdge(), before);
    }
    // The theme engine is local to this test and would be gone before the fixture's view, which is
    // attached to it, so the view is destroyed here first.
    view.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Updates, GitGraphViewKeepsItsPlace,
    testing::Values(
        // A commit made in a terminal: one more row on top.
        KeptPlaceCase{"newCommitAtTheTop", Update::newCommit, true},
        KeptPlaceCase{"newCommitFurtherDown", Update::newCommit, false},
        // A file saved: the working-changes row comes on top.
        KeptPlaceCase{"workingChangesAtTheTop", Update::workingChanges, true},
        KeptPlaceCase{"workingChangesFurtherDown", Update::workingChanges, false}),
    [](const testing::TestParamInfo<KeptPlaceCase> &info) { return std::string(info.param.name); });

// Covers three clicks: on a new row, on the row already selected, and on the empty area under the
// rows.
TEST_F(GitGraphViewTest, ClicksSelectTellTheCallerAndClearBelowTheRows)
{
    QList<GraphCommit> list = chain(u"c"_s, 5);
    list[0].isHead = true;
    show(list);
    QStringList told;
    std::optional<QString> selectedWhenTold;
    // Keeps what the model held at the moment of the call, which shows whether the caller is told
    // before or after the selection changes.
    view->setOnUserSelect([&](const QString &hash) {
        told.append(hash);
        selectedWhenTold = model.selectedHash();
    });

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(told, QStringList{u"c3"_s});
    // The caller hears of c3 while the model still holds c0, the head commit selected by the load.
    // Code in the callback can therefore still read the previous selection.
    EXPECT_EQ(selectedWhenTold, u"c0"_s);
    EXPECT_EQ(model.selectedHash(), u"c3"_s);

    // A click that changes nothing is not reported again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(told.size(), 1);

    // Five rows of 24 end at 120, so y = 180 is below the last one. Such a click clears the
    // selection without calling the callback, which takes a hash and has none to be given.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, 24 * 5 + 60));
    EXPECT_EQ(model.selectedHash(), std::nullopt);
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(selectedRows().isEmpty());
}

// Tab and Shift+Tab leave the table for the next and previous pane, the selection where it was;
// the arrows move within the table.
TEST_F(GitGraphViewTest, TabLeavesTheTableAndArrowsMoveWithinIt)
{
    QList<GraphCommit> list = chain(u"c"_s, 12);
    list[0].isHead = true;
    loadWith(list);
    QWidget window;
    auto *before = new QLineEdit(&window);
    // All widgets belong to the window, which is local and so is destroyed before the fixture's
    // model.
    auto *graph = new GitGraphView(&model, &window);
    auto *after = new QLineEdit(&window);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(graph);
    column->addWidget(after);
    window.resize(900, 600);
    window.show();
    window.activateWindow();
    // Keyboard focus is only given to widgets of the active window, so the focus checks would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto centre = [graph](int row) { return graph->visualRect(graph->rowsModel()->index(row, 2)).center(); };

    QTest::mouseClick(graph->viewport(), Qt::LeftButton, {}, centre(2));
    ASSERT_TRUE(graph->hasFocus());
    ASSERT_EQ(model.selectedHash(), u"c2"_s);

    // Sent to whichever widget has the focus, as a real key press would be, so each step starts
    // from where the last one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(model.selectedHash(), u"c2"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(graph->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(model.selectedHash(), u"c2"_s);

    // Starts again from c2 with the table focused: down gives c3, then twice up gives c1.
    QTest::mouseClick(graph->viewport(), Qt::LeftButton, {}, centre(2));
    QTest::keyClick(graph, Qt::Key_Down);
    EXPECT_EQ(model.selectedHash(), u"c3"_s);
    QTest::keyClick(graph, Qt::Key_Up);
    QTest::keyClick(graph, Qt::Key_Up);
    EXPECT_EQ(model.selectedHash(), u"c1"_s);
    EXPECT_TRUE(graph->hasFocus());
}

// The working-changes row pushes c0 from row 0 to row 1. The table has to select the new row for
// the same commit without reporting it as a user's choice or as a change in the model.
TEST_F(GitGraphViewTest, AResetOfTheRowsSendsNoSelectionToTheCaller)
{
    QList<GraphCommit> list = chain(u"c"_s, 5);
    list[0].isHead = true;
    show(list);
    int told = 0;
    view->setOnUserSelect([&](const QString &) { ++told; });
    QSignalSpy selected(&model, &RepoGraphPaneViewModel::selectedHashChanged);

    model.setWIPCounts(1, 0);

    EXPECT_EQ(told, 0);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(selectedRows(), QList<int>{1});
}

// With the working-changes row on top, row 1 is c0 and row 3 is c2. Highlighting c2 alone dims c0
// to 0.3, while row 0 stays at full opacity though it matches nothing. Passing no set at all ends
// the dimming.
TEST_F(GitGraphViewTest, DimmingSparesTheWorkingChangesRow)
{
    QList<GraphCommit> list = chain(u"c"_s, 5);
    list[0].isHead = true;
    model.setWIPCounts(1, 0);
    show(list);

    view->setHighlightedHashes(QSet<QString>{u"c2"_s});
    auto opacity = [&](int row) { return view->rowsModel()->index(row, 2).data(GraphRowRole::Opacity).toDouble(); };
    EXPECT_DOUBLE_EQ(opacity(0), 1.0);
    EXPECT_DOUBLE_EQ(opacity(1), 0.3);
    EXPECT_DOUBLE_EQ(opacity(3), 1.0);
    view->setHighlightedHashes(std::nullopt);
    EXPECT_DOUBLE_EQ(opacity(1), 1.0);
}

TEST_F(GitGraphViewTest, ColumnsKeepTheirLimits)
{
    show(chain(u"c"_s, 3), {1200, 400});
    QHeaderView *header = view->horizontalHeader();
    // A single lane needs little space, so the column title may be what decides the width.
    EXPECT_EQ(header->sectionSize(0), std::max(40, view->titleWidth(0))) << "one lane takes the least room";
    EXPECT_EQ(header->sectionSize(1), 140);
    // The message is sized by the table alone.
    EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Fixed);
    EXPECT_FALSE(view->columns()->graphScrollBar()->isVisible()) << "one lane fits";

    // Each request lies outside the column's limits and is clamped: 700 becomes 600, 20 becomes 60
    // and 10 becomes 50. The message column must keep at least 150 after giving up room to the
    // graph.
    header->resizeSection(0, 700);
    header->resizeSection(1, 20);
    header->resizeSection(4, 10);
    EXPECT_EQ(header->sectionSize(0), 600);
    EXPECT_EQ(header->sectionSize(1), 60);
    EXPECT_EQ(header->sectionSize(4), 50);
    EXPECT_GE(header->sectionSize(2), 150);
    EXPECT_EQ(view->verticalHeader()->sectionSize(1), 24);
    EXPECT_FALSE(view->showGrid());
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The author, hash and date columns are as wide as their texts; the message gets what is left.
TEST_F(GitGraphViewTest, TextColumnsFitTheirContentAndTheMessageTakesTheRest)
{
    QList<GraphCommit> list = chain(u"c"_s, 3);
    // A name this long tests the cap: text columns grow with their content up to 220.
    CommitAuthor longName;
    longName.name = u"Augusta Ada King, Countess of Lovelace"_s;
    list[1].authors = {longName};
    show(list, {1200, 400});
    QHeaderView *header = view->horizontalHeader();
    for (const int column : {3, 4, 5}) {
        SCOPED_TRACE(column);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForColumn(column));
        ASSERT_NE(delegate, nullptr);
        int widest = 0;
        for (int row = 0; row < view->rowsModel()->rowCount(); ++row)
            widest = std::max(widest, delegate->sizeHint(QStyleOptionViewItem(), view->rowsModel()->index(row, column)).width());
        // Together the two bounds fix the width. A text 300 wide must give exactly 220, while a
        // text 50 wide may give anything from 50 to 80, which leaves room for the title.
        EXPECT_GE(header->sectionSize(column), std::min(widest, 220));
        // No wider than the text, or than the title.
        EXPECT_LE(header->sectionSize(column), std::max(std::min(widest, 220), 80));
    }
    // The hashes and dates show whole, as the cells paint them (6 in from each side).
    for (const int column : {4, 5}) {
        auto *delegate = qobject_cast<GraphTextDelegate *>(view->itemDelegateForColumn(column));
        ASSERT_NE(delegate, nullptr);
        for (int row = 0; row < view->rowsModel()->rowCount(); ++row) {
            const QString text = view->rowsModel()->index(row, column).data().toString();
            // elidedText returns its input unchanged only if it fits, so equality means nothing
            // was cut off.
            EXPECT_EQ(QFontMetrics(delegate->font(false)).elidedText(text, Qt::ElideRight, header->sectionSize(column) - 12),
                      text);
        }
    }
    // No room is left unused: the message column takes everything the others do not.
    int others = 0;
    for (const int column : {0, 1, 3, 4, 5})
        others += header->sectionSize(column);
    // An exact match rules out both a gap at the right edge and columns that run past it.
    EXPECT_EQ(header->sectionSize(2), view->viewport()->width() - others);

    // A width the user chose stays through the next load.
    header->resizeSection(3, 150);
    // The new rows have other contents, which would lead to another width if the column were
    // fitted again. Serving events afterwards lets any postponed fitting happen before the check.
    loadWith(chain(u"d"_s, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(3), 150);
}

// A date shown as "33 sec. ago" moves on while the table is open, without a reload; a hidden table
// keeps no timer and catches up when shown again.
TEST_F(GitGraphViewTest, RelativeDatesMoveOnWhileShown)
{
    QList<GraphCommit> list = chain(u"c"_s, 2);
    list[0].date = kNow.addSecs(-33);
    list[1].date = kNow.addDays(-2);
    show(list);
    // The index is kept through the whole test, which works only because the rows are never reset.
    const QModelIndex date = view->rowsModel()->index(0, GraphRowsModel::dateColumn);
    EXPECT_EQ(date.data().toString(), u"33 sec. ago"_s);
    // It reads "34 sec. ago" one second from the (fixed) clock's now.
    ASSERT_TRUE(view->dateTimer().isActive());
    EXPECT_NEAR(view->dateTimer().interval(), 1000, 50);

    now = kNow.addSecs(5);
    QSignalSpy repainted(view->rowsModel(), &QAbstractItemModel::dataChanged);
    // Fires the timer at once instead of waiting for it. QTimer's timeout is a private signal that
    // outside code cannot emit directly, so it is invoked by name; the const_cast is needed
    // because the accessor returns a const reference.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&view->dateTimer()), "timeout");
    EXPECT_EQ(date.data().toString(), u"38 sec. ago"_s);
    // One change signal covers the whole update.
    EXPECT_EQ(repainted.count(), 1);
    EXPECT_TRUE(view->dateTimer().isActive()) << "the next second is waited for";
    EXPECT_EQ(model.loadGeneration(), 1u) << "no reload";

    view->hide();
    EXPECT_FALSE(view->dateTimer().isActive());
    now = kNow.addSecs(125);
    view->show();
    // The commit is now 33 + 125 = 158 seconds old, or 2 minutes 38 seconds. The text next changes
    // at 180 seconds, which is where the 22 seconds below come from; the other commit, days old,
    // changes later.
    EXPECT_EQ(date.data().toString(), u"2 min. ago"_s);
    // Read in minutes, the newest date next changes at 3 minutes, 22 seconds from now.
    ASSERT_TRUE(view->dateTimer().isActive());
    EXPECT_NEAR(view->dateTimer().interval(), 22'000, 100);
}

// `lanes` branches side by side off one root, `rounds` commits each, listed newest first so that
// every row's node is on a lane of its own.
QList<GraphCommit> parallelLanes(int lanes, int rounds)
{
    QList<GraphCommit> list;
    for (int round = rounds - 1; round >= 0; --round) {
        for (int lane = lanes - 1; lane >= 0; --lane) {
            const QString parent = round > 0 ? u"b%1-%2"_s.arg(lane).arg(round - 1) : u"root"_s;
            list.append(commit(u"b%1-%2"_s.arg(lane).arg(round), {parent}));
        }
    }
    list.append(commit(u"root"_s, {}));
    return list;
}

class GitGraphViewLanes : public GitGraphViewTest, public testing::WithParamInterface<int> {};

// The lanes reach far beyond the graph column: a scroll bar along the column's foot moves them,
// and every row shows its node or, while it is out of view, a marker at that edge in its colour.
// Also where the lanes are wider than the usual 2,000 points of graph.
TEST_P(GitGraphViewLanes, EveryNodeIsPaintedOrMarkedAtTheEdgeAndScrollingShowsIt)
{
    const int lanes = GetParam();
    show(parallelLanes(lanes, 3), {900, 600});
    QScrollBar *bar = view->columns()->graphScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible()) << "the lanes are wider than the column";
    const int graphWidth = view->columnWidth(0);
    const QRect viewport = view->viewport()->geometry();
    // The bar's geometry is in the table's coordinates while column positions are in the
    // viewport's, so the viewport's own offset is added.
    EXPECT_EQ(bar->geometry().left(), viewport.left() + view->columnViewportPosition(0));
    EXPECT_EQ(bar->width(), graphWidth);
    EXPECT_EQ(bar->geometry().bottom(), viewport.bottom());
    // The range ends where the right edge of the last lane meets the right edge of the column; a
    // smaller maximum would leave lanes out of reach.
    EXPECT_EQ(bar->maximum(), int(std::ceil(GraphCellPainter::contentWidth(lanes - 1))) - graphWidth);

    const ThemeTokens &tokens = ThemePainting::tokensOf(view.get());
    // In C++ the remainder of a negative number is negative, so the size is added and the
    // remainder taken again. With 8 colours, an index of -1 gives 7.
    const auto laneColour = [&](const GraphLane &lane) {
        return tokens.lanes.at(((lane.colorIndex % tokens.lanes.size()) + tokens.lanes.size()) % tokens.lanes.size());
    };
    // Takes the first lane that carries the row's node; a row without one yields a default lane.
    const auto nodeOf = [](const CommitRow &row) {
        for (const GraphLane &lane : row.lanes)
            if (lane.hasNode)
                return lane;
        return GraphLane{};
    };
    // Each colour channel may be off by up to 40, so pixels blended at the edge of a shape still
    // count.
    const auto near = [](QRgb pixel, const QColor &colour) {
        return std::max({std::abs(qRed(pixel) - colour.red()), std::abs(qGreen(pixel) - colour.green()),
                         std::abs(qBlue(pixel) - colour.blue())})
               <= 40;
    };
    // The rows wholly above the scroll bar.
    const auto shownRows = [&] {
        QList<int> rows;
        // The bar's top is converted to viewport coordinates before the comparison. The list is
        // worked out anew on each call, so it follows vertical scrolling.
        for (int row = view->rowAt(0); row >= 0 && row < view->rowsModel()->rowCount()
                                       && view->rowViewportPosition(row) + 24 <= bar->geometry().top() - viewport.top();
             ++row)
            rows.append(row);
        return rows;
    };

    // Where the lanes are wider than 2,000 points, the rows whose nodes lie past that are looked at.
    if (lanes > 100)
        view->scrollTo(view->rowsModel()->index(lanes - 30, 0), QAbstractItemView::PositionAtTop);
    const QImage before = view->viewport()->grab().toImage();
    int marked = 0;
    for (const int row : shownRows()) {
        SCOPED_TRACE(row);
        const GraphLane node = nodeOf(view->rowsModel()->rows().at(row));
        // Rows are 24 high, so 12 is the middle, where the node is centred.
        const int middle = view->rowViewportPosition(row) + 12;
        // The horizontal offset is still 0, so no node can be to the left; that placement falls to
        // the default branch and fails the test.
        switch (GraphCellPainter::nodePlacement({node}, graphWidth, 0)) {
        case GraphCellPainter::NodePlacement::inView:
            EXPECT_TRUE(near(before.pixel(int(GraphCellPainter::laneX(node.index, 0)), middle), laneColour(node)));
            break;
        case GraphCellPainter::NodePlacement::beyondRight:
            ++marked;
            // Sampled 3 pixels inside the right edge of the column, within the marker.
            EXPECT_TRUE(near(before.pixel(graphWidth - 3, middle), laneColour(node))) << "no marker at the edge";
            break;
        default:
            ADD_FAILURE() << "node of lane " << node.index << " is nowhere";
        }
    }
    // Makes sure the loop met enough hidden nodes for the marker check to mean something.
    EXPECT_GT(marked, 10);

    // Scrolled to each marked node in turn, every row at the same offset, it is painted.
    for (const int row : shownRows()) {
        const GraphLane node = nodeOf(view->rowsModel()->rows().at(row));
        // Nodes inside the column at offset 0 were already checked above.
        if (GraphCellPainter::laneX(node.index, 0) < graphWidth)
            continue;
        SCOPED_TRACE(row);
        // Aims to bring the node to the middle of the column. The bar clamps the value to its
        // range, so what follows uses the value it really took, not the one asked for.
        bar->setValue(int(GraphCellPainter::laneX(node.index, 0)) - graphWidth / 2);
        EXPECT_EQ(view->columns()->offsets().graph, bar->value());
        const QImage after = view->viewport()->grab().toImage();
        const int x = int(std::round(GraphCellPainter::laneX(node.index, bar->value())));
        EXPECT_TRUE(near(after.pixel(x, view->rowViewportPosition(row) + 12), laneColour(node)));
        // Rows whose nodes are now to the left say so at the left edge.
        const GraphLane first = nodeOf(view->rowsModel()->rows().at(shownRows().constFirst()));
        // The first row's node can still be in view at small offsets, so the left marker is
        // checked only once the node's position is negative.
        if (GraphCellPainter::laneX(first.index, bar->value()) < 0) {
            EXPECT_TRUE(near(after.pixel(4, view->rowViewportPosition(shownRows().constFirst()) + 12), laneColour(first)));
        }
    }

    // The last row scrolls clear of the bar.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const int last = view->rowsModel()->rowCount() - 1;
    // The bar lies over the foot of the graph column, so the table needs extra room below the
    // rows; otherwise the last node would stay hidden behind it.
    EXPECT_LE(viewport.top() + view->rowViewportPosition(last) + 24, bar->geometry().top());

    // Once the lanes fit, the bar goes and the lanes are back at their start.
    loadWith(chain(u"c"_s, 3));
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // An offset left over from the wide graph would draw the single lane outside the column, with
    // no bar to bring it back.
    EXPECT_EQ(view->columns()->offsets().graph, 0);
}

// Both counts overflow the column, but only 170 also takes the branch that scrolls down to the far
// lanes.
INSTANTIATE_TEST_SUITE_P(Widths, GitGraphViewLanes, testing::Values(40, 170),
                         [](const testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "_lanes"; });

TEST_F(GitGraphViewTest, ARepaintPaintsTheVisibleRowsOnlyWithoutWidgets)
{
    // Far more rows than fit, so painting all of them could not go unnoticed.
    QList<GraphCommit> list = chain(u"c"_s, 2000);
    list[0].isHead = true;
    show(list);
    auto *counting = new CountingDelegate(view->columns()->graphDelegate());
    // Setting a column delegate does not pass ownership to the view, so the parent takes care of
    // deletion.
    counting->setParent(view.get());
    view->setItemDelegateForColumn(0, counting);

    // Paints before it returns, so the count can be read on the next line.
    view->viewport()->repaint();

    EXPECT_GT(counting->paints, 0);
    // A height of 600 holds 25 rows of 24, and one more may be partly visible at an edge.
    EXPECT_LE(counting->paints, 26);
    // Direct children of the viewport would be widgets placed in cells, which cost far more than
    // painted ones in a long history.
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

QStringList titles(const QMenu &menu)
{
    QStringList out;
    for (QAction *action : menu.actions())
        out.append(action->isSeparator() ? u"-"_s : action->text());
    return out;
}

// Searches depth first and goes into submenus, so the reset choices can be found from the
// top-level menu. Returns null when no title matches; the title must include the shortcut text
// after the tab, if there is one.
QAction *item(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
        if (action->menu())
            if (QAction *inner = item(*action->menu(), title))
                return inner;
    }
    return nullptr;
}

class GraphContextMenu : public GitGraphViewTest
{
protected:
    // Builds four rows: working changes at 0, the merge commit at 1 and its parents p1 and p2 at 2
    // and 3. Each action handed to the caller is collected for the tests to read.
    void SetUp() override
    {
        QList<GraphCommit> list = {commit(u"1a2b3c4d5e6f7a8b9c0d1a2b3c4d5e6f7a8b9c0d"_s, {u"p1"_s, u"p2"_s}, {}, true),
                                   commit(u"p1"_s, {}), commit(u"p2"_s, {})};
        list[0].subject = u"Merge the feature"_s;
        model.setWIPCounts(2, 0);
        show(list);
        view->setOnContextMenuAction([this](const GraphContextMenuAction &action) { actions.append(action); });
    }

    QList<GraphContextMenuAction> actions;
    // Must stay equal to the merge commit's hash in the setup, as the expected actions are built
    // from it.
    const QString hash = u"1a2b3c4d5e6f7a8b9c0d1a2b3c4d5e6f7a8b9c0d"_s;
};

TEST_F(GraphContextMenu, ListsTheCommitActionsOfTheRow)
{
    // The caller owns the returned menu, so it goes away with the test.
    std::unique_ptr<QMenu> menu = view->contextMenuForRow(1);
    ASSERT_TRUE(menu);
    // The shortcut is part of the item's text, after a tab, and commit items show the first seven
    // characters of the hash.
    EXPECT_EQ(titles(*menu),
              (QStringList{u"Copy Commit Hash"_s, u"Copy Commit Message"_s, u"-"_s, u"Search Git History…\tCtrl+F"_s,
                           u"-"_s, u"Create Branch from Here..."_s, u"Create Tag Here..."_s, u"-"_s,
                           u"Cherry-pick 1a2b3c4"_s, u"Revert 1a2b3c4"_s, u"-"_s, u"Reset to 1a2b3c4..."_s}));
    QMenu *reset = menu->actions().last()->menu();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(titles(*reset), (QStringList{u"Soft: keep all changes staged"_s, u"Mixed: keep changes unstaged"_s,
                                          u"Hard: discard all changes"_s}));

    view->setSearchShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    // A new menu is built after the change, so the new shortcut shows up; index 3 is the search
    // item, counting separators.
    EXPECT_EQ(view->contextMenuForRow(2)->actions().at(3)->text(), u"Search Git History…\tCtrl+Shift+K"_s);
}

TEST_F(GraphContextMenu, NoMenuOnTheWorkingChangesRowOrBelowTheRows)
{
    // Row 4 is one past the last row, and -1 is what rowAt gives for a point with no row under it.
    EXPECT_EQ(view->contextMenuForRow(0), nullptr);
    EXPECT_EQ(view->contextMenuForRow(4), nullptr);
    EXPECT_EQ(view->contextMenuForRow(-1), nullptr);
}

// The menu shows a shortened hash, but the full one has to reach the clipboard. The table does
// both copies itself, so the caller's list stays empty.
TEST_F(GraphContextMenu, CopiesTheFullHashAndTheMessage)
{
    std::unique_ptr<QMenu> menu = view->contextMenuForRow(1);
    item(*menu, u"Copy Commit Hash"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), hash);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());
    item(*menu, u"Copy Commit Message"_s)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Merge the feature"_s);
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(GraphContextMenu, HandsEveryOtherItemToTheCaller)
{
    using Kind = GraphContextMenuAction::Kind;
    const std::pair<QString, GraphContextMenuAction> expected[] = {
        {u"Search Git History…\tCtrl+F"_s, GraphContextMenuAction::searchHistory()},
        {u"Create Branch from Here..."_s, {Kind::createBranch, hash}},
        {u"Create Tag Here..."_s, {Kind::createTag, hash}},
        {u"Cherry-pick 1a2b3c4"_s, {Kind::cherryPick, hash}},
        {u"Revert 1a2b3c4"_s, {Kind::revert, hash}},
        {u"Soft: keep all changes staged"_s, {Kind::resetSoft, hash}},
        {u"Mixed: keep changes unstaged"_s, {Kind::resetMixed, hash}},
        {u"Hard: discard all changes"_s, {Kind::resetHard, hash}},
    };
    for (const auto &[title, action] : expected) {
        // Each round opens its own menu, as a user would have to, since triggering an item
        // normally closes it.
        std::unique_ptr<QMenu> menu = view->contextMenuForRow(1);
        QAction *entry = item(*menu, title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        entry->trigger();
        // Taking the last element of an empty list is not allowed, so this stops the test first.
        // Removing the action also keeps it from passing for the next item's result.
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.takeLast(), action) << title.toStdString();
    }
}

TEST_F(GitGraphViewTest, TheApplicationsActionOwnsCtrlF)
{
    QMainWindow window;
    auto *action = new QAction(u"Search Git History…"_s, &window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    window.addAction(action);
    // The action toggles the search, so the visibility check at the end depends on an odd number
    // of firings; the count confirms it was one.
    QObject::connect(action, &QAction::triggered, model.search(), &GraphSearch::toggleSearch);
    QSignalSpy triggered(action, &QAction::triggered);
    loadWith(chain(u"c"_s, 3));
    auto *table = new GitGraphView(&model);
    window.setCentralWidget(table);
    window.resize(800, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With the focus in the table, the key reaches the table first, and it must leave the key to
    // the window's action.
    table->setFocus();

    QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);

    // A second owner of the key would make it ambiguous, and then neither fires.
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(model.search()->isSearchVisible());
}

TEST_F(GitGraphViewTest, RendersTheLongHistoryLightAndDark)
{
    TestThemeEngine theme;
    // Replaces the fixed time of the other tests with the real one for this picture.
    now = QDateTime::currentDateTimeUtc();
    QList<GraphCommit> list = MockGitService::longHistorySampleGraph();
    model.setWIPCounts(3, 2);
    loadWith(list);
    GitGraphView table(&model);
    WindowTheme::attach(&table, &theme.engine());
    // The commit list has no working-changes row, so commit 4 stands in table row 5. It is also
    // among the matches, which puts a selected match, plain matches and dimmed rows in one
    // picture.
    model.setSelectedHash(model.commits().at(4).hash);
    QSet<QString> matches;
    for (int row : {2, 4, 5, 9, 13})
        matches.insert(model.commits().at(row).hash);
    table.setHighlightedHashes(matches);
    saveLightAndDarkScreenshots(table, u"graph-table"_s, QSize(1100, 420));
    EXPECT_TRUE(table.viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
}

} // namespace
