#pragma once

#include <QtWidgets/QStyledItemDelegate>

// One row of the commit picker: the hash label in a fixed column, then the subject on one line;
// the chosen row on the accent colour.
class CommitPickerDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CommitPickerDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int hashLabelWidth = 56;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 5;
    static constexpr int spacing = 8;
};
