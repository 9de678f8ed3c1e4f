/*
 * Paints single graph rows into small images and compares chosen pixels with the colours that
 * lanes, nodes and curves should have there. Expected colours come from the default theme tokens
 * or from the palette a case brings along. The row cases all run through one parameterised test,
 * once for each way of reaching the pixels. Separate tests check the node placement arithmetic,
 * compare copied images with drawn paths over a whole row, look for paint outside the cell and
 * repaint with changed tokens. Images are filled with the window colour first, so a pixel the
 * painter leaves alone reads as background.
 */
#include "Models/ThemeTokens.h"
#include "Views/Graph/GraphCellPainter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

const ThemeTokens &dark() { return ThemeTokens::defaultTokens(); }
// The index must lie inside the default palette, since at() does not wrap. Cases whose lane colour
// runs past the end therefore name the wrapped entry: colour 5 is expected as lane(1).
QColor lane(int i) { return dark().lanes.at(i); }

// Flags are searched by letter, so their order is free: '*' puts the node in the lane, 'U' gives
// it a line above the middle of the row and 'D' one below. An empty string leaves a lane that is
// listed, and so has a colour, but shows only the curves that reach it.
GraphLane entry(int index, int color, const char *flags, QList<int> mergesFrom = {}, QList<int> branchesTo = {})
{
    const QByteArray f(flags);
    return GraphLane{index, color, f.contains('*'), f.contains('U'), f.contains('D'), mergesFrom, branchesTo};
}

// One pixel to probe. The position is in points of the row and not in device pixels, so the same
// sample serves at both densities.
struct Sample
{
    int x;
    int y;
    QColor color;
    // Largest channel difference accepted (antialiased edges need more).
    int tolerance = 2;
};

struct RowCase
{
    const char *name;
    QList<GraphLane> lanes;
    // A lane index, not a position in the list: LanesInTheirColours passes 2 although that lane is
    // the second entry.
    int activeLane;
    bool isWorkingChanges;
    QList<Sample> samples;
    // Points the graph is scrolled by, taken off every lane's x: an offset of 20 moves lane 1's
    // centre from 34 to 14.
    qreal offset = 0;
    // Replaces the lane palette when set.
    std::optional<QList<QColor>> palette = std::nullopt;
};

QColor background() { return dark().window; }

