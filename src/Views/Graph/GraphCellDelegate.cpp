#include "Views/Graph/GraphCellDelegate.h"

#include "ViewModels/GraphRowRole.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Graph/GraphSideOffsets.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <cmath>

using namespace Qt::StringLiterals;

GraphCellDelegate::GraphCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void GraphCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    painter->save();
    const QVariant opacity = index.data(GraphRowRole::Opacity);
    if (opacity.isValid())
        painter->setOpacity(painter->opacity() * opacity.toDouble());

    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);

    const QRectF rect = option.rect;
    // The drawing is as wide as the widest row needs: the lanes of a very wide history stay within
    // reach of the column's scroll bar.
    const qreal drawingWidth = std::max(GraphCellPainter::graphWidth, m_offsets ? m_offsets->graphContentWidth : 0);
    const qreal maxOffset = std::max<qreal>(0, drawingWidth - rect.width());
    // Whole pixels keep every lane on the pixel grid, where the painter takes its fast paths.
    const qreal offset = m_offsets ? std::round(std::clamp<qreal>(m_offsets->graph, 0, maxOffset)) : 0;
    m_painter.paint(*painter, rect, index.data(GraphRowRole::Lanes).value<QList<GraphLane>>(),
                    index.data(GraphRowRole::ActiveLane).toInt(),
                    index.data(GraphRowRole::Hash).toString() == u"wip"_s,
                    ThemePainting::tokensOf(option.widget), offset);
    painter->restore();
}

QSize GraphCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {40, 24};
}
