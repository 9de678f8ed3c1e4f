/*
 * Measures and paints the side-by-side rows of the hunk list. The row model supplies positions,
 * splitDiffRow turns them into cell contents, and paintCell draws each side. lineHeight and
 * paintLine both take the code's width from contentWidth, so a row is measured for the same column
 * it is painted in; a change to the cell geometry has to reach both.
 */
#include "Views/Diff/SplitHunkBlock.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/HunkBlockStyle.h"
#include "Views/Diff/HunkListView.h"

#include <QtGui/QPainter>

#include <cmath>

using Style = HunkBlockStyle;

SplitHunkBlock::SplitHunkBlock(HunkListView *view) : HunkBlockDelegate(view) {}

QList<SplitDiffRow> SplitHunkBlock::makeRows(const QList<DiffLine> &lines)
{
    const QList<SplitLinePair> pairs = pairSplitLines(lines);
    QList<SplitDiffRow> rows;
    rows.reserve(pairs.size());
    for (const SplitLinePair &pair : pairs)
        rows.append(splitDiffRow(lines, pair));
    return rows;
}

// With a divider 1 wide, a row of 802 gives (802 - 1) / 2 = 400; the odd pixel goes to the right
// cell. A row narrower than the divider gives 0.
int SplitHunkBlock::leftCellWidth(int rowWidth) { return qMax(0, (rowWidth - Style::splitDividerWidth) / 2); }

// Based on the left cell for both sides, so equal text has equal height on either side even when
// the right cell is a pixel wider.
qreal SplitHunkBlock::contentWidth(int rowWidth) const
{
    return leftCellWidth(rowWidth) - 2 * Style::splitPadding - view().numberWidth() - Style::splitNumberSpacing;
}

HunkBlockDelegate::HeaderMetrics SplitHunkBlock::headerMetrics() const
{
    return {Style::splitHeaderPaddingX, Style::splitHeaderPaddingY, Style::splitHeaderPaddingX, true};
}

int SplitHunkBlock::lineHeight(const HunkRowModel::Row &row, int width) const
{
    const QList<DiffLine> &lines = model().hunk(row.hunk).lines;
    const qreal column = contentWidth(width);
    // The number's line height is the least a row gets, rounded up so that no fraction is cut off.
    // The taller side then decides: code heights of 18 and 54 give 54, and an empty side adds
    // nothing.
    int height = int(std::ceil(style().numberLineHeight));
    for (const qint32 position : {row.left, row.right}) {
        if (position >= 0)
            height = qMax(height, style().code.height(lines[position].content, column));
    }
    return height;
}

void SplitHunkBlock::paintLine(QPainter &painter, const QRect &rect, const HunkRowModel::Row &row) const
{
    const SplitDiffRow cells = splitDiffRow(model().hunk(row.hunk).lines, {row.left, row.right});
    const int leftWidth = leftCellWidth(rect.width());
    const QRect left(rect.left(), rect.top(), leftWidth, rect.height());
    // QRect::right() is the last pixel inside, hence the + 1. For a row from 0 to 801 and a
    // divider 1 wide, the left cell covers 0 to 399, the divider 400 and the right cell 401 to
    // 801.
    const QRect divider(left.right() + 1, rect.top(), Style::splitDividerWidth, rect.height());
    const QRect right(divider.right() + 1, rect.top(), rect.right() - divider.right(), rect.height());
    paintCell(painter, rect, left, {row.hunk, row.left}, cells.leftType, cells.leftLineNumber, cells.leftContent);
    paintCell(painter, rect, right, {row.hunk, row.right}, cells.rightType, cells.rightLineNumber, cells.rightContent);
    painter.fillRect(divider, view().themeTokens().stroke);
}

void SplitHunkBlock::paintCell(QPainter &painter, const QRect &rect, const QRect &cell, LinePosition line,
                               SplitCellType type, std::optional<qint64> number,
                               const std::optional<QString> &content) const
{
    const ThemeTokens &tokens = view().themeTokens();
    // Stays invalid for context lines, which skips the fill and leaves what is already painted
    // behind the row.
    QColor background;
    switch (type) {
    case SplitCellType::context:
        break;
    case SplitCellType::addition:
        background = ThemePainting::withOpacity(tokens.add, Style::changeOpacity);
        break;
    case SplitCellType::deletion:
        background = ThemePainting::withOpacity(tokens.del, Style::changeOpacity);
        break;
    case SplitCellType::empty:
        background = ThemePainting::withOpacity(foregroundStyle(view().palette(), ForegroundLevel::secondary),
                                                Style::emptyCellOpacity);
        break;
    }
    if (background.isValid())
        painter.fillRect(cell, background);
    // An empty side is done after its tint: it has neither number nor code.
    if (!content)
        return;

    const qreal numberRight = cell.left() + Style::splitPadding + view().numberWidth();
    paintNumber(painter, rect, numberRight, number);
    painter.save();
    // Keeps the code from running into the other cell, within any clip already set; restore lifts
    // it again for the next cell.
    painter.setClipRect(cell, Qt::IntersectClip);
    // contentWidth expects the width of the whole row, not of the cell, just as lineHeight passes
    // it.
    paintCode(painter, rect, numberRight + Style::splitNumberSpacing, contentWidth(rect.width()), 0, line.hunk,
              line.position, *content);
    painter.restore();
}
