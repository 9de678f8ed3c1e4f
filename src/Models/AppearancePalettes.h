#pragma once

#include "Models/ColorScheme.h"

#include <QtGui/QPalette>

// The two application palettes of the appearance setting. Light is Fusion's standard palette; dark
// is Tovik's own, with a dark window colour so colorSchemeOf reads it as dark. Every widget then
// takes the matching token set.
namespace AppearancePalettes {

QPalette light();
QPalette dark();
QPalette forScheme(ColorScheme scheme);

} // namespace AppearancePalettes
