/*
 * Scrolls the lanes and the ref pills sideways inside their own columns. The lanes share one
 * offset for the whole table, while pills have one per row number; both sit in `m_offsets`, which
 * the delegates are given by pointer, so a scroll is a changed offset plus a repaint. Wheel events
 * on the viewport and the bar under the graph column end in the two offset setters, which clamp to
 * the content. Model, header and resize changes lead to `placeGraphScrollBar()`, which refits the
 * bar and clamps the lanes' offset again.
 */
#include "Views/Graph/GraphColumns.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/Graph/GraphCellDelegate.h"
#include "Views/Graph/GraphCellPainter.h"
#include "Views/Graph/RefPillDelegate.h"
#include "ViewModels/GraphRowRole.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <cmath>

GraphColumns::GraphColumns(QTableView *view, int graphColumn, int refsColumn)
    : QObject(view),
      m_view(view),
      m_viewObject(view),
      m_graphColumn(graphColumn),
      m_refsColumn(refsColumn),
      m_graphDelegate(new GraphCellDelegate(this)),
      m_refsDelegate(new RefPillDelegate(this)),
      m_viewport(view->viewport()),
      m_graphBar(new QScrollBar(Qt::Horizontal, view))
{
    m_graphDelegate->setOffsets(&m_offsets);
    m_refsDelegate->setOffsets(&m_offsets);
    view->setItemDelegateForColumn(graphColumn, m_graphDelegate);
    view->setItemDelegateForColumn(refsColumn, m_refsDelegate);
    m_viewport->installEventFilter(this);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &GraphColumns::forgetHiddenRows);
    new ThemeObserver(view, [viewport = m_viewport] { viewport->update(); });

    m_graphBar->setObjectName(QStringLiteral("graph.lanes-scroll-bar"));
    m_graphBar->setAccessibleName(QStringLiteral("Graph lanes"));
    m_graphBar->setFocusPolicy(Qt::NoFocus);
    // One step of the bar moves the graph by one lane, 20 pixels.
    m_graphBar->setSingleStep(int(GraphCellPainter::laneSpacing));
    m_graphBar->hide();
    connect(m_graphBar, &QScrollBar::valueChanged, this, [this](int value) { setGraphOffset(value); });
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GraphColumns::placeGraphScrollBar);
    connect(header, &QHeaderView::sectionMoved, this, &GraphColumns::placeGraphScrollBar);
    connect(header, &QHeaderView::geometriesChanged, this, &GraphColumns::placeGraphScrollBar);
    // The view may have no model yet, or get another later; `watchModelChange()` catches that on
    // the next wheel or paint event.
    watchModel();
}

// Qt's item views have no signal for a replaced model, so the pointer is compared instead.
void GraphColumns::watchModelChange()
{
    if (m_view->model() != m_model)
        watchModel();
}

void GraphColumns::watchModel()
{
    // Signals of the former model must not clear offsets that now belong to rows of the new one.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = m_view->model();
    m_offsets.pillRows.clear();
    lanesChanged();
    if (!m_model)
        return;
    // Offsets are keyed by row number, so once rows shift they would land on other commits. All
    // pill offsets go; the lanes' offset stays, clamped to the new content.
    const auto forgetAll = [this] {
        m_offsets.pillRows.clear();
        lanesChanged();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, forgetAll);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, forgetAll);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Child rows count from 0 under their own parent and would be mistaken for the
                // table's rows.
                if (topLeft.parent().isValid())
                    return;
                forgetRows(topLeft.row(), bottomRight.row());
                // An empty role list means that any role may have changed. Other changes skip the
                // lanes, since measuring them walks the whole model.
                if (roles.isEmpty() || roles.contains(GraphRowRole::Lanes))
                    lanesChanged();
            });
}

void GraphColumns::lanesChanged()
{
    // -1 marks the width as unmeasured; 0 is a real result, for a model without lanes.
    m_contentWidth = -1;
    placeGraphScrollBar();
}

// Walks all rows once and keeps the result until `lanesChanged()`. With lane 5 as the widest, the
// content is 20 * 5 + 14 + 14 = 128 wide.
qreal GraphColumns::graphContentWidth() const
{
    if (m_contentWidth >= 0)
        return m_contentWidth;
    int widest = -1;
    if (m_model) {
        const int rows = m_model->rowCount();
        for (int row = 0; row < rows; ++row) {
            const QVariant lanes = m_model->index(row, m_graphColumn).data(GraphRowRole::Lanes);
            for (const GraphLane &lane : lanes.value<QList<GraphLane>>())
                widest = std::max(widest, lane.index);
        }
    }
    m_contentWidth = widest >= 0 ? GraphCellPainter::contentWidth(widest) : 0;
    return m_contentWidth;
}

// `isVisibleTo` also answers while the table itself is hidden, when `isVisible` would be false.
int GraphColumns::graphScrollBarHeight() const
{
    return m_graphBar->isVisibleTo(m_view) ? m_graphBar->height() : 0;
}

