/*
 * Arranges widgets in wrapping rows. flowRows picks the breaks from sizes alone and flowSize adds
 * up the resulting height; the layout feeds both with the size hints of its shown items. Because
 * heightForWidth and setGeometry break rows by the same function, the height promised for a width
 * matches the placement made in it. The layout owns its items until takeAt hands them out.
 */
#include "Views/Welcome/FlowLayout.h"

#include <QtWidgets/QWidget>

// With a width of 100, spacing 10 and items 40, 50 and 30 wide, the second item starts at 50 and
// ends exactly at 100, so it stays; the third would start at 110 and opens a new row. The rows are
// {0, 1} and {2}.
QList<QList<qsizetype>> flowRows(std::optional<int> maxWidth, const QList<QSize> &itemSizes, int spacing)
{
    QList<QList<qsizetype>> rows(1);
    // 64 bits: x runs past the width of an int only with absurd sizes, but it must not wrap.
    qint64 x = 0;
    for (qsizetype i = 0; i < itemSizes.size(); ++i) {
        const qint64 width = itemSizes.at(i).width();
        // The test for a non-empty row keeps an item that is too wide from leaving an empty row
        // before it.
        if (maxWidth && x + width > *maxWidth && !rows.last().isEmpty()) {
            rows.append(QList<qsizetype>());
            x = 0;
        }
        rows.last().append(i);
        x += width + spacing;
    }
    return rows;
}

namespace {

// An empty row has height 0, so a flow without items takes no height.
int rowHeight(const QList<qsizetype> &row, const QList<QSize> &itemSizes)
{
    int height = 0;
    for (qsizetype index : row)
        height = qMax(height, itemSizes.at(index).height());
    return height;
}

} // namespace

QSize flowSize(std::optional<int> maxWidth, const QList<QSize> &itemSizes, int spacing)
{
    const QList<QList<qsizetype>> rows = flowRows(maxWidth, itemSizes, spacing);
    int height = 0;
    // Spacing is added before each row but the first: rows 20 and 30 high with spacing 10 make 20
    // + 10 + 30 = 60.
    for (qsizetype i = 0; i < rows.size(); ++i)
        height += rowHeight(rows.at(i), itemSizes) + (i > 0 ? spacing : 0);
    return {maxWidth.value_or(0), height};
}

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves the deletion of items to the subclass that stores them.
    qDeleteAll(m_items);
}

void FlowLayout::setSpacing(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // return null rather than assert.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // From here on the caller owns the item, and the destructor no longer sees it.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> FlowLayout::shownItems() const
{
    // A hidden widget takes no place and no gap.
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

QList<QSize> FlowLayout::sizesOf(const QList<QLayoutItem *> &items)
{
    QList<QSize> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem *item : items)
        sizes.append(item->sizeHint());
    return sizes;
}

QMargins FlowLayout::margins() const { return contentsMargins(); }

QSize FlowLayout::sizeHint() const
{
    // Without a width everything is one row; the width itself is whatever the parent gives.
    const QMargins m = margins();
    return flowSize(std::nullopt, sizesOf(shownItems()), m_spacing).grownBy(m);
}

// Only the margins are demanded, so the parent may become narrower than the row or even than a
// single item.
QSize FlowLayout::minimumSize() const
{
    const QMargins m = margins();
    return QSize(0, 0).grownBy(m);
}

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = margins();
    // A width of 10 with side margins of 8 each gives 0 rather than -6.
    const int inner = qMax(0, width - m.left() - m.right());
    return flowSize(inner, sizesOf(shownItems()), m_spacing).height() + m.top() + m.bottom();
}

Qt::Orientations FlowLayout::expandingDirections() const { return Qt::Horizontal; }

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(margins());
    const QList<QLayoutItem *> items = shownItems();
    const QList<QSize> sizes = sizesOf(items);
    int y = inner.top();
    for (const QList<qsizetype> &row : flowRows(inner.width(), sizes, m_spacing)) {
        int x = inner.left();
        for (qsizetype index : row) {
            // The indices refer to the list of shown items, not to m_items, which also holds
            // hidden ones. Each item keeps its full size hint, so one wider than the layout runs
            // past the right edge.
            items.at(index)->setGeometry(QRect(QPoint(x, y), sizes.at(index)));
            x += sizes.at(index).width() + m_spacing;
        }
        // The gap added after the last row moves only y and is not part of the size reported by
        // flowSize.
        y += rowHeight(row, sizes) + m_spacing;
    }
}
