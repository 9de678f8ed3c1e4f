#pragma once

#include "Models/ColorScheme.h"

#include <QtGui/QPalette>

// The two application palettes of the appearance setting, for the standard widgets. Light is
// Fusion's standard palette; dark is Tovik's own. Themed widgets take their token set from the
// scheme the theme engine carries, not from these colours.
namespace AppearancePalettes {

QPalette light();
QPalette dark();
QPalette forScheme(ColorScheme scheme);

} // namespace AppearancePalettes
