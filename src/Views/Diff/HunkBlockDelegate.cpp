/*
 * Measures and paints the rows of a hunk list, leaving the line rows' own content and height to
 * subclasses. A row's height is looked up in the model's cache by row and width and worked out on
 * a miss, from the header text or through lineHeight. Painting draws the row's content, then the
 * selection, then its share of the hunk's outline. Fonts, theme colours, button size and hover
 * state are read from the view on each call, so the delegate holds no copies that could go stale.
 */
#include "Views/Diff/HunkBlockDelegate.h"

#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Diff/HunkBlockStyle.h"
#include "Views/Diff/HunkListView.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

using ThemePainting::withOpacity;

HunkBlockDelegate::HunkBlockDelegate(HunkListView *view) : QAbstractItemDelegate(view), m_view(view) {}

const HunkRowModel &HunkBlockDelegate::model() const { return *m_view->rowModel(); }

const HunkBlockStyle &HunkBlockDelegate::style() const { return m_view->blockStyle(); }

QSize HunkBlockDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_view->rowWidth();
    // A row past the end of the model takes no height, and the model is not asked for it.
    if (!index.isValid() || index.row() >= model().rowCount())
        return {width, 0};
    RowHeightCache &heights = model().heights();
    int height = heights.height(index.row(), width);
    // Zero means that no height is stored for this row and width. Measured heights are raised to
    // at least 1, because a stored 0 would look like a miss and be measured again on each call.
    if (height == 0) {
        const HunkRowModel::Row &row = model().row(index.row());
        height = row.kind == HunkRowModel::RowKind::header ? headerHeight(row.hunk, width) : lineHeight(row, width);
        height = qMax(1, height);
        heights.store(index.row(), width, height);
    }
    return {width, height};
}

void HunkBlockDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= model().rowCount())
        return;
    const HunkRowModel::Row &row = model().row(index.row());
    painter->save();
    // The outline is drawn past the row's edges on purpose, and this clip keeps it out of the
    // neighbouring rows. Intersecting preserves any clip the painter already has.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    if (row.kind == HunkRowModel::RowKind::header) {
        paintHeader(*painter, option.rect, row.hunk);
    } else {
        paintLine(*painter, option.rect, row);
        // The tint goes over the finished line and is translucent, so the code stays readable.
        // Header rows are not tinted when selected.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, withOpacity(option.palette.color(QPalette::Highlight), 0.3));
    }
    paintOutline(*painter, option.rect, index.row(), row);
    painter->restore();
}

int HunkBlockDelegate::headerTextWidth(int width, bool beside) const
{
    const HeaderMetrics metrics = headerMetrics();
    int text = width - 2 * metrics.paddingX;
    if (beside)
        text -= m_view->buttonsSize().width() + metrics.buttonsTrailing;
    // A narrow view can leave nothing or less for the text; a width of 1 keeps the wrapping and
    // eliding calls in range.
    return qMax(1, text);
}

int HunkBlockDelegate::headerHeight(int hunk, int width) const
{
    const HeaderMetrics metrics = headerMetrics();
    int text = int(std::ceil(style().captionLineHeight));
    if (metrics.wraps) {
        // Wrapped beside the buttons whenever there are buttons, so hovering never changes the
        // row's height.
        const QString header = model().hunk(hunk).sectionHeader.value_or(QString());
        const QFontMetrics fm(style().captionFont);
        const int available = headerTextWidth(width, m_view->hasHunkActions());
        // The height of 1 << 20 is just a bound too large to matter: the width alone decides where
        // the text wraps. An empty header still keeps one caption line.
        text = qMax(text, fm.boundingRect(QRect(0, 0, available, 1 << 20), Qt::TextWordWrap, header).height());
    }
    // With a caption line of 14 and a vertical padding of 4 the header is 22 high. Buttons 20 high
    // raise it to 24, so they have 2 pixels above and below.
    int height = text + 2 * metrics.paddingY;
    if (m_view->hasHunkActions())
        height = qMax(height, m_view->buttonsSize().height() + 4);
    return height;
}

