/*
 * Drives a real table view with the graph columns attached and checks how wheel events, the
 * graph's scroll bar, model changes and theme changes affect what is shown. The fixture fills the
 * model, attaches the columns and the theme, fixes the section sizes and waits until the window is
 * exposed; the tests then send events and read the offsets or compare grabbed pixels. One offset
 * is shared by the whole graph column, while the pill column keeps one per row. The last test
 * stands apart from the fixture and saves screenshots of a sample history.
 */
#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Graph/GraphCellDelegate.h"
#include "Views/Graph/GraphCellPainter.h"
#include "Views/Graph/GraphColumns.h"
#include "Views/Graph/RefPillDelegate.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include "GraphSampleRows.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GraphSampleRows;

namespace {

// Gives all three colour groups the same colours, so what is drawn does not depend on whether the
// test window happens to be active.
QPalette paletteFor(const ThemeTokens &tokens)
{
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, tokens.window);
        palette.setColor(group, QPalette::Base, tokens.window);
        palette.setColor(group, QPalette::AlternateBase, tokens.panel);
        palette.setColor(group, QPalette::Button, tokens.panel);
        palette.setColor(group, QPalette::Text, tokens.fg);
        palette.setColor(group, QPalette::WindowText, tokens.fg);
        palette.setColor(group, QPalette::ButtonText, tokens.fg);
        palette.setColor(group, QPalette::Highlight, tokens.raised);
        palette.setColor(group, QPalette::HighlightedText, tokens.fg);
    }
    return palette;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget; true would swallow the paint and leave
    // the viewport undrawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The model is declared before the view, so the view is destroyed first and never outlives the
// model it shows.
class GraphColumnsTest : public testing::Test
{
protected:
    static constexpr int rowCount = 40;
    TestThemeEngine theme;
    QStandardItemModel model{rowCount, 3};
    QTableView view;
    GraphColumns *columns = nullptr;
    ThemeTokens tokens;

