#pragma once

#include "Views/Graph/GraphSideOffsets.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class GraphCellDelegate;
class QAbstractItemModel;
class QTableView;
class QWheelEvent;
class RefPillDelegate;
class QWidget;

// The painted columns of a commit table: installs the graph and pill delegates on their columns,
// keeps the table's sideways offsets and moves them with horizontal wheel gestures over those
// columns. Every other wheel gesture, equal deltas included, scrolls the table as usual.
// The graph column scrolls as a whole; a row of pills scrolls on its own and is back at its left end
// when its data changes or it leaves the visible rows. Paints in the tokens of the table's window
// and repaints the table when they change.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wheel(QWheelEvent *event);
    void watchModel();
    void watchModelChange();
    void forgetRows(int first, int last);
    void forgetHiddenRows();

    QTableView *m_view;
    int m_graphColumn;
    int m_refsColumn;
    GraphCellDelegate *m_graphDelegate;
    RefPillDelegate *m_refsDelegate;
    GraphSideOffsets m_offsets;
    QWidget *m_viewport;
    QPointer<QAbstractItemModel> m_model;
};
