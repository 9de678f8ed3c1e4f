#include "Views/DesignSystem/WindowTheme.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/ThemeObserver.h"
#include "Views/DesignSystem/ThemePainting.h"

#include "support/PixelProbe.h"
#include "support/TestThemeEngine.h"
#include "support/ThemePrinters.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window as the program makes one: a themed pane filled with the panel surface, shown.
struct ThemedWindow
{
    ThemedWindow()
    {
        window = std::make_unique<QWidget>();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(120, 80);
        pane = new QWidget(window.get());
        pane->setGeometry(10, 10, 60, 40);
        ThemePainting::fillBackground(pane, &ThemeTokens::panel);
    }

    void show()
    {
        window->show();
        QCoreApplication::processEvents();
    }

    QColor paneFill() { return PixelProbe::pixelAt(*pane, QPoint(30, 20)); }

    std::unique_ptr<QWidget> window;
    QWidget *pane;
};

class WindowThemeTest : public testing::Test
{
protected:
    TestThemeEngine theme;
};

// A window shown while the theme is in place gets the engine: its themed widgets paint the
// engine's palette in the engine's scheme, though none of them was handed the engine.
TEST_F(WindowThemeTest, AWindowShownLaterPaintsWithTheEngine)
{
    WindowTheme windowTheme(theme.engine());
    theme->preview(TovikTheme::shoq());
    theme->setColorScheme(ColorScheme::light);

    ThemedWindow later;
    EXPECT_EQ(WindowTheme::engineOf(later.pane), nullptr) << "not shown yet";
    later.show();
    EXPECT_EQ(WindowTheme::engineOf(later.pane), &theme.engine());
    EXPECT_EQ(ThemePainting::tokensOf(later.pane), TovikTheme::shoq().palette.light);
    EXPECT_TRUE(PixelProbe::near(later.paneFill(), TovikTheme::shoq().palette.light.panel));
}

// A window without an engine paints the default tokens, as a widget without one always has.
TEST_F(WindowThemeTest, AWindowWithoutAnEngineKeepsTheDefaultTokens)
{
    ThemedWindow alone;
    alone.show();
    EXPECT_EQ(ThemePainting::tokensOf(alone.pane), ThemeTokens::defaultTokens());
    EXPECT_TRUE(PixelProbe::near(alone.paneFill(), ThemeTokens::defaultTokens().panel));
}

struct DeclaredSchemeCase
{
    const char *name;
    // The colours the window's palette has; they say nothing about the scheme.
    QPalette palette;
    ColorScheme declared;
};

void PrintTo(const DeclaredSchemeCase &row, std::ostream *os) { *os << row.name; }

class WindowThemeDeclaredScheme : public testing::TestWithParam<DeclaredSchemeCase>
{
protected:
    TestThemeEngine theme;
};

// The scheme is the one the engine carries, never read off the palette's colours: a dark scheme
// in a light-coloured palette paints the dark tokens, and the reverse.
TEST_P(WindowThemeDeclaredScheme, WinsOverThePalettesLightness)
{
    const DeclaredSchemeCase &row = GetParam();
    WindowTheme windowTheme(theme.engine());
    theme->setColorScheme(row.declared);
    ThemedWindow window;
    window.window->setPalette(row.palette);
    window.show();
    const ThemeTokens &expected = theme->tokens(row.declared);
    EXPECT_EQ(ThemePainting::schemeOf(window.pane), row.declared);
    EXPECT_EQ(ThemePainting::tokensOf(window.pane), expected);
    EXPECT_TRUE(PixelProbe::near(window.paneFill(), expected.panel));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowThemeDeclaredScheme,
    testing::Values(DeclaredSchemeCase{"dark in a light palette", AppearancePalettes::light(), ColorScheme::dark},
                    DeclaredSchemeCase{"dark in a white palette", QPalette(Qt::white), ColorScheme::dark},
                    DeclaredSchemeCase{"light in a dark palette", AppearancePalettes::dark(), ColorScheme::light},
                    DeclaredSchemeCase{"light in a black palette", QPalette(Qt::black), ColorScheme::light}),
    [](const testing::TestParamInfo<DeclaredSchemeCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A change of scheme or of palette reaches every open window at once, with no event loop turn
// in between, and a window shown afterwards starts in the new state.
TEST_F(WindowThemeTest, ASwitchRestylesEveryOpenWindowAtOnce)
{
    WindowTheme windowTheme(theme.engine());
    ThemedWindow first;
    ThemedWindow second;
    first.show();
    second.show();
    ASSERT_TRUE(PixelProbe::near(first.paneFill(), TovikTheme::dala().palette.dark.panel));

    theme->setColorScheme(ColorScheme::light);
    for (ThemedWindow *window : {&first, &second}) {
        EXPECT_EQ(ThemePainting::schemeOf(window->pane), ColorScheme::light);
        EXPECT_TRUE(PixelProbe::near(window->paneFill(), TovikTheme::dala().palette.light.panel));
    }

    theme->preview(TovikTheme::shoq());
    for (ThemedWindow *window : {&first, &second})
        EXPECT_TRUE(PixelProbe::near(window->paneFill(), TovikTheme::shoq().palette.light.panel));

    theme->setColorScheme(ColorScheme::dark);
    ThemedWindow third;
    third.show();
    for (ThemedWindow *window : {&first, &second, &third})
        EXPECT_TRUE(PixelProbe::near(window->paneFill(), TovikTheme::shoq().palette.dark.panel));
}

// A widget moved into a themed window takes that window's engine.
TEST_F(WindowThemeTest, AWidgetMovedIntoAThemedWindowFollowsIt)
{
    WindowTheme windowTheme(theme.engine());
    theme->preview(TovikTheme::shoq());
    ThemedWindow themed;
    themed.show();
    ThemedWindow other;
    QWidget *pane = other.pane;
    ASSERT_EQ(ThemePainting::tokensOf(pane), ThemeTokens::defaultTokens());
    pane->setParent(themed.window.get());
    pane->setGeometry(70, 10, 40, 40);
    pane->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*pane, QPoint(20, 20)), TovikTheme::shoq().palette.dark.panel));
}


// A label that takes its font from the theme in its observer, as the views do.
struct ThemedLabelFont
{
    explicit ThemedLabelFont(QWidget *parent) : label(new QWidget(parent))
    {
        new ThemeObserver(label, [this] {
            label->setFont(ThemePainting::themeFont(label, &ThemeFonts::body));
            ++told;
        });
    }

    QWidget *label;
    int told = 0;
};

// Built before its window has an engine, a widget gets the theme's font with the user's size once
// the window is shown, and again when the user changes the size.
TEST_F(WindowThemeTest, AFontReadThroughTheWindowFollowsTheEnginesFonts)
{
    WindowTheme windowTheme(theme.engine());
    const QFont defaultFont = ThemePainting::themeFont(static_cast<const ThemeEngine *>(nullptr), &ThemeFonts::body);
    const auto engineFont = [this] { return ThemePainting::themeFont(&theme.engine(), &ThemeFonts::body); };
    ThemedWindow window;
    ThemedLabelFont themed(window.window.get());
    theme->setFontSizeOffset(3);
    ASSERT_NE(engineFont(), defaultFont);
    EXPECT_NE(themed.label->font(), engineFont()) << "no engine before the window is shown";

    window.show();
    EXPECT_EQ(themed.label->font(), engineFont());

    const int toldBefore = themed.told;
    theme->setFontSizeOffset(-2);
    EXPECT_GT(themed.told, toldBefore);
    EXPECT_EQ(themed.label->font(), engineFont());
}

} // namespace
