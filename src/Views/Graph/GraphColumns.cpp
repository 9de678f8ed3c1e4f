#include "Views/Graph/GraphColumns.h"

#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/Graph/GraphCellDelegate.h"
#include "Views/Graph/GraphCellPainter.h"
#include "Views/Graph/RefPillDelegate.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <cmath>

GraphColumns::GraphColumns(QTableView *view, int graphColumn, int refsColumn)
    : QObject(view),
      m_view(view),
      m_graphColumn(graphColumn),
      m_refsColumn(refsColumn),
      m_graphDelegate(new GraphCellDelegate(this)),
      m_refsDelegate(new RefPillDelegate(this)),
      m_viewport(view->viewport())
{
    m_graphDelegate->setOffsets(&m_offsets);
    m_refsDelegate->setOffsets(&m_offsets);
    view->setItemDelegateForColumn(graphColumn, m_graphDelegate);
    view->setItemDelegateForColumn(refsColumn, m_refsDelegate);
    m_viewport->installEventFilter(this);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &GraphColumns::forgetHiddenRows);
    new ThemeObserver(view, [viewport = m_viewport] { viewport->update(); });
    watchModel();
}

void GraphColumns::watchModelChange()
{
    if (m_view->model() != m_model)
        watchModel();
}

void GraphColumns::watchModel()
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = m_view->model();
    m_offsets.pillRows.clear();
    if (!m_model)
        return;
    const auto forgetAll = [this] { m_offsets.pillRows.clear(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, forgetAll);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, forgetAll);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (!topLeft.parent().isValid())
                    forgetRows(topLeft.row(), bottomRight.row());
            });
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

void GraphColumns::forgetHiddenRows()
{
    if (m_offsets.pillRows.isEmpty())
        return;
    const int first = m_view->rowAt(0);
    int last = m_view->rowAt(m_view->viewport()->height() - 1);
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
    const qreal limit = std::max<qreal>(0, GraphCellPainter::graphWidth - m_view->columnWidth(m_graphColumn));
    offset = std::clamp<qreal>(offset, 0, limit);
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
    if (offset == 0)
        m_offsets.pillRows.remove(row);
    else
        m_offsets.pillRows.insert(row, offset);
    m_view->viewport()->update(m_view->visualRect(index));
}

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
    const qreal step = inPixels ? delta.x() : delta.x() * QApplication::wheelScrollLines() * wheelLineStep / 120.0;
    if (column == m_graphColumn) {
        setGraphOffset(m_offsets.graph - step);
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
        watchModelChange();
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::Paint:
        // A table given another model paints that model's rows from their left ends.
        watchModelChange();
        break;
    case QEvent::Resize:
        forgetHiddenRows();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
