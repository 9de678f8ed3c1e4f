/*
 * Supplies the five text roles, either the built-in set or one read from a theme file.
 */
#include "Models/ThemeFonts.h"

#include "Models/ThemeJsonReader.h"

using namespace Qt::StringLiterals;

const ThemeFonts &ThemeFonts::defaults()
{
    // Filled by position, in the order of the fields. "regular" and "default" match no special
    // case in ThemeFont, so they end in the normal weight and the general font.
    static const ThemeFonts fonts{
        ThemeFont{13, u"semibold"_s, u"default"_s, std::nullopt},
        ThemeFont{13, u"regular"_s, u"default"_s, std::nullopt},
        ThemeFont{11, u"regular"_s, u"default"_s, std::nullopt},
        ThemeFont{13, u"regular"_s, u"monospaced"_s, std::nullopt},
        ThemeFont{13, u"regular"_s, u"default"_s, std::nullopt},
    };
    return fonts;
}

ThemeFonts ThemeFonts::read(const ThemeJsonReader &f)
{
    return {ThemeFont::read(f.object(u"heading"_s)), ThemeFont::read(f.object(u"body"_s)),
            ThemeFont::read(f.object(u"caption"_s)), ThemeFont::read(f.object(u"monospaced"_s)),
            ThemeFont::read(f.object(u"commitMessage"_s))};
}
