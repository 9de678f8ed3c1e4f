#pragma once

#include <QtWidgets/QStyledItemDelegate>

// An entry of the signing key picker: the key's label and, when the key expires, a smaller
// dimmed line under it with the expiry.
class SigningKeyItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The second line's text; absent or empty for a single line.
    static constexpr int expiryRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