    void SetUp() override
    {
        view.setPalette(paletteFor(theme->tokens(ColorScheme::dark)));
        // Tokens are looked up through the view's own palette, the expected colours thus belonging
        // to the scheme the view really has; the assertion below makes sure that this is the dark
        // one.
        tokens = theme->tokens(colorSchemeOf(view.palette()));
        ASSERT_EQ(colorSchemeOf(view.palette()), ColorScheme::dark);
        for (int row = 0; row < rowCount; ++row)
            setRow(model, row, laneRow(row), refsOf(row));

        view.setModel(&model);
        columns = new GraphColumns(&view);
        WindowTheme::attach(&view, &theme.engine());
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The row height of 24 is also written into wheel(), visibleRows() and cell(), and must
        // change there too.
        view.verticalHeader()->setDefaultSectionSize(24);
        // The graph's 248 points of lanes do not fit into 180, which leaves 68 to scroll. The
        // other tests calculate with this width and with the 140 of the pill column.
        view.horizontalHeader()->resizeSection(0, 180);
        view.horizontalHeader()->resizeSection(1, 140);
        view.horizontalHeader()->resizeSection(2, 200);
        view.setShowGrid(false);
        // Forty rows of 24 need 960 points, so at 300 high the table can scroll vertically, as the
        // wheel tests require.
        view.resize(560, 300);
        view.show();
        // Positions and grabs are only dependable once the window is laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Twelve lanes, 248 wide, in colours 0 to 3 over and over, the node in lane 0.
    static CommitRow laneRow(int row)
    {
        CommitRow commit;
        commit.hash = u"c%1"_s.arg(row);
        // The last lane has index 11, and 11 * 20 + 28 gives the 248. Repeating only four colours
        // still lets a shift show, as neighbouring lanes differ.
        for (int lane = 0; lane < 12; ++lane)
            commit.lanes.append(GraphLane{lane, lane % 4, lane == 0, true, true, {}, {}});
        return commit;
    }

    // Row 5 has more pills than its cell shows; the others one short pill.
    static RowRefs refsOf(int row)
    {
        if (row == 5)
            return {{local(u"main"_s), local(u"release/2.0-candidate"_s), local(u"feature/long-topic-name"_s),
                     tag(u"v1.0.0-beta.12"_s), tag(u"another-long-tag"_s)},
                    true,
                    {}};
        return {{local(u"b%1"_s.arg(row))}, false, {}};
    }

    // Sends one wheel event to the viewport, 20 points into the column and at half the height of
    // the row. Negative x deltas raise an offset, positive ones lower it; an empty pixelDelta
    // stands for a mouse wheel that reports angles only. The event is delivered at once, and
    // processEvents() then lets the updates it queued run before the test looks at the result.
    void wheel(int column, int row, QPoint pixelDelta, QPoint angleDelta)
    {
        const QPoint at(view.columnViewportPosition(column) + 20, view.rowViewportPosition(row) + 12);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
        QApplication::processEvents();
    }

    QImage grabViewport() { return view.viewport()->grab().toImage(); }

    // Rows that fit completely, from the top of the viewport down; one cut off at the foot is left
    // out, since its cell could not be compared in full. With the view at the top, the height test
    // ends the loop long before the 40 rows run out.
    QList<int> visibleRows()
    {
        QList<int> rows;
        for (int row = view.rowAt(0); row >= 0 && view.rowViewportPosition(row) + 24 <= view.viewport()->height();
             ++row)
            rows.append(row);
        return rows;
    }

    // Cuts one cell out of a grabbed viewport, using the current scroll position and column
    // widths. Two cuts are comparable only if neither changed between the grabs.
    QImage cell(const QImage &image, int row, int column)
    {
        return image.copy(view.columnViewportPosition(column), view.rowViewportPosition(row),
                          view.columnWidth(column), 24);
    }
};

TEST_F(GraphColumnsTest, HorizontalWheelOverTheGraphMovesEveryVisibleGraphCell)
{
    const QImage before = grabViewport();
    // Mostly sideways, so the whole event goes to the graph: 40 pixels become an offset of 40, and
    // the small vertical part must not scroll the table, as the last check confirms.
    wheel(0, 3, QPoint(-40, 4), QPoint(-120, 12));
    EXPECT_EQ(columns->offsets().graph, 40);
    const QImage after = grabViewport();

    const QList<int> rows = visibleRows();
    // Keeps the loop below from passing with hardly any rows to look at.
    ASSERT_GE(rows.size(), 8);
    // Column 13 is the left half of lane 0's line, and 3 points below the row's top is clear of
    // the node. After the scroll lane 2's centre is at 54 - 40 = 14, the same place.
    const int x = view.columnViewportPosition(0) + 13;
    for (int row : rows) {
        const int y = view.rowViewportPosition(row) + 3;
        EXPECT_EQ(QColor(before.pixel(x, y)), tokens.lanes.at(0)) << row;
        // Two lanes of 20 further: lane 2 stands where lane 0 stood.
        EXPECT_EQ(QColor(after.pixel(x, y)), tokens.lanes.at(2)) << row;
        EXPECT_EQ(cell(before, row, 1), cell(after, row, 1)) << row;
    }
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(GraphColumnsTest, MouseWheelStepsByWheelLines)
{
    wheel(0, 0, QPoint(), QPoint(-120, 0));
    // An angle of 120 is one notch of a mouse wheel. The product has to stay within the 68 points
    // the graph can scroll, or the offset would be cut off there and the comparison would fail.
    EXPECT_EQ(columns->offsets().graph, QApplication::wheelScrollLines() * GraphColumns::wheelLineStep);
    wheel(0, 0, QPoint(), QPoint(120, 0));
    EXPECT_EQ(columns->offsets().graph, 0);
}

// The lanes scroll no further than the widest row reaches, and the scroll bar along the column's
// foot follows and moves them; it goes when the lanes fit.
TEST_F(GraphColumnsTest, GraphOffsetStaysWithinTheLanes)
{
    EXPECT_EQ(columns->graphContentWidth(), 248);
    wheel(0, 2, QPoint(-5000, 0), QPoint(-5000, 0));
    // Content width less column width, 68: far too large a delta stops at the end and is not
    // refused.
    EXPECT_EQ(columns->offsets().graph, 248 - 180);
    QScrollBar *bar = columns->graphScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 248 - 180);
    EXPECT_EQ(bar->value(), 248 - 180);
    wheel(0, 2, QPoint(9000, 0), QPoint(9000, 0));
    EXPECT_EQ(columns->offsets().graph, 0);
    EXPECT_EQ(bar->value(), 0);
    // Here the control runs the other way, from the bar to the offset.
    bar->setValue(30);
    EXPECT_EQ(columns->offsets().graph, 30);

    // A wider column shrinks the range to 48, and at 300 the 248 points fit, so the offset of 48
    // falls back to 0 without any wheel event and the bar disappears.
    view.horizontalHeader()->resizeSection(0, 200);
    EXPECT_EQ(bar->width(), 200);
    columns->setGraphOffset(5000);
    EXPECT_EQ(columns->offsets().graph, 248 - 200);
    view.horizontalHeader()->resizeSection(0, 300);
    EXPECT_EQ(columns->offsets().graph, 0);
    EXPECT_FALSE(bar->isVisible());
}

struct TableWheel
{
    const char *name;
    int column;
    QPoint pixelDelta;
    QPoint angleDelta;
};

void PrintTo(const TableWheel &c, std::ostream *os) { *os << c.name; }

// Combines the fixture with a parameter, so each wheel case starts on a freshly built view with
// offsets at zero.
class GraphColumnsTableWheel : public GraphColumnsTest, public testing::WithParamInterface<TableWheel> {};

TEST_P(GraphColumnsTableWheel, ScrollsTheTableAndLeavesTheOffsets)
{
    const TableWheel &c = GetParam();
    const QImage before = grabViewport();
    wheel(c.column, 5, c.pixelDelta, c.angleDelta);
    EXPECT_EQ(columns->offsets().graph, 0);
    EXPECT_TRUE(columns->offsets().pillRows.isEmpty());
    // An equal share in both directions counts as vertical and scrolls the table. Only the
    // sideways case reaches the else branch, where the graph cell must look as before.
    if (std::abs(c.angleDelta.y()) >= std::abs(c.angleDelta.x()))
        EXPECT_GT(view.verticalScrollBar()->value(), 0);
    else
        EXPECT_EQ(cell(before, 5, 0), cell(grabViewport(), 5, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GraphColumnsTableWheel,
    testing::Values(TableWheel{"VerticalOverTheGraph", 0, QPoint(), QPoint(0, -120)},
                    TableWheel{"EqualOverTheGraph", 0, QPoint(), QPoint(-120, -120)},
                    TableWheel{"EqualPixelsOverTheGraph", 0, QPoint(-30, -30), QPoint(-120, -120)},
                    TableWheel{"MostlyVerticalOverTheGraph", 0, QPoint(-10, -30), QPoint(-40, -120)},
                    TableWheel{"VerticalOverThePills", 1, QPoint(), QPoint(0, -120)},
                    TableWheel{"EqualOverThePills", 1, QPoint(), QPoint(-120, -120)},
                    TableWheel{"SidewaysOverTheMessage", 2, QPoint(-40, 0), QPoint(-120, 0)}),
    [](const testing::TestParamInfo<TableWheel> &info) { return std::string(info.param.name); });

TEST_F(GraphColumnsTest, HorizontalWheelOverPillsMovesOnlyThatRow)
{
    const QImage before = grabViewport();
    wheel(1, 5, QPoint(-30, 0), QPoint(-90, 0));
    // Keyed by row number and holding only rows that have moved, so comparing the whole hash also
    // shows that no other row got an entry.
    EXPECT_EQ(columns->offsets().pillRows, (QHash<int, qreal>{{5, 30}}));
    EXPECT_EQ(columns->offsets().graph, 0);
    const QImage after = grabViewport();
    EXPECT_NE(cell(before, 5, 1), cell(after, 5, 1));
    for (int row : {4, 6})
        EXPECT_EQ(cell(before, row, 1), cell(after, row, 1)) << row;
    EXPECT_EQ(cell(before, 5, 0), cell(after, 5, 0));

    // As far as the last pill and no further; a row whose pills fit does not move.
    wheel(1, 5, QPoint(-5000, 0), QPoint(-5000, 0));
    const qreal content = columns->refsDelegate()->contentWidth(model.index(5, 1));
    EXPECT_GT(content, 140);
    // The limit is the width of the row's pills less the 140 of the column.
    EXPECT_EQ(columns->offsets().pillRows.value(5), content - 140);
    wheel(1, 6, QPoint(-30, 0), QPoint(-90, 0));
    // Row 6 has one short pill, so its range is zero and no entry is stored for it.
    EXPECT_FALSE(columns->offsets().pillRows.contains(6));
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(GraphColumnsTest, PillRowStartsAgainWhenItsDataChanges)
{
    wheel(1, 5, QPoint(-30, 0), QPoint(-90, 0));
    // A change in row 4 must leave row 5's offset alone, whereas a change in row 5 drops it even
    // when it is in the message column.
    model.setData(model.index(4, 0), true, GraphRowRole::IsHead);
    EXPECT_TRUE(columns->offsets().pillRows.contains(5));
    model.setData(model.index(5, 2), u"new message"_s, Qt::DisplayRole);
    EXPECT_FALSE(columns->offsets().pillRows.contains(5));

    wheel(1, 5, QPoint(-30, 0), QPoint(-90, 0));
    // Inserting at the top renumbers every row, and an offset kept under 5 would then apply to a
    // different commit; all of them are dropped.
    model.insertRow(0);
    EXPECT_TRUE(columns->offsets().pillRows.isEmpty());
}

TEST_F(GraphColumnsTest, PillRowStartsAgainWhenItLeavesTheVisibleRows)
{
    wheel(1, 5, QPoint(-30, 0), QPoint(-90, 0));
    // The bar counts in rows here: at 3 row 5 is still in view, at 6 it has gone off the top.
    // Scrolling back to 0 must not bring the old offset back.
    view.verticalScrollBar()->setValue(3);
    EXPECT_TRUE(columns->offsets().pillRows.contains(5));
    view.verticalScrollBar()->setValue(6);
    EXPECT_FALSE(columns->offsets().pillRows.contains(5));
    view.verticalScrollBar()->setValue(0);
    EXPECT_FALSE(columns->offsets().pillRows.contains(5));
}

TEST_F(GraphColumnsTest, ThemeChangeRepaints)
{
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    // Lets paints still pending from the setup arrive first, so that the count reset below holds
    // only those caused by the theme.
    QApplication::processEvents();
    counter.paints = 0;

    theme->saveSnapshot();
    theme->preview(TovikTheme::shoq());
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);

    // Taken after the count is checked, because grabbing the viewport makes it paint as well.
    const QImage image = grabViewport();
    const int x = view.columnViewportPosition(0) + 13;
    EXPECT_EQ(QColor(image.pixel(x, 3)), TovikTheme::shoq().palette.dark.lanes.at(0));
}

TEST(GraphColumnsScreenshot, RendersSampleHistoryLightAndDark)
{
    TestThemeEngine theme;
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({u"Graph"_s, u"Branch / Tag"_s, u"Commit Message"_s});
    fillSampleHistory(model);
    QTableView view;
    view.setModel(&model);
    // Declared after the view and therefore destroyed before it, while the view still exists.
    GraphColumns columns(&view);
    WindowTheme::attach(&view, &theme.engine());
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(24);
    view.setShowGrid(false);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.horizontalHeader()->resizeSection(0, 180);
    view.horizontalHeader()->resizeSection(1, 220);
    view.horizontalHeader()->setStretchLastSection(true);
    // Puts one selected row into the pictures, so the highlight can be judged in both schemes.
    view.selectRow(3);
    // The height takes in every row and the header, with 4 points to spare, so that no commit is
    // cut off.
    saveLightAndDarkScreenshots(view, u"graph-columns"_s,
                                QSize(720, 24 * model.rowCount() + view.horizontalHeader()->sizeHint().height() + 4));
    // Cells are painted: no widget per row.
    EXPECT_EQ(view.viewport()->findChildren<QWidget *>().size(), 0);
}

} // namespace
