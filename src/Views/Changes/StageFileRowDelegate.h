#pragma once

#include "Views/Changes/StageFileRowView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>

// Paints the rows of a changes list from their StageFileRowView: status icon, name (and the
// earlier name of a rename), the highlight of the file the diff shows, and the stage button of
// the row under the pointer, which it also answers.
class StageFileRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using RowBuilder = std::function<StageFileRowView(const QModelIndex &)>;
    // How visible the hover button of a row is now, 0 to 1.
    using ButtonOpacity = std::function<qreal(const QModelIndex &)>;

    // Paints in view, whose window's theme it takes; the view owns it.
    StageFileRowDelegate(RowBuilder rowFor, ButtonOpacity buttonOpacity, QWidget *view);

    // Where the stage button of a row lies (it keeps its place while hidden).
    QRect stageButtonRect(const QStyleOptionViewItem &option, const StageFileRowView &row) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void stageButtonClicked(const QModelIndex &index, StageRowAction action);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // The widget an option paints in: its own, else the view the delegate was made for.
    const QWidget *paintedIn(const QStyleOptionViewItem &option) const;
    QFont bodyFont(const QStyleOptionViewItem &option) const;
    QFont captionFont(const QStyleOptionViewItem &option) const;

    QPointer<QWidget> m_view;
    RowBuilder m_rowFor;
    ButtonOpacity m_buttonOpacity;
};
