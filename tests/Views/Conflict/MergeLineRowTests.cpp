/*
 * Checks the geometry and painting of the line rows in a merge conflict view. The geometry tests
 * compare computed rectangles with fixed numbers and need no widget. The painting tests stack rows
 * in a small widget attached to a test theme engine, choose a colour scheme, size the widget to a
 * whole number of rows, then grab it and compare pixels. Expected colours come from the same
 * palette and theme tokens that the rows are painted with, so the scheme has to be set before any
 * of them is read.
 */
#include "Views/Conflict/MergeLineRowLayout.h"
#include "Views/Conflict/MergeLineRowPainter.h"

#include "Models/AppearancePalettes.h"
#include "Services/SyntaxHighlighter.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct LayoutCase
{
    // Width of the whole row, margins included.
    int width;
    // Width expected for the text column once the fixed columns and gaps are taken off; 0 when
    // nothing is left.
    int textWidth;
};

class MergeLineRowGeometry : public testing::TestWithParam<LayoutCase>
{
};

// Rows painted one under another on the palette's base colour, as a panel paints them, with the
// theme of the engine given to the widget as its window.
class RowsWidget : public QWidget
{
public:
    RowsWidget(ThemeEngine *engine, QList<MergeLineRow> rows) : m_rows(std::move(rows))
    {
        // Attached in the constructor because the row height depends on the theme's font size, and
        // tests ask for it before the first paint.
        WindowTheme::attach(this, engine);
    }

    // Built the same way as the painter in paintEvent, so a widget resized to n * rowHeight()
    // holds exactly n rows.
    int rowHeight() const { return MergeLineRowPainter::forWidget(this).rowHeight(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const MergeLineRowPainter rowPainter = MergeLineRowPainter::forWidget(this);
        const int height = rowPainter.rowHeight();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const MergeLineRow &row = m_rows[i];
            const QList<SyntaxHighlighter::Token> found = SyntaxHighlighter::tokens(row.text, row.language);
            std::vector<LineTokenCache::Token> tokens;
            for (const auto &token : found)
                tokens.push_back({quint32(token.start), quint16(token.length), quint8(token.type)});
            // Puts the tokens in ascending start order, whatever order the highlighter returned
            // them in.
            std::sort(tokens.begin(), tokens.end(), [](auto &a, auto &b) { return a.start < b.start; });
            rowPainter.paint(painter, QRect(0, int(i) * height, width(), height), row, tokens);
        }
    }

private:
    QList<MergeLineRow> m_rows;
};

// An empty isOn gives a row without a checkbox, while true and false give a ticked and an unticked
// one. The tint and focused arguments swap places in the aggregate below, which is filled by
// position.
MergeLineRow row(qint64 number, QString text, std::optional<bool> isOn, bool focused, QColor tint)
{
    return MergeLineRow{number, std::move(text), SourceLanguage::cpp, isOn, tint, focused, std::nullopt};
}

} // namespace

TEST_P(MergeLineRowGeometry, NumbersLineUpAndTheTextTakesWhatIsLeft)
{
    // The top of 10 is deliberately not zero, so a layout that ignored the row's own offset would
    // fail.
    const QRect rowRect(0, 10, GetParam().width, 20);
    const MergeLineRowLayout layout = MergeLineRowLayout::of(rowRect);

    // Each column starts 6 pixels after the previous one: the checkbox covers 6 to 22, the number
    // 28 to 60, and the text starts at 66. One pixel is left free above and below, so a height of
    // 20 gives 18.
    EXPECT_EQ(layout.checkbox, QRect(6, 11, 16, 18));
    EXPECT_EQ(layout.number, QRect(28, 11, 32, 18));
    EXPECT_EQ(layout.text.left(), 66);
    EXPECT_EQ(layout.text.width(), GetParam().textWidth);
    EXPECT_EQ(layout.text.height(), 18);
}

// With 6 pixels kept free on the right, 300 - 66 - 6 = 228. A width of 40 would give -32, so that
// case checks that the text width stops at 0.
INSTANTIATE_TEST_SUITE_P(Widths, MergeLineRowGeometry, testing::Values(LayoutCase{300, 228}, LayoutCase{40, 0}));

