#include "Views/Diff/SplitHunkBlock.h"

#include "Views/DesignSystem/ForegroundStyle.h"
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

int SplitHunkBlock::leftCellWidth(int rowWidth) { return qMax(0, (rowWidth - Style::splitDividerWidth) / 2); }

qreal SplitHunkBlock::contentWidth(int rowWidth)
{
    return leftCellWidth(rowWidth) - 2 * Style::splitPadding - Style::splitNumberWidth - Style::splitNumberSpacing;
}

HunkBlockDelegate::HeaderMetrics SplitHunkBlock::headerMetrics() const
{
    return {Style::splitHeaderPaddingX, Style::splitHeaderPaddingY, Style::splitHeaderPaddingX, true};
}

int SplitHunkBlock::lineHeight(const HunkRowModel::Row &row, int width) const
{
    const QList<DiffLine> &lines = model().hunk(row.hunk).lines;
    const qreal column = contentWidth(width);
    int height = int(std::ceil(style().numberLineHeight));
    for (const qint32 position : {row.left, row.right}) {
        if (position >= 0)
            height = qMax(height, style().code.height(lines[position].content, column));
    }
    return height;
}

void SplitHunkBlock::paintLine(QPainter &painter, const QRect &rect, const HunkRowModel::Row &row) const
{
    const int leftWidth = leftCellWidth(rect.width());
    const QRect left(rect.left(), rect.top(), leftWidth, rect.height());
    const QRect divider(left.right() + 1, rect.top(), Style::splitDividerWidth, rect.height());
    const QRect right(divider.right() + 1, rect.top(), rect.right() - divider.right(), rect.height());
    paintCell(painter, rect, left, row.hunk, row.left, true);
    paintCell(painter, rect, right, row.hunk, row.right, false);
    painter.fillRect(divider, view().themeTokens().stroke);
}

void SplitHunkBlock::paintCell(QPainter &painter, const QRect &rect, const QRect &cell, int hunk, qint32 position,
                               bool oldSide) const
{
    const QList<DiffLine> &lines = model().hunk(hunk).lines;
    const ThemeTokens &tokens = view().themeTokens();
    QColor background;
    switch (splitCellType(lines, position)) {
    case SplitCellType::context:
        break;
    case SplitCellType::addition:
        background = tokens.add;
        background.setAlphaF(background.alphaF() * Style::changeOpacity);
        break;
    case SplitCellType::deletion:
        background = tokens.del;
        background.setAlphaF(background.alphaF() * Style::changeOpacity);
        break;
    case SplitCellType::empty:
        background = foregroundStyle(view().palette(), ForegroundLevel::secondary);
        background.setAlphaF(background.alphaF() * Style::emptyCellOpacity);
        break;
    }
    if (background.isValid())
        painter.fillRect(cell, background);
    if (position < 0)
        return;

    const DiffLine &line = lines[position];
    const qreal numberRight = cell.left() + Style::splitPadding + Style::splitNumberWidth;
    if (line.type != DiffLineType::noNewlineAtEnd)
        paintNumber(painter, rect, numberRight, oldSide ? line.oldLineNumber : line.newLineNumber);
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    paintCode(painter, rect, numberRight + Style::splitNumberSpacing, contentWidth(rect.width()), 0, hunk, position,
              line.content);
    painter.restore();
}
