/*
 * Tests the themed button on two levels. The style is first asked directly for colours and
 * metrics, row by row from tables, without any widget. Real buttons are then placed on a host of
 * known background, and single pixels of the host are compared with colours worked out from the
 * theme tokens. The fixture fixes the scheme, button size and layout, so the probe points in the
 * tests depend on those numbers. Size hints, focus and clicks are checked on the widgets as well.
 */
#include "Views/DesignSystem/TButton.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/PixelProbe.h"
#include "support/TestThemeEngine.h"

#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PixelProbe::blended;
using PixelProbe::near;
using PixelProbe::pixelAt;
using ThemePainting::withOpacity;

namespace {

// Expected colours are held as functions, not values, so one row can be evaluated against several
// palettes. Lambdas without captures convert to these plain function pointers.
struct ColourCase
{
    TButtonKind kind;
    bool pressed;
    // Each picks its colour out of a token set.
    QColor (*label)(const ThemeTokens &);
    // The only one of the four that the style is asked for together with the pressed flag. Label,
    // border and spinner are requested without it.
    QColor (*fill)(const ThemeTokens &);
    QColor (*border)(const ThemeTokens &);
    QColor (*spinner)(const ThemeTokens &);
};

// On Dala's dark gold the label is the dark one; on Qaghaz's deep light-palette accent, white.
QColor primaryLabel(const ThemeTokens &t)
{
    // The comparison with the tokens is exact, so these fractions must match the button's own, not
    // merely look alike. QColor keeps 16 bits a channel: 0.137 is stored as 8978, while the 8-bit
    // value 35 would be stored as 8995.
    return t == TovikTheme::qaghaz().palette.light ? QColor(Qt::white) : QColor::fromRgbF(0.137f, 0.102f, 0.02f);
}
// Stands for no fill or no border. Equality covers the colour channels too, so another colour with
// zero alpha would not match.
QColor clear(const ThemeTokens &) { return Qt::transparent; }

class TButtonColours : public testing::TestWithParam<ColourCase>
{
};

TEST_P(TButtonColours, FollowTheKindAndThePressedFlagInEveryPalette)
{
    const ColourCase &row = GetParam();
    const TButtonStyle style{row.kind, TButtonSize::regular, std::nullopt, false};
    // Two palettes of different themes: nothing may be taken from a fixed palette.
    for (const ThemeTokens *tokens : {&TovikTheme::dala().palette.dark, &TovikTheme::qaghaz().palette.light}) {
        EXPECT_EQ(style.labelColor(*tokens), row.label(*tokens));
        EXPECT_EQ(style.fillColor(*tokens, row.pressed), row.fill(*tokens));
        EXPECT_EQ(style.borderColor(*tokens), row.border(*tokens));
        EXPECT_EQ(style.spinnerColor(*tokens), row.spinner(*tokens));
    }
}

// Each kind appears released and pressed. A pressed primary button brightens its fill but keeps
// the plain accent as its border, which the shrink test below relies on. Its spinner takes the
// label colour, since an accent spinner would vanish on an accent fill; the other kinds use the
// accent.
INSTANTIATE_TEST_SUITE_P(
    KindsAndPress, TButtonColours,
    testing::Values(
        ColourCase{TButtonKind::primary, false, primaryLabel, [](const ThemeTokens &t) { return t.accent; },
                   [](const ThemeTokens &t) { return t.accent; }, primaryLabel},
        ColourCase{TButtonKind::primary, true, primaryLabel, [](const ThemeTokens &t) { return t.accentBright; },
                   [](const ThemeTokens &t) { return t.accent; }, primaryLabel},
        ColourCase{TButtonKind::secondary, false, [](const ThemeTokens &t) { return t.fg; },
                   [](const ThemeTokens &t) { return t.panel; }, [](const ThemeTokens &t) { return t.stroke; },
                   [](const ThemeTokens &t) { return t.accent; }},
        ColourCase{TButtonKind::secondary, true, [](const ThemeTokens &t) { return t.fg; },
                   [](const ThemeTokens &t) { return t.raised; }, [](const ThemeTokens &t) { return t.stroke; },
                   [](const ThemeTokens &t) { return t.accent; }},
        ColourCase{TButtonKind::ghost, false, [](const ThemeTokens &t) { return t.fg2; }, clear, clear,
                   [](const ThemeTokens &t) { return t.accent; }},
        ColourCase{TButtonKind::ghost, true, [](const ThemeTokens &t) { return t.fg2; },
                   [](const ThemeTokens &t) { return withOpacity(t.accent, 0.06); }, clear,
                   [](const ThemeTokens &t) { return t.accent; }},
        ColourCase{TButtonKind::destructive, false, [](const ThemeTokens &t) { return t.del; }, clear,
                   [](const ThemeTokens &t) { return withOpacity(t.del, 0.35); },
                   [](const ThemeTokens &t) { return t.accent; }},
        ColourCase{TButtonKind::destructive, true, [](const ThemeTokens &t) { return t.del; },
                   [](const ThemeTokens &t) { return withOpacity(t.del, 0.12); },
                   [](const ThemeTokens &t) { return withOpacity(t.del, 0.35); },
                   [](const ThemeTokens &t) { return t.accent; }}));

struct MetricsCase
{
    TButtonKind kind;
    TButtonSize size;
    double fontSize;
    QString weight;
    QMargins padding;
};

class TButtonMetrics : public testing::TestWithParam<MetricsCase>
{
};

TEST_P(TButtonMetrics, FollowTheSizeAndKind)
{
    const MetricsCase &row = GetParam();
    const TButtonStyle style{row.kind, row.size, std::nullopt, false};
    EXPECT_EQ(style.labelFontSize(), row.fontSize);
    EXPECT_EQ(style.labelFontWeight(), row.weight);
    EXPECT_EQ(style.padding(), row.padding);
}

// Margins are listed left, top, right, bottom. Regular padding adds 24 pixels across and 10 down,
// small padding 16 and 6.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TButtonMetrics,
    testing::Values(MetricsCase{TButtonKind::primary, TButtonSize::regular, 12, u"semibold"_s, {12, 5, 12, 5}},
                    MetricsCase{TButtonKind::primary, TButtonSize::small, 11, u"semibold"_s, {8, 3, 8, 3}},
                    MetricsCase{TButtonKind::secondary, TButtonSize::regular, 12, QString(), {12, 5, 12, 5}},
                    MetricsCase{TButtonKind::destructive, TButtonSize::small, 11, QString(), {8, 3, 8, 3}}));

