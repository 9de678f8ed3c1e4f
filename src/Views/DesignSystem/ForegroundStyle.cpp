/*
 * Turns a strength level into a colour by fading the palette's window text colour.
 */
#include "Views/DesignSystem/ForegroundStyle.h"

#include "Views/DesignSystem/ThemePainting.h"

#include <QtGui/QPalette>

QColor foregroundStyle(const QPalette &palette, ForegroundLevel level)
{
    // Starting opaque gives the full text colour for a value that matches no case.
    qreal opacity = 1.0;
    switch (level) {
    case ForegroundLevel::primary:
        opacity = 1.0;
        break;
    case ForegroundLevel::secondary:
        opacity = 0.6;
        break;
    case ForegroundLevel::tertiary:
        opacity = 0.35;
        break;
    case ForegroundLevel::quaternary:
        opacity = 0.2;
        break;
    }
    return ThemePainting::withOpacity(palette.color(QPalette::WindowText), opacity);
}
