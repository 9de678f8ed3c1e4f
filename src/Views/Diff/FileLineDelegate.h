#pragma once

#include <QtWidgets/QAbstractItemDelegate>

class FileRowsView;

// Paints one line of a whole file: its number right-aligned in a fixed column, then the line
// highlighted and wrapped. Heights are kept per row and width; measuring never tokenizes.
class FileLineDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit FileLineDelegate(FileRowsView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    FileRowsView *m_view;
};
