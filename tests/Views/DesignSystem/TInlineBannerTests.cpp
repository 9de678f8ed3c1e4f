/*
 * Checks a banner that shows a symbol, a title and an optional subtitle in the tone of its kind.
 * The parameterised cases fix what a kind stands for through static functions, without building a
 * widget; the fixture tests then cover the accessible name, height, child geometry, painted pixels
 * and text format. Widgets take their height from heightForWidth() before they are measured or
 * painted. The title is the first QLabel child and the subtitle the second, an order that the
 * label lookups depend on.
 */
#include "Views/DesignSystem/TInlineBanner.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/TSymbol.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/PixelProbe.h"
#include "support/TestThemeEngine.h"

#include <QtWidgets/QLabel>

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using PixelProbe::blended;
using PixelProbe::near;
using PixelProbe::pixelAt;
using ThemePainting::withOpacity;

namespace {

struct KindCase
{
    TBannerKind kind;
    QString symbol;
    // Picks the expected token out of a theme, so a row names a role and not a fixed colour. The
    // lambdas in the table capture nothing, which is what lets them convert to this plain function
    // pointer.
    QColor (*tone)(const ThemeTokens &);
    QString spokenName;
};

class TInlineBannerKinds : public testing::TestWithParam<KindCase>
{
};

TEST_P(TInlineBannerKinds, FixSymbolToneAndSpokenName)
{
    const KindCase &row = GetParam();
    const ThemeTokens &tokens = TovikTheme::neoAlmaty().palette.light;
    EXPECT_EQ(TInlineBanner::symbolName(row.kind), row.symbol);
    // Matching names would not reveal a symbol that cannot be drawn, so the name is also looked up
    // in the symbol set.
    EXPECT_TRUE(Symbols::exists(row.symbol));
    EXPECT_EQ(TInlineBanner::toneColor(row.kind, tokens), row.tone(tokens));
    EXPECT_EQ(TInlineBanner::spokenName(row.kind), row.spokenName);
    EXPECT_EQ(TInlineBanner::accessibleNameFor(row.kind, u"Disk full"_s), row.spokenName + u": Disk full"_s);
    // An empty title keeps the colon and the space after it.
    EXPECT_EQ(TInlineBanner::accessibleNameFor(row.kind, QString()), row.spokenName + u": "_s);
}

// The tones reuse the change colours: warn takes mod, error takes del and success takes add, while
// info has a token of its own.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TInlineBannerKinds,
    testing::Values(KindCase{TBannerKind::info, u"info.circle"_s, [](const ThemeTokens &t) { return t.info; }, u"Info"_s},
                    KindCase{TBannerKind::warn, u"exclamationmark.triangle"_s,
                             [](const ThemeTokens &t) { return t.mod; }, u"Warning"_s},
                    KindCase{TBannerKind::error, u"xmark.circle"_s, [](const ThemeTokens &t) { return t.del; },
                             u"Error"_s},
                    KindCase{TBannerKind::success, u"checkmark.circle"_s,
                             [](const ThemeTokens &t) { return t.add; }, u"Success"_s}));

TEST(TInlineBanner, ListsItsKindsInOrder)
{
    EXPECT_EQ(TInlineBanner::allKinds(),
              (QList<TBannerKind>{TBannerKind::info, TBannerKind::warn, TBannerKind::error, TBannerKind::success}));
}

class TInlineBannerWidget : public testing::Test
{
protected:
    TestThemeEngine theme;
};

// The subtitle "12 MB left" must stay out of the name. Both setters rebuild the name from current
// state: after the title is cleared, the change of kind yields "Success: " and does not bring
// "Disk full" back.
TEST_F(TInlineBannerWidget, SetsItsAccessibleNameFromKindAndTitleOnly)
{
    TInlineBanner banner(TBannerKind::warn, u"Disk full"_s, u"12 MB left"_s);
    EXPECT_EQ(banner.accessibleName(), u"Warning: Disk full"_s);
    banner.setTitle(QString());
    EXPECT_EQ(banner.accessibleName(), u"Warning: "_s);
    banner.setKind(TBannerKind::success);
    EXPECT_EQ(banner.accessibleName(), u"Success: "_s);
}

TEST_F(TInlineBannerWidget, WithoutSubtitleIsOneLineHigh)
{
    TInlineBanner banner(TBannerKind::info, u"Rebase finished"_s, std::nullopt);
    banner.resize(400, banner.heightForWidth(400));
    // The height follows the taller item: a title 15 high gives 8 + 17 + 8 = 33, and one 20 high
    // gives 8 + 20 + 8 = 36.
    const int titleHeight = banner.findChildren<QLabel *>().first()->sizeHint().height();
    // Padding 8 above and below the taller of the title and the symbol's 17-pixel frame.
    EXPECT_EQ(banner.heightForWidth(400), 8 + qMax(titleHeight, 17) + 8);
}

