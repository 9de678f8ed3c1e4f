#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>

// Paints the rows of a merge line list with the merge line row painter and turns a click on a
// row's checkbox into a call of `onToggle(hunk id, position)`. The row itself holds no flag: the
// editor's model flips it and the list repaints from the model. Rows take their theme from the
// window of the list they are painted in.
class MergeLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // A child of the list it paints in.
    explicit MergeLineDelegate(QWidget *view);

    void setAccentTint(const QColor &tint) { m_accentTint = tint; }
    void setOnToggle(std::function<void(qint64 hunkID, qint64 position)> onToggle) { m_onToggle = std::move(onToggle); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // The list the rows are painted in, for an option that names no widget.
    const QWidget *viewOf(const QStyleOptionViewItem &option) const;

    QPointer<QWidget> m_view;
    QColor m_accentTint;
    std::function<void(qint64, qint64)> m_onToggle;
};
