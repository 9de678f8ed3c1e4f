#pragma once

class QPalette;

// Which of a theme's two token sets a widget paints with.
enum class ColorScheme { light, dark };

// The dynamic property a window (or a widget standing for one) carries its scheme in, as the int
// of a ColorScheme. Painters read it through their window; nothing reads it from colours.
inline constexpr char colorSchemeProperty[] = "tovikColorScheme";

// Dark when the palette's window colour is dark (lightness below 128). Only for a palette that
// comes with no scheme of its own: the one the platform gave the application at start.
ColorScheme colorSchemeOf(const QPalette &palette);
