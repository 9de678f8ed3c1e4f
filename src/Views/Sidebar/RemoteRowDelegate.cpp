/*
 * Measures and paints one row of the remotes list and handles the pointer over its remove button.
 * The button is no widget: painting, clicks and tooltips all take its place from removeButtonRect,
 * so the active area follows the picture. sizeHint and paint add up the same line heights
 * separately, so a change to the fonts, the spacing or the number of lines has to be made in both.
 */
#include "Views/Sidebar/RemoteRowDelegate.h"

#include "Services/LocalizationManager.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "ViewModels/RemoteListModel.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int lineSpacing = 2;
constexpr int pushLabelSpacing = 4;
constexpr int cloudSize = 16;
constexpr int trashSize = 12;

QFont nameFont()
{
    QFont font = textStyleFont(TextStyle::body);
    font.setWeight(QFont::Medium);
    return font;
}

QFont urlFont() { return textStyleFont(TextStyle::caption, true); }

QFont pushLabelFont() { return designFont(10); }

} // namespace

RemoteRowDelegate::RemoteRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// QRect::right() is the last pixel inside the row, hence the + 1. For a row at x 0, 520 wide and
// 40 high, the left edge is 519 - 8 - 22 + 1 = 490, so the square covers 490 to 511 and leaves 8
// pixels free. Its top is 19 - 11 = 8.
QRect RemoteRowDelegate::removeButtonRect(const QRect &row)
{
    return QRect(row.right() - horizontalPadding - removeButtonSide + 1,
                 row.center().y() - removeButtonSide / 2, removeButtonSide, removeButtonSide);
}

// With a name line of 17 and URL lines of 14 pixels, a row needs 17 + 2 + 14 + 8 = 41 pixels, or
// 57 with a push URL. The button's side is the lower limit, so small fonts cannot make a row too
// short for it.
QSize RemoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int height = QFontMetrics(nameFont()).height() + lineSpacing + QFontMetrics(urlFont()).height();
    if (index.data(RemoteListModel::HasPushURLRole).toBool())
        height += lineSpacing + QFontMetrics(urlFont()).height();
    return QSize(option.rect.width(), qMax(height, removeButtonSide) + 2 * verticalPadding);
}

void RemoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ThemeTokens &tokens = tokensOf(option.widget);
    // The view uses the same painter for its other rows, so the font, pen and hints set here are
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRect row = option.rect;
    // Selection is tested first, so a selected row under the pointer gets the accent tint and not
    // both.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, withOpacity(tokens.accent, 0.14));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, withOpacity(tokens.fg, 0.04));

    const int left = row.left() + horizontalPadding;
    Symbols::paint(*painter,
                   QRectF(left + (symbolColumn - cloudSize) / 2.0, row.center().y() - cloudSize / 2.0, cloudSize,
                          cloudSize),
                   u"cloud"_s, tokens.fg3);

    const QRect remove = removeButtonRect(row);
    const int textLeft = left + symbolColumn + spacing;
    // In a row 520 wide starting at 0, the text begins at 8 + 20 + 10 = 38 and has 490 - 10 - 38 =
    // 442 pixels before the button. A very narrow row gives 0 rather than a negative width.
    const int textWidth = qMax(0, remove.left() - spacing - textLeft);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics urlMetrics(urlFont());
    const bool hasPush = index.data(RemoteListModel::HasPushURLRole).toBool();
    int contentHeight = nameMetrics.height() + lineSpacing + urlMetrics.height();
    if (hasPush)
        contentHeight += lineSpacing + urlMetrics.height();
    // Centres the text block as a whole, so two lines and three lines both sit level with the
    // cloud and the button.
    int y = row.center().y() - contentHeight / 2;

    painter->setFont(nameFont());
    painter->setPen(tokens.fg);
    painter->drawText(QRect(textLeft, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    y += nameMetrics.height() + lineSpacing;

    painter->setFont(urlFont());
    painter->setPen(tokens.fg2);
    painter->drawText(QRect(textLeft, y, textWidth, urlMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      urlMetrics.elidedText(index.data(RemoteListModel::FetchURLRole).toString(), Qt::ElideMiddle,
                                            textWidth));
    if (hasPush) {
        y += urlMetrics.height() + lineSpacing;
        const QString label = u"push:"_s;
        const QFontMetrics labelMetrics(pushLabelFont());
        const int labelWidth = labelMetrics.horizontalAdvance(label);
        painter->setFont(pushLabelFont());
        painter->setPen(tokens.fg3);
        painter->drawText(QRect(textLeft, y, labelWidth, urlMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        const int urlLeft = textLeft + labelWidth + pushLabelSpacing;
        // Ends the push URL at the same right edge as the lines above. With a label 28 wide it
        // starts at 38 + 28 + 4 = 70 and gets 480 - 70 = 410 pixels.
        const int urlWidth = qMax(0, textLeft + textWidth - urlLeft);
        // The pen is not set again, so the push URL keeps the label's fainter colour, unlike the
        // fetch URL.
        painter->setFont(urlFont());
        painter->drawText(QRect(urlLeft, y, urlWidth, urlMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          urlMetrics.elidedText(index.data(RemoteListModel::PushURLRole).toString(), Qt::ElideMiddle,
                                                urlWidth));
    }

    // QRect::center() rounds down, giving 500 for a square from 490 to 511, so half a pixel is
    // added on both axes.
    Symbols::paint(*painter, QRectF(remove.center().x() - trashSize / 2.0 + 0.5, remove.center().y() - trashSize / 2.0 + 0.5,
                                    trashSize, trashSize),
                   u"trash"_s, withOpacity(tokens.del, 0.7));
    painter->restore();
}

bool RemoteRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The pointer position and option.rect are both in viewport coordinates and can be
        // compared directly.
        if (mouse->button() == Qt::LeftButton && removeButtonRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT removeRequested(index);
            // Marks the release as handled, so the base class does not process it. The model is
            // left unchanged here; the receiver of the signal decides what happens.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool RemoteRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    // Elsewhere in the row the base class answers, with the item's own tooltip text if the model
    // supplies one.
    if (event->type() == QEvent::ToolTip && removeButtonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           localizedFormat(u"Remove remote '%@'"_s, {index.data(Qt::DisplayRole).toString()}), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
