/*
 * Pins the theme catalogue: its order, ids, categories, texts and chosen colours, and the rules
 * its borders and lanes keep. Some tests walk the whole catalogue, while a table of spot values
 * picks single tokens through small lambdas. The expected values are written out here, so a change
 * to a pinned colour, name or position needs the same change in these tests. The rest covers
 * equality of tokens and themes, the raw text of categories, and the choice of light or dark from
 * a palette's window colour.
 */
#include "Models/ColorScheme.h"
#include "Models/ThemeTokens.h"
#include "Models/TovikTheme.h"

#include "support/ThemePrinters.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtGui/QPalette>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// fromRgb ignores the alpha bits of the number, so 0x0A2B28 gives an opaque colour although its
// top byte is zero.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }

// Builds a translucent colour from an opaque one. QColor stores the opacity as a 16-bit integer,
// so equality compares the rounded value and not the float.
QColor rgbAt(QRgb value, float opacity)
{
    QColor color = QColor::fromRgb(value);
    color.setAlphaF(opacity);
    return color;
}

TEST(TovikThemeCatalogue, HoldsTheThemesInDisplayOrderWithUniqueIds)
{
    const QList<TovikTheme> &themes = TovikTheme::catalogue();
    // The indexed checks below need a filled list, so a wrong size ends the test here.
    ASSERT_EQ(themes.size(), 23);
    EXPECT_EQ(themes.first().id, u"dala"_s);
    EXPECT_EQ(themes.at(1).id, u"kok-bolat"_s);
    EXPECT_EQ(themes.last().id, u"kazakhstan"_s);
    EXPECT_EQ(themes.first(), TovikTheme::dala());
    EXPECT_EQ(themes.last(), TovikTheme::kazakhstan());

    // A set drops duplicates, so two themes with one id would leave fewer than 23 entries.
    QSet<QString> ids;
    for (const TovikTheme &theme : themes) {
        ids.insert(theme.id);
        EXPECT_EQ(theme.palette.dark.lanes.size(), 4) << theme.id.toStdString();
        EXPECT_EQ(theme.palette.light.lanes.size(), 4) << theme.id.toStdString();
    }
    EXPECT_EQ(ids.size(), 23);
}

TEST(TovikThemeCatalogue, CategoriesCarryTheirThemesWithoutRegrouping)
{
    QMap<ThemeCategory, QList<qsizetype>> positions;
    const QList<TovikTheme> &themes = TovikTheme::catalogue();
    // Positions count from 1, so the last theme is 23.
    for (qsizetype i = 0; i < themes.size(); ++i)
        positions[themes.at(i).category].append(i + 1);

    // The signature themes stand first, second and last. Sorting the catalogue by category would
    // break this.
    EXPECT_EQ(positions.value(ThemeCategory::signature), (QList<qsizetype>{1, 2, 23}));
    // The expected counts add up to the whole catalogue: 3 for signature, 2 for each of four
    // categories and 1 for each of the other twelve, so 3 + 8 + 12 = 23.
    for (ThemeCategory category : allThemeCategories()) {
        qsizetype expected = 1;
        if (category == ThemeCategory::signature)
            expected = 3;
        else if (category == ThemeCategory::morandi || category == ThemeCategory::accessibility
                 || category == ThemeCategory::surprise || category == ThemeCategory::mecha)
            expected = 2;
        // value gives an empty list for a category without themes, so the check then fails with a
        // size of 0.
        EXPECT_EQ(positions.value(category).size(), expected) << rawValue(category).toStdString();
    }
}

TEST(TovikThemeCatalogue, NamesAndTagsAreExactUtf8)
{
    EXPECT_EQ(TovikTheme::qara().name, u"Qara Saksaýyl"_s);
    // The name has 13 characters, and "ý" takes two bytes in UTF-8, which makes 14. Text read in
    // the wrong encoding, or with the accent as a separate character, would give another size.
    EXPECT_EQ(TovikTheme::qara().name.toUtf8().size(), 14);
    // U+0131 is the dotless i, written as an escape because it is easily mistaken for a plain i.
    EXPECT_EQ(TovikTheme::jailau().name, u"Ja\u0131lau"_s);
    EXPECT_EQ(TovikTheme::kazakhstan().name, u"Köki Altyn"_s);
    EXPECT_EQ(TovikTheme::dala().tag, u"Petrol teal, brushed gold, hairline ornament \u2014 the steppe"_s);
    for (const TovikTheme &theme : TovikTheme::catalogue())
        EXPECT_TRUE(theme.tag.contains(u'\u2014')) << theme.id.toStdString();
}

