/*
 * Measures and paints the rows of a whole file, using the style, gutter and colours that the view
 * holds. Measured heights go into the model's cache, which the view clears when its style changes.
 * Tokens are asked for only while painting, so laying out a long file does not highlight it.
 */
#include "Views/Diff/FileLineDelegate.h"

#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/FileRowsView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

FileLineDelegate::FileLineDelegate(FileRowsView *view) : QAbstractItemDelegate(view), m_view(view) {}

QSize FileLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_view->rowWidth();
    const FileTextModel &model = *m_view->textModel();
    if (!index.isValid() || index.row() >= model.rowCount())
        return {width, 0};
    const HunkBlockStyle &style = m_view->rowStyle();
    // Without wrapping the row's text does not matter: the taller of a code line and a number
    // line, rounded up, serves every row. With 17.2 and 15 that is 18.
    if (!m_view->wrapsLines())
        return {width, qMax(1, qMax(int(std::ceil(style.code.lineHeight())), int(std::ceil(style.numberLineHeight))))};
    int height = model.heights().height(index.row(), width);
    // 0 means not measured yet. Stored heights are at least 1, so a measured row is never taken
    // for a missing one.
    if (height == 0) {
        const int code = style.code.height(model.shownLine(index.row()), m_view->textWidth(width));
        height = qMax(1, qMax(code, int(std::ceil(style.numberLineHeight))));
        model.heights().store(index.row(), width, height);
    }
    return {width, height};
}

void FileLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FileTextModel &model = *m_view->textModel();
    if (!index.isValid() || index.row() >= model.rowCount())
        return;
    const HunkBlockStyle &style = m_view->rowStyle();
    const QRect rect = option.rect;
    const FileRowsView::Gutter &gutter = m_view->gutter();
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    // Filled before anything else, since the number and code are drawn on top of it.
    if (m_view->isShownAsAdded())
        painter->fillRect(rect, m_view->addedBackground());

    // The number on the row's first line, beside the beginning of a wrapped line.
    const QString number = QString::number(qint64(index.row()) + 1);
    // The right edge that numbers align to. With the default gutter it lies 12 + 50 = 62 from the
    // row's left, so a number 30 wide starts at 32.
    const qreal numberRight = rect.left() + gutter.paddingX + gutter.numberWidth;
    const qreal baseline = style.numberBaseline(rect);
    painter->setFont(style.numberFont);
    painter->setPen(m_view->themeTokens().fg3);
    painter->drawText(QPointF(numberRight - QFontMetricsF(style.numberFont).horizontalAdvance(number), baseline),
                      number);
    if (m_view->isShownAsAdded()) {
        painter->setPen(m_view->themeTokens().fg2);
        painter->drawText(QPointF(numberRight + gutter.numberSpacing, baseline), FileRowsView::addedMarker);
    }

    const CodeTextLayout &code = style.code;
    const qreal top = style.firstLineTop(rect);
    const std::array<QColor, 9> colors = m_view->syntaxColors();
    const QList<QTextLayout::FormatRange> formats = CodeTextLayout::formats(model.tokens(index.row()), colors);
    // The nearer of the row's end and the painted area's end: for a wrapped row ending at 4000
    // with a clip ending at 900, 900 is passed on, so the limit follows what is being repainted.
    const qreal clipBottom = qMin<qreal>(rect.bottom() + 1, painter->clipBoundingRect().bottom());
    code.draw(*painter, QPointF(rect.left() + m_view->textLeft(), top), m_view->textWidth(rect.width()), 0,
              model.shownLine(index.row()), formats, colors[std::size_t(SyntaxTokenType::plain)], clipBottom);

    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, ThemePainting::withOpacity(option.palette.color(QPalette::Highlight), 0.3));
    painter->restore();
}
