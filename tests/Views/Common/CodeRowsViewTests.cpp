#include "Views/Common/CodeRowsView.h"

#include "Models/AppearancePalettes.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

qreal luminance(const QColor &color)
{
    auto linear = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

// The theme's one syntax set is made for dark surfaces: its near-white plain text would vanish on
// the light window.
TEST(CodeRowsView, SyntaxColoursStayReadableOnTheLightAndTheDarkWindow)
{
    TestThemeEngine theme;
    CodeRowsView view(&theme.engine());
    const std::array<QColor, 9> themeColors = view.highlighter().palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        setScheme(view, scheme);
        const ThemeTokens &tokens = theme->tokens(scheme);
        const std::array<QColor, 9> colors = view.syntaxColors();
        for (std::size_t i = 0; i < colors.size(); ++i) {
            EXPECT_GE(contrast(colors[i], tokens.window), 3.0) << "token type " << i;
            // Colours that read well already are the theme's own.
            if (contrast(themeColors[i], tokens.window) >= 3.0) {
                EXPECT_EQ(colors[i], themeColors[i]) << "token type " << i;
            }
        }
    }
    setScheme(view, ColorScheme::light);
    EXPECT_EQ(view.syntaxColors()[std::size_t(SyntaxTokenType::plain)], theme->tokens(ColorScheme::light).fg);
    // The keyword keeps its hue when it is darkened.
    const QColor keyword = view.syntaxColors()[std::size_t(SyntaxTokenType::keyword)];
    EXPECT_NEAR(keyword.hsvHue(), themeColors[std::size_t(SyntaxTokenType::keyword)].hsvHue(), 2);
}
