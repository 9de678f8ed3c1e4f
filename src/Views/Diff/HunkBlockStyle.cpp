#include "Views/Diff/HunkBlockStyle.h"

#include "Views/Common/CodeRowsView.h"

#include <QtGui/QFontMetricsF>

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
    style.numberAscent = number.ascent();
    style.markerAdvance = number.horizontalAdvance(u'+');
    style.codeAscent = QFontMetricsF(codeFont).ascent();
    return style;
}
