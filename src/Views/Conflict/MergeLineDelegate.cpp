/*
 * Draws the rows of a merge line list and reports clicks on their checkboxes. For each row, paint
 * gathers the model's roles into a MergeLineRow and hands it to the row painter with the line's
 * tokens. A click changes nothing here: editorEvent passes the hunk id and position to the
 * callback, and a new state shows once the model returns it through IsOnRole.
 */
#include "Views/Conflict/MergeLineDelegate.h"

#include "Views/Conflict/MergeLineListModel.h"
#include "Views/Conflict/MergeLineRowLayout.h"
#include "Views/Conflict/MergeLineRowPainter.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

MergeLineDelegate::MergeLineDelegate(QWidget *view) : QStyledItemDelegate(view), m_view(view) {}

const QWidget *MergeLineDelegate::viewOf(const QStyleOptionViewItem &option) const
{
    return option.widget ? option.widget : m_view.data();
}

void MergeLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is needed because tokens() is not const while an index gives out a const model.
    // Rows of another model type are not painted.
    auto *model = qobject_cast<MergeLineListModel *>(const_cast<QAbstractItemModel *>(index.model()));
    if (!model)
        return;
    const QWidget *widget = viewOf(option);
    if (!widget)
        return;
    MergeLineRow row;
    row.lineNumber = index.data(MergeLineListModel::LineNumberRole).toLongLong();
    row.text = index.data(Qt::DisplayRole).toString();
    row.language = model->language();
    const QVariant isOn = index.data(MergeLineListModel::IsOnRole);
    // Left unset for a line that cannot be chosen, which is different from a line that is switched
    // off.
    if (isOn.isValid())
        row.isOn = isOn.toBool();
    row.accentTint = m_accentTint;
    row.isFocused = index.data(MergeLineListModel::IsFocusedRole).toBool();
    const QVariant identifier = index.data(MergeLineListModel::IdentifierRole);
    if (identifier.isValid())
        row.identifier = identifier.toString();
    const MergeLineRowPainter rowPainter = MergeLineRowPainter::forWidget(widget);
    rowPainter.paint(*painter, option.rect, row, model->tokens(index.row()));
    // Drawn last and at 0.3 opacity, so the finished row shows through the selection.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, ThemePainting::withOpacity(option.palette.color(QPalette::Highlight), 0.3));
}

QSize MergeLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height comes from the same font source for every row; the width is a fixed 1, whatever
    // the text's length.
    return QSize(1, MergeLineRowLayout::rowHeight(MergeLineRowPainter::rowFont(viewOf(option))));
}

bool MergeLineDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Lines without a flag have no checkbox to hit, so their clicks go on to the list.
    if (mouse->button() != Qt::LeftButton || !index.data(MergeLineListModel::IsOnRole).isValid())
        return false;
    if (!MergeLineRowLayout::of(option.rect).checkbox.contains(mouse->position().toPoint()))
        return false;
    // The release toggles; the press and a double click's second press are taken so that they do
    // nothing else.
    if (event->type() == QEvent::MouseButtonRelease && m_onToggle) {
        m_onToggle(index.data(MergeLineListModel::HunkIDRole).toLongLong(),
                   index.data(MergeLineListModel::PositionRole).toLongLong());
    }
    return true;
}
