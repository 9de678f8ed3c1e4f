#pragma once

#include <QtWidgets/QStyledItemDelegate>

// A recent repository in the welcome sidebar: the folder symbol and the folder's name on one
// line, in the tokens of the list's window. Selection is drawn by the list.
class RecentRepoRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RecentRepoRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
