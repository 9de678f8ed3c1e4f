#include "Views/Welcome/FlowLayout.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Rows = QList<QList<qsizetype>>;

QList<QSize> widths(std::initializer_list<int> values, int height = 20)
{
    QList<QSize> sizes;
    for (int width : values)
        sizes.append(QSize(width, height));
    return sizes;
}

struct RowsCase
{
    const char *name;
    std::optional<int> maxWidth;
    QList<QSize> sizes;
    Rows rows;
};

void PrintTo(const RowsCase &row, std::ostream *os) { *os << row.name; }

class FlowRows : public testing::TestWithParam<RowsCase> {};

TEST_P(FlowRows, BreaksWhenAnItemWouldEndPastTheWidth)
{
    EXPECT_EQ(flowRows(GetParam().maxWidth, GetParam().sizes, 6), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Rows, FlowRows, testing::Values(
    // 40 + 6 + 54 ends exactly at the width: it still fits.
    RowsCase{"endsExactlyAtTheWidth", 100, widths({40, 54}), {{0, 1}}},
    RowsCase{"thirdStartsRowTwo", 100, widths({40, 54, 10}), {{0, 1}, {2}}},
    RowsCase{"onePastTheWidth", 100, widths({40, 55}), {{0}, {1}}},
    // Too wide for any row: alone, and the next item begins another row.
    RowsCase{"tooWideStandsAlone", 100, widths({30, 150, 30}), {{0}, {1}, {2}}},
    RowsCase{"tooWideFirst", 100, widths({150, 30}), {{0}, {1}}},
    RowsCase{"noWidthIsOneRow", std::nullopt, widths({400, 400, 400}), {{0, 1, 2}}},
    RowsCase{"noItems", 100, {}, {{}}},
    RowsCase{"zeroWidth", 0, widths({10, 10}), {{0}, {1}}}));

struct SizeCase
{
    const char *name;
    std::optional<int> maxWidth;
    QList<QSize> sizes;
    QSize size;
};

void PrintTo(const SizeCase &row, std::ostream *os) { *os << row.name; }

class FlowSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FlowSize, IsTheGivenWidthAndTheRowsWithSpacingBetween)
{
    EXPECT_EQ(flowSize(GetParam().maxWidth, GetParam().sizes, 6), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Rows, FlowSize, testing::Values(
    // Rows 20, 30 and 10 high: 20 + 6 + 30 + 6 + 10, nothing after the last row.
    SizeCase{"threeRows", 50, {QSize(50, 20), QSize(50, 30), QSize(50, 10)}, QSize(50, 72)},
    // A row is as high as its tallest item.
    SizeCase{"tallestInRow", 100, {QSize(40, 12), QSize(40, 30), QSize(90, 8)}, QSize(100, 44)},
    SizeCase{"noWidthReportsZero", std::nullopt, {QSize(300, 20), QSize(300, 25)}, QSize(0, 25)},
    SizeCase{"noItems", 120, {}, QSize(120, 0)},
    SizeCase{"noItemsNoWidth", std::nullopt, {}, QSize(0, 0)}));

// The layout over real widgets: each at its own size, top-aligned, from the leading edge.
class FlowLayoutPlacement : public testing::Test
{
protected:
    QWidget *add(int width, int height)
    {
        auto *child = new QWidget(&parent);
        child->setFixedSize(width, height);
        layout->addWidget(child);
        return child;
    }

    QWidget parent;
    FlowLayout *layout = new FlowLayout(6, &parent);
};

TEST_F(FlowLayoutPlacement, PlacesRowsAtTheirItemsOwnSizes)
{
    QWidget *a = add(40, 12);
    QWidget *b = add(54, 30);
    QWidget *c = add(10, 10);
    QWidget *wide = add(150, 16);
    QWidget *last = add(20, 20);
    EXPECT_TRUE(layout->hasHeightForWidth());
    // Rows: a b (30 high), c (10), wide (16), last (20) → 30 + 6 + 10 + 6 + 16 + 6 + 20.
    EXPECT_EQ(layout->heightForWidth(100), 94);
    layout->setGeometry(QRect(5, 7, 100, 94));

    EXPECT_EQ(a->geometry(), QRect(5, 7, 40, 12));
    // Top-aligned: the taller neighbour sets the row's height, not the position.
    EXPECT_EQ(b->geometry(), QRect(51, 7, 54, 30));
    EXPECT_EQ(c->geometry(), QRect(5, 43, 10, 10));
    // Wider than the row: alone, at its own width past the trailing edge.
    EXPECT_EQ(wide->geometry(), QRect(5, 59, 150, 16));
    EXPECT_EQ(last->geometry(), QRect(5, 81, 20, 20));
}

TEST_F(FlowLayoutPlacement, AHiddenItemTakesNoPlaceOrGap)
{
    QWidget *a = add(40, 20);
    QWidget *hidden = add(30, 20);
    QWidget *b = add(40, 20);
    parent.show();
    hidden->hide();
    EXPECT_EQ(layout->heightForWidth(90), 20);
    layout->setGeometry(QRect(0, 0, 90, 20));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(b->geometry().topLeft(), QPoint(46, 0));
}

TEST_F(FlowLayoutPlacement, TheParentIsAsTallAsTheRowsAtItsWidth)
{
    for (int i = 0; i < 4; ++i)
        add(40, 20);
    parent.resize(100, 10);
    parent.show();
    // Two per row at 100: two rows.
    EXPECT_EQ(parent.heightForWidth(100), 46);
    EXPECT_EQ(parent.heightForWidth(300), 20);
}

} // namespace
