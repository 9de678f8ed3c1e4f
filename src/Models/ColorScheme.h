#pragma once

class QPalette;

// Which of a theme's two token sets a widget paints with.
enum class ColorScheme { light, dark };

// Dark when the palette's window colour is dark (lightness below 128). The appearance setting
// installs a light or a dark palette, so the palette a widget has tells its scheme.
ColorScheme colorSchemeOf(const QPalette &palette);
