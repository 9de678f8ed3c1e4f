/*
 * Paints a list row by hand, from back to front: a rounded highlight when selected, the folder
 * symbol, then the name cut to the width left. Painting and measuring share one font and the
 * constants below, and have to stay in step or names would be cut although the row was given its
 * hinted width.
 */
#include "Views/Welcome/RecentRepoRowDelegate.h"

#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSymbolSize = 11;
constexpr int kSpacing = 8;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 4;

QFont nameFont() { return ThemePainting::designFont(12); }

} // namespace

RecentRepoRowDelegate::RecentRepoRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void RecentRepoRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const ThemeTokens &tokens = ThemePainting::tokensOf(option.widget);
    // The view may use the same painter for other rows, so its state is put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ThemePainting::withOpacity(tokens.accent, 0.25));
        painter->drawRoundedRect(QRectF(option.rect).adjusted(6, 1, -6, -1), 5, 5);
    }
    const QRect content = option.rect.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    // QRect::center() gives a whole pixel, and the added 0.5 moves to that pixel's middle. In a
    // row from 0, 27 px high, the centre is 13 and the symbol runs from 8 to 19, with 8 px free
    // above and below.
    const QRectF symbol(content.left(), content.center().y() - kSymbolSize / 2.0 + 0.5, kSymbolSize, kSymbolSize);
    Symbols::paint(*painter, symbol, u"folder"_s, tokens.fg3);

    const QFont font = nameFont();
    painter->setFont(font);
    painter->setPen(tokens.fg);
    const QRect text = content.adjusted(kSymbolSize + kSpacing, 0, 0, 0);
    const QString name = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->restore();
}

QSize RecentRepoRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QFontMetrics metrics(nameFont());
    // The whole, uncut name gets 16 * 2 + 11 + 8 = 51 px added to its width. A font 15 px high
    // gives a row of 15 + 8 + 4 = 27 px.
    return {kHorizontalPadding * 2 + kSymbolSize + kSpacing + metrics.horizontalAdvance(index.data().toString()),
            std::max(metrics.height(), kSymbolSize) + kVerticalPadding * 2 + 4};
}
