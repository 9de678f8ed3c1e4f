// Every built-in theme, light and dark: each text colour against each surface it is drawn on.

#include "Models/AppearancePalettes.h"
#include "Models/ColorContrast.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/TButtonStyle.h"
#include "Views/DesignSystem/TInlineBanner.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/Graph/RefPill.h"
#include "Views/Graph/RefPillPainter.h"
#include "Views/Workspace/BadgeCount.h"
#include "Views/Workspace/GitToolbarPainting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using ThemePainting::withOpacity;

namespace {

using ColorContrast::over;

struct Surface
{
    QString name;
    QColor color;
};

// One text (or label) colour and the surfaces it is drawn on, with the ratio it needs there.
struct Pairing
{
    QString text;
    QColor color;
    QList<Surface> surfaces;
    double wanted;
};

QList<Surface> panels(const ThemeTokens &t, bool withInput)
{
    QList<Surface> list{{u"window"_s, t.window}, {u"panel"_s, t.panel}, {u"raised"_s, t.raised}};
    if (withInput)
        list.append({u"input"_s, t.input});
    return list;
}

// A selected row: the accent laid thinly over the window or a panel (0.12 in the sidebar, about
// a quarter in the file lists and the recent repositories).
QList<Surface> selectedRows(const ThemeTokens &t, QList<double> opacities)
{
    QList<Surface> list;
    for (double opacity : opacities) {
        list.append({u"selection %1 on window"_s.arg(opacity), over(withOpacity(t.accent, opacity), t.window)});
        list.append({u"selection %1 on panel"_s.arg(opacity), over(withOpacity(t.accent, opacity), t.panel)});
    }
    return list;
}

QList<Surface> tinted(const QString &name, const QColor &tone, double opacity, const ThemeTokens &t)
{
    return {{name + u" on window"_s, over(withOpacity(tone, opacity), t.window)},
            {name + u" on panel"_s, over(withOpacity(tone, opacity), t.panel)}};
}

QList<Pairing> pairings(const ThemeTokens &t, ColorScheme scheme)
{
    const double body = ColorContrast::bodyText;
    const double large = ColorContrast::largeText;
    QList<Pairing> list;
    // Text on the panels.
    for (const auto &[name, color] : std::initializer_list<std::pair<QString, QColor>>{
             {u"fg"_s, t.fg}, {u"fg2"_s, t.fg2}, {u"fg3"_s, t.fg3}})
        list.append({name, color, panels(t, true), body});
    for (const auto &[name, color] : std::initializer_list<std::pair<QString, QColor>>{
             {u"accentText"_s, t.accentText}, {u"add"_s, t.add}, {u"del"_s, t.del}, {u"mod"_s, t.mod},
             {u"info"_s, t.info}})
        list.append({name, color, panels(t, false), body});
    // On selected rows: names in fg, sidebar texts in fg2 (muted lines switch to fg there).
    list.append({u"fg"_s, t.fg, selectedRows(t, {0.12, 0.25}), body});
    list.append({u"fg2"_s, t.fg2, selectedRows(t, {0.12}), body});
    // Tinted buttons: a primary button, pressed or not, and the commit form's button.
    for (const bool pressed : {false, true}) {
        const TButtonStyle primary{TButtonKind::primary, TButtonSize::regular, std::nullopt, false};
        const QColor fill = primary.fillColor(t, pressed);
        list.append({u"primary label"_s, primary.labelColor(t, pressed), {{pressed ? u"accentBright"_s : u"accent"_s, fill}},
                     body});
        list.append({u"primary chip"_s, primary.chipTextColor(t, pressed), {{u"fill"_s, fill}}, body});
    }
    list.append({u"commit label"_s, ColorContrast::labelOn(t.add), {{u"add"_s, t.add}}, body});
    // The toolbar: the primary action's label in accentBright, the badge's digits on the accent.
    list.append({u"toolbar primary label"_s, GitToolbarPainting::colors(true, false, t).foreground,
                 {{u"window"_s, t.window}, {u"panel"_s, t.panel}}, body});
    list.append({u"badge digits"_s, BadgeCount::digitColor(t), {{u"accent"_s, t.accent}}, body});
    // Banners: the title in the tone, the second line in fg3, on the tone's faint tint.
    for (const TBannerKind kind : {TBannerKind::info, TBannerKind::warn, TBannerKind::error, TBannerKind::success}) {
        const QColor tone = TInlineBanner::toneColor(kind, t);
        const QList<Surface> banner = tinted(TInlineBanner::spokenName(kind) + u" banner"_s, tone, 0.08, t);
        list.append({TInlineBanner::spokenName(kind) + u" title"_s, tone, banner, body});
        list.append({u"fg3"_s, t.fg3, banner, body});
    }
    // Toasts: the window's text on the card, laid over either the window or a panel.
    const QPalette palette = AppearancePalettes::forScheme(scheme);
    const QColor card = withOpacity(palette.color(QPalette::Window), 0.92);
    list.append({u"toast text"_s, palette.color(QPalette::WindowText),
                 {{u"toast on window"_s, over(card, t.window)}, {u"toast on panel"_s, over(card, t.panel)}}, body});
    // Pills: the list headers' capsules, the graph's branch and tag pills and the HEAD outline.
    list.append({u"add capsule"_s, t.add, tinted(u"add capsule"_s, t.add, 0.15, t), large});
    list.append({u"mod capsule"_s, t.mod, tinted(u"mod capsule"_s, t.mod, 0.15, t), large});
    const QList<RefPill> pills = makeRefPills({GraphRef{u"main"_s, GraphRefType::localBranch},
                                               GraphRef{u"v1"_s, GraphRefType::tag}},
                                              true, {}, t);
    for (const RefPill &pill : pills) {
        const QColor text = RefPillPainter::textColor(pill, t);
        const QList<Surface> under = pill.isOutline ? QList<Surface>{{u"window"_s, t.window}, {u"panel"_s, t.panel}}
                                                    : tinted(pill.text + u" pill"_s, pill.backgroundColor, 0.25, t);
        list.append({pill.text + u" pill text"_s, text, under, large});
    }
    return list;
}

struct ThemeCase
{
    const TovikTheme *theme;
    ColorScheme scheme;
};

std::string caseName(const testing::TestParamInfo<ThemeCase> &info)
{
    QString name = info.param.theme->id + (info.param.scheme == ColorScheme::dark ? u"_dark"_s : u"_light"_s);
    name.replace(u'-', u'_');
    return name.toStdString();
}

std::vector<ThemeCase> everyThemeAndScheme()
{
    std::vector<ThemeCase> cases;
    for (const TovikTheme &theme : TovikTheme::catalogue()) {
        cases.push_back({&theme, ColorScheme::light});
        cases.push_back({&theme, ColorScheme::dark});
    }
    return cases;
}

class ThemeContrast : public testing::TestWithParam<ThemeCase>
{
};

TEST_P(ThemeContrast, EveryTextReadsOnEverySurfaceItIsDrawnOn)
{
    const ThemeCase &c = GetParam();
    const ThemeTokens &tokens = c.scheme == ColorScheme::dark ? c.theme->palette.dark : c.theme->palette.light;
    for (const Pairing &pairing : pairings(tokens, c.scheme)) {
        for (const Surface &surface : pairing.surfaces) {
            const double ratio = ColorContrast::ratio(over(pairing.color, surface.color), surface.color);
            EXPECT_GE(ratio, pairing.wanted)
                << pairing.text.toStdString() << " " << pairing.color.name().toStdString() << " on "
                << surface.name.toStdString() << " " << surface.color.name().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ThemeContrast, testing::ValuesIn(everyThemeAndScheme()), caseName);

TEST(ColorContrastArithmetic, KnownRatiosAndLabels)
{
    EXPECT_NEAR(ColorContrast::ratio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ColorContrast::ratio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ColorContrast::ratio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // A deep green takes white; a light green the near-black label.
    EXPECT_EQ(ColorContrast::labelOn(QColor(0x1D, 0x72, 0x3F)), QColor(Qt::white));
    EXPECT_EQ(ColorContrast::labelOn(QColor(0x6F, 0xBF, 0x7A)), ColorContrast::nearBlack());
    // Half-transparent black over white is a mid grey.
    EXPECT_EQ(ColorContrast::over(QColor(0, 0, 0, 128), Qt::white).red(), 127);
}

TEST(ColorContrastArithmetic, TheNearestReadableColourKeepsItsHueAndMovesNoFurtherThanNeeded)
{
    const QColor panel(0xEC, 0xE3, 0xC9);
    const QColor muted(0x8A, 0x7E, 0x58);
    const QColor moved = ColorContrast::nearestWithContrast(muted, panel, 4.5);
    EXPECT_GE(ColorContrast::ratio(moved, panel), 4.5);
    EXPECT_LT(ColorContrast::ratio(moved, panel), 4.6) << "no darker than it has to be";
    EXPECT_NEAR(moved.hslHueF(), muted.hslHueF(), 0.01);
    EXPECT_EQ(ColorContrast::nearestWithContrast(Qt::black, panel, 4.5), QColor(Qt::black));
}

} // namespace
