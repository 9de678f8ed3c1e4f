/*
 * Lays items out in equal columns, row by row, with every row as tall as the tallest item.
 * columnsFor turns a width into column measures and arrange walks the items with them.
 * heightForWidth runs that walk only to measure and setGeometry runs it to place, so the reported
 * height and the real positions come from the same arithmetic.
 */
#include "Views/DesignSystem/ThemeCardGridLayout.h"

#include <QtWidgets/QWidget>

ThemeCardGridLayout::Columns ThemeCardGridLayout::columnsFor(int width)
{
    width = qMax(0, width);
    Columns columns;
    // Since n columns have n - 1 gaps, one spacing is added to both sides of the division. A width
    // of 340 gives 350 / 110 = 3 columns of (340 - 20) / 3 = 106, which use 338 and leave a lead
    // of 1. A width too small for one column still gets one, so later divisions by count hold.
    columns.count = qMax(1, (width + spacing) / (minimumColumnWidth + spacing));
    columns.width = qMin((width - spacing * (columns.count - 1)) / columns.count, maximumColumnWidth);
    const int used = columns.count * columns.width + spacing * (columns.count - 1);
    columns.leading = qMax(0, (width - used) / 2);
    return columns;
}

ThemeCardGridLayout::ThemeCardGridLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ThemeCardGridLayout::~ThemeCardGridLayout()
{
    // The layout owns the items it still holds; takeAt gives an item up to its caller.
    qDeleteAll(m_items);
}

void ThemeCardGridLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int ThemeCardGridLayout::count() const { return int(m_items.size()); }

QLayoutItem *ThemeCardGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *ThemeCardGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int ThemeCardGridLayout::rowHeight(int columnWidth) const
{
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        const int h = item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
        height = qMax(height, h);
    }
    return height;
}

int ThemeCardGridLayout::arrange(const QRect &rect, bool apply) const
{
    const Columns columns = columnsFor(rect.width());
    const int row = rowHeight(columns.width);
    int y = rect.top();
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % columns.count;
        if (i > 0 && column == 0)
            y += row + spacing;
        if (apply) {
            const int x = rect.left() + columns.leading + column * (columns.width + spacing);
            m_items.at(i)->setGeometry(QRect(x, y, columns.width, row));
        }
    }
    if (!m_items.isEmpty())
        y += row;
    // An empty grid skips the row above and reports just the bottom margin, 4.
    return y - rect.top() + bottomMargin;
}

QSize ThemeCardGridLayout::sizeHint() const
{
    const int width = 3 * maximumColumnWidth + 2 * spacing;
    return {width, heightForWidth(width)};
}

QSize ThemeCardGridLayout::minimumSize() const { return {0, 0}; }

bool ThemeCardGridLayout::hasHeightForWidth() const { return true; }

int ThemeCardGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

Qt::Orientations ThemeCardGridLayout::expandingDirections() const { return Qt::Horizontal; }

void ThemeCardGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}
