/*
 * Replaces two steps of QTreeView that cost more the more rows there are: finding the area to
 * repaint after a selection change, and selecting everything in a flat list.
 */
#include "Views/Changes/StageListView.h"

#include "Views/Changes/StageListModel.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QRegion>

StageListView::StageListView(QWidget *parent) : QTreeView(parent) {}

QRegion StageListView::visualRegionForSelection(const QItemSelection &selection) const
{
    if (selection.isEmpty())
        return {};
    return QRegion(viewport()->rect());
}

void StageListView::selectAll()
{
    // Null when the view shows another kind of model; that case, a tree and single selection modes
    // keep the base behaviour.
    const auto *rows = qobject_cast<const StageListModel *>(model());
    const bool many = selectionMode() == ExtendedSelection || selectionMode() == MultiSelection;
    if (!rows || rows->isTree() || !many || !selectionModel()) {
        QTreeView::selectAll();
        return;
    }
    const int count = rows->rowCount();
    if (count == 0)
        return;
    selectionModel()->select(QItemSelection(rows->index(0, 0), rows->index(count - 1, 0)),
                             QItemSelectionModel::ClearAndSelect);
}
