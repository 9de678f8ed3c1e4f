/*
 * Draws the commit rows of the rebase list by hand and turns mouse releases on them into signals.
 * Painting and hit testing take their rectangles from the same two static helpers, so what is
 * drawn and what can be clicked stay aligned. The action read from the model decides the path: an
 * exec row gets only a background and separator from paint() and a real editor widget from
 * createEditor(), while the other rows are painted in full and answer clicks in editorEvent(). The
 * delegate itself changes nothing in the model; it emits the row number and leaves the rest to its
 * listeners.
 */
#include "Views/Rebase/RebaseRowDelegate.h"

#include "Services/RebaseActionNames.h"
#include "ViewModels/RebaseEntriesModel.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Rebase/ExecStepEditor.h"
#include "Views/Rebase/RebaseActionColors.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

using namespace Qt::StringLiterals;

RebaseRowDelegate::RebaseRowDelegate(RebaseEntriesModel *model, QObject *parent)
    : QAbstractItemDelegate(parent), m_model(model)
{
}

// For a row 400 wide and 32 high at the origin this gives x 12, y 4, width 90, height 24.
QRect RebaseRowDelegate::actionRect(const QRect &row)
{
    return {row.left() + paddingX, row.top() + 4, actionWidth, row.height() - 8};
}

// QRect::right() is the last pixel inside the rectangle, hence the + 1. In a row 400 wide and 32
// high, 399 - 12 - 20 + 1 = 368, so the button covers 368 to 387 and leaves 12 pixels free; its
// top is (32 - 20) / 2 = 6.
QRect RebaseRowDelegate::editButtonRect(const QRect &row)
{
    return {row.right() - paddingX - editButtonSize + 1, row.top() + (row.height() - editButtonSize) / 2,
            editButtonSize, editButtonSize};
}

QSize RebaseRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void RebaseRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const ThemeTokens &tokens = ThemePainting::tokensOf(widget);
    const QRect row = option.rect;
    painter->save();
    painter->fillRect(row, tokens.panel);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, ThemePainting::withOpacity(tokens.accent, 0.12));
    // The separator is drawn before the exec branch returns, so exec rows have it too;
    // updateEditorGeometry() keeps the editor off this pixel line.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), tokens.stroke);

    const RebaseAction action = RebaseAction(index.data(RebaseEntriesModel::ActionRole).toInt());
    if (action == RebaseAction::exec) {
        // The exec row's editor covers it.
        painter->restore();
        return;
    }
    const bool dropped = action == RebaseAction::drop;
    // Set after the background and separator are painted, so only the row's content fades.
    if (dropped)
        painter->setOpacity(0.4);

    // Each font used below goes through this helper, so a dropped row is struck through in all its
    // texts.
    auto font = [dropped](QFont f) {
        f.setStrikeOut(dropped);
        return f;
    };
    painter->setRenderHint(QPainter::Antialiasing);

    // The action menu's label: the action's name in its colour, and a chevron.
    const QRect menu = actionRect(row);
    const QColor actionColor = rebaseActionColor(action, tokens);
    painter->setFont(font(textStyleFont(TextStyle::body)));
    painter->setPen(actionColor);
    // Leaves 6 pixels on the left and 16 on the right for the chevron: a 90-pixel label has 68 for
    // the name before it is elided.
    const QRect label = menu.adjusted(6, 0, -16, 0);
    painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(displayName(action), Qt::ElideRight, label.width()));
    QPainterPath chevron;
    // With the label at x 12 to 101 the tip is at 93 and the arms reach from 89.5 to 96.5, clear
    // of the name, which ends at 85.
    const QPointF tip(menu.right() - 8, menu.center().y() + 2);
    chevron.moveTo(tip + QPointF(-3.5, -3.5));
    chevron.lineTo(tip);
    chevron.lineTo(tip + QPointF(3.5, -3.5));
    painter->setPen(QPen(tokens.fg3, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(chevron);
    ThemePainting::strokeInside(*painter, menu, 4, tokens.stroke, 1);

    // From here x runs along the row: the label ends at 101, so the hash starts at 110 and the
    // subject at 178.
    int x = menu.right() + 1 + spacing;
    painter->setFont(font(textStyleFont(TextStyle::caption, true)));
    painter->setPen(tokens.fg3);
    painter->drawText(QRect(x, row.top(), hashWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(RebaseEntriesModel::ShortHashRole).toString());
    x += hashWidth + spacing;

    // The right limit of the subject; a reword row moves it left so that a long subject is elided
    // before the pencil.
    int right = row.right() - paddingX;
    if (action == RebaseAction::reword) {
        const QRect edit = editButtonRect(row);
        Symbols::paint(*painter, QRectF(edit).adjusted(4.5, 4.5, -4.5, -4.5), u"pencil"_s, tokens.fg2);
        right = edit.left() - spacing;
    }
    painter->setFont(font(textStyleFont(TextStyle::body)));
    painter->setPen(tokens.fg);
    // In a very narrow row right can fall below x; the width then stays 0 instead of going
    // negative.
    const QRect subject(x, row.top(), qMax(0, right - x), row.height());
    painter->drawText(subject, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(RebaseEntriesModel::SubjectRole).toString(),
                                                        Qt::ElideRight, subject.width()));
    painter->restore();
}

bool RebaseRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Acts on the release alone; false leaves presses and moves to the view, which needs them for
    // selecting and dragging.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const RebaseAction action = RebaseAction(index.data(RebaseEntriesModel::ActionRole).toInt());
    if (action == RebaseAction::exec)
        return false;
    const QPoint at = mouse->position().toPoint();
    const QRect menu = actionRect(option.rect);
    if (menu.contains(at)) {
        const QWidget *view = option.widget;
        // The menu opens 2 pixels below the label; without a view to map from, it opens where the
        // mouse is.
        const QPoint below = view ? view->mapToGlobal(menu.bottomLeft() + QPoint(0, 2)) : mouse->globalPosition().toPoint();
        Q_EMIT actionMenuRequested(index.row(), below);
        return true;
    }
    // The action is tested as well, because paint() draws the pencil only on reword rows.
    if (action == RebaseAction::reword && editButtonRect(option.rect).contains(at)) {
        Q_EMIT editMessageRequested(index.row());
        return true;
    }
    return false;
}

QWidget *RebaseRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // A null editor tells the view that this row has none.
    if (RebaseAction(index.data(RebaseEntriesModel::ActionRole).toInt()) != RebaseAction::exec)
        return nullptr;
    // The editor is tied to the entry's id, not its row, because a row number changes when the
    // list is reordered.
    return new ExecStepEditor(m_model, index.data(RebaseEntriesModel::IdRole).toUuid(), parent);
}

void RebaseRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *exec = qobject_cast<ExecStepEditor *>(editor))
        exec->setCommand(index.data(RebaseEntriesModel::ExecCommandRole).toString());
}

void RebaseRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The editor stores every edit itself, as it is typed.
}

void RebaseRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    // One pixel short at the bottom, so the separator painted by paint() stays visible.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, -1));
}
