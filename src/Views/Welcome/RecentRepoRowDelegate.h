#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

class ThemeEngine;

// A recent repository in the welcome sidebar: the folder symbol and the folder's name on one
// line. Selection is drawn by the list.
class RecentRepoRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RecentRepoRowDelegate(ThemeEngine *engine, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPointer<ThemeEngine> m_engine;
};
