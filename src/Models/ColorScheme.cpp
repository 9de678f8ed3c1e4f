/*
 * Judges a palette by its Window role alone: lightness 127 gives dark, 128 light.
 */
#include "Models/ColorScheme.h"

#include <QtGui/QPalette>

ColorScheme colorSchemeOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}