// Buttons on a plain host whose background colour is known.
class TButtonWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        // Attached before any button is added, and the scheme is fixed to dark, because the
        // expected colours come from the dark tokens.
        WindowTheme::attach(&host, &theme.engine());
        setScheme(host, ColorScheme::dark);
        // Makes the host paint its palette's window colour, which the tests read back as the
        // background behind translucent pixels.
        host.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(10, 10, 10, 10);
        // Leaves 180 by 40 pixels inside the margins, room for two buttons of 80 by 30 and the
        // spacing between them.
        host.resize(200, 60);
    }

    // A button with an empty label, so its centre shows only the fill.
    TButton *addButton(TButtonKind kind)
    {
        auto *button = new TButton(QString(), kind, &host);
        // Probe points count on this size: an offset of 15 from the top is mid-height.
        button->setFixedSize(80, 30);
        host.layout()->addWidget(button);
        // Most tests never show the host, so the layout is run now; otherwise the button's
        // geometry would not be set yet when a pixel is picked from it.
        host.layout()->activate();
        return button;
    }

    QColor centreOf(TButton *button)
    {
        // Probes the host, not the button, so translucent parts appear blended with what lies
        // behind them. The button's geometry is already in host coordinates.
        return pixelAt(host, button->geometry().center());
    }

    const ThemeTokens &darkTokens() { return theme->tokens(ColorScheme::dark); }

    // Declared before the host so that it is destroyed after it, and the engine outlives the
    // widgets using it.
    TestThemeEngine theme;
    QWidget host;
};

