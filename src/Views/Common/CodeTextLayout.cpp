/*
 * Wraps one line of code for measuring and for painting. lineCount and draw cut the text with
 * shownText, set the layout up with prepare and clamp the widths alike, so a painted row fits the
 * height measured for it; a change to one must be made in the other. Short lines of plain
 * characters are counted without a layout. formats turns highlighter tokens into the colour ranges
 * that draw takes.
 */
#include "Views/Common/CodeTextLayout.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Spaces a tab stands for.
constexpr int tabWidth = 4;

} // namespace

CodeTextLayout::CodeTextLayout(const QFont &font) : m_font(font)
{
    const QFontMetricsF metrics(font);
    // The advance of a long run, so that rounding of one glyph's advance does not add up.
    m_advance = metrics.horizontalAdvance(QString(100, u'M')) / 100.0;
    // Keeps the tab stops and the minimum width above zero for a font that reports no advance.
    if (m_advance <= 0)
        m_advance = 8;
    m_lineHeight = metrics.height();
}

QString CodeTextLayout::shownText(const QString &line)
{
    if (!isCut(line))
        return line;
    QString shown;
    shown.reserve(maxLineLength + cutMark.size());
    shown.append(QStringView(line).first(maxLineLength));
    shown.append(cutMark);
    return shown;
}

// True for printable ASCII only, where each character of a monospaced font takes one advance. A
// tab fails because its width depends on its column; wide and combining characters fail too.
bool CodeTextLayout::isSingleCell(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

void CodeTextLayout::prepare(QTextLayout &layout) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabWidth * m_advance);
    layout.setTextOption(option);
}

int CodeTextLayout::lineCount(const QString &line, qreal width, qreal indent) const
{
    const QString text = shownText(line);
    // A column narrower than one character still shows one character per line.
    width = qMax(width, m_advance);
    // The indent narrows the first line only. With an advance of 8, width 100 and indent 20, first
    // is 80: nine plain characters (72) pass the test below, while ten (80) go through the layout.
    const qreal first = qMax(width - indent, m_advance);
    // One pixel spare: the layout adds up advances with its own rounding.
    if (qreal(text.size()) * m_advance <= first - 1 && isSingleCell(text))
        return 1;

    QTextLayout layout(text, m_font);
    prepare(layout);
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(count == 0 ? first : width);
        ++count;
    }
    layout.endLayout();
    return qMax(1, count);
}

int CodeTextLayout::height(const QString &text, qreal width, qreal indent) const
{
    // Rounded up so that the last line is not clipped: three lines of 17.5 give 52.5, hence 53.
    return int(std::ceil(lineCount(text, width, indent) * m_lineHeight));
}

void CodeTextLayout::draw(QPainter &painter, QPointF origin, qreal width, qreal indent, const QString &line,
                          const QList<QTextLayout::FormatRange> &formats, const QColor &base,
                          qreal clipBottom) const
{
    if (line.isEmpty())
        return;
    width = qMax(width, m_advance);
    const qreal first = qMax(width - indent, m_advance);
    const QString text = shownText(line);
    QTextLayout layout(text, m_font);
    prepare(layout);
    if (isCut(line)) {
        // Colours end where the shown part does; the mark is no code of the line.
        QList<QTextLayout::FormatRange> shown;
        shown.reserve(formats.size() + 1);
        // A range that starts past the cut is dropped and one that crosses it is shortened:
        // starting 3 before the cut with length 10, it keeps 3.
        for (QTextLayout::FormatRange range : formats) {
            if (range.start >= maxLineLength)
                continue;
            range.length = int(qMin<qsizetype>(range.length, maxLineLength - range.start));
            shown.append(range);
        }
        QTextLayout::FormatRange mark;
        mark.start = int(maxLineLength);
        mark.length = int(cutMark.size());
        QColor faint = base;
        faint.setAlphaF(base.alphaF() * 0.6f);
        mark.format.setForeground(faint);
        shown.append(mark);
        layout.setFormats(shown);
    } else {
        layout.setFormats(formats);
    }
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const bool isFirst = line.lineNumber() == 0;
        line.setLineWidth(isFirst ? first : width);
        line.setPosition(QPointF(isFirst ? indent : 0, y));
        // Steps by the same line height that height() multiplies by, not by the height of the
        // laid-out line.
        y += m_lineHeight;
        // Tested after the line is placed, so a line that is only partly above clipBottom is still
        // drawn; the lines after it are never laid out.
        if (origin.y() + y > clipBottom)
            break;
    }
    layout.endLayout();
    painter.save();
    painter.setPen(base);
    layout.draw(&painter, origin);
    painter.restore();
}

// Token starts and lengths must count UTF-16 units of the line, as QTextLayout does.
QList<QTextLayout::FormatRange> CodeTextLayout::formats(std::span<const LineTokenCache::Token> tokens,
                                                        const std::array<QColor, 9> &palette)
{
    std::array<QTextCharFormat, 9> byType;
    for (std::size_t i = 0; i < byType.size(); ++i)
        byType[i].setForeground(palette[i]);
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(qsizetype(tokens.size()));
    for (const LineTokenCache::Token &token : tokens) {
        QTextLayout::FormatRange range;
        range.start = int(token.start);
        range.length = int(token.length);
        // A type index beyond the palette takes the last colour: 12 becomes 8.
        range.format = byType[qMin<std::size_t>(token.typeIndex, byType.size() - 1)];
        ranges.append(range);
    }
    return ranges;
}
