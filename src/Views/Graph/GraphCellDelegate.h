#pragma once

#include "Views/Graph/GraphCellPainter.h"

#include <QtWidgets/QStyledItemDelegate>

struct GraphSideOffsets;

// Paints the graph column of the commit table from GraphRowRole::Lanes, ActiveLane and Hash (the
// working-changes row is "wip"), at the row's GraphRowRole::Opacity, in the tokens of the table's
// window.
class GraphCellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GraphCellDelegate(QObject *parent = nullptr);

    // The sideways offsets to paint with; none paints unscrolled.
    void setOffsets(const GraphSideOffsets *offsets) { m_offsets = offsets; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const GraphSideOffsets *m_offsets = nullptr;
    mutable GraphCellPainter m_painter;
};
