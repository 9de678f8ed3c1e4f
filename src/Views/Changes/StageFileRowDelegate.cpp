/*
 * Measures, paints and hit-tests the rows of a changes list. For a file row, the row builder turns
 * the index into a StageFileRowView, and that value decides the texts, icon, tints and button;
 * folder rows are handled before the builder is called, so it is not asked about them. Painting
 * and mouse handling both take the button's place from stageButtonRect, which keeps the clickable
 * area on the drawn capsule. A click leaves as a signal carrying the index and the action, and the
 * delegate itself changes no data.
 */
#include "Views/Changes/StageFileRowDelegate.h"

#include "Models/ThemeFonts.h"
#include "Models/ThemeTokens.h"
#include "Views/Changes/CapsuleButton.h"
#include "Views/Changes/StageListModel.h"
#include "Views/DesignSystem/InkLineHeight.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;
using namespace ThemePainting;

namespace {

constexpr int horizontalPadding = 4;
constexpr int verticalPadding = 1;
constexpr int spacing = 6;
constexpr int iconWidth = 16;
constexpr qreal highlightRadius = 4;

QColor tintColor(const ThemeTokens &tokens, StageFileRowView::Tint tint)
{
    switch (tint) {
    case StageFileRowView::Tint::fg3:
        return tokens.fg3;
    case StageFileRowView::Tint::add:
        return tokens.add;
    case StageFileRowView::Tint::del:
        return tokens.del;
    case StageFileRowView::Tint::mod:
        return tokens.mod;
    case StageFileRowView::Tint::info:
        return tokens.info;
    }
    return tokens.fg3;
}

} // namespace

StageFileRowDelegate::StageFileRowDelegate(RowBuilder rowFor, ButtonOpacity buttonOpacity, QWidget *view)
    : QStyledItemDelegate(view), m_view(view), m_rowFor(std::move(rowFor)), m_buttonOpacity(std::move(buttonOpacity))
{
}

// The result is null if the option names no widget and the view is already gone.
const QWidget *StageFileRowDelegate::paintedIn(const QStyleOptionViewItem &option) const
{
    return option.widget ? option.widget : m_view.data();
}

QFont StageFileRowDelegate::bodyFont(const QStyleOptionViewItem &option) const
{
    return themeFont(paintedIn(option), &ThemeFonts::body);
}

QFont StageFileRowDelegate::captionFont(const QStyleOptionViewItem &option) const
{
    return themeFont(paintedIn(option), &ThemeFonts::caption);
}

// Flush with the right padding and centred vertically. The + 1 is there because QRect::right() is
// the last column inside: in a row 300 wide from x = 0 the area ends at column 295, and a capsule
// 50 wide starts at 296 - 50 = 246 and covers 246 to 295.
QRect StageFileRowDelegate::stageButtonRect(const QStyleOptionViewItem &option, const StageFileRowView &row) const
{
    const QSize size = CapsuleButton::capsuleSize(row.stageButton().title, captionFont(option));
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    return QRect(QPoint(area.right() + 1 - size.width(), area.center().y() - size.height() / 2), size);
}

// The tallest of text, button and icon sets the height. With a body font 17 high and a capsule 18
// high that is 18 + 2 = 20; an earlier name 13 high raises it to 17 + 1 + 13 + 2 = 33. The button
// counts even while it is hidden, so the row does not grow when it appears.
QSize StageFileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int body = QFontMetrics(bodyFont(option)).height();
    const int button = CapsuleButton::capsuleSize(u"Stage"_s, captionFont(option)).height();
    int height = std::max({body, button, iconWidth});
    if (index.data(StageListModel::IsFolderRole).toBool())
        return {option.rect.width(), height + 2 * verticalPadding};
    const StageFileRowView row = m_rowFor(index);
    if (row.originalNameLine())
        height = std::max(height, body + 1 + inkLineHeight(textStyleFont(TextStyle::caption2)));
    return {option.rect.width(), height + 2 * verticalPadding};
}

void StageFileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ThemeTokens &tokens = tokensOf(paintedIn(option));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);

    if (option.state & QStyle::State_Selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect).adjusted(1, 0, -1, 0), highlightRadius, highlightRadius);
        painter->fillPath(shape, withOpacity(tokens.accent, 0.24));
    }

    if (index.data(StageListModel::IsFolderRole).toBool()) {
        const QFont caption = textStyleFont(TextStyle::caption);
        const QRectF icon(area.left(), area.center().y() - 7, 14, 14);
        Symbols::paint(*painter, icon, u"folder.fill"_s, tokens.fg2);
        painter->setFont(caption);
        painter->setPen(tokens.fg);
        const QRect text = area.adjusted(14 + spacing, 0, 0, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(caption).elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        // This early return needs its own restore to balance the save above.
        painter->restore();
        return;
    }

    const StageFileRowView row = m_rowFor(index);
    // Drawn over the selection's fill, not instead of it, so a selected row that the diff shows
    // gets both layers.
    if (row.isShowingDiff) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect).adjusted(1, 0, -1, 0), highlightRadius, highlightRadius);
        painter->fillPath(shape, withOpacity(tokens.accent, 0.12));
    }

    const std::optional<QString> waiting = row.waitingText();
    QRect button = stageButtonRect(option, row);
    if (waiting) {
        // In place of the stage button, which would only queue the same work again.
        const QFont caption = captionFont(option);
        const int width = QFontMetrics(caption).horizontalAdvance(*waiting);
        // The button's rectangle now holds the waiting text, so the name below ends before that
        // text instead.
        button = QRect(area.right() + 1 - width, area.top(), width, area.height());
        painter->setFont(caption);
        painter->setPen(tokens.fg3);
        painter->drawText(button, Qt::AlignVCenter | Qt::AlignRight, *waiting);
        // Set after the waiting text is drawn, so the text keeps its full strength while the icon
        // and name are dimmed. The restore at the end undoes it.
        painter->setOpacity(0.5);
    }

    const StageFileRowView::StatusIcon icon = row.statusIcon();
    const QRectF iconSquare(area.left(), area.center().y() - iconWidth / 2.0, iconWidth, iconWidth);
    Symbols::paint(*painter, iconSquare.adjusted(2, 2, -2, -2), icon.symbol, tintColor(tokens, icon.tint));

    // The name stops before the button's place even while the button is hidden, so hovering does
    // not elide it anew. With the area starting at 4 and the button at 246, it runs from 4 + 16 +
    // 6 = 26 to 246 - 6 = 240.
    const QRect nameArea(QPoint(area.left() + iconWidth + spacing, area.top()),
                         QPoint(button.left() - spacing, area.bottom()));
    const QFont body = bodyFont(option);
    const QFontMetrics bodyMetrics(body);
    painter->setFont(body);
    painter->setPen(tokens.fg);
    const std::optional<QString> earlier = row.originalNameLine();
    if (!earlier) {
        painter->drawText(nameArea, Qt::AlignVCenter | Qt::AlignLeft,
                          bodyMetrics.elidedText(row.shownName(), Qt::ElideMiddle, nameArea.width()));
    } else {
        const QFont small = textStyleFont(TextStyle::caption2);
        const QFontMetrics smallMetrics(small);
        // The old name's line is as tall as its lowest glyph ("_") needs, and never clipped.
        const int smallHeight = inkLineHeight(small);
        // Both lines are centred as one block, with the same sum that sizeHint reserves. For
        // heights of 17 and 13 the block is 31; in a row 33 high from y = 0 the centre is 16, so
        // the name starts at 1 and the earlier name at 19.
        const int block = bodyMetrics.height() + 1 + smallHeight;
        const int top = nameArea.center().y() - block / 2;
        painter->drawText(QRect(nameArea.left(), top, nameArea.width(), bodyMetrics.height()), Qt::AlignLeft,
                          bodyMetrics.elidedText(row.shownName(), Qt::ElideMiddle, nameArea.width()));
        painter->setFont(small);
        // The muted colour would not read on the selection.
        painter->setPen(option.state & QStyle::State_Selected ? tokens.fg : tokens.fg3);
        painter->drawText(QRect(nameArea.left(), top + bodyMetrics.height() + 1, nameArea.width(), smallHeight),
                          Qt::AlignLeft | Qt::TextDontClip,
                          smallMetrics.elidedText(*earlier, Qt::ElideMiddle, nameArea.width()));
    }

    // The opacity callback may be empty, and a waiting row has no button to show; both count as 0,
    // which skips the capsule.
    const qreal opacity = m_buttonOpacity && !waiting ? m_buttonOpacity(index) : 0;
    if (opacity > 0) {
        const StageFileRowView::StageButton stage = row.stageButton();
        CapsuleButton::paintCapsule(*painter, QRectF(button), stage.title, captionFont(option), tintColor(tokens, stage.tint),
                                    opacity);
    }
    painter->restore();
}

bool StageFileRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // A double click replaces the second press, so it has to be caught like one or it would reach
    // the base class.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((press || release) && !index.data(StageListModel::IsFolderRole).toBool()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const StageFileRowView row = m_rowFor(index);
        // The row is built anew for each event, so the action sent is the one that fits its state
        // at the release. While the row waits, its clicks go to the base class.
        if (mouse->button() == Qt::LeftButton && !row.isWaiting
            && stageButtonRect(option, row).contains(mouse->position().toPoint())) {
            // The button answers its own clicks; they do not change the selection.
            if (release)
                Q_EMIT stageButtonClicked(index, row.stageButton().action);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
