#pragma once

#include "Models/ThemeTokens.h"

// A catalogue theme's two token sets: dark under a dark colour scheme, light otherwise.
struct ThemePalette
{
    ThemeTokens dark;
    ThemeTokens light;

    friend bool operator==(const ThemePalette &, const ThemePalette &) = default;
};