TEST(TovikThemeCatalogue, LooksIdsUpByExactText)
{
    // Must stop on null, since the next line dereferences the result of the same kind of lookup.
    ASSERT_NE(TovikTheme::find(u"dala"), nullptr);
    EXPECT_EQ(*TovikTheme::find(u"neo-almaty"), TovikTheme::neoAlmaty());
    // A difference in case, a trailing space or an empty text each gives null, so a lookup neither
    // folds nor trims.
    EXPECT_EQ(TovikTheme::find(u"Dala"), nullptr);
    EXPECT_EQ(TovikTheme::find(u"dala "), nullptr);
    EXPECT_EQ(TovikTheme::find(u""), nullptr);
}

// Names one colour by theme, scheme and token. The theme is held as a function, so it is fetched
// when the row runs and not when the table is built.
struct SpotCase
{
    const char *label;
    std::function<const TovikTheme &()> theme;
    ColorScheme scheme;
    std::function<QColor(const ThemeTokens &)> token;
    QColor expected;
};

void PrintTo(const SpotCase &row, std::ostream *os) { *os << row.label; }

class CatalogueSpotValue : public testing::TestWithParam<SpotCase> {};

TEST_P(CatalogueSpotValue, MatchesTheDesign)
{
    const ThemePalette &palette = GetParam().theme().palette;
    // The row's scheme alone picks the palette; the application's current palette plays no part.
    const ThemeTokens &tokens = GetParam().scheme == ColorScheme::dark ? palette.dark : palette.light;
    EXPECT_EQ(GetParam().token(tokens), GetParam().expected);
}

// Turns a member name into a function, so that rows for different tokens fit one table.
#define TOKEN(field) [](const ThemeTokens &t) { return t.field; }
// Lanes count from 0. value gives an invalid colour for an index past the end, so a short list
// fails the comparison instead of being read out of range.
#define LANE(n) [](const ThemeTokens &t) { return t.lanes.value(n); }

INSTANTIATE_TEST_SUITE_P(
    Rows, CatalogueSpotValue,
    testing::Values(
        SpotCase{"dala dark window", TovikTheme::dala, ColorScheme::dark, TOKEN(window), rgb(0x0A2B28)},
        SpotCase{"dala dark stroke", TovikTheme::dala, ColorScheme::dark, TOKEN(stroke), rgbAt(0xE9CF82, 0.12f)},
        SpotCase{"dala dark strokeSoft", TovikTheme::dala, ColorScheme::dark, TOKEN(strokeSoft),
                 rgbAt(0xE9CF82, 0.25f)},
        SpotCase{"dala dark lane 0", TovikTheme::dala, ColorScheme::dark, LANE(0), rgb(0xD8B155)},
        SpotCase{"dala dark lane 1", TovikTheme::dala, ColorScheme::dark, LANE(1), rgb(0x2FB3A4)},
        SpotCase{"dala dark lane 2", TovikTheme::dala, ColorScheme::dark, LANE(2), rgb(0xC389FF)},
        SpotCase{"dala dark lane 3", TovikTheme::dala, ColorScheme::dark, LANE(3), rgb(0xD46A6A)},
        // Darkened from 0x8A7E58 until it reads on every light surface.
        SpotCase{"dala light fg3", TovikTheme::dala, ColorScheme::light, TOKEN(fg3), rgb(0x665D41)},
        SpotCase{"aiqyn dark stroke", TovikTheme::aiqyn, ColorScheme::dark, TOKEN(stroke), rgbAt(0xFFF6DE, 0.22f)},
        SpotCase{"aiqyn dark strokeSoft", TovikTheme::aiqyn, ColorScheme::dark, TOKEN(strokeSoft),
                 rgbAt(0xFFF6DE, 0.40f)},
        SpotCase{"aiqyn light stroke", TovikTheme::aiqyn, ColorScheme::light, TOKEN(stroke), rgbAt(0x0D0C08, 0.22f)},
        SpotCase{"aiqyn light strokeSoft", TovikTheme::aiqyn, ColorScheme::light, TOKEN(strokeSoft),
                 rgbAt(0x0D0C08, 0.40f)},
        SpotCase{"tun-perde dark stroke", TovikTheme::tunPerde, ColorScheme::dark, TOKEN(stroke),
                 rgbAt(0xC8C8E6, 0.09f)},
        SpotCase{"tun-perde dark strokeSoft", TovikTheme::tunPerde, ColorScheme::dark, TOKEN(strokeSoft),
                 rgbAt(0xC8C8E6, 0.20f)},
        SpotCase{"shoq dark stroke", TovikTheme::shoq, ColorScheme::dark, TOKEN(stroke), rgbAt(0xFF8D3C, 0.12f)},
        SpotCase{"shoq dark strokeSoft", TovikTheme::shoq, ColorScheme::dark, TOKEN(strokeSoft),
                 rgbAt(0xFF8D3C, 0.28f)},
        SpotCase{"shoq dark accent", TovikTheme::shoq, ColorScheme::dark, TOKEN(accent), rgb(0xFF6F3C)},
        SpotCase{"crimson-frame dark last lane", TovikTheme::crimsonFrame, ColorScheme::dark, LANE(3),
                 rgb(0x9D4A5F)},
        // Darkened from 0xB28205 until the HEAD pill reads on the window and a label on the fill.
        SpotCase{"kazakhstan light accent", TovikTheme::kazakhstan, ColorScheme::light, TOKEN(accent),
                 rgb(0x986F04)},
        SpotCase{"kazakhstan light info", TovikTheme::kazakhstan, ColorScheme::light, TOKEN(info), rgb(0x0E5A9A)},
        SpotCase{"kazakhstan light last lane", TovikTheme::kazakhstan, ColorScheme::light, LANE(3),
                 rgb(0xA83A3A)}));

