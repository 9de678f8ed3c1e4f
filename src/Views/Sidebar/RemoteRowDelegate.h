#pragma once

#include <QtWidgets/QStyledItemDelegate>

// Paints one remote of the remotes sheet: the cloud, the name, the fetch URL and, when it
// differs, the push URL, each URL on one line with its middle elided; and the remove button at
// the right end, whose click is reported through removeRequested.
class RemoteRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RemoteRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The remove button's square within a row's rectangle.
    static QRect removeButtonRect(const QRect &row);

    static constexpr int verticalPadding = 4;
    static constexpr int horizontalPadding = 8;
    static constexpr int symbolColumn = 20;
    static constexpr int spacing = 10;
    static constexpr int removeButtonSide = 22;

Q_SIGNALS:
    void removeRequested(const QModelIndex &index);
};