TEST_F(TButtonWidget, PrimaryFillIsTheAccentAndTheBrightAccentWhilePressed)
{
    TButton *button = addButton(TButtonKind::primary);
    EXPECT_TRUE(near(centreOf(button), darkTokens().accent));
    button->setDown(true);
    EXPECT_TRUE(near(centreOf(button), darkTokens().accentBright));
}

TEST_F(TButtonWidget, DisabledButtonIsDrawnAtReducedOpacityOverItsParent)
{
    TButton *button = addButton(TButtonKind::primary);
    button->setEnabled(false);
    const QColor background = host.palette().color(QPalette::Window);
    // At 0.45 opacity a channel of 200 over a background of 40 comes out as 0.45 * 200 + 0.55 * 40
    // = 112.
    EXPECT_TRUE(near(centreOf(button), blended(withOpacity(darkTokens().accent, 0.45), background)));
}

TEST_F(TButtonWidget, DisabledLoadingButtonIsNotDimmedAndShowsItsSpinner)
{
    TButton *button = addButton(TButtonKind::primary);
    button->setEnabled(false);
    button->setLoading(true);
    // Probed near the left edge because the spinner occupies the centre. Full accent here means
    // the loading state overrides the dimming of a disabled button.
    EXPECT_TRUE(near(pixelAt(host, button->geometry().topLeft() + QPoint(6, 15)), darkTokens().accent));
    auto *spinner = button->findChild<TSpinner *>();
    ASSERT_NE(spinner, nullptr);
    // The host is not shown, so plain isVisible() would be false. This asks whether the spinner
    // would appear if the button did.
    EXPECT_TRUE(spinner->isVisibleTo(button));
    EXPECT_EQ(spinner->geometry().center(), button->rect().center());
    EXPECT_EQ(spinner->color(), TButtonStyle::primaryLabelColor());
}

TEST_F(TButtonWidget, PressedButtonShrinksSlightlyUnlessLoading)
{
    // The scale of 0.99 moves the 80-pixel edge in by 0.4 pixels: the outermost column, the
    // accent border, turns partly transparent over the host's background.
    TButton *button = addButton(TButtonKind::primary);
    // The outermost column at mid-height. Three pixels further in, the probe is past the border
    // and sees the fill.
    const QPoint edge = button->geometry().topLeft() + QPoint(0, 15);
    const QPoint inside = edge + QPoint(3, 0);
    EXPECT_TRUE(near(pixelAt(host, edge), darkTokens().accent));

    button->setDown(true);
    // The wider tolerance makes this check stricter: the edge has to differ from the accent by
    // more than 8 to count as moved.
    EXPECT_FALSE(near(pixelAt(host, edge), darkTokens().accent, 8));
    EXPECT_TRUE(near(pixelAt(host, inside), darkTokens().accentBright));

    button->setLoading(true);
    // If loading released the button, the edge would return to full accent for the wrong reason,
    // so the pressed state is confirmed first.
    ASSERT_TRUE(button->isDown());
    EXPECT_TRUE(near(pixelAt(host, edge), darkTokens().accent)) << "a loading button keeps its scale";
    EXPECT_TRUE(near(pixelAt(host, inside), darkTokens().accentBright)) << "and still shows the pressed fill";
}

TEST_F(TButtonWidget, LoadingKeepsTheSizeOfTheLabelAndChip)
{
    TButton button(u"Clone"_s, TButtonKind::primary);
    button.setKbdHint(u"Ctrl+Return"_s);
    // Measured with label and hint in place. A loading button must keep reserving that room, or
    // the layout around it would jump when work starts and ends.
    const QSize normal = button.sizeHint();
    button.setLoading(true);
    EXPECT_EQ(button.sizeHint(), normal);
    EXPECT_TRUE(button.findChild<TSpinner *>()->isVisibleTo(&button));
    button.setLoading(false);
    EXPECT_FALSE(button.findChild<TSpinner *>()->isVisibleTo(&button));
}