#undef TOKEN
#undef LANE

// The opacities as the designers summed them up apart from the table: most palettes 0.10 and
// 0.22, with these exceptions. A slip in either transcription shows here.
TEST(TovikThemeCatalogue, BordersShareOneBaseAtTheListedOpacities)
{
    // A theme is listed for each palette separately. "shoq" appears here but not under light, so
    // its light borders are held to the default 0.10 and 0.22.
    const QMap<QString, std::pair<float, float>> dark{
        {u"dala"_s, {0.12f, 0.25f}},      {u"kok-bolat"_s, {0.12f, 0.25f}}, {u"shoq"_s, {0.12f, 0.28f}},
        {u"aiqyn"_s, {0.22f, 0.40f}},     {u"tun-perde"_s, {0.09f, 0.20f}}, {u"ivory-frame"_s, {0.12f, 0.25f}},
        {u"neo-almaty"_s, {0.10f, 0.24f}}, {u"fluor"_s, {0.16f, 0.32f}},    {u"kazakhstan"_s, {0.14f, 0.28f}},
    };
    const QMap<QString, std::pair<float, float>> light{
        {u"dala"_s, {0.14f, 0.25f}},
        {u"kok-bolat"_s, {0.12f, 0.22f}},
        {u"aiqyn"_s, {0.22f, 0.40f}},
        {u"fluor"_s, {0.22f, 0.40f}},
    };
    const auto check = [](const TovikTheme &theme, const ThemeTokens &tokens, std::pair<float, float> opacity,
                          const char *palette) {
        // Adds the theme and palette to failures in this scope. The lambda runs for 46 palettes,
        // and the line number alone would not tell them apart.
        SCOPED_TRACE(theme.id.toStdString() + " " + palette);
        QColor stroke = tokens.stroke;
        QColor strokeSoft = tokens.strokeSoft;
        // rgb() gives the colour without its alpha, so this comparison tests the opacity alone.
        EXPECT_EQ(stroke, rgbAt(stroke.rgb(), opacity.first));
        // Built from stroke, not strokeSoft, so it also demands that both share one base. For dala
        // dark that is 0xE9CF82 at 0.12 and then at 0.25.
        EXPECT_EQ(strokeSoft, rgbAt(stroke.rgb(), opacity.second));
        // Every other colour is opaque.
        for (const QColor &color : {tokens.window, tokens.panel, tokens.raised, tokens.input, tokens.fg, tokens.fg2,
                                    tokens.fg3, tokens.accent, tokens.accentBright, tokens.accentText, tokens.add,
                                    tokens.del, tokens.mod, tokens.info})
            EXPECT_EQ(color.alpha(), 255);
        for (const QColor &lane : tokens.lanes)
            EXPECT_EQ(lane.alpha(), 255);
    };
    for (const TovikTheme &theme : TovikTheme::catalogue()) {
        // The second argument of value is used for themes not in the map. "tun-perde" gets 0.09
        // and 0.20 here, then the default pair on the next line.
        check(theme, theme.palette.dark, dark.value(theme.id, {0.10f, 0.22f}), "dark");
        check(theme, theme.palette.light, light.value(theme.id, {0.10f, 0.22f}), "light");
    }
}

TEST(ThemeTokens, DefaultSetIsDalaDark)
{
    EXPECT_EQ(ThemeTokens::defaultTokens(), TovikTheme::dala().palette.dark);
    EXPECT_NE(ThemeTokens::defaultTokens(), TovikTheme::dala().palette.light);
    // Compares addresses: repeated calls must return the same object and not a fresh copy.
    EXPECT_EQ(&ThemeTokens::defaultTokens(), &ThemeTokens::defaultTokens());
}