void HunkBlockDelegate::paintHeader(QPainter &painter, const QRect &rect, int hunk) const
{
    const ThemeTokens &tokens = m_view->themeTokens();
    painter.fillRect(rect, withOpacity(tokens.fg3, HunkBlockStyle::headerOpacity));
    const QString header = model().hunk(hunk).sectionHeader.value_or(QString());
    if (header.isEmpty())
        return;
    const HeaderMetrics metrics = headerMetrics();
    // A wrapping header must use the same width as headerHeight, or its text could need more lines
    // than were measured. An elided header stays on one line, so it can use the full width until
    // this hunk's buttons show.
    const bool beside = metrics.wraps ? m_view->hasHunkActions() : m_view->showsButtons(hunk);
    const QRect text(rect.left() + metrics.paddingX, rect.top() + metrics.paddingY,
                     headerTextWidth(rect.width(), beside), rect.height() - 2 * metrics.paddingY);
    painter.setFont(style().captionFont);
    painter.setPen(tokens.fg2);
    if (metrics.wraps) {
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, header);
    } else {
        const QFontMetrics fm(style().captionFont);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(header, Qt::ElideRight, text.width()));
    }
}

void HunkBlockDelegate::paintOutline(QPainter &painter, const QRect &rect, int row, const HunkRowModel::Row &r) const
{
    const qreal opacity = m_view->borderOpacity(r.hunk);
    if (opacity <= 0)
        return;
    // One outline around the whole hunk, drawn a row at a time: a row draws the part that crosses
    // it, and only the header and the last row reach the rounded top and bottom.
    constexpr qreal beyond = 2 * HunkBlockStyle::borderRadius + 2;
    // The reach past the row is 2 * 4 + 2 = 10 pixels. In a middle row the rounded corners
    // therefore fall outside the clip set in paint, and only the straight sides show, joining up
    // from row to row.
    const QRectF bounds(rect);
    const qreal top = r.kind == HunkRowModel::RowKind::header ? bounds.top() : bounds.top() - beyond;
    const qreal bottom = row == model().lastRow(r.hunk) ? bounds.bottom() + 1 : bounds.bottom() + 1 + beyond;
    painter.setRenderHint(QPainter::Antialiasing, true);
    ThemePainting::strokeInside(painter, QRectF(bounds.left(), top, bounds.width(), bottom - top),
                                HunkBlockStyle::borderRadius,
                                withOpacity(m_view->palette().color(QPalette::Highlight), opacity),
                                HunkBlockStyle::borderWidth);
}

void HunkBlockDelegate::paintNumber(QPainter &painter, const QRect &row, qreal right, std::optional<qint64> number) const
{
    if (!number)
        return;
    const QString text = QString::number(*number);
    const QFontMetricsF fm(style().numberFont);
    painter.setFont(style().numberFont);
    painter.setPen(m_view->themeTokens().fg3);
    // The text starts its own width to the left of `right`: a number 18 wide with its right edge
    // at 40 starts at 22.
    painter.drawText(QPointF(right - fm.horizontalAdvance(text), style().numberBaseline(row)), text);
}

void HunkBlockDelegate::paintCode(QPainter &painter, const QRect &row, qreal x, qreal width, qreal indent, int hunk,
                                  int position, const QString &text) const
{
    const CodeTextLayout &code = style().code;
    const qreal top = style().firstLineTop(row);
    const std::array<QColor, 9> colors = m_view->syntaxColors();
    const QList<QTextLayout::FormatRange> formats = CodeTextLayout::formats(model().tokens(hunk, position), colors);
    // The lower limit is the nearer of the row's end and the painter's clip, so a long wrapped
    // line need not be drawn below the part being repainted. QRect::bottom() is the last pixel
    // inside: a row at 100 with height 20 gives 119, hence the + 1.
    const qreal clipBottom = qMin<qreal>(row.bottom() + 1, painter.clipBoundingRect().bottom());
    code.draw(painter, QPointF(x, top), width, indent, text, formats, colors[std::size_t(SyntaxTokenType::plain)],
              clipBottom);
}
