/*
 * Draws one commit picker row and tells the view how tall it is. Measuring and drawing share two
 * font helpers and the padding constants, so the drawn text fits the reported height. Which row is
 * chosen comes from the model's role, not from the view's own selection.
 */
#include "Views/Sidebar/CommitPickerDelegate.h"

#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "ViewModels/CommitPickerModel.h"

#include <QtGui/QPainter>

using namespace ThemePainting;

namespace {

QFont hashFont() { return textStyleFont(TextStyle::caption, true); }
QFont subjectFont() { return textStyleFont(TextStyle::callout); }

} // namespace

CommitPickerDelegate::CommitPickerDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize CommitPickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The taller of the two fonts sets the height, whatever the index: if it measures 16, the row
    // is 16 + 2 * 5 = 26.
    const int line = qMax(QFontMetrics(hashFont()).height(), QFontMetrics(subjectFont()).height());
    return QSize(option.rect.width(), line + 2 * verticalPadding);
}

void CommitPickerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ThemeTokens &tokens = tokensOf(option.widget);
    const bool selected = index.data(CommitPickerModel::IsSelectedRole).toBool();
    const QRect row = option.rect;
    painter->save();
    // The chosen row takes precedence, so hovering over it adds no tint.
    if (selected)
        painter->fillRect(row, tokens.accent);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, withOpacity(tokens.fg, 0.05));
    const QRect content = row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    painter->setFont(hashFont());
    painter->setPen(selected ? tokens.panel : tokens.fg3);
    const QRect hashRect(content.left(), content.top(), hashLabelWidth, content.height());
    painter->drawText(hashRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(hashFont()).elidedText(index.data(CommitPickerModel::HashLabelRole).toString(),
                                                         Qt::ElideRight, hashLabelWidth));
    // QRect::right() is left + width - 1, hence the + 1 here and below. In a row 300 wide at x 0
    // the hash column covers 8 to 63, the subject starts at 72 and gets 292 - 72 = 220; a row that
    // is too narrow gives 0, not a negative width.
    const int subjectLeft = hashRect.right() + 1 + spacing;
    const QRect subjectRect(subjectLeft, content.top(), qMax(0, content.right() + 1 - subjectLeft), content.height());
    painter->setFont(subjectFont());
    painter->setPen(selected ? tokens.panel : tokens.fg);
    painter->drawText(subjectRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(subjectFont()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            subjectRect.width()));
    painter->restore();
}
