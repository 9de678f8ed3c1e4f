/*
 * Checks that lists of code rows follow the theme of their window, in fonts, row heights and
 * syntax colours. The font test is run for each kind of list: a case supplies a function that
 * makes a filled list and one that reads its style, and the test compares fonts and heights before
 * and after theme changes. The colour test measures the contrast of each syntax colour against the
 * window colour in both schemes, using the luminance helpers here.
 */
#include "Views/Common/CodeRowsView.h"

#include "Models/AppearancePalettes.h"
#include "Models/ThemeFonts.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Diff/HunkListView.h"
#include "support/DiffSamples.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Relative luminance, from 0 for black to 1 for white. The channels are made linear before they
// are weighted, as their stored values are gamma encoded.
qreal luminance(const QColor &color)
{
    auto linear = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, and black on white gives 1.05 / 0.05 = 21. The added 0.05 also keeps the divisor above
// zero.
qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// Delivers what is already queued, then runs the event loop once, so that a pending layout is done
// before anything is measured.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A list of code rows and the fonts its rows are drawn with.
struct RowsCase
{
    const char *name;
    std::function<std::unique_ptr<CodeRowsView>()> make;
    // Casts the view down to its real class, so it may only be given a view from the same case's
    // make.
    std::function<HunkBlockStyle(const CodeRowsView &)> style;
    friend void PrintTo(const RowsCase &rows, std::ostream *out) { *out << rows.name; }
};

class CodeRowsFonts : public testing::TestWithParam<RowsCase> {};

} // namespace

// A list is made before its window has a theme, so it starts with the default fonts: when the
// window gets the theme, and again when the user changes the font size, its rows take the theme's
// fonts and are measured again.
TEST_P(CodeRowsFonts, RowsTakeTheFontsOfTheirWindowsThemeAndAreMeasuredAgain)
{
    TestThemeEngine theme;
    // Enlarges the theme's fonts before the list sees them, so that taking them over must change
    // the row height.
    theme->setFontSizeOffset(6);
    const std::unique_ptr<CodeRowsView> view = GetParam().make();
    view->resize(600, 400);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    settle();
    // Forces a fresh layout and lets events run on both sides of it, then measures the first row.
    // The list needs at least one row for this.
    const auto rowHeight = [&view] {
        settle();
        view->doItemsLayout();
        settle();
        return view->visualRect(view->model()->index(0, 0)).height();
    };
    const int defaultHeight = rowHeight();
    // Without a real height to start from, the comparisons below would mean nothing.
    ASSERT_GT(defaultHeight, 0);

    WindowTheme::attach(view.get(), &theme.engine());
    const auto expectThemeFonts = [&] {
        const HunkBlockStyle style = GetParam().style(*view);
        EXPECT_EQ(style.numberFont, ThemePainting::themeFont(&theme.engine(), &ThemeFonts::monospaced, true));
        EXPECT_EQ(style.captionFont, ThemePainting::themeFont(&theme.engine(), &ThemeFonts::caption, false));
    };
    expectThemeFonts();
    const int largeHeight = rowHeight();
    EXPECT_GT(largeHeight, defaultHeight);

    // The last height is compared with the large one and not with the first, because the theme's
    // normal fonts need not be as tall as the defaults.
    theme->setFontSizeOffset(0);
    expectThemeFonts();
    EXPECT_LT(rowHeight(), largeHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CodeRowsFonts,
    testing::Values(RowsCase{"hunk_list",
                             [] {
                                 auto view = std::make_unique<HunkListView>();
                                 view->setFile(DiffSamples::twoHunks(), SourceLanguage::swift);
                                 return std::unique_ptr<CodeRowsView>(std::move(view));
                             },
                             [](const CodeRowsView &view) { return static_cast<const HunkListView &>(view).blockStyle(); }},
                    RowsCase{"file_rows",
                             [] {
                                 auto view = std::make_unique<FileRowsView>();
                                 view->setLines(FileTextModel::Lines::index(u"let a = 1\n"_s), SourceLanguage::swift);
                                 return std::unique_ptr<CodeRowsView>(std::move(view));
                             },
                             [](const CodeRowsView &view) { return static_cast<const FileRowsView &>(view).rowStyle(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The theme's one syntax set is made for dark surfaces: its near-white plain text would vanish on
// the light window.
TEST(CodeRowsView, SyntaxColoursStayReadableOnTheLightAndTheDarkWindow)
{
    TestThemeEngine theme;
    CodeRowsView view;
    WindowTheme::attach(&view, &theme.engine());
    // The theme's own colours, read once as the reference for both schemes.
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
    // The loop ends on the dark scheme, so the light one is set again before its colours are read.
    setScheme(view, ColorScheme::light);
    EXPECT_EQ(view.syntaxColors()[std::size_t(SyntaxTokenType::plain)], theme->tokens(ColorScheme::light).fg);
    // The keyword keeps its hue when it is darkened.
    const QColor keyword = view.syntaxColors()[std::size_t(SyntaxTokenType::keyword)];
    // Hue is in degrees; a difference of up to 2 leaves room for rounding in the colour channels.
    EXPECT_NEAR(keyword.hsvHue(), themeColors[std::size_t(SyntaxTokenType::keyword)].hsvHue(), 2);
}
