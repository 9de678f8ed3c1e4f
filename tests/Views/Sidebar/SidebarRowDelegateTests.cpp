/*
 * Checks the row delegate at two levels. The style and badge rules are static functions, compared
 * with tables of expected values. Painting is checked on pixels: a fixture loads a sidebar model,
 * takes a row's index from its tree and paints that row alone into a white image, without a view.
 * The trailing button is then judged by counting the pixels in its square that differ from the
 * row's fill, at rest and hovered.
 */
#include "Views/Sidebar/SidebarRowDelegate.h"

#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"

#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/PixelProbe.h"
#include "support/SidebarSamples.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One state of a branch row and the style it must get. The name becomes part of the gtest name, so
// it has to be unique and free of spaces.
struct StyleCase
{
    const char *name;
    BranchRowState state;
    // Empty where no symbol is drawn, which is the selected row while its navigation runs.
    QString symbol;
    SidebarColor iconColor;
    qreal iconOpacity;
    bool semibold;
    SidebarColor nameColor;
    qreal nameOpacity;
    // Opacity of the row's tint; 0 leaves the row untinted.
    qreal background;
};

class BranchRowStyleTable : public testing::TestWithParam<StyleCase>
{
};

// The selection bar needs no column in the table, since it follows from the selected flag alone.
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

// The flags are positional and must keep the order of BranchRowState's fields, because a swap
// would still compile. For example, state(false, false, true, false, false, true, true) is a
// current, local, hovered branch.
BranchRowState state(bool selected, bool navigating, bool current, bool main, bool merged, bool local, bool hovered)
{
    return BranchRowState{selected, navigating, current, main, merged, local, hovered};
}

// The rows pin which rule wins. Being current outranks main and merged for the symbol and colours.
// For the tint, selection outranks the rest: a current, hovered row has 0.15, but once selected it
// has 0.12. A merged remote branch keeps its cloud and only fades. Navigation changes nothing
// unless the row is selected.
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
    // In display order, each with its text and its arrow's symbol.
    QList<BadgePart> parts;
};

class TrackingBadgeTable : public testing::TestWithParam<BadgeCase>
{
};

// A count of 0 leaves its part out, so 0 and 0 give an empty list, while 3 ahead and 2 behind give
// "3" with the up arrow and then "2" with the down arrow.
TEST_P(TrackingBadgeTable, ShowsOnlyCountsAboveZeroUpFirst)
{
    EXPECT_EQ(SidebarRowDelegate::badgeParts(GetParam().ahead, GetParam().behind), GetParam().parts);
}

// The last argument names each instance after its case, so a failure is reported as ".../both"
// rather than by a number.
INSTANTIATE_TEST_SUITE_P(
    Counts, TrackingBadgeTable,
    testing::Values(BadgeCase{"none", 0, 0, {}}, BadgeCase{"ahead", 3, 0, {{u"3"_s, u"arrow.up"_s}}},
                    BadgeCase{"behind", 0, 2, {{u"2"_s, u"arrow.down"_s}}},
                    BadgeCase{"both", 3, 2, {{u"3"_s, u"arrow.up"_s}, {u"2"_s, u"arrow.down"_s}}}),
    [](const testing::TestParamInfo<BadgeCase> &info) { return std::string(info.param.name); });

// A tag row painted alone, hovered or not, on the panel colour.
class TagRowPainting : public testing::Test
{
protected:
    // Without `remoteAnswered` the question for the remote's tags stays open.
    explicit TagRowPainting(bool remoteAnswered = true)
        : git(std::make_shared<FakeGitService>()), sidebar(git, scheduler), tree(sidebar)
    {
        // The delegate has no window of its own; it finds the theme through this widget, which
        // paintRow hands over in the style option.
        WindowTheme::attach(&host, &theme.engine());
        repo.path = u"/r"_s;
        git->branchEntries = sampleSidebarBranches();
        // Must come before loadSidebar, which sends the question; a hold placed afterwards would
        // not keep it open.
        if (!remoteAnswered)
            git->hold(u"remoteTagNames"_s);
        loadSidebar(sidebar, *git, repo, sampleSidebarTags(), {}, {});
    }
    ~TagRowPainting() override
    {
        // Ends the calls a test left open while the model and tree still exist, since members are
        // destroyed only after this body.
        git->failPending();
        ManualScheduler::settle();
    }

    QImage paint(const TagEntry &tag, bool hovered) { return paintRow(tree.indexOfId(u"tag."_s + tag.id()), row, hovered); }

    // The callers pass rects that start at (0, 0), so a position in the row is the same position
    // in the image. The hover flag is the only difference between two pictures of the same row.
    QImage paintRow(const QModelIndex &index, const QRect &rect, bool hovered)
    {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content. Without the fill, pixels the delegate leaves alone
        // would make the comparisons random.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = QStyle::State_Enabled;
        option.widget = &host;
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        delegate.paint(&painter, option, index);
        return image;
    }

    // Pixels of the push button's square that are not the row's own fill.
    static int inkInButton(const QImage &image, const QRect &row)
    {
        // The same 2 pixels are taken off the right edge as when the outline's button is clicked,
        // so that the square counted is the one painted.
        const QRect button = SidebarRowDelegate::trailingButtonRect(row.adjusted(0, 0, -2, 0));
        // The fill is read from the picture itself, so a hover tint counts as background and not
        // as ink.
        const QRgb fill = image.pixel(row.center().x(), row.top() + 2);
        int ink = 0;
        // Both loops include their end, because QRect's bottom() and right() are the last row and
        // column inside the rect.
        for (int y = button.top(); y <= button.bottom(); ++y) {
            for (int x = button.left(); x <= button.right(); ++x)
                ink += image.pixel(x, y) != fill ? 1 : 0;
        }
        return ink;
    }

