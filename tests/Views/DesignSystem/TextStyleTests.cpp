/*
 * Checks how text styles become fonts and how foreground levels become colours. A table pairs a
 * style with its design size and weight, and the expected point size goes through
 * fontSizeFromPoints(), the expected family through the system font database, so the results hold
 * on desktops with different fonts. The colour test builds its own palette and needs no widget.
 */
#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"

#include "Models/ThemeFont.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPalette>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct TextStyleCase
{
    TextStyle style;
    // The design size before conversion; it is not compared with the font directly.
    double size;
    QFont::Weight weight;
};

class TextStyles : public testing::TestWithParam<TextStyleCase> {};

TEST_P(TextStyles, AreTheDesignSizesInPointsOfTheDesktop)
{
    const QFont font = textStyleFont(GetParam().style);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), fontSizeFromPoints(GetParam().size));
    EXPECT_EQ(font.weight(), GetParam().weight);
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

    // The second argument swaps the family for the system's fixed-pitch one and must leave the
    // size alone.
    const QFont mono = textStyleFont(GetParam().style, true);
    EXPECT_EQ(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_DOUBLE_EQ(mono.pointSizeF(), fontSizeFromPoints(GetParam().size));
}

// headline has the size of body and differs by weight, while caption and caption2 share both
// values.
INSTANTIATE_TEST_SUITE_P(Table, TextStyles,
                         testing::Values(TextStyleCase{TextStyle::body, 13, QFont::Normal},
                                         TextStyleCase{TextStyle::callout, 12, QFont::Normal},
                                         TextStyleCase{TextStyle::subheadline, 11, QFont::Normal},
                                         TextStyleCase{TextStyle::caption, 10, QFont::Normal},
                                         TextStyleCase{TextStyle::caption2, 10, QFont::Normal},
                                         TextStyleCase{TextStyle::headline, 13, QFont::DemiBold},
                                         TextStyleCase{TextStyle::title1, 22, QFont::Normal},
                                         TextStyleCase{TextStyle::title2, 17, QFont::Normal},
                                         TextStyleCase{TextStyle::title3, 15, QFont::Normal}));

TEST(ForegroundStyle, FadesTheWindowTextColourByLevel)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(10, 20, 30));
    // A decoy: if the function read Text instead of WindowText, the result would come out red.
    palette.setColor(QPalette::Text, Qt::red);
    const std::vector<std::pair<ForegroundLevel, double>> levels{{ForegroundLevel::primary, 1.0},
                                                                 {ForegroundLevel::secondary, 0.6},
                                                                 {ForegroundLevel::tertiary, 0.35},
                                                                 {ForegroundLevel::quaternary, 0.2}};
    for (const auto &[level, opacity] : levels) {
        const QColor color = foregroundStyle(palette, level);
        // rgb() reports full opacity whatever the alpha, so this compares the hue channels alone
        // and the next check covers the fading.
        EXPECT_EQ(color.rgb(), QColor(10, 20, 30).rgb());
        // The tolerance leaves room for alpha stored in 8 bits, where rounding is off by at most
        // half of 1/255, about 0.00196.
        EXPECT_NEAR(color.alphaF(), opacity, 0.002);
    }
    // A translucent text colour gets fainter still.
    palette.setColor(QPalette::WindowText, QColor(10, 20, 30, 128));
    // The level multiplies the alpha already present: 128 / 255 is about 0.502, times 0.6 about
    // 0.301. Replacing the alpha would give 0.6.
    EXPECT_NEAR(foregroundStyle(palette, ForegroundLevel::secondary).alphaF(), 128 / 255.0 * 0.6, 0.003);
}
