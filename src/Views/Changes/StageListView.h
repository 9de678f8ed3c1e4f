#pragma once

#include <QtWidgets/QTreeView>

// A changes list: a tree view whose change of selection repaints the rows in sight. Its rows
// differ in height, so the plain view would measure every row down to the end of a selected
// range to find where that range ends (the whole list, for Select All).
class StageListView final : public QTreeView
{
    Q_OBJECT

public:
    explicit StageListView(QWidget *parent = nullptr);

    // A flat list is selected as the one range it is; the plain view walks every row to find
    // the runs of a tree.
    void selectAll() override;

protected:
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
};