TEST_F(TInlineBannerWidget, SymbolStaysOnTheTitleLineWhenTheSubtitleWraps)
{
    // Too long for one line in a banner 260 wide, which forces the wrap this test needs.
    const QString longSubtitle = u"error: cannot lock ref 'refs/heads/main': is at 1a2b3c4d but expected 5e6f7a8b"_s;
    TInlineBanner banner(TBannerKind::error, u"Push failed"_s, longSubtitle);
    banner.resize(260, banner.heightForWidth(260));
    banner.show();
    QCoreApplication::sendPostedEvents();
    auto *symbol = banner.findChild<TSymbol *>();
    const QList<QLabel *> labels = banner.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    QLabel *title = labels.at(0);
    QLabel *subtitle = labels.at(1);
    // The - 1 turns the strict comparison into "at least two lines": with a line height of 16, a
    // label 32 high passes because 32 > 31.
    EXPECT_GT(subtitle->height(), 2 * subtitle->fontMetrics().height() - 1) << "the subtitle wraps";
    // Fixed numbers, not ones relative to the banner's height: centring the symbol vertically
    // would move it down as the subtitle wraps.
    EXPECT_EQ(symbol->geometry(), QRect(10, 8, 16, 17));
    EXPECT_EQ(title->geometry().top(), 8);
    EXPECT_EQ(title->geometry().left(), 10 + 16 + 8);
    // bottom() is the title's last row, so + 1 steps past it and 2 is the gap between the lines.
    EXPECT_EQ(subtitle->geometry().top(), title->geometry().bottom() + 1 + 2);
    EXPECT_TRUE(subtitle->isVisibleTo(&banner));
}

TEST_F(TInlineBannerWidget, PaintsInTheToneAndFollowsAPreview)
{
    TInlineBanner banner(TBannerKind::success, u"Pushed"_s, std::nullopt);
    WindowTheme::attach(&banner, &theme.engine());
    setScheme(banner, ColorScheme::dark);
    // The banner's own tint is translucent, so it needs a known opaque colour beneath it for the
    // expected blends to be computable.
    banner.setAutoFillBackground(true);
    banner.resize(300, banner.heightForWidth(300));
    const QColor background = banner.palette().color(QPalette::Window);
    // Near the right end and at half height, clear of both the short title on the left and the
    // border column.
    const QPoint inside(banner.width() - 20, banner.height() / 2);

    auto expectTone = [&](const ThemeTokens &tokens) {
        EXPECT_TRUE(near(pixelAt(banner, inside), blended(withOpacity(tokens.add, 0.08), background)));
        // The last column holds the border. It is laid over the tint, so the expected colour
        // blends twice: 0.08 of the tone on the background, then 0.35 of the tone on that result.
        EXPECT_TRUE(near(pixelAt(banner, QPoint(banner.width() - 1, banner.height() / 2)),
                         blended(withOpacity(tokens.add, 0.35), blended(withOpacity(tokens.add, 0.08), background))));
        EXPECT_EQ(banner.findChild<TSymbol *>()->color(), tokens.add);
        EXPECT_EQ(banner.findChildren<QLabel *>().first()->palette().color(QPalette::WindowText), tokens.add);
    };
    // Run once before the preview and once after it, so the second pass proves that the painting
    // and the child colours both follow the theme.
    expectTone(theme->tokens(ColorScheme::dark));
    theme->preview(TovikTheme::fluor());
    expectTone(TovikTheme::fluor().palette.dark);
    // A second label exists although this banner was built without a subtitle, and it is
    // recoloured too, so a subtitle set later would not start in stale colours.
    EXPECT_EQ(banner.findChildren<QLabel *>().at(1)->palette().color(QPalette::WindowText),
              TovikTheme::fluor().palette.dark.fg3);
}

TEST_F(TInlineBannerWidget, ShowsTextsAsGiven)
{
    TInlineBanner banner(TBannerKind::info, u"<b>main</b>"_s, u"&amp;"_s);
    const QList<QLabel *> labels = banner.findChildren<QLabel *>();
    // QLabel's default format guesses rich text from tags and would render "<b>main</b>" as a bold
    // word; plain text keeps the characters as given.
    EXPECT_EQ(labels.at(0)->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels.at(1)->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels.at(0)->text(), u"<b>main</b>"_s);
}

} // namespace
