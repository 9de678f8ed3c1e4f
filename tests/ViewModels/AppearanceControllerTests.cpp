/*
 * Checks how AppearanceController turns a saved appearance value and the desktop's colour scheme
 * into the application palette and the theme engine's scheme. A table of cases runs from the
 * stored preference through applySavedAppearance to the palette; two more tests call apply
 * directly and then change the desktop or do without one. The palette is shared by the whole
 * application, so the fixture installs a known one before each test and restores the old one
 * afterwards.
 */
#include "ViewModels/AppearanceController.h"

#include "Models/AppearancePalettes.h"
#include "Services/Preferences.h"

#include "support/FakeDesktopSettings.h"
#include "support/TestThemeEngine.h"
#include "support/ThemePrinters.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A dark window colour no other palette here has: the palette the application "started" with.
const QColor kStartWindow(0x20, 0x40, 0x30);

// An unset stored value means that the key is not written, which is a different case from an empty
// string. An unset desktop value stands for a desktop that states no preference.
struct ApplyCase
{
    const char *name;
    std::optional<QString> stored;
    std::optional<ColorScheme> desktop;
    // Nothing: the start palette.
    std::optional<ColorScheme> expected;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name in place of
// the raw bytes.
void PrintTo(const ApplyCase &row, std::ostream *os) { *os << row.name; }

class AppearanceApply : public testing::TestWithParam<ApplyCase>
{
protected:
    void SetUp() override
    {
        original = QGuiApplication::palette();
        // This must come before the controller is built, since system mode without a desktop
        // preference is expected to lead back to this palette.
        QGuiApplication::setPalette(QPalette(QColor(0xd0, 0xd0, 0xd0), kStartWindow));
        controller = std::make_unique<AppearanceController>(&desktop, &theme.engine());
    }

    void TearDown() override
    {
        // The controller goes first, so it is no longer alive when the palette changes back.
        controller.reset();
        QGuiApplication::setPalette(original);
    }

    static QColor window() { return QGuiApplication::palette().color(QPalette::Window); }

    // Declaration order matters below: dir must exist before preferences takes a path in it, and
    // desktop and theme must outlive the controller that points to them.
    QPalette original;
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(u"Tovik.ini"_s)};
    FakeDesktopSettings desktop;
    TestThemeEngine theme;
    std::unique_ptr<AppearanceController> controller;
};

TEST_P(AppearanceApply, MapsTheStoredValueAndTheDesktop)
{
    const ApplyCase &row = GetParam();
    if (row.stored)
        preferences.setValue(u"appearance"_s, *row.stored);
    desktop.setColorScheme(row.desktop);
    // The engine is told the scheme, from the other one; the start palette, which comes with
    // none, counts as dark by its window colour.
    const ColorScheme expected = row.expected.value_or(ColorScheme::dark);
    // Starting from the opposite scheme makes the later check fail if the engine is never told.
    theme->setColorScheme(expected == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
    applySavedAppearance(preferences, *controller);
    if (row.expected)
        EXPECT_EQ(window(), AppearancePalettes::forScheme(*row.expected).color(QPalette::Window));
    else
        EXPECT_EQ(window(), kStartWindow);
    EXPECT_EQ(theme->colorScheme(), expected);
    // The stored text is reported unchanged, so "Dark" stays "Dark" although it acts like system
    // mode; an absent key reads as "system".
    EXPECT_EQ(controller->appliedValue(), row.stored.value_or(u"system"_s));
}

// Only the exact lower-case words force a scheme. Other text follows the desktop, so "Dark" over a
// light desktop gives light.
INSTANTIATE_TEST_SUITE_P(
    Rows, AppearanceApply,
    testing::Values(ApplyCase{"light over a dark desktop", u"light"_s, ColorScheme::dark, ColorScheme::light},
                    ApplyCase{"dark over a light desktop", u"dark"_s, ColorScheme::light, ColorScheme::dark},
                    ApplyCase{"Dark is not dark", u"Dark"_s, ColorScheme::light, ColorScheme::light},
                    ApplyCase{"LIGHT is not light", u"LIGHT"_s, ColorScheme::dark, ColorScheme::dark},
                    ApplyCase{"empty follows the desktop", u""_s, ColorScheme::dark, ColorScheme::dark},
                    ApplyCase{"system follows a dark desktop", u"system"_s, ColorScheme::dark, ColorScheme::dark},
                    ApplyCase{"system without a desktop preference", u"system"_s, std::nullopt, std::nullopt},
                    ApplyCase{"absent follows the desktop", std::nullopt, ColorScheme::light, ColorScheme::light},
                    ApplyCase{"absent without a desktop preference", std::nullopt, std::nullopt, std::nullopt}));

// As a TEST_F on a parameterized fixture this runs once and must not call GetParam().
TEST_F(AppearanceApply, ADesktopChangeSwitchesOnlyInSystemMode)
{
    desktop.setColorScheme(ColorScheme::light);
    controller->apply(u"system"_s);
    ASSERT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::light);
    desktop.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::dark);

    controller->apply(u"light"_s);
    // The desktop was already dark, so going to light and back gives two real changes and ends
    // opposite to the forced scheme.
    desktop.setColorScheme(ColorScheme::light);
    desktop.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::light) << "forced light stays";

    controller->apply(u"dark"_s);
    desktop.setColorScheme(ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::dark) << "forced dark stays";

    controller->apply(u"system"_s);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::light);
    // Another desktop setting changes nothing.
    desktop.set(u"org.gnome.desktop.interface"_s, u"enable-animations"_s, false);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::light);
}

// The start palette and the dark palette both count as dark, so the last check compares the exact
// window colour; the scheme alone could not tell them apart.
TEST_F(AppearanceApply, WithoutADesktopSourceSystemRestoresTheStartPalette)
{
    AppearanceController alone(nullptr);
    alone.apply(u"dark"_s);
    EXPECT_EQ(colorSchemeOf(QGuiApplication::palette()), ColorScheme::dark);
    alone.apply(u"system"_s);
    EXPECT_EQ(window(), kStartWindow);
}

} // namespace
