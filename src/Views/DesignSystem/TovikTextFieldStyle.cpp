/*
 * Chooses the border: accent at 0.55 opacity, width 2, when focused; otherwise stroke, width 1.
 */
#include "Views/DesignSystem/TovikTextFieldStyle.h"

#include "Views/DesignSystem/ThemePainting.h"

TovikTextFieldStyle::Border TovikTextFieldStyle::border(const ThemeTokens &tokens, bool focused)
{
    if (focused)
        return {ThemePainting::withOpacity(tokens.accent, 0.55), 2};
    return {tokens.stroke, 1};
}