TEST(ThemeTokens, EqualityComparesEveryColourAndTheLanes)
{
    const ThemeTokens base = TovikTheme::dala().palette.dark;
    const ThemeTokens copy = base;
    EXPECT_EQ(copy, base);

    ThemeTokens thirdLane = base;
    // One step away from 0xC389FF in the last channel, the smallest change that an 8-bit channel
    // can show.
    thirdLane.lanes[2] = rgb(0xC389FE);
    EXPECT_NE(thirdLane, base);

    ThemeTokens moreLanes = base;
    // The first four lanes still match, so a comparison that stopped at the shorter list would
    // miss the fifth.
    moreLanes.lanes.append(base.lanes.first());
    EXPECT_NE(moreLanes, base);

    ThemeTokens alpha = base;
    // Changes the alpha by one step and leaves red, green and blue alone, so equality has to
    // include opacity.
    alpha.info.setAlpha(254);
    EXPECT_NE(alpha, base);

    ThemeTokens lastColour = base;
    lastColour.info = rgb(0x5DB7CA);
    EXPECT_NE(lastColour, base);
}

TEST(TovikTheme, EqualityComparesAllFiveFields)
{
    const TovikTheme dala = TovikTheme::dala();
    TovikTheme renamed = dala;
    // Differs only by a trailing space.
    renamed.name = u"Dala "_s;
    TovikTheme recategorised = dala;
    recategorised.category = ThemeCategory::elegant;
    TovikTheme lighter = dala;
    // Changes a single token two levels down, so equality has to reach into the palettes.
    lighter.palette.light.window = rgb(0xF3ECD9);
    EXPECT_EQ(TovikTheme(dala), dala);
    EXPECT_NE(renamed, dala);
    EXPECT_NE(recategorised, dala);
    EXPECT_NE(lighter, dala);
}

TEST(ThemeCategory, RawValuesInDeclaredOrderAndExactLookup)
{
    QStringList raw;
    for (ThemeCategory category : allThemeCategories())
        raw.append(rawValue(category));
    // The order matters as well as the text, because the list is filled in the order
    // allThemeCategories gives.
    EXPECT_EQ(raw, (QStringList{u"signature"_s, u"elegant"_s, u"energetic"_s, u"nomad"_s, u"archival"_s,
                                u"casual"_s, u"colorful"_s, u"morandi"_s, u"accessibility"_s, u"mecha"_s,
                                u"cyberpunk"_s, u"artistic"_s, u"surprise"_s, u"inspired-kara"_s,
                                u"inspired-akh"_s, u"inspired-janar"_s, u"inspired-jol"_s}));
    // Turning a category into text and back must return the same category, so no two may share a
    // raw value.
    for (ThemeCategory category : allThemeCategories())
        EXPECT_EQ(themeCategoryFromRawValue(rawValue(category)), category);
    EXPECT_EQ(themeCategoryFromRawValue(u"inspired-kara"), ThemeCategory::inspiredKara);
    EXPECT_EQ(themeCategoryFromRawValue(u"Signature"), std::nullopt);
    // The raw text has a hyphen, "inspired-kara", so the enumerator's own spelling must not be
    // accepted.
    EXPECT_EQ(themeCategoryFromRawValue(u"inspiredKara"), std::nullopt);
    EXPECT_EQ(themeCategoryFromRawValue(u""), std::nullopt);
}

struct SchemeCase
{
    const char *label;
    QColor window;
    ColorScheme expected;
};

void PrintTo(const SchemeCase &row, std::ostream *os) { *os << row.label; }

class ColorSchemeOf : public testing::TestWithParam<SchemeCase> {};

TEST_P(ColorSchemeOf, FollowsTheWindowColour)
{
    // Only the window role is set, so the expected scheme has to follow from that colour.
    QPalette palette;
    palette.setColor(QPalette::Window, GetParam().window);
    EXPECT_EQ(colorSchemeOf(palette), GetParam().expected);
}

// The last two rows fix the boundary: grey of lightness 127 is dark and 128 is light. The others
// lie well to either side, such as 0xEFEFEF at 239 and 0x353535 at 53.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColorSchemeOf,
    testing::Values(SchemeCase{"Fusion light window", rgb(0xEFEFEF), ColorScheme::light},
                    SchemeCase{"dark window", rgb(0x353535), ColorScheme::dark},
                    SchemeCase{"Dala dark window", rgb(0x0A2B28), ColorScheme::dark},
                    SchemeCase{"lightness 127", QColor::fromHsl(0, 0, 127), ColorScheme::dark},
                    SchemeCase{"lightness 128", QColor::fromHsl(0, 0, 128), ColorScheme::light}));

} // namespace
