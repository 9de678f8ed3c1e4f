/*
 * Turns a decoded theme file into a theme, recording its origin.
 */
#include "Models/Theme.h"

Theme::Theme(const ThemeJSON &json, bool builtIn)
    : id(json.id), name(json.name), version(json.version), colors(json.colors), fonts(json.fonts),
      isBuiltIn(builtIn)
{
}
