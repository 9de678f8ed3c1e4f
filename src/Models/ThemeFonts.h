#pragma once

#include "Models/ThemeFont.h"

// The five text roles of a theme.
struct ThemeFonts
{
    ThemeFont heading;
    ThemeFont body;
    ThemeFont caption;
    ThemeFont monospaced;
    ThemeFont commitMessage;

    friend bool operator==(const ThemeFonts &, const ThemeFonts &) = default;

    // What a theme without fonts uses: 13 for every role but the 11 of captions, the heading
    // semibold, the monospaced role in the monospaced design, no family anywhere.
    static const ThemeFonts &defaults();

    // All five roles required.
    static ThemeFonts read(const ThemeJsonReader &fonts);
};
