#include "Views/Sidebar/SidebarRowDelegate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct StyleCase
{
    const char *name;
    BranchRowState state;
    QString symbol;
    SidebarColor iconColor;
    qreal iconOpacity;
    bool semibold;
    SidebarColor nameColor;
    qreal nameOpacity;
    qreal background;
};

class BranchRowStyleTable : public testing::TestWithParam<StyleCase>
{
};

TEST_P(BranchRowStyleTable, FollowsTheFirstRuleThatHolds)
{
    const StyleCase &row = GetParam();
    const BranchRowStyle style = SidebarRowDelegate::branchRowStyle(row.state);
    EXPECT_EQ(style.symbol, row.symbol);
    EXPECT_EQ(style.iconColor, row.iconColor);
    EXPECT_DOUBLE_EQ(style.iconOpacity, row.iconOpacity);
    EXPECT_EQ(style.semibold, row.semibold);
    EXPECT_EQ(style.nameColor, row.nameColor);
    EXPECT_DOUBLE_EQ(style.nameOpacity, row.nameOpacity);
    EXPECT_DOUBLE_EQ(style.backgroundOpacity, row.background);
    EXPECT_EQ(style.selectionBar, row.state.isSelected);
}

BranchRowState state(bool selected, bool navigating, bool current, bool main, bool merged, bool local, bool hovered)
{
    return BranchRowState{selected, navigating, current, main, merged, local, hovered};
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BranchRowStyleTable,
    testing::Values(
        StyleCase{"plain", state(false, false, false, false, false, true, false), u"arrow.branch"_s,
                  SidebarColor::fg3, 1, false, SidebarColor::fg2, 1, 0},
        StyleCase{"hovered", state(false, false, false, false, false, true, true), u"arrow.branch"_s,
                  SidebarColor::fg3, 1, false, SidebarColor::fg2, 1, 0.06},
        StyleCase{"currentMainAndMerged", state(false, false, true, true, true, true, false),
                  u"checkmark.circle.fill"_s, SidebarColor::accent, 1, true, SidebarColor::fg, 1, 0.10},
        StyleCase{"currentHovered", state(false, false, true, false, false, true, true), u"checkmark.circle.fill"_s,
                  SidebarColor::accent, 1, true, SidebarColor::fg, 1, 0.15},
        StyleCase{"main", state(false, false, false, true, false, true, false), u"shield.fill"_s,
                  SidebarColor::accentBright, 1, true, SidebarColor::fg, 1, 0},
        StyleCase{"remoteMain", state(false, false, false, true, false, false, false), u"shield.fill"_s,
                  SidebarColor::accentBright, 1, true, SidebarColor::fg, 1, 0},
        StyleCase{"merged", state(false, false, false, false, true, true, false), u"arrow.triangle.merge"_s,
                  SidebarColor::fg3, 0.5, false, SidebarColor::fg3, 0.6, 0},
        StyleCase{"remote", state(false, false, false, false, false, false, false), u"cloud"_s, SidebarColor::fg3, 1,
                  false, SidebarColor::fg2, 1, 0},
        StyleCase{"mergedRemote", state(false, false, false, false, true, false, false), u"cloud"_s,
                  SidebarColor::fg3, 0.5, false, SidebarColor::fg3, 0.6, 0},
        StyleCase{"selectedOverCurrent", state(true, false, true, false, false, true, true),
                  u"checkmark.circle.fill"_s, SidebarColor::accent, 1, true, SidebarColor::fg, 1, 0.12},
        StyleCase{"selectedWhileNavigating", state(true, true, true, false, false, true, false), QString(),
                  SidebarColor::accent, 1, true, SidebarColor::fg, 1, 0.12},
        StyleCase{"navigatingButNotSelected", state(false, true, false, false, false, true, false),
                  u"arrow.branch"_s, SidebarColor::fg3, 1, false, SidebarColor::fg2, 1, 0}),
    [](const testing::TestParamInfo<StyleCase> &info) { return std::string(info.param.name); });

struct BadgeCase
{
    const char *name;
    qint64 ahead;
    qint64 behind;
    QList<BadgePart> parts;
};

class TrackingBadgeTable : public testing::TestWithParam<BadgeCase>
{
};

TEST_P(TrackingBadgeTable, ShowsOnlyCountsAboveZeroUpFirst)
{
    EXPECT_EQ(SidebarRowDelegate::badgeParts(GetParam().ahead, GetParam().behind), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TrackingBadgeTable,
    testing::Values(BadgeCase{"none", 0, 0, {}}, BadgeCase{"ahead", 3, 0, {{u"3"_s, u"arrow.up"_s}}},
                    BadgeCase{"behind", 0, 2, {{u"2"_s, u"arrow.down"_s}}},
                    BadgeCase{"both", 3, 2, {{u"3"_s, u"arrow.up"_s}, {u"2"_s, u"arrow.down"_s}}}),
    [](const testing::TestParamInfo<BadgeCase> &info) { return std::string(info.param.name); });

} // namespace