// The largest channel difference.
int difference(QRgb pixel, const QColor &color)
{
    // Alpha is left out of the comparison. For example (12, 195, 10) against (10, 200, 10) gives
    // 5, the gap in green.
    return std::max({std::abs(qRed(pixel) - color.red()), std::abs(qGreen(pixel) - color.green()),
                     std::abs(qBlue(pixel) - color.blue())});
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing case would be reported as raw bytes and not by name.
void PrintTo(const RowCase &c, std::ostream *os) { *os << c.name; }

// How the row reaches its pixels: straight onto an image; onto a screen of twice the density; or
// through a transform that is not a uniform scale, which makes the painter draw every shape as a
// path instead of copying prepared images. All three must show the same row.
enum class Device { pixels, doubleDensity, paths };

void PrintTo(Device device, std::ostream *os)
{
    *os << (device == Device::pixels ? "pixels" : device == Device::doubleDensity ? "doubleDensity" : "paths");
}

class GraphRow : public testing::TestWithParam<std::tuple<RowCase, Device>> {};

// Rows are 24 high, so the node sits on y = 12; lane i's centre is at x = 20 i + 14 less the
// offset, and a 2-wide line covers the two pixel columns either side of it.
TEST_P(GraphRow, PaintsLanesCurvesAndNode)
{
    const auto &[c, device] = GetParam();
    // A copy, because the palette may be replaced below and the default tokens are shared by the
    // other tests.
    ThemeTokens tokens = dark();
    // Asks whether a palette was given, not whether it has entries: the empty list of
    // EmptyPaletteDrawsWithTheDefaultLanes does replace the lanes, and the painter has to cope
    // with it.
    if (c.palette)
        tokens.lanes = *c.palette;

    const int density = device == Device::doubleDensity ? 2 : 1;
    // The pixel count grows with the density while the device pixel ratio keeps the painter's
    // coordinates at 200 by 24, so the paint call below is the same for every device.
    QImage image(200 * density, 24 * density, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(background());
    {
        QPainter painter(&image);
        // The stretch moves the foot of the row by 24e-9 points, too little to change a pixel, but
        // it keeps the two scale factors unequal as doubles, and that selects drawing by paths.
        if (device == Device::paths)
            painter.scale(1, 1 + 1e-9);
        GraphCellPainter cell;
        cell.paint(painter, QRectF(0, 0, 200, 24), c.lanes, c.activeLane, c.isWorkingChanges, tokens, c.offset);
    }
    for (const Sample &s : c.samples) {
        // pixel() counts device pixels, so the point is multiplied up: (53, 3) at double density
        // reads (106, 6), the top left of the four pixels that make up the point.
        const QRgb pixel = image.pixel(QPoint(s.x, s.y) * density);
        EXPECT_LE(difference(pixel, s.color), s.tolerance) << "at (" << s.x << ", " << s.y << ") found "
                                                           << QColor(pixel).name().toStdString() << ", expected "
                                                           << s.color.name().toStdString();
    }
}

// Sample columns follow from the lane centres: lane 2 is centred at 54, so its line fills columns
// 53 and 54, and with an offset of 40 lane 3 moves from 74 to 34 and fills 33 and 34. Colour
// indexes wrap at the palette's length: with four colours 6 becomes 2 and -1 becomes 3, and with
// one colour 7 becomes 0. Samples where a curve meets the row's edge, or on the slopes of an
// arrowhead, allow 40 because those pixels are blended with the background.
INSTANTIATE_TEST_SUITE_P(
    Rows, GraphRow,
    testing::Combine(
      testing::Values(
        RowCase{"LanesInTheirColours",
                {entry(0, 0, "UD"), entry(2, 2, "*UD"), entry(4, 5, "UD")},
                2,
                false,
                {{13, 3, lane(0)}, {14, 20, lane(0)}, {53, 3, lane(2)}, {54, 20, lane(2)}, {54, 12, lane(2)},
                 // Colour 5 of a four-colour palette is colour 1.
                 {93, 3, lane(1)}, {94, 22, lane(1)},
                 {33, 3, background()}, {20, 12, background()}}},
        RowCase{"TipShowsOnlyTheLowerHalf",
                {entry(0, 0, "*D")},
                0,
                false,
                {{13, 2, background()}, {14, 5, background()}, {13, 20, lane(0)}, {14, 12, lane(0)}}},
        RowCase{"RootShowsOnlyTheUpperHalf",
                {entry(0, 3, "*U")},
                0,
                false,
                {{13, 2, lane(3)}, {14, 5, lane(3)}, {13, 20, background()}, {14, 22, background()}}},
        RowCase{"WorkingChangesDashOnlyTheNodeLane",
                {entry(0, 0, "*UD"), entry(1, 1, "UD")},
                0,
                true,
                {// Dashes of 4 with round caps: drawn 0-5, a gap on 5-7, drawn again from 7.
                 {13, 1, lane(0)}, {14, 3, lane(0)}, {13, 5, background()}, {14, 5, background()},
                 // The node is an outline: inside it, beside the lane's line, is background.
                 {16, 11, background()}, {11, 12, background()},
                 // The other lane is solid.
                 {33, 5, lane(1)}, {34, 6, lane(1)}, {33, 18, lane(1)}}},
        RowCase{"MergeNodeIsPanelRingedInBrightAccent",
                {entry(0, 1, "*UD", {1}), entry(1, 2, "U")},
                0,
                false,
                {{13, 11, dark().panel}, {14, 12, dark().panel},
                 {17, 11, dark().accentBright}, {17, 12, dark().accentBright},
                 {10, 11, dark().accentBright}, {10, 12, dark().accentBright},
                 // The merge curve starts at the bottom of lane 1 in lane 1's colour.
                 {33, 23, lane(2), 40}, {34, 23, lane(2), 40}}},
        RowCase{"WorkingChangesMergeNodeIsADashedOutline",
                {entry(0, 1, "*UD", {1}), entry(1, 2, "U")},
                0,
                true,
                {{12, 10, background()}, {15, 10, background()}}},
        RowCase{"MergeFromAnUnlistedLaneTakesTheNodeColour",
                {entry(0, 1, "*UD", {3})},
                0,
                false,
                {{73, 23, lane(1), 40}, {74, 23, lane(1), 40}, {73, 3, background()}}},
        RowCase{"BranchCurvesRunToTheTopOfTheirLane",
                {entry(0, 0, "*UD", {}, {2}), entry(2, 2, "")},
                0,
                false,
                {{53, 0, lane(2), 40}, {54, 0, lane(2), 40}, {53, 12, background()}}},
        RowCase{"BranchToAnUnlistedLaneTakesTheNodeColour",
                {entry(1, 3, "*D", {}, {3})},
                1,
                false,
                {{73, 0, lane(3), 40}, {74, 0, lane(3), 40}}},
        RowCase{"OffsetMovesEveryLane",
                {entry(0, 0, "UD"), entry(1, 1, "*UD"), entry(2, 2, "UD")},
                1,
                false,
                {{13, 3, lane(1)}, {14, 20, lane(1)}, {33, 3, lane(2)}, {53, 3, background()}},
                20},
        RowCase{"EmptyPaletteDrawsWithTheDefaultLanes",
                {entry(0, 0, "UD"), entry(1, 6, "*UD")},
                1,
                false,
                {{13, 3, lane(0)}, {33, 3, lane(2)}, {34, 12, lane(2)}},
                0,
                QList<QColor>{}},
        RowCase{"OneColourPalette",
                {entry(0, 0, "UD"), entry(1, 7, "*UD")},
                1,
                false,
                {{13, 3, QColor(200, 10, 10)}, {33, 3, QColor(200, 10, 10)}},
                0,
                QList<QColor>{QColor(200, 10, 10)}},
        // Lane 12 lies at 254, beyond the cell's right edge at 200: an arrowhead in its colour
        // points there from the middle of the row.
        RowCase{"NodeBeyondTheRightEdgeIsMarkedThere",
                {entry(0, 0, "UD"), entry(12, 2, "*UD")},
                12,
                false,
                {{197, 12, lane(2), 40}, {195, 12, lane(2)}, {195, 14, lane(2), 40},
                 {197, 3, background()}, {197, 20, background()}, {185, 12, background()}}},
        RowCase{"NodeScrolledPastTheLeftEdgeIsMarkedThere",
                {entry(0, 1, "*UD"), entry(3, 0, "UD")},
                0,
                false,
                {{2, 12, lane(1), 40}, {4, 12, lane(1)}, {4, 3, background()}, {14, 12, background()},
                 {33, 3, lane(0)}},
                40},
        RowCase{"NegativeColourIndexStaysInThePalette",
                {entry(0, -1, "*UD")},
                0,
                false,
                {{13, 3, lane(3)}}}),
        testing::Values(Device::pixels, Device::doubleDensity, Device::paths)),
    [](const testing::TestParamInfo<std::tuple<RowCase, Device>> &info) {
        // Test names must be unique, and each row case runs on three devices, so two of them add a
        // suffix: OffsetMovesEveryLane, OffsetMovesEveryLane_DoubleDensity and
        // OffsetMovesEveryLane_Paths.
        const Device device = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) +
               (device == Device::pixels ? "" : device == Device::doubleDensity ? "_DoubleDensity" : "_Paths");
    });

TEST(GraphCellNode, PlacementFollowsTheOffsetAndTheWidth)
{
    const QList<GraphLane> lanes = {entry(0, 0, "UD"), entry(5, 1, "*UD"), entry(9, 2, "UD")};
    // Lane 5's centre is at 114 less the offset.
    EXPECT_EQ(GraphCellPainter::nodePlacement(lanes, 200, 0), GraphCellPainter::NodePlacement::inView);
    // 114 lies past a width of 100. Scrolling by 20 brings the node back to 94, and scrolling by
    // 120 puts it at -6, left of the cell.
    EXPECT_EQ(GraphCellPainter::nodePlacement(lanes, 100, 0), GraphCellPainter::NodePlacement::beyondRight);
    EXPECT_EQ(GraphCellPainter::nodePlacement(lanes, 100, 20), GraphCellPainter::NodePlacement::inView);
    EXPECT_EQ(GraphCellPainter::nodePlacement(lanes, 100, 120), GraphCellPainter::NodePlacement::beyondLeft);
    // Without a lane that holds the node there is nothing to place, whatever the width.
    EXPECT_EQ(GraphCellPainter::nodePlacement({entry(0, 0, "UD")}, 100, 0), GraphCellPainter::NodePlacement::none);
    // The argument is the highest lane index, not the number of lanes. Each index adds 20 to the
    // 28 that lane 0 needs with its margins of 14 on both sides: 39 * 20 + 28 = 808.
    EXPECT_EQ(GraphCellPainter::contentWidth(0), 28);
    EXPECT_EQ(GraphCellPainter::contentWidth(39), 808);
}

// A busy row drawn from prepared images and drawn as paths, at one and two device pixels a point.
TEST(GraphCellImages, MatchPaths)
{
    // Puts straight lines, half lines, two merge curves and a branch curve into one row, so that
    // they also cross and overlap.
    const QList<GraphLane> lanes = {entry(0, 0, "UD"), entry(1, 1, "*UD", {3, 5}, {2}), entry(2, 2, "U"),
                                    entry(3, 3, "D"), entry(4, 4, "UD"), entry(5, 5, "D")};
    for (int density : {1, 2}) {
        for (bool workingChanges : {false, true}) {
            QImage images(200 * density, 24 * density, QImage::Format_ARGB32_Premultiplied);
            images.setDevicePixelRatio(density);
            // Gets no device pixel ratio; the painter's scale below does the enlarging, so both
            // images have the same number of device pixels and can be compared one to one.
            QImage paths(200 * density, 24 * density, QImage::Format_ARGB32_Premultiplied);
            images.fill(background());
            paths.fill(background());
            GraphCellPainter cell;
            {
                QPainter painter(&images);
                cell.paint(painter, QRectF(0, 0, 200, 24), lanes, 1, workingChanges, dark(), 0);
            }
            {
                QPainter painter(&paths);
                // The density is part of the scale here, and the tiny extra factor on y again
                // makes it unequal and so forces paths.
                painter.scale(density, density * (1 + 1e-9));
                cell.paint(painter, QRectF(0, 0, 200, 24), lanes, 1, workingChanges, dark(), 0);
            }
            // Runs over device pixels, up to 400 by 48, and stops at the first one that differs by
            // more than 3 in a channel, since a broken row would otherwise report thousands.
            for (int y = 0; y < paths.height(); ++y) {
                for (int x = 0; x < paths.width(); ++x)
                    ASSERT_LE(difference(images.pixel(x, y), paths.pixel(x, y)), 3)
                        << x << ", " << y << " at density " << density << (workingChanges ? ", working changes" : "");
            }
        }
    }
}

TEST(GraphCellClip, NothingOutsideTheCell)
{
    QImage image(200, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(background());
    {
        QPainter painter(&image);
        GraphCellPainter cell;
        const QList<GraphLane> lanes = {entry(0, 0, "*UD", {5}), entry(3, 1, "UD"), entry(5, 2, "UD")};
        // The cell starts at y = 24 and is 70 wide, leaving room above it and to its right where
        // stray paint would show.
        cell.paint(painter, QRectF(0, 24, 70, 24), lanes, 0, false, dark(), 0);
    }
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (y >= 24 && x < 70)
                continue;
            // Exact equality, with no tolerance: even a faint antialiased edge across the cell's
            // border fails.
            ASSERT_EQ(image.pixel(x, y), QColor(background()).rgb()) << x << ", " << y;
        }
    }
    // Lane 3 sits at 74 and is clipped; the merge curve from lane 5 still enters the cell.
    EXPECT_EQ(image.pixel(13, 30), lane(0).rgb());
}

TEST(GraphCellTheme, FollowsNewTokens)
{
    QImage image(60, 24, QImage::Format_ARGB32_Premultiplied);
    // One painter serves all three passes on purpose. If it kept images prepared in the first
    // palette, the second pass would show the old colour; the third checks the way back.
    GraphCellPainter cell;
    const QList<GraphLane> lanes = {entry(0, 0, "*UD")};
    ThemeTokens other = dark();
    other.lanes = {QColor(10, 200, 10)};
    // The cast gives the list a single element type: the address of dark() is a pointer to const,
    // that of other is not, and the loop could not deduce a type from both.
    for (const ThemeTokens *tokens : {&dark(), static_cast<const ThemeTokens *>(&other), &dark()}) {
        image.fill(background());
        QPainter painter(&image);
        cell.paint(painter, QRectF(0, 0, 60, 24), lanes, 0, false, *tokens, 0);
        // Ends painting before the pixel is read and before the next pass fills the image again.
        painter.end();
        EXPECT_EQ(QColor(image.pixel(13, 3)), tokens->lanes.at(0));
    }
}

} // namespace
