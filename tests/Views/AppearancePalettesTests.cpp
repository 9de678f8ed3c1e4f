/*
 * Checks that the light palette matches Fusion's standard one colour for colour, and that
 * colorSchemeOf recognises the palettes built for light and dark.
 */
#include "Models/AppearancePalettes.h"

#include "support/ThemePrinters.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(AppearancePalettes, LightIsFusionsStandardPalette)
{
    // The factory returns null for a style it doesn't know; otherwise the caller owns the result,
    // hence the unique_ptr.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
    ASSERT_NE(fusion, nullptr);
    const QPalette standard = fusion->standardPalette();
    const QPalette light = AppearancePalettes::light();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // NColorRoles is the number of roles and not a role itself, so the loop stops before it.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = QPalette::ColorRole(role);
            EXPECT_EQ(light.color(group, r).rgba(), standard.color(group, r).rgba()) << "group " << group << " role " << role;
        }
    }
}

TEST(AppearancePalettes, SchemesReadBackAsThemselves)
{
    EXPECT_EQ(colorSchemeOf(AppearancePalettes::light()), ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(AppearancePalettes::dark()), ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(AppearancePalettes::forScheme(ColorScheme::dark)), ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(AppearancePalettes::forScheme(ColorScheme::light)), ColorScheme::light);
    // Text stays readable on the dark window.
    const QPalette dark = AppearancePalettes::dark();
    // Lightness runs from 0 to 255, so the text must be over half the range lighter than its
    // background: 200 on 50 passes with 150, 170 on 50 fails with 120.
    EXPECT_GT(dark.color(QPalette::WindowText).lightness() - dark.color(QPalette::Window).lightness(), 128);
    EXPECT_GT(dark.color(QPalette::Text).lightness() - dark.color(QPalette::Base).lightness(), 128);
}

} // namespace
