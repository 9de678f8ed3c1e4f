/*
 * Checks the theme colour, which keeps its text as written and turns it into a QColor on request,
 * and the comparison of whole colour sets. Text and conversion are tested apart because they
 * differ in strictness: two spellings of one colour are unequal as theme colours, yet convert to
 * the same QColor.
 */
#include "Models/ThemeColor.h"
#include "Models/ThemeColors.h"

#include "support/ThemePrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ThemeColor, PutsAHashInFrontAndChangesNothingElse)
{
    EXPECT_EQ(ThemeColor(u"34C759"_s).hex(), u"#34C759"_s);
    EXPECT_EQ(ThemeColor(u"#34C759"_s).hex(), u"#34C759"_s);
    // A text that already starts with a hash gets no second one, and extra hashes are not removed.
    EXPECT_EQ(ThemeColor(u"##34C759"_s).hex(), u"##34C759"_s);
    EXPECT_EQ(ThemeColor(u"ff9500"_s).hex(), u"#ff9500"_s);
    EXPECT_EQ(ThemeColor(u""_s).hex(), u"#"_s);
    EXPECT_EQ(ThemeColor(u"34C759"_s), ThemeColor(u"#34C759"_s));
    EXPECT_NE(ThemeColor(u"#ff9500"_s), ThemeColor(u"#FF9500"_s));
    // Equality tells letter case apart, and the hash is expected to do so too.
    EXPECT_NE(qHash(ThemeColor(u"#ff9500"_s)), qHash(ThemeColor(u"#FF9500"_s)));
}

struct ConversionCase
{
    const char *text;
    QColor expected;
};

void PrintTo(const ConversionCase &row, std::ostream *os) { *os << '"' << row.text << '"'; }

class ThemeColorConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(ThemeColorConversion, ReadsEightCharactersAsRgbaAndElseTheLow24Bits)
{
    EXPECT_EQ(ThemeColor(QString::fromUtf8(GetParam().text)).color(), GetParam().expected);
}

// The count of characters without the outer hashes picks the layout, and the number read from them
// fills it. "#FF3B3026" has eight, so it splits into FF, 3B, 30 and alpha 26. "#123456GG" also has
// eight, but reading stops at G with 0x123456, which splits into 00, 12, 34 and alpha 56.
// "#AABBCCDDEE" has ten, so the low 24 bits, CC DD EE, are used with full alpha. Without valid
// digits the value is 0: transparent for eight characters, opaque black otherwise.
INSTANTIATE_TEST_SUITE_P(Rows, ThemeColorConversion,
                         testing::Values(ConversionCase{"#FF3B3026", QColor::fromRgb(255, 0x3B, 0x30, 0x26)},
                                         ConversionCase{"#34C759", QColor::fromRgb(0x34, 0xC7, 0x59)},
                                         ConversionCase{"#34c759", QColor::fromRgb(0x34, 0xC7, 0x59)},
                                         ConversionCase{"##34C759", QColor::fromRgb(0x34, 0xC7, 0x59)},
                                         ConversionCase{"34C759#", QColor::fromRgb(0x34, 0xC7, 0x59)},
                                         // Not widened: 0xFFF.
                                         ConversionCase{"#FFF", QColor::fromRgb(0, 0x0F, 0xFF)},
                                         ConversionCase{"#00000000", QColor::fromRgb(0, 0, 0, 0)},
                                         ConversionCase{"#GGGGGGGG", QColor::fromRgb(0, 0, 0, 0)},
                                         ConversionCase{"#XYZ", QColor::fromRgb(0, 0, 0)},
                                         ConversionCase{"#", QColor::fromRgb(0, 0, 0)},
                                         ConversionCase{"#AABBCCDDEE", QColor::fromRgb(0xCC, 0xDD, 0xEE)},
                                         // Eight characters, six digits: alpha comes from the low byte.
                                         ConversionCase{"#12345678", QColor::fromRgb(0x12, 0x34, 0x56, 0x78)},
                                         ConversionCase{"#123456GG", QColor::fromRgb(0, 0x12, 0x34, 0x56)}));

ThemeColors sampleColors()
{
    const auto c = [](const char16_t *text) { return ThemeColor(QString::fromUtf16(text)); };
    ThemeColors colors;
    // Two different colours, so that swapping them below really changes the palette.
    colors.graph.lanePalette = {c(u"#007AFF"), c(u"#34C759")};
    colors.syntax.keyword = c(u"#C775D1");
    colors.general.diffDeletionsStat = c(u"#FF3B30");
    return colors;
}

TEST(ThemeColors, CompareEveryGroupAndTheLaneOrder)
{
    const ThemeColors base = sampleColors();
    EXPECT_EQ(ThemeColors(base), base);

    // Each variant starts from a fresh copy and changes one thing, so a failure points at the part
    // the comparison ignored.
    ThemeColors swapped = base;
    std::swap(swapped.graph.lanePalette[0], swapped.graph.lanePalette[1]);
    EXPECT_NE(swapped, base);

    ThemeColors lowerCase = base;
    lowerCase.syntax.keyword = ThemeColor(u"#c775D1"_s);
    EXPECT_NE(lowerCase, base);

    ThemeColors lastField = base;
    // Differs from the sample in the last digit only.
    lastField.general.diffDeletionsStat = ThemeColor(u"#FF3B31"_s);
    EXPECT_NE(lastField, base);

    ThemeColors shorter = base;
    shorter.graph.lanePalette.removeLast();
    EXPECT_NE(shorter, base);
}

} // namespace
