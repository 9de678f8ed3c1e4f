#pragma once

#include "Views/Graph/GraphSideOffsets.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class GraphCellDelegate;
class QAbstractItemModel;
class QScrollBar;
class QTableView;
class QWheelEvent;
class RefPillDelegate;
class QWidget;

// The painted columns of a commit table: installs the graph and pill delegates on their columns,
// keeps the table's sideways offsets and moves them with horizontal wheel gestures over those
// columns. Every other wheel gesture, equal deltas included, scrolls the table as usual.
// The graph column scrolls as a whole, within the width of its widest row: while its lanes are wider
// than the column, a scroll bar lies along the column's foot, and a row whose node is out of view
// marks it at that edge. A row of pills scrolls on its own and is back at its left end when its
// data changes or it leaves the visible rows. Paints in the tokens of the table's window and
// repaints the table when they change.
class GraphColumns final : public QObject
{
    Q_OBJECT

public:
    // Sideways scrolling moves this far per wheel step (a notch of a mouse wheel scrolls by the
    // desktop's number of wheel lines).
    static constexpr qreal wheelLineStep = 20;

    // Becomes a child of `view`.
    explicit GraphColumns(QTableView *view, int graphColumn = 0, int refsColumn = 1);

    GraphCellDelegate *graphDelegate() const { return m_graphDelegate; }
    RefPillDelegate *refsDelegate() const { return m_refsDelegate; }
    const GraphSideOffsets &offsets() const { return m_offsets; }

    // Both clamp to what there is to show and repaint what moved.
    void setGraphOffset(qreal offset);
    void setPillOffset(int row, qreal offset);

    // The width of the lanes of all rows.
    qreal graphContentWidth() const;
    // The scroll bar along the foot of the graph column; shown only while the lanes are wider than
    // the column.
    QScrollBar *graphScrollBar() const { return m_graphBar; }
    // The height the scroll bar covers at the foot of the viewport, 0 while it is hidden.
    int graphScrollBarHeight() const;

Q_SIGNALS:
    // The scroll bar came or went.
    void graphScrollBarShown(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wheel(QWheelEvent *event);
    void watchModel();
    void watchModelChange();
    void forgetRows(int first, int last);
    void forgetHiddenRows();
    void lanesChanged();
    // Fits the scroll bar to the column and the lanes, and the offset to both.
    void placeGraphScrollBar();

    QTableView *m_view;
    // The same object, asked what it still is while it is torn down.
    QObject *m_viewObject;
    int m_graphColumn;
    int m_refsColumn;
    GraphCellDelegate *m_graphDelegate;
    RefPillDelegate *m_refsDelegate;
    GraphSideOffsets m_offsets;
    QWidget *m_viewport;
    QPointer<QAbstractItemModel> m_model;
    QScrollBar *m_graphBar;
    // The widest row's lanes, measured when first asked after a change of the rows.
    mutable qreal m_contentWidth = -1;
};
