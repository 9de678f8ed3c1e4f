/*
 * Measures and paints the rows of a unified diff, in which the old and new versions share one text
 * column. textLeft and textWidth fix that column for both lineHeight and paintLine, so a long line
 * wraps at the same places when its row is measured and when it is drawn. Number width, fonts and
 * colours are read from the list view and the shared style on each call, so this class adds no
 * fields that could go stale.
 */
#include "Views/Diff/DiffHunkBlock.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/HunkBlockStyle.h"
#include "Views/Diff/HunkListView.h"

#include <QtGui/QPainter>

#include <cmath>

using Style = HunkBlockStyle;

DiffHunkBlock::DiffHunkBlock(HunkListView *view) : HunkBlockDelegate(view) {}

qreal DiffHunkBlock::textLeft() const
{
    // Two number columns come before the text: with a number width of 30, the text starts at 60
    // plus the padding and the spacing.
    return Style::unifiedPadding + 2 * view().numberWidth() + Style::unifiedNumberSpacing;
}

qreal DiffHunkBlock::textWidth(int rowWidth) const { return rowWidth - textLeft() - Style::unifiedPadding; }

HunkBlockDelegate::HeaderMetrics DiffHunkBlock::headerMetrics() const
{
    return {Style::unifiedHeaderPaddingX, Style::unifiedHeaderPaddingY, HunkBlockStyle::buttonSpacing, false};
}

QString DiffHunkBlock::shownText(const DiffLine &line)
{
    // A backslash at the start of any other line is the file's own text and stays.
    if (line.type == DiffLineType::noNewlineAtEnd && line.content.startsWith(u'\\'))
        return line.content.mid(1);
    return line.content;
}

int DiffHunkBlock::lineHeight(const HunkRowModel::Row &row, int width) const
{
    const DiffLine &line = model().line(row.hunk, row.left);
    const int text = style().code.height(shownText(line), textWidth(width), style().markerAdvance);
    // The row must also hold its line numbers, whose line may be taller than the code's; rounding
    // up keeps a fractional height from being cut off.
    return qMax(text, int(std::ceil(style().numberLineHeight)));
}

void DiffHunkBlock::paintLine(QPainter &painter, const QRect &rect, const HunkRowModel::Row &row) const
{
    const DiffLine &line = model().line(row.hunk, row.left);
    const ThemeTokens &tokens = view().themeTokens();
    if (line.type == DiffLineType::addition || line.type == DiffLineType::deletion) {
        // Filled before the numbers and the text, which would otherwise be covered.
        painter.fillRect(rect, ThemePainting::withOpacity(line.type == DiffLineType::addition ? tokens.add : tokens.del,
                                                          Style::changeOpacity));
    }

    const qreal left = rect.left() + Style::unifiedPadding;
    // The no-newline row stands for no line of either version, so it has no numbers.
    if (line.type != DiffLineType::noNewlineAtEnd) {
        paintNumber(painter, rect, left + view().numberWidth(), line.oldLineNumber);
        paintNumber(painter, rect, left + 2 * view().numberWidth(), line.newLineNumber);
    }

    const qreal x = rect.left() + textLeft();
    const qreal width = textWidth(rect.width());
    painter.setFont(style().numberFont);
    painter.setPen(foregroundStyle(view().palette(), ForegroundLevel::secondary));
    // The point is a baseline on the row's first line, so a wrapped line gets its marker once.
    painter.drawText(QPointF(x, style().firstLineTop(rect) + style().codeAscent), rawValue(line.type));

    paintCode(painter, rect, x, width, style().markerAdvance, row.hunk, row.left, shownText(line));
}
