/*
 * Measures and paints the rows of a folder listing, taking font, width and theme from the view it
 * belongs to. The height in sizeHint() and the positions in paint() come from the same font and
 * constants, so a change to one has to be matched in the other.
 */
#include "Views/Diff/DirectoryEntryDelegate.h"

#include "Models/ShownPath.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

DirectoryEntryDelegate::DirectoryEntryDelegate(CodeRowsView *view) : QAbstractItemDelegate(view), m_view(view) {}

QString DirectoryEntryDelegate::symbolFor(const QString &entry)
{
    return entry.endsWith(u'/') ? u"folder"_s : u"doc"_s;
}

QFont DirectoryEntryDelegate::entryFont() const { return m_view->monospacedFont(); }

QSize DirectoryEntryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const qreal line = QFontMetricsF(entryFont()).height();
    // The symbol sets a floor under small fonts: a line of 11 gives 13 + 8 = 21, a line of 16.2
    // rounds up to 17 + 8 = 25.
    return {m_view->rowWidth(), int(std::ceil(qMax<qreal>(line, symbolSize))) + 2 * paddingY};
}

void DirectoryEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString entry = index.data(Qt::DisplayRole).toString();
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF square(rect.left() + paddingX, rect.top() + (rect.height() - symbolSize) / 2.0, symbolSize,
                        symbolSize);
    Symbols::paint(*painter, square, symbolFor(entry), foregroundStyle(m_view->palette(), ForegroundLevel::secondary));

    const QFont font = entryFont();
    const QFontMetricsF metrics(font);
    const qreal left = square.right() + spacing;
    // QRect::right() is the last pixel inside, hence the + 1. In a row 300 wide from 0, the text
    // starts at 33 and gets 300 - 12 - 33 = 255; a very narrow row gives 0, not a negative width.
    const qreal width = qMax<qreal>(0, rect.right() + 1 - paddingX - left);
    painter->setFont(font);
    painter->setPen(m_view->themeTokens().fg);
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    painter->drawText(QPointF(left, baseline), metrics.elidedText(shownPath(entry), Qt::ElideMiddle, width));

    // Painted last and translucent, so it tints the symbol and name without hiding them.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, ThemePainting::withOpacity(option.palette.color(QPalette::Highlight), 0.3));
    painter->restore();
}
