/*
 * Cuts a row rectangle into its three columns from left to right, and derives the matching row
 * height from a font.
 */
#include "Views/Conflict/MergeLineRowLayout.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

MergeLineRowLayout MergeLineRowLayout::of(const QRect &row)
{
    const int top = row.top() + verticalPadding;
    const int height = qMax(0, row.height() - 2 * verticalPadding);
    MergeLineRowLayout layout;
    int x = row.left() + horizontalPadding;
    layout.checkbox = QRect(x, top, checkboxWidth, height);
    x += checkboxWidth + spacing;
    layout.number = QRect(x, top, numberWidth, height);
    x += numberWidth + spacing;
    // Uses left() + width() because QRect::right() is one pixel less: a 200 px row at 0 gives 194
    // - 66 = 128 px of text.
    const int right = row.left() + row.width() - horizontalPadding;
    layout.text = QRect(x, top, qMax(0, right - x), height);
    return layout;
}

int MergeLineRowLayout::rowHeight(const QFont &font)
{
    return QFontMetrics(font).height() + 2 * verticalPadding;
}
