#include "Views/Diff/HunkBlockStyle.h"

#include "Models/ThemeFonts.h"
#include "Services/ThemeEngine.h"

#include <QtGui/QFontMetricsF>

HunkBlockStyle HunkBlockStyle::make(const ThemeEngine *engine, const QFont &codeFont)
{
    const ThemeFonts fonts = engine && engine->currentTheme().fonts ? *engine->currentTheme().fonts
                                                                    : ThemeFonts::defaults();
    HunkBlockStyle style;
    style.captionFont = (engine ? engine->resolvedFont(fonts.caption, false) : fonts.caption).font();
    style.numberFont = (engine ? engine->resolvedFont(fonts.monospaced, true) : fonts.monospaced).font();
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
