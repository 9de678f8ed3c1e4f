#pragma once

#include "Models/ThemeCategory.h"

#include <span>

// The catalogue as the designers wrote it: colour texts and border opacities, turned into
// ThemeTokens once per theme on first use.
namespace ThemeCatalogueData {

struct PaletteRow
{
    // window, panel, raised, input, fg, fg2, fg3
    const char *surfaces[7];
    // stroke and strokeSoft share one base colour at two opacities.
    const char *borderBase;
    double strokeOpacity;
    double strokeSoftOpacity;
    // accent, accentBright, accentText
    const char *accents[3];
    // add, del, mod, info
    const char *status[4];
    const char *lanes[4];
};

struct ThemeRow
{
    const char *id; // UTF-8, as every text here
    const char *name;
    ThemeCategory category;
    const char *tag;
    PaletteRow dark;
    PaletteRow light;
};

// In display order.
std::span<const ThemeRow> rows();

} // namespace ThemeCatalogueData
