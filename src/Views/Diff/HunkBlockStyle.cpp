#include "Views/Diff/HunkBlockStyle.h"

#include "Views/Common/CodeRowsView.h"

#include <QtGui/QFontMetricsF>

#include <cmath>

HunkBlockStyle HunkBlockStyle::make(const CodeRowsView &view)
{
    const QFont codeFont = view.highlighter().highlight(QString(), SourceLanguage::unknown).font;
    HunkBlockStyle style;
    style.captionFont = view.captionFont();
    style.numberFont = view.monospacedFont();
    style.code = CodeTextLayout(codeFont);

    const QFontMetricsF caption(style.captionFont);
    style.captionLineHeight = caption.height();
    const QFontMetricsF number(style.numberFont);
    style.numberLineHeight = number.height();
    style.digitAdvance = 0;
    style.numberAscent = number.ascent();
    style.markerAdvance = number.horizontalAdvance(u'+');
    // Digits share one width in a fixed-pitch font; the widest stands for all where they do not.
    for (const QChar digit : QStringLiteral("0123456789"))
        style.digitAdvance = qMax(style.digitAdvance, number.horizontalAdvance(digit));
    style.codeAscent = QFontMetricsF(codeFont).ascent();
    return style;
}

int HunkBlockStyle::numberColumnWidth(int base, int gap, qint64 largest) const
{
    int digits = 1;
    for (qint64 rest = qMax<qint64>(0, largest) / 10; rest > 0; rest /= 10)
        ++digits;
    return qMax(base, int(std::ceil(digits * digitAdvance)) + gap);
}

qreal HunkBlockStyle::firstLineTop(const QRect &row) const
{
    const qreal line = code.lineHeight();
    const qreal block = row.height() < 2 * line ? line : row.height();
    return row.top() + qMax<qreal>(0, (row.height() - block) / 2);
}

qreal HunkBlockStyle::numberBaseline(const QRect &row) const
{
    // Never above the row: a number taller than a line of code starts at the row's top.
    const qreal top = qMax<qreal>(row.top(), firstLineTop(row) + (code.lineHeight() - numberLineHeight) / 2);
    return top + numberAscent;
}
