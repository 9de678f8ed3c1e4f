/*
 * Checks a selectable card that previews a theme as a strip of colour stripes above its name. The
 * fixture builds cards of a known size and counts calls to their selection callback, so tests can
 * probe exact pixels and compare them with colours worked out from the theme's tokens. Hover is
 * driven by events sent directly to the card, and clicks by QTest. Selection is state that the
 * card displays and reports, while a click just notifies the callback.
 */
#include "Views/DesignSystem/ThemeCardView.h"

#include "Views/DesignSystem/ThemePainting.h"

#include "support/PixelProbe.h"

#include <QtTest/QTest>

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PixelProbe::blended;
using PixelProbe::near;
using PixelProbe::pixelAt;
using ThemePainting::withOpacity;

namespace {

// A card 8 + 7 × 20 + 8 wide, so every stripe is 20 pixels.
class ThemeCardViewTest : public testing::Test
{
protected:
    std::unique_ptr<ThemeCardView> card(const TovikTheme &theme, ColorScheme mode, bool selected)
    {
        // The callback captures the fixture, so the card must not outlive it; the tests keep the
        // returned pointer in a local variable, which ends first.
        auto view = std::make_unique<ThemeCardView>(theme, mode, selected, [this] { ++selections; });
        view->resize(156, view->sizeHint().height());
        return view;
    }

    // Middle of stripe i, half way down the strip.
    static QPoint stripe(int i) { return {8 + 20 * i + 10, 8 + 16}; }