void GraphColumns::placeGraphScrollBar()
{
    // The header still reports while the table is torn down, after it has stopped being a table.
    if (!m_viewObject->metaObject()->inherits(&QTableView::staticMetaObject))
        return;
    const int width = m_view->columnWidth(m_graphColumn);
    const qreal content = graphContentWidth();
    m_offsets.graphContentWidth = content;
    const bool wanted = !m_view->isColumnHidden(m_graphColumn) && width > 0 && content > width;
    const bool shown = m_graphBar->isVisibleTo(m_view);
    if (wanted) {
        const int height = m_graphBar->sizeHint().height();
        const QRect viewport = m_viewport->geometry();
        // The bar is a child of the table, not of the viewport, so the column's position is
        // shifted by the viewport's. The intersection cuts off what is scrolled out of sight.
        const QRect bar = QRect(viewport.left() + m_view->columnViewportPosition(m_graphColumn),
                                viewport.bottom() + 1 - height, width, height)
                              .intersected(viewport);
        m_graphBar->setGeometry(bar);
        {
            // A shrinking range can change the bar's value; unblocked, that would overwrite the
            // offset with a whole number before it is clamped below.
            const QSignalBlocker quiet(m_graphBar);
            // Content 328 wide in a column of 200 gives the range 0 to 128.
            m_graphBar->setRange(0, int(std::ceil(content - width)));
            m_graphBar->setPageStep(width);
        }
    }
    // The offset stays within what the column can show now.
    setGraphOffset(m_offsets.graph);
    if (wanted != shown) {
        m_graphBar->setVisible(wanted);
        if (wanted)
            m_graphBar->raise();
        // Sent last and only on a change, so a listener asking for `graphScrollBarHeight()` gets
        // the new height.
        Q_EMIT graphScrollBarShown(wanted);
    }
}

void GraphColumns::forgetRows(int first, int last)
{
    if (m_offsets.pillRows.isEmpty())
        return;
    for (auto it = m_offsets.pillRows.begin(); it != m_offsets.pillRows.end();) {
        if (it.key() >= first && it.key() <= last)
            it = m_offsets.pillRows.erase(it);
        else
            ++it;
    }
}

// A row scrolled out of view loses its offset and shows its pills from the left end when it
// returns.
void GraphColumns::forgetHiddenRows()
{
    if (m_offsets.pillRows.isEmpty())
        return;
    const int first = m_view->rowAt(0);
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
    // No row at the bottom edge means the rows end above it, so the last one is in view.
    if (last < 0 && m_model)
        last = m_model->rowCount() - 1;
    for (auto it = m_offsets.pillRows.begin(); it != m_offsets.pillRows.end();) {
        if (first < 0 || it.key() < first || it.key() > last)
            it = m_offsets.pillRows.erase(it);
        else
            ++it;
    }
}

void GraphColumns::setGraphOffset(qreal offset)
{
    const qreal limit = std::max<qreal>(0, graphContentWidth() - m_view->columnWidth(m_graphColumn));
    offset = std::clamp<qreal>(offset, 0, limit);
    // The bar holds whole pixels, the offset may hold fractions. Without the blocker, an offset of
    // 10.4 would come back from the bar as 10.
    if (m_graphBar->value() != qRound(offset)) {
        const QSignalBlocker quiet(m_graphBar);
        m_graphBar->setValue(qRound(offset));
    }
    if (offset == m_offsets.graph)
        return;
    m_offsets.graph = offset;
    QWidget *viewport = m_view->viewport();
    viewport->update(m_view->columnViewportPosition(m_graphColumn), 0, m_view->columnWidth(m_graphColumn),
                     viewport->height());
}

void GraphColumns::setPillOffset(int row, qreal offset)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, m_refsColumn);
    const qreal limit = std::max<qreal>(0, m_refsDelegate->contentWidth(index) - m_view->columnWidth(m_refsColumn));
    offset = std::clamp<qreal>(offset, 0, limit);
    if (offset == m_offsets.pillRows.value(row, 0))
        return;
    // Zero is stored as no entry, which lets the forgetting loops return early when nothing is
    // scrolled.
    if (offset == 0)
        m_offsets.pillRows.remove(row);
    else
        m_offsets.pillRows.insert(row, offset);
    m_view->viewport()->update(m_view->visualRect(index));
}

// True means the event is used up; false leaves it to the table, as with mainly vertical or evenly
// diagonal movement.
bool GraphColumns::wheel(QWheelEvent *event)
{
    // Touchpads report pixels; a mouse wheel reports eighths of a degree, 120 to a notch.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool inPixels = !pixels.isNull();
    const QPoint delta = inPixels ? pixels : angle;
    if (std::abs(delta.x()) <= std::abs(delta.y()))
        return false;

    const QPoint at = event->position().toPoint();
    const int column = m_view->columnAt(at.x());
    if (column != m_graphColumn && column != m_refsColumn)
        return false;
    // One notch of 120 at 3 scroll lines gives 3 * `wheelLineStep` pixels. A positive delta moves
    // towards the left end, hence the subtraction below.
    const qreal step = inPixels ? delta.x() : delta.x() * QApplication::wheelScrollLines() * wheelLineStep / 120.0;
    if (column == m_graphColumn) {
        setGraphOffset(m_offsets.graph - step);
        // Used up even at either end, so the gesture does not go on to scroll the table.
        return true;
    }
    const int row = m_view->rowAt(at.y());
    if (row < 0)
        return false;
    setPillOffset(row, m_offsets.pillRows.value(row, 0) - step);
    return true;
}

bool GraphColumns::eventFilter(QObject *watched, QEvent *event)
{
    // Only events of a living table: the viewport also sees events while the table is torn down.
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        // Comes first, so that offsets left from a former model are not added to.
        watchModelChange();
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::Paint:
        // A table given another model paints that model's rows from their left ends.
        watchModelChange();
        break;
    // A new height can hide rows and moves the bottom edge the bar sits on.
    case QEvent::Resize:
        forgetHiddenRows();
        placeGraphScrollBar();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
