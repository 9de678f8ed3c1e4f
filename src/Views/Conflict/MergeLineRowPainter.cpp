/*
 * Paints one merge row at a time: the focus fill first, then the checkbox symbol, the line number
 * and the coloured text, each in the column that MergeLineRowLayout gives for the same rectangle.
 * forWidget() collects the font and colours from the widget's theme and palette, and paint() reads
 * them from the members. Row height and drawing use the same font, so a row made rowHeight() high
 * has room for exactly one line.
 */
#include "Views/Conflict/MergeLineRowPainter.h"

#include "Models/ThemeFonts.h"
#include "Services/SyntaxHighlighter.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/Common/CodeTextLayout.h"
#include "Views/Conflict/MergeLineRowLayout.h"
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal focusOpacity = 0.12;

} // namespace

MergeLineRowPainter::MergeLineRowPainter(QFont font, QColor secondary, QColor tertiary,
                                         std::array<QColor, 9> syntaxColors)
    : m_font(std::move(font)), m_secondary(secondary), m_tertiary(tertiary), m_syntaxColors(syntaxColors)
{
}

QFont MergeLineRowPainter::rowFont(const QWidget *widget)
{
    return ThemePainting::themeFont(widget, &ThemeFonts::monospaced, true);
}

MergeLineRowPainter MergeLineRowPainter::forWidget(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    const std::array<QColor, 9> colors = CodeRowsView::readableSyntaxColors(
        SyntaxHighlighter(WindowTheme::engineOf(widget)).palette(), ThemePainting::tokensOf(widget));
    return MergeLineRowPainter(rowFont(widget), foregroundStyle(palette, ForegroundLevel::secondary),
                               foregroundStyle(palette, ForegroundLevel::tertiary), colors);
}

int MergeLineRowPainter::rowHeight() const
{
    return MergeLineRowLayout::rowHeight(m_font);
}

void MergeLineRowPainter::paint(QPainter &painter, const QRect &rect, const MergeLineRow &row,
                                std::span<const LineTokenCache::Token> tokens) const
{
    painter.save();
    if (row.isFocused)
        painter.fillRect(rect, ThemePainting::withOpacity(row.accentTint, focusOpacity));

    const MergeLineRowLayout layout = MergeLineRowLayout::of(rect);
    // Tests whether there is a flag, not its value: false still draws the empty square, and only a
    // missing flag leaves the column blank.
    if (row.isOn) {
        const QRect box = layout.checkbox;
        const int size = MergeLineRowLayout::checkboxSymbolSize;
        // Whole pixels keep the small symbol sharp.
        const QRectF square(box.left() + (box.width() - size) / 2, box.top() + (box.height() - size) / 2, size, size);
        Symbols::paint(painter, square, *row.isOn ? u"checkmark.square.fill"_s : u"square"_s,
                       *row.isOn ? row.accentTint : m_secondary);
    }

    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    // Number and text share one baseline, centred in the row.
    const qreal baseline = layout.text.top() + (layout.text.height() - metrics.height()) / 2.0 + metrics.ascent();
    const QString number = QString::number(row.lineNumber);
    painter.setPen(m_tertiary);
    // Right-aligned: right() is the last pixel inside the column, so + 1 gives its outer edge, and
    // the number starts its own width before that.
    painter.drawText(QPointF(layout.number.right() + 1 - metrics.horizontalAdvance(number), baseline), number);

    if (layout.text.width() > 0 && !row.text.isEmpty()) {
        // One line: a line wider than its column is cut with an ellipsis, and the colours of the
        // part that is kept stay where they were.
        QString text = row.text;
        QList<QTextLayout::FormatRange> formats = CodeTextLayout::formats(tokens, m_syntaxColors);
        if (metrics.horizontalAdvance(text) > layout.text.width()) {
            text = metrics.elidedText(row.text, Qt::ElideRight, layout.text.width());
            // The last character is the ellipsis, which gets no syntax colour. With 50 characters
            // left, kept is 49: a span at 45 of length 10 shrinks to 4, and one starting at 49 or
            // later is dropped.
            const qsizetype kept = qMax<qsizetype>(0, text.size() - 1);
            QList<QTextLayout::FormatRange> cut;
            for (QTextLayout::FormatRange range : std::as_const(formats)) {
                if (range.start >= kept)
                    continue;
                range.length = int(qMin<qsizetype>(range.length, kept - range.start));
                cut.append(range);
            }
            formats = cut;
        }
        QTextLayout textLayout(text, m_font);
        textLayout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(4 * metrics.horizontalAdvance(u' '));
        textLayout.setTextOption(option);
        textLayout.beginLayout();
        QTextLine line = textLayout.createLine();
        line.setLineWidth(layout.text.width());
        textLayout.endLayout();
        // The pen colours the characters that no format range covers, the ellipsis among them.
        painter.setPen(m_syntaxColors[std::size_t(SyntaxTokenType::plain)]);
        painter.setClipRect(layout.text);
        // QTextLayout draws from the top of the line, unlike drawText() above, so the ascent is
        // taken off to land on the number's baseline.
        textLayout.draw(&painter, QPointF(layout.text.left(), baseline - line.ascent()));
    }
    // Also lifts the clip to the text column, which would otherwise cut off whatever the caller
    // paints next.
    painter.restore();
}
