/*
 * Maps theme categories to their raw texts and back. The switch in rawValue is the one place where
 * the texts are written; the reverse lookup and the hash both go through it. The reverse lookup
 * also depends on the full list, so a new category has to be added to the enum, the switch and the
 * list.
 */
#include "Models/ThemeCategory.h"

#include <QtCore/QHashFunctions>

using namespace Qt::StringLiterals;

QString rawValue(ThemeCategory category)
{
    switch (category) {
    case ThemeCategory::signature: return u"signature"_s;
    case ThemeCategory::elegant: return u"elegant"_s;
    case ThemeCategory::energetic: return u"energetic"_s;
    case ThemeCategory::nomad: return u"nomad"_s;
    case ThemeCategory::archival: return u"archival"_s;
    case ThemeCategory::casual: return u"casual"_s;
    case ThemeCategory::colorful: return u"colorful"_s;
    case ThemeCategory::morandi: return u"morandi"_s;
    case ThemeCategory::accessibility: return u"accessibility"_s;
    case ThemeCategory::mecha: return u"mecha"_s;
    case ThemeCategory::cyberpunk: return u"cyberpunk"_s;
    case ThemeCategory::artistic: return u"artistic"_s;
    case ThemeCategory::surprise: return u"surprise"_s;
    case ThemeCategory::inspiredKara: return u"inspired-kara"_s;
    case ThemeCategory::inspiredAkh: return u"inspired-akh"_s;
    case ThemeCategory::inspiredJanar: return u"inspired-janar"_s;
    case ThemeCategory::inspiredJol: return u"inspired-jol"_s;
    }
    // Only a value outside the enum gets here, and it yields a null string.
    return {};
}

std::optional<ThemeCategory> themeCategoryFromRawValue(QStringView text)
{
    // Compares against each listed category, so "inspired-kara" gives inspiredKara, while a
    // category left out of the list could not be found.
    for (ThemeCategory category : allThemeCategories()) {
        if (rawValue(category) == text)
            return category;
    }
    return std::nullopt;
}

const QList<ThemeCategory> &allThemeCategories()
{
    // Built on the first call and shared afterwards, which is why a reference can be returned.
    static const QList<ThemeCategory> all{
        ThemeCategory::signature,    ThemeCategory::elegant,      ThemeCategory::energetic,
        ThemeCategory::nomad,        ThemeCategory::archival,     ThemeCategory::casual,
        ThemeCategory::colorful,     ThemeCategory::morandi,      ThemeCategory::accessibility,
        ThemeCategory::mecha,        ThemeCategory::cyberpunk,    ThemeCategory::artistic,
        ThemeCategory::surprise,     ThemeCategory::inspiredKara, ThemeCategory::inspiredAkh,
        ThemeCategory::inspiredJanar, ThemeCategory::inspiredJol,
    };
    return all;
}

size_t qHash(ThemeCategory category, size_t seed) noexcept { return qHash(rawValue(category), seed); }
