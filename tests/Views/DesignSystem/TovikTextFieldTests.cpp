/*
 * Checks the border of the text field, first as the plain rule that picks its colour and width,
 * then as pixels of two real fields in a themed window. Focus, the previewed theme and the
 * window's scheme are changed in turn, and the field's left edge is probed after each change. The
 * expected colours are worked out from the engine's tokens by blending, because a probe sees the
 * translucent border already mixed with the fill below it.
 */
#include "Views/DesignSystem/TovikTextField.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/TovikTextFieldStyle.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/PixelProbe.h"
#include "support/TestThemeEngine.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PixelProbe::blended;
using PixelProbe::near;
using PixelProbe::pixelAt;
using ThemePainting::withOpacity;

namespace {

TEST(TovikTextFieldStyle, BorderIsAHairlineOrAnAccentRing)
{
    const ThemeTokens &tokens = TovikTheme::janar().palette.light;
    // The second argument says whether the field has focus; the number in the result is the
    // border's width in pixels.
    EXPECT_EQ(TovikTextFieldStyle::border(tokens, false), (TovikTextFieldStyle::Border{tokens.stroke, 1}));
    EXPECT_EQ(TovikTextFieldStyle::border(tokens, true),
              (TovikTextFieldStyle::Border{withOpacity(tokens.accent, 0.55), 2}));
}

class TovikTextFieldWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        WindowTheme::attach(&window, &theme.engine());
        // Fixes the scheme so that the dark tokens the helpers read are the ones the fields paint
        // with.
        setScheme(window, ColorScheme::dark);
        auto *layout = new QVBoxLayout(&window);
        first = new TovikTextField(&window);
        second = new TovikTextField(&window);
        first->setText(u"feature/login"_s);
        layout->addWidget(first);
        layout->addWidget(second);
        window.resize(240, 100);
        window.show();
        // A widget has keyboard focus only while its window is the active one, so without this
        // hasFocus() would stay false.
        QApplication::setActiveWindow(&window);
        // Activation focuses the first field; the tests start with none focused.
        if (QWidget *focused = window.focusWidget())
            focused->clearFocus();
    }

    // Left edge, half way down: inside a 1-pixel border, on a 2-pixel ring.
    QColor edgeOf(TovikTextField *field) { return pixelAt(*field, QPoint(1, field->height() / 2)); }

    // Asked of the engine on each call, so it gives the tokens of the theme in force at that
    // moment.
    const ThemeTokens &tokens() { return theme->tokens(ColorScheme::dark); }
    QColor ring() { return blended(withOpacity(tokens().accent, 0.55), tokens().input); }

    TestThemeEngine theme;
    QWidget window;
    TovikTextField *first = nullptr;
    TovikTextField *second = nullptr;
};

TEST_F(TovikTextFieldWidget, FocusTurnsTheBorderIntoARingInsideTheSameBounds)
{
    // Taken before the focus change: a ring that took its extra pixel from the layout would alter
    // one of these and make the form jump.
    const QRect geometry = first->geometry();
    const QSize hint = first->sizeHint();
    EXPECT_TRUE(near(edgeOf(first), tokens().input));
    // The outermost pixel column carries the 1-pixel border, while the column next to it already
    // shows the fill.
    EXPECT_TRUE(near(pixelAt(*first, QPoint(0, first->height() / 2)), blended(tokens().stroke, tokens().input)));

    first->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(near(edgeOf(first), ring()));
    EXPECT_EQ(first->geometry(), geometry);
    EXPECT_EQ(first->sizeHint(), hint);
}

TEST_F(TovikTextFieldWidget, MovingFocusMovesTheRing)
{
    first->setFocus(Qt::MouseFocusReason);
    second->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(near(edgeOf(first), tokens().input));
    EXPECT_TRUE(near(edgeOf(second), ring()));
}

TEST_F(TovikTextFieldWidget, FollowsAPreviewAndThePalette)
{
    // Expected values come straight from the theme here, not through tokens(), so the test would
    // also notice an engine that ignored the preview.
    theme->preview(TovikTheme::shoq());
    EXPECT_TRUE(near(edgeOf(first), TovikTheme::shoq().palette.dark.input));
    EXPECT_EQ(first->palette().color(QPalette::Text), TovikTheme::shoq().palette.dark.fg);

    setScheme(window, ColorScheme::light);
    EXPECT_TRUE(near(edgeOf(first), TovikTheme::shoq().palette.light.input));
    EXPECT_EQ(first->palette().color(QPalette::Text), TovikTheme::shoq().palette.light.fg);
}

TEST_F(TovikTextFieldWidget, UsesThirteenPointTextWithItsPadding)
{
    // 13 units at 96 to the inch are 13 × 72 / 96 = 9.75 points.
    EXPECT_DOUBLE_EQ(first->font().pointSizeF(), 9.75);
    EXPECT_EQ(first->textMargins(), QMargins(8, 5, 8, 5));
    // The line edit's built-in frame has to be off, or it would be drawn along with the themed
    // border.
    EXPECT_FALSE(first->hasFrame());
}

} // namespace
