/*
 * Checks how a theme's font description becomes a QFont: its weight name, its design or explicit
 * family, and its size. The size counts logical pixels at 96 to the inch while Qt wants points at
 * 72, so it is multiplied by 0.75.
 */
#include "Models/ThemeFont.h"

#include "support/QtPrinters.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FontCase
{
    const char *label;
    // The initialisers below give size, weight name, design and an optional family, in that order.
    ThemeFont font;
    // Null: the general system font's family. The system fonts are asked for only once the
    // application exists, so the fixed font is named by kFixedFamily.
    QString family;
    QFont::Weight weight;
    double pointSize;
};

void PrintTo(const FontCase &row, std::ostream *os) { *os << row.label; }

const QString kFixedFamily = u"<the system's fixed font>"_s;

class ThemeFontConversion : public testing::TestWithParam<FontCase> {};

TEST_P(ThemeFontConversion, GivesFamilyWeightAndSize)
{
    const QFont font = GetParam().font.font();
    QString family = GetParam().family;
    // Tests for null and not for empty: the row "empty family counts" expects a family that is
    // empty but not null, and isEmpty() would replace it with the general font.
    if (family.isNull())
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    else if (family == kFixedFamily)
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(font.family(), family);
    EXPECT_EQ(font.weight(), GetParam().weight);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), GetParam().pointSize);
}


// Sizes follow from the 0.75 factor: 13 gives 9.75, 11 gives 8.25 and 16 gives 12. Weight names
// are matched by case, so "Bold" falls back to normal just as the unknown "heavy" does. A family
// that is set wins over the design, even when it is empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThemeFontConversion,
    testing::Values(
        FontCase{"default regular", {13, u"regular"_s, u"default"_s, {}}, {}, QFont::Normal, 9.75},
        FontCase{"bold", {13, u"bold"_s, u"default"_s, {}}, {}, QFont::Bold, 9.75},
        FontCase{"semibold", {13, u"semibold"_s, u"default"_s, {}}, {}, QFont::DemiBold, 9.75},
        FontCase{"medium", {11, u"medium"_s, u"default"_s, {}}, {}, QFont::Medium, 8.25},
        FontCase{"light", {16, u"light"_s, u"default"_s, {}}, {}, QFont::Light, 12},
        FontCase{"Bold is regular", {13, u"Bold"_s, u"default"_s, {}}, {}, QFont::Normal, 9.75},
        FontCase{"heavy is regular", {13, u"heavy"_s, u"default"_s, {}}, {}, QFont::Normal, 9.75},
        FontCase{"rounded is the general font", {13, u"regular"_s, u"rounded"_s, {}}, {}, QFont::Normal, 9.75},
        FontCase{"monospaced", {13, u"regular"_s, u"monospaced"_s, {}}, kFixedFamily, QFont::Normal, 9.75},
        FontCase{"serif", {13, u"regular"_s, u"serif"_s, {}}, u"serif"_s, QFont::Normal, 9.75},
        FontCase{"family wins over design", {13, u"bold"_s, u"serif"_s, u"DejaVu Sans"_s}, u"DejaVu Sans"_s,
                 QFont::Bold, 9.75},
        FontCase{"empty family counts", {13, u"regular"_s, u"monospaced"_s, u""_s}, u""_s, QFont::Normal, 9.75}));

TEST(ThemeFontConversion, SerifAsksForASerifFace)
{
    // The hint steers Qt to a serif substitute where no family is actually called "serif".
    EXPECT_EQ(ThemeFont({13, u"regular"_s, u"serif"_s, {}}).font().styleHint(), QFont::Serif);
}

TEST(ThemeFontConversion, SizesAreLogicalPixels)
{
    EXPECT_DOUBLE_EQ(fontSizeFromPoints(13), 9.75);
    EXPECT_DOUBLE_EQ(fontSizeFromPoints(96), 72);
}

} // namespace