TEST_F(TButtonWidget, OnlyAHintWithTextGetsAChip)
{
    TButton plain(u"Fetch"_s, TButtonKind::secondary);
    TButton empty(u"Fetch"_s, TButtonKind::secondary);
    empty.setKbdHint(QString());
    // A one-letter hint keeps the text narrow, so the check below shows that the chip's 14 pixels
    // are added on top of it.
    TButton hinted(u"Fetch"_s, TButtonKind::secondary);
    hinted.setKbdHint(u"F"_s);
    EXPECT_EQ(empty.sizeHint(), plain.sizeHint()) << "no empty box beside the label";
    // The chip's padding (5 + 5), the spacing (4) before it and its text.
    EXPECT_GT(hinted.sizeHint().width(), plain.sizeHint().width() + 14);
}

TEST_F(TButtonWidget, SmallButtonsAreShorterAndNarrower)
{
    TButton regular(u"Browse..."_s, TButtonKind::ghost);
    TButton small(u"Browse..."_s, TButtonKind::ghost);
    // Label and kind are the same for both, so any difference in the size hint comes from the size
    // setting.
    small.setButtonSize(TButtonSize::small);
    EXPECT_LT(small.sizeHint().width(), regular.sizeHint().width());
    EXPECT_LT(small.sizeHint().height(), regular.sizeHint().height());
}

TEST_F(TButtonWidget, RepaintsInTheNewColoursAfterAPreviewAndAPaletteChange)
{
    // The secondary kind suits this test because its released fill is the panel token itself, with
    // no blending to work out.
    TButton *button = addButton(TButtonKind::secondary);
    ASSERT_TRUE(near(centreOf(button), darkTokens().panel));

    theme->preview(TovikTheme::shoq());
    EXPECT_TRUE(near(centreOf(button), TovikTheme::shoq().palette.dark.panel));

    // The preview is still in force, so the scheme change has to select the light set of the
    // previewed theme, not of the one before it.
    setScheme(host, ColorScheme::light);
    EXPECT_TRUE(near(centreOf(button), TovikTheme::shoq().palette.light.panel));
}

TEST_F(TButtonWidget, WithoutAnEngineItPaintsWithTheDefaultTokens)
{
    // No engine is attached to this window, unlike the fixture's host.
    QWidget bare;
    bare.resize(100, 50);
    auto *button = new TButton(QString(), TButtonKind::primary, &bare);
    button->setGeometry(10, 10, 80, 30);
    // Dala's dark set even under the light palette.
    setScheme(bare, ColorScheme::light);
    EXPECT_TRUE(near(pixelAt(bare, button->geometry().center()), ThemeTokens::defaultTokens().accent));
}

TEST_F(TButtonWidget, KeyboardFocusDrawsARingAndMouseFocusDoesNot)
{
    TButton *first = addButton(TButtonKind::secondary);
    TButton *second = addButton(TButtonKind::secondary);
    // Focus reaches a button only in a shown, active window, so both steps come before the focus
    // requests.
    host.show();
    QApplication::setActiveWindow(&host);
    // One pixel in from the left edge, where the ring lies over the panel fill. That is why the
    // expected colour blends the accent at 0.55 with the panel.
    const QPoint edge = second->geometry().topLeft() + QPoint(1, 15);
    const QColor ring = blended(withOpacity(darkTokens().accent, 0.55), darkTokens().panel);

    // Focus starts on the other button, so the next call really moves it and delivers the Tab
    // reason.
    first->setFocus(Qt::MouseFocusReason);
    second->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(near(pixelAt(host, edge), ring));

    // The button already has focus, so the click brings no new focus event. The ring has to
    // disappear because of the mouse press itself.
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(near(pixelAt(host, edge), darkTokens().panel)) << "a click hides the ring";

    // Focus is dropped first because asking for it again on the focused widget does nothing, and
    // the new reason would never arrive.
    second->clearFocus();
    second->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(near(pixelAt(host, edge), ring));
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(near(pixelAt(host, edge), darkTokens().panel)) << "the ring goes with the focus";
}

TEST_F(TButtonWidget, IsAnOrdinaryPushButton)
{
    TButton *button = addButton(TButtonKind::primary);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button->click();
    EXPECT_EQ(clicks, 1);
    button->setLoading(true);
    // A loading button still emits clicked, so code that must not start the same work twice has to
    // disable the button as well.
    button->click();
    EXPECT_EQ(clicks, 2) << "loading changes the look only";
}

} // namespace
