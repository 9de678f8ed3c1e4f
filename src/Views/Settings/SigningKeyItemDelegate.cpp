/*
 * Draws and measures picker entries that may carry a second, smaller line. Both methods read
 * expiryRole first and leave an entry without it to the base class. For the others, paint lets the
 * style draw the background and then places the two lines itself, while sizeHint reserves their
 * height from the same fonts and constants, so spacing changed in one method has to change in the
 * other too.
 */
#include "Views/Settings/SigningKeyItemDelegate.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

constexpr int kLineSpacing = 1;
constexpr int kVerticalPadding = 3;

} // namespace

void SigningKeyItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QString expiry = index.data(expiryRole).toString();
    if (expiry.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The background and selection as any entry, then the two lines over it.
    QStyleOptionViewItem background = option;
    // The style must paint the entry without its label, so the text is taken out of the filled
    // copy; left in, it would show beneath the two lines.
    initStyleOption(&background, index);
    const QString label = background.text;
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    const QColor primary = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    QPalette textPalette = palette;
    textPalette.setColor(QPalette::WindowText, primary);
    const QColor secondary = foregroundStyle(textPalette, ForegroundLevel::secondary);

    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &background, widget)
                           .adjusted(0, kVerticalPadding, 0, -kVerticalPadding);
    const QFontMetrics labelMetrics(option.font);
    const QFont captionFont = textStyleFont(TextStyle::caption);
    const QFontMetrics captionMetrics(captionFont);

    painter->save();
    painter->setFont(option.font);
    painter->setPen(primary);
    const QRect labelRect(text.left(), text.top(), text.width(), labelMetrics.height());
    painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                      labelMetrics.elidedText(label, Qt::ElideRight, labelRect.width()));
    painter->setFont(captionFont);
    painter->setPen(secondary);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a label with top 3 and
    // height 16 ends at row 18, and the expiry starts at 20 with row 19 empty.
    const QRect expiryRect(text.left(), labelRect.bottom() + 1 + kLineSpacing, text.width(), captionMetrics.height());
    painter->drawText(expiryRect, Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(expiry, Qt::ElideRight, expiryRect.width()));
    painter->restore();
}

QSize SigningKeyItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString expiry = index.data(expiryRole).toString();
    if (expiry.isEmpty())
        return size;
    const QFontMetrics labelMetrics(option.font);
    const QFontMetrics captionMetrics(textStyleFont(TextStyle::caption));
    // Heights of 16 and 13 give 16 + 1 + 13 + 6 = 36; the base height still wins where it is
    // larger.
    const int twoLines = labelMetrics.height() + kLineSpacing + captionMetrics.height() + 2 * kVerticalPadding;
    size.setHeight(std::max(size.height(), twoLines));
    size.setWidth(std::max(size.width(), captionMetrics.horizontalAdvance(expiry) + 24));
    return size;
}