TEST(MergeLineRow, AFocusedRowIsTintedEdgeToEdgeAndAnUnfocusedOneIsNot)
{
    // Declared before the widget, so the engine is destroyed after the widget attached to it.
    TestThemeEngine theme;
    const QColor tint = theme->tokens(ColorScheme::light).add;
    RowsWidget widget(&theme.engine(), {row(1, u"int a = 1;"_s, true, true, tint), row(2, u"int b;"_s, false, false, tint),
                                        row(3, u"int c;"_s, std::nullopt, false, tint)});
    setScheme(widget, ColorScheme::light);
    const int h = widget.rowHeight();
    widget.resize(300, 3 * h);
    const QColor base = widget.palette().base().color();
    // The tint is painted at 12% opacity, but a grabbed pixel is already mixed with the
    // background, so the expected colour is mixed with the base too.
    const QColor focused = PixelProbe::blended(ThemePainting::withOpacity(tint, 0.12), base);

    // The padding belongs to the row: its corners are tinted too.
    EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(widget, {2, 0}), focused));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(widget, {297, h - 1}), focused));
    EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(widget, {2, h + 1}), base));

    const QImage image = widget.grab().toImage();
    // Pixels of a row's checkbox column near a colour.
    const auto countInCheckbox = [&](int rowIndex, const QColor &color) {
        const MergeLineRowLayout layout = MergeLineRowLayout::of(QRect(0, rowIndex * h, 300, h));
        int count = 0;
        // QRect's bottom() and right() are the last coordinates inside the rectangle, hence the
        // inclusive loops.
        for (int y = layout.checkbox.top(); y <= layout.checkbox.bottom(); ++y) {
            for (int x = layout.checkbox.left(); x <= layout.checkbox.right(); ++x)
                count += PixelProbe::near(image.pixelColor(x, y), color, 3) ? 1 : 0;
        }
        return count;
    };
    // Counts whatever differs from the plain base, so it only makes sense for an unfocused row; on
    // a focused one the background tint would count as drawn.
    const auto drawnInCheckbox = [&](int rowIndex) {
        const MergeLineRowLayout layout = MergeLineRowLayout::of(QRect(0, rowIndex * h, 300, h));
        return layout.checkbox.width() * layout.checkbox.height() - countInCheckbox(rowIndex, base);
    };
    // A ticked box is filled with the tint, an unticked one drawn in the secondary colour; a row
    // without a checkbox draws nothing there.
    const QColor secondary = PixelProbe::blended(foregroundStyle(widget.palette(), ForegroundLevel::secondary), base);
    // Minimum counts rather than exact ones, since blended edge pixels may match neither colour.
    EXPECT_GT(countInCheckbox(0, tint), 20);
    EXPECT_EQ(countInCheckbox(0, secondary), 0);
    EXPECT_GT(countInCheckbox(1, secondary), 5);
    EXPECT_EQ(countInCheckbox(1, tint), 0);
    EXPECT_EQ(drawnInCheckbox(2), 0);
}

TEST(MergeLineRow, TheRowFontFollowsTheFontSizeSetting)
{
    TestThemeEngine theme;
    QWidget themed;
    WindowTheme::attach(&themed, &theme.engine());
    const QWidget unthemed;
    // Only the growth is checked, not a height in pixels, because font metrics differ between
    // platforms.
    const int before = MergeLineRowLayout::rowHeight(MergeLineRowPainter::rowFont(&themed));
    theme->setFontSizeOffset(8);
    const int after = MergeLineRowLayout::rowHeight(MergeLineRowPainter::rowFont(&themed));
    EXPECT_GT(after, before);
    // A widget with no theme attached must still get the same kind of font.
    EXPECT_EQ(MergeLineRowPainter::rowFont(&themed).styleHint(), MergeLineRowPainter::rowFont(&unthemed).styleHint());
}

TEST(MergeLineRow, RendersASheetOfRows)
{
    TestThemeEngine theme;
    // A new widget is built for each scheme, because the rows carry tints taken from that scheme's
    // tokens.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const ThemeTokens &tokens = theme->tokens(scheme);
        RowsWidget widget(&theme.engine(),
                          {row(1, u"#include <vector>"_s, std::nullopt, false, tokens.add),
                           row(2, u"int total = 0; // ours"_s, true, true, tokens.add),
                           row(3, u"for (auto v : values) total += v;"_s, false, true, tokens.add),
                           row(1000, u"return std::accumulate(values.begin(), values.end(), 0) + offset * factor;"_s, true,
                               false, tokens.info),
                           row(12, u"\t}"_s, false, false, tokens.info)});
        setScheme(widget, scheme);
        const int h = widget.rowHeight();
        // Five rows, 360 wide, which leaves the text column 360 - 66 - 6 = 288 pixels.
        widget.resize(360, 5 * h);
        saveScreenshot(widget, scheme == ColorScheme::light ? u"merge-line-rows-light"_s : u"merge-line-rows-dark"_s);
        // What the sheet shows: the focused rows tinted from the theme, the others on the base.
        const QColor base = widget.palette().base().color();
        // Probes 3 pixels from the right edge, past the text column, so no glyph can affect the
        // result. At y = h + 1 this is the second row, which is focused; the next two probes hit
        // the unfocused first and fifth rows.
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(widget, {357, h + 1}),
                                     PixelProbe::blended(ThemePainting::withOpacity(tokens.add, 0.12), base)));
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(widget, {357, 1}), base));
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(widget, {357, 4 * h + 1}), base));
    }
}
