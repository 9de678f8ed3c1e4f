/*
 * Hands out one shared copy of the fallback tokens, made on the first call.
 */
#include "Models/ThemeTokens.h"

#include "Models/TovikTheme.h"

const ThemeTokens &ThemeTokens::defaultTokens()
{
    static const ThemeTokens tokens = TovikTheme::dala().palette.dark;
    return tokens;
}