    // GoogleTest creates a fresh fixture for each test, so the count starts at zero without a
    // reset.
    int selections = 0;
};

TEST_F(ThemeCardViewTest, SwatchesAreAccentPanelForegroundThenTheLanes)
{
    const ThemeTokens &tokens = TovikTheme::aqsaray().palette.dark;
    QList<QColor> expected{tokens.accent, tokens.panel, tokens.fg};
    expected.append(tokens.lanes);
    EXPECT_EQ(ThemeCardView::swatchColors(tokens), expected);
    // Three fixed colours plus four lanes. The 20-pixel stripe width used by the fixture depends
    // on this total.
    EXPECT_EQ(expected.size(), 7);

    // A copy, so clearing the lanes leaves the theme's own tokens untouched.
    ThemeTokens noLanes = tokens;
    noLanes.lanes.clear();
    EXPECT_EQ(ThemeCardView::swatchColors(noLanes), (QList<QColor>{tokens.accent, tokens.panel, tokens.fg}));
}

TEST_F(ThemeCardViewTest, DrawsSevenEqualStripesInThePaletteOfItsMode)
{
    for (const ColorScheme mode : {ColorScheme::dark, ColorScheme::light}) {
        const auto view = card(TovikTheme::koke(), mode, false);
        const ThemeTokens &tokens =
            mode == ColorScheme::dark ? TovikTheme::koke().palette.dark : TovikTheme::koke().palette.light;
        const QList<QColor> swatches = ThemeCardView::swatchColors(tokens);
        for (int i = 0; i < swatches.size(); ++i) {
            EXPECT_TRUE(near(pixelAt(*view, stripe(i)), swatches.at(i))) << "stripe " << i;
            // Both ends of each stripe: equal widths, no seam.
            EXPECT_TRUE(near(pixelAt(*view, stripe(i) + QPoint(-9, 0)), swatches.at(i))) << "stripe " << i;
            // Stripe 0 covers x 8 to 27 and its middle is 18, so the probes at - 9 and + 9 read x
            // 9 and 27. Stripe 1 starts at 28, so a strip drawn a pixel too narrow would fail
            // here.
            EXPECT_TRUE(near(pixelAt(*view, stripe(i) + QPoint(9, 0)), swatches.at(i))) << "stripe " << i;
        }
        // The second stripe and the card's background are both the panel colour.
        EXPECT_TRUE(near(pixelAt(*view, QPoint(4, view->height() / 2)), tokens.panel));
    }
}

TEST_F(ThemeCardViewTest, HoverTintsOnlyAnUnselectedCard)
{
    const ThemeTokens &tokens = TovikTheme::jailau().palette.light;
    // Inside the 8-pixel side padding, where no text or stripe is drawn, and beyond even the
    // 2-pixel border of a selected card.
    const QPoint background(4, 50);
    const QColor tinted = blended(withOpacity(tokens.accent, 0.06), tokens.panel);

    const auto plain = card(TovikTheme::jailau(), ColorScheme::light, false);
    plain->show();
    // Sent by hand, so the result does not depend on where the real pointer is. The three points
    // are the local, scene and global positions.
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QCoreApplication::sendEvent(plain.get(), &enter);
    EXPECT_TRUE(plain->isHovered());
    EXPECT_TRUE(near(pixelAt(*plain, background), tinted));
    // The 1-pixel stroke border stays.
    EXPECT_TRUE(near(pixelAt(*plain, QPoint(0, 50)), blended(tokens.stroke, tinted)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plain.get(), &leave);
    EXPECT_FALSE(plain->isHovered());
    EXPECT_TRUE(near(pixelAt(*plain, background), tokens.panel));

    const auto selected = card(TovikTheme::jailau(), ColorScheme::light, true);
    selected->show();
    QCoreApplication::sendEvent(selected.get(), &enter);
    // The same enter event must leave a selected card in the plain panel colour.
    EXPECT_TRUE(near(pixelAt(*selected, background), tokens.panel));
    // A 2-pixel accent border.
    EXPECT_TRUE(near(pixelAt(*selected, QPoint(0, 50)), tokens.accent));
    EXPECT_TRUE(near(pixelAt(*selected, QPoint(1, 50)), tokens.accent));
    // The first pixel past the border, which shows that it is exactly two wide.
    EXPECT_TRUE(near(pixelAt(*selected, QPoint(2, 50)), tokens.panel));
}

// The card starts out selected, so this also shows that clicking a selected card still notifies.
// It stays selected after two clicks, so a click does not toggle it; the owner changes the state
// through setSelected().
TEST_F(ThemeCardViewTest, EveryClickCallsOnSelectAndChangesNothingItself)
{
    const auto view = card(TovikTheme::dala(), ColorScheme::dark, true);
    view->show();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(selections, 2);
    EXPECT_TRUE(view->isSelected());
}

TEST_F(ThemeCardViewTest, ReadsItsNameAndSelection)
{
    const auto view = card(TovikTheme::kokBolat(), ColorScheme::dark, false);
    EXPECT_EQ(view->objectName(), u"settings.appearance.theme-card.kok-bolat"_s);
    EXPECT_EQ(view->accessibleName(), u"Kök Bolat"_s);
    EXPECT_EQ(view->accessibleDescription(), u"not selected"_s);
    // The description has to be refreshed by the setter, or a screen reader would keep announcing
    // the old state.
    view->setSelected(true);
    EXPECT_EQ(view->accessibleDescription(), u"selected"_s);
}

TEST_F(ThemeCardViewTest, ALongNameStaysOnOneLine)
{
    // Copied so that the name can be changed without altering the built-in theme.
    TovikTheme theme = TovikTheme::ivoryFrame();
    theme.name = u"A theme name far too long for any card of the grid"_s;
    auto view = std::make_unique<ThemeCardView>(theme, ColorScheme::dark, false, [] {});
    const int height = view->sizeHint().height();
    view->resize(110, height);
    // -1 is QWidget's answer for a height that does not depend on width. A wrapping name would
    // need a real value here.
    EXPECT_EQ(view->heightForWidth(110), -1) << "the height never depends on the name";
    EXPECT_EQ(view->sizeHint().height(), 8 + 32 + 5 + QFontMetrics(ThemeCardView::nameFont()).height() + 8);
}

} // namespace