    TestThemeEngine theme;
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    SidebarViewModel sidebar;
    SidebarTreeModel tree;
    RepoEntry repo;
    SidebarRowDelegate delegate;
    QWidget host;
    const QRect row{0, 0, 260, SidebarRowDelegate::rowHeight};
};

// Both pictures have ink in the same square, so the counts alone cannot tell badge from button;
// the comparison of the whole images does.
TEST_F(TagRowPainting, ALocalTagsBadgeGivesWayToThePushButtonOnHover)
{
    const TagEntry local = sampleSidebarTags().at(0);
    const QImage still = paint(local, false);
    const QImage hovered = paint(local, true);
    EXPECT_GT(inkInButton(still, row), 0) << "the \"local\" badge stands at the trailing end";
    EXPECT_GT(inkInButton(hovered, row), 0) << "the push button";
    EXPECT_NE(still, hovered);

    // While its push runs the button spins instead.
    delegate.setPushing(local.name, true);
    EXPECT_NE(paint(local, true), hovered);
    delegate.setPushing(local.name, false);
    // With the flag taken back the picture equals the earlier one pixel for pixel, so no trace of
    // the pushing state stays behind.
    EXPECT_EQ(paint(local, true), hovered);
}

TEST_F(TagRowPainting, ATagOnTheRemoteHasNeitherBadgeNorButton)
{
    const TagEntry pushed = sampleSidebarTags().at(1);
    // Marks the tag as being on the remote without a push or a reload.
    sidebar.insertRemoteTagName(pushed.name);
    EXPECT_EQ(inkInButton(paint(pushed, false), row), 0);
    EXPECT_EQ(inkInButton(paint(pushed, true), row), 0);
}

// Until the remote has answered, a tag row tells neither "local" nor offers its push.
class TagRowBeforeTheRemoteAnswers : public TagRowPainting
{
protected:
    TagRowBeforeTheRemoteAnswers() : TagRowPainting(false) {}
};

TEST_F(TagRowBeforeTheRemoteAnswers, ShowsNoPushStateUntilTheRemoteHasAnswered)
{
    const TagEntry local = sampleSidebarTags().at(0);
    const QModelIndex index = tree.indexOfId(u"tag."_s + local.id());
    // An unanswered question is not the same as a missing tag: the row claims nothing until the
    // remote's list is known.
    EXPECT_FALSE(index.data(SidebarTreeModel::IsLocalOnlyRole).toBool());
    EXPECT_EQ(inkInButton(paint(local, false), row), 0);
    EXPECT_EQ(inkInButton(paint(local, true), row), 0);

    // An empty list is an answer too. It says that the remote has no tags, which makes this one
    // local only.
    git->finish(u"remoteTagNames"_s, 0, QStringList());
    ManualScheduler::settle();
    EXPECT_TRUE(index.data(SidebarTreeModel::IsLocalOnlyRole).toBool());
    EXPECT_GT(inkInButton(paint(local, false), row), 0) << "now known to be local";
}

} // namespace

namespace {

// A stash row painted alone, hovered or not, on white.
class StashRowPainting : public TagRowPainting
{
protected:
    // The base constructor has already loaded the sidebar without stashes; this second load adds
    // them. The list is kept so that paintStash can find its row by the hash.
    StashRowPainting()
    {
        stashes = sampleSidebarStashes(QDateTime::currentDateTimeUtc());
        loadSidebar(sidebar, *git, repo, sampleSidebarTags(), stashes, {});
    }

    QImage paintStash(bool hovered)
    {
        return paintRow(tree.indexOfId(u"stash."_s + stashes.at(0).hash), stashRow, hovered);
    }

    QList<StashEntry> stashes;
    const QRect stashRow{0, 0, 260, SidebarRowDelegate::stashRowHeight};
};

} // namespace

TEST_F(StashRowPainting, HoveringTintsTheRowAndShowsItsMenuButton)
{
    // Checked first, because painting an invalid index would end in puzzling pixel failures below.
    ASSERT_TRUE(tree.indexOfId(u"stash."_s + stashes.at(0).hash).isValid());
    const QImage still = paintStash(false);
    const QImage hovered = paintStash(true);
    // Between the text and the button, where nothing else is drawn.
    const QPoint background(stashRow.right() - 40, stashRow.top() + 3);
    EXPECT_EQ(QColor(still.pixel(background)), QColor(Qt::white));
    const QColor accent = ThemePainting::tokensOf(&host).accent;
    // The hover tint is the accent at 6 % over white: a channel that is 0 in the accent comes out
    // near 0.94 * 255 = 240. The comparison allows for rounding in the painter.
    const QColor tint = PixelProbe::blended(ThemePainting::withOpacity(accent, 0.06), Qt::white);
    EXPECT_TRUE(PixelProbe::near(QColor(hovered.pixel(background)), tint));
    // Unlike a local tag, a stash has no badge at rest, so the square is empty until the row is
    // hovered.
    EXPECT_EQ(inkInButton(still, stashRow), 0);
    EXPECT_GT(inkInButton(hovered, stashRow), 0);
}
