/*
 * Checks what the toolbar shows, from the whole row down to single colours and pixels. The first
 * fixture puts a toolbar over a real model with fake tabs, and follows state from the active tab's
 * branch list into badges, icons and flags. The later tests build buttons and badges alone, with a
 * theme engine attached where colours matter, and look at clicks, geometry and painting. Toolbars
 * and buttons are made inside each test, so they are gone before the fixture tears down the model
 * and the flows they refer to.
 */
#include "Views/Workspace/GitToolbar.h"

#include "Models/TovikTheme.h"
#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "Views/Workspace/BadgeCount.h"
#include "Views/Workspace/GitToolbarButton.h"
#include "Views/Workspace/GitToolbarDivider.h"
#include "Views/Workspace/GitToolbarPainting.h"
#include "Views/Workspace/GitToolbarSplitButton.h"
#include "Views/DesignSystem/Symbols.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using PixelProbe::blended;
using PixelProbe::near;
using PixelProbe::pixelAt;

namespace {

// Sends the enter event straight to the control, so the result doesn't depend on where the real
// pointer is. The point is in the control's own coordinates and is mapped for the window and the
// screen. No leave event follows; a test that needs one sends it.
void hover(QWidget &control, QPoint at)
{
    QEnterEvent enter(at, control.mapTo(control.window(), at), control.mapToGlobal(at));
    QCoreApplication::sendEvent(&control, &enter);
}

// The model over the in-memory service with fake tabs, the flows, and a theme engine.
class GitToolbarTest : public testing::Test
{
protected:
    // No repository is opened here, so a test starts without an active tab and opens the ones it
    // needs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        model = std::make_unique<AppViewModel>(gitService, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        flows = std::make_unique<RepoCommandFlows>(*model, scheduler, *preferences);
        ManualScheduler::settle();
    }

    // Fails whatever git calls are still pending and lets their coroutines finish while the model
    // and the flows still exist.
    void TearDown() override
    {
        git.failPending();
        ManualScheduler::settle();
    }

    // Moves the manual clock, then lets whatever came due run; without the settle, the effects of
    // a timer might not be visible yet.
    void advance(qint64 milliseconds)
    {
        scheduler.advance(milliseconds);
        ManualScheduler::settle();
    }

    // The declaration order matters for destruction: flows go before the model, and the model
    // before the service, scheduler and preferences.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<RepoCommandFlows> flows;
    TestThemeEngine theme;
};

// Seven buttons and three dividers make up the ten elements. Order is read from the layout, not
// from the accessors, so moving a widget in the row breaks the test even if each accessor still
// works.
TEST_F(GitToolbarTest, HasItsTenElementsInOrderWithTheirLabelsAndIcons)
{
    GitToolbar toolbar(*model, *flows);
    WindowTheme::attach(&toolbar, &theme.engine());
    EXPECT_EQ(toolbar.objectName(), u"git-toolbar"_s);
    auto *row = qobject_cast<QBoxLayout *>(toolbar.layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->spacing(), 2);
    QStringList names;
    // QLayoutItem::widget() is null for a spacer or a nested layout, so this loop relies on the
    // row holding widgets only.
    for (int i = 0; i < row->count(); ++i)
        names.append(row->itemAt(i)->widget()->objectName());
    EXPECT_EQ(names, (QStringList{u"git-toolbar.fetch"_s, u"git-toolbar.divider1"_s, u"git-toolbar.pull"_s,
                                  u"git-toolbar.push"_s, u"git-toolbar.divider2"_s, u"git-toolbar.branch"_s,
                                  u"git-toolbar.tag"_s, u"git-toolbar.divider3"_s, u"git-toolbar.stash"_s,
                                  u"git-toolbar.pop"_s}));

    // The five plain buttons, which share every expectation below. Pull and Push are split buttons
    // of another type and are checked on their own after the loop.
    const struct
    {
        GitToolbarButton *button;
        QString label;
        QString icon;
    } buttons[] = {{toolbar.fetchButton(), u"Fetch"_s, u"arrow.down.circle.dotted"_s},
                   {toolbar.branchButton(), u"Branch"_s, u"arrow.trianglehead.branch"_s},
                   {toolbar.tagButton(), u"Tag"_s, u"tag"_s},
                   {toolbar.stashButton(), u"Stash"_s, u"tray.and.arrow.down"_s},
                   {toolbar.popButton(), u"Pop"_s, u"tray.and.arrow.up"_s}};
    for (const auto &row : buttons) {
        EXPECT_EQ(row.button->label(), row.label);
        EXPECT_EQ(row.button->accessibleName(), row.label);
        EXPECT_EQ(row.button->icon(), row.icon);
        EXPECT_FALSE(row.button->isPrimary()) << row.label.toStdString();
        EXPECT_TRUE(row.button->isEnabled());
    }
    EXPECT_EQ(toolbar.pullButton()->label(), u"Pull"_s);
    EXPECT_FALSE(toolbar.pullButton()->isPrimary());
    EXPECT_EQ(toolbar.pushButton()->label(), u"Push"_s);
    EXPECT_EQ(toolbar.pushButton()->icon(), u"arrow.up.to.line"_s);
    // Push is the one primary button in the row: the loop and the Pull check above expect false
    // for the other six.
    EXPECT_TRUE(toolbar.pushButton()->isPrimary());
    // Every symbol the row names is one Tovik ships.
    for (const QString &icon : {u"arrow.down.circle.dotted"_s, u"arrow.up.to.line"_s, u"arrow.trianglehead.branch"_s,
                                u"tag"_s, u"tray.and.arrow.down"_s, u"tray.and.arrow.up"_s, u"chevron.down"_s,
                                u"gearshape"_s, u"checkmark"_s, u"exclamationmark.triangle"_s})
        EXPECT_TRUE(Symbols::exists(icon)) << icon.toStdString();
}

TEST_F(GitToolbarTest, StartsFromItsInitialState)
{
    GitToolbar toolbar(*model, *flows);
    WindowTheme::attach(&toolbar, &theme.engine());
    EXPECT_EQ(toolbar.selectedPullStrategy(), PullStrategy::merge);
    EXPECT_FALSE(toolbar.showCreateBranch());
    EXPECT_FALSE(toolbar.showCreateTag());
    EXPECT_FALSE(toolbar.showStashAlert());
    EXPECT_FALSE(toolbar.showForcePushConfirmation());
    EXPECT_FALSE(toolbar.showDiscardConfirmAlert());
    EXPECT_EQ(toolbar.stashMessage(), QString());
    // The stash name is proposed when the alert is raised, so there is none yet.
    EXPECT_EQ(toolbar.stashPlaceholder(), QString());
    EXPECT_EQ(toolbar.discardConfirmPending(), std::nullopt);
    EXPECT_EQ(toolbar.pullButton()->badge(), 0);
    EXPECT_EQ(toolbar.pushButton()->badge(), 0);
}

TEST_F(GitToolbarTest, BranchTagAndStashButtonsOnlyRaiseTheirFlags)
{
    // The toolbar is shown only with an open repository; the tag sheet lists its commits.
    RepoEntry repo;
    repo.path = u"/r/a"_s;
    model->switchRepository(repo);
    model->stopAutoFetch();
    GitToolbar toolbar(*model, *flows);
    WindowTheme::attach(&toolbar, &theme.engine());
    toolbar.show();
    // The point is relative to the button that receives the click, so the same one is used for the
    // tag and stash buttons too.
    const QPoint centre = toolbar.branchButton()->frameRect().center();
    QTest::mouseClick(toolbar.branchButton(), Qt::LeftButton, {}, centre);
    ManualScheduler::settle();
    EXPECT_TRUE(toolbar.showCreateBranch());
    // Checked between the clicks, so a button that raised a neighbour's flag as well would be
    // caught.
    EXPECT_FALSE(toolbar.showCreateTag());
    QTest::mouseClick(toolbar.tagButton(), Qt::LeftButton, {}, centre);
    ManualScheduler::settle();
    EXPECT_TRUE(toolbar.showCreateTag());
    QTest::mouseClick(toolbar.stashButton(), Qt::LeftButton, {}, centre);
    ManualScheduler::settle();
    EXPECT_TRUE(toolbar.showStashAlert());
    // Opening the three dialogs must not leave a git call waiting; the commands start when a
    // dialog is accepted.
    EXPECT_EQ(git.pendingCount(), 0);
}

// Pairs a pull strategy with the symbol the Pull button must show for it.
class PullIcon : public GitToolbarTest, public testing::WithParamInterface<std::pair<PullStrategy, QString>>
{
};

TEST_P(PullIcon, FollowsTheStrategyWhileTheLabelStays)
{
    GitToolbar toolbar(*model, *flows);
    WindowTheme::attach(&toolbar, &theme.engine());
    // The icon has to change inside the setter: nothing is settled before it is read.
    toolbar.setSelectedPullStrategy(GetParam().first);
    EXPECT_EQ(toolbar.pullButton()->icon(), GetParam().second);
    EXPECT_EQ(toolbar.pullButton()->label(), u"Pull"_s);
    EXPECT_TRUE(Symbols::exists(GetParam().second));
}

// The case names come from the strategy's raw value. Googletest requires them to be unique and
// made of letters, digits and underscores, which a new strategy's raw value has to respect.
INSTANTIATE_TEST_SUITE_P(
    Strategies, PullIcon,
    testing::Values(std::pair{PullStrategy::merge, u"arrow.down.to.line"_s},
                    std::pair{PullStrategy::rebase, u"arrow.down.to.line.square.fill"_s},
                    std::pair{PullStrategy::fastForwardOnly, u"arrow.down.to.line.circle"_s},
                    std::pair{PullStrategy::useConfig, u"arrow.down.to.line.compact"_s}),
    [](const auto &info) { return rawValue(info.param.first).toStdString(); });

// Builds a local branch; the pair is ahead first, then behind. For "main" with {1, 3} it gives the
// upstream origin/main, 1 ahead and 3 behind, which the toolbar shows as 1 on Push and 3 on Pull.
// Without a pair the branch has no upstream at all, which is not the same as an upstream at 0 and
// 0.
BranchEntry localBranch(const QString &name, bool isCurrent, std::optional<std::pair<qint64, qint64>> aheadBehind)
{
    BranchEntry branch;
    branch.name = name;
    branch.fullRefName = u"refs/heads/"_s + name;
    branch.isCurrent = isCurrent;
    if (aheadBehind) {
        UpstreamInfo upstream;
        upstream.name = u"origin/"_s + name;
        upstream.ahead = aheadBehind->first;
        upstream.behind = aheadBehind->second;
        branch.upstream = upstream;
    }
    return branch;
}

// One row of the badge table: the branches given to the tab, and the numbers expected on the two
// buttons. When withTab is false no tab is opened and the branches are not used.
struct BadgeSourceCase
{
    const char *name;
    bool withTab;
    QList<BranchEntry> branches;
    int pull;
    int push;
};

class ToolbarBadges : public GitToolbarTest, public testing::WithParamInterface<BadgeSourceCase>
{
};

// Pull shows how far the current branch is behind and Push how far it is ahead; a missing tab,
// current branch or upstream counts as 0 for both.
TEST_P(ToolbarBadges, ComeFromTheActiveTabsCurrentBranch)
{
    GitToolbar toolbar(*model, *flows);
    WindowTheme::attach(&toolbar, &theme.engine());
    if (GetParam().withTab) {
        RepoEntry repo;
        repo.path = u"/r/a"_s;
        model->openTab(repo);
        // Set after the toolbar exists: the badges follow the list as it changes.
        static_cast<FakeWorkspaceTab *>(model->activeTab())->setLocalBranches(GetParam().branches);
    }
    EXPECT_EQ(toolbar.pullButton()->badge(), GetParam().pull);
    EXPECT_EQ(toolbar.pushButton()->badge(), GetParam().push);
    // Asks isHidden() and not isVisible(), because the toolbar is never shown here and isVisible()
    // would be false for every count.
    EXPECT_EQ(toolbar.pullButton()->badgeCount()->isHidden(), GetParam().pull == 0);
}

// In CurrentWithoutUpstream both branches are marked current. The first one decides, and its
// missing upstream gives 0 and 0; the search must not go on to main with its 1 and 3. In the last
// row dev's 5 and 5 are passed over because dev isn't current.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolbarBadges,
    testing::Values(BadgeSourceCase{"NoTab", false, {}, 0, 0},
                    BadgeSourceCase{"NoCurrentBranch", true, {localBranch(u"main"_s, false, std::pair{1, 3})}, 0, 0},
                    BadgeSourceCase{"CurrentWithoutUpstream",
                                    true,
                                    {localBranch(u"topic"_s, true, std::nullopt),
                                     localBranch(u"main"_s, true, std::pair{1, 3})},
                                    0,
                                    0},
                    BadgeSourceCase{"ThreeBehindOneAhead",
                                    true,
                                    {localBranch(u"dev"_s, false, std::pair{5, 5}),
                                     localBranch(u"main"_s, true, std::pair{1, 3})},
                                    3,
                                    1}),
    [](const auto &info) { return std::string(info.param.name); });

// Switches between two tabs and changes the one in the background. The toolbar has to drop its
// interest in the old tab on a switch, and to read the new tab's list at once instead of waiting
// for its next change.
TEST_F(GitToolbarTest, BadgesFollowTheTabThatBecomesActive)
{
    GitToolbar toolbar(*model, *flows);
    WindowTheme::attach(&toolbar, &theme.engine());
    RepoEntry first;
    first.path = u"/r/a"_s;
    model->openTab(first);
    auto *a = static_cast<FakeWorkspaceTab *>(model->activeTab());
    a->setLocalBranches({localBranch(u"main"_s, true, std::pair{2, 4})});
    RepoEntry second;
    second.path = u"/r/b"_s;
    model->openTab(second);
    // The second tab has been given no branches, so the 4 of the first must be gone.
    EXPECT_EQ(toolbar.pullButton()->badge(), 0);
    // The tab no longer active changes nothing.
    a->setLocalBranches({localBranch(u"main"_s, true, std::pair{7, 7})});
    EXPECT_EQ(toolbar.pullButton()->badge(), 0);
    // Opening a path that already has a tab returns to that tab, so the 7 and 7 set while it was
    // in the background appear now.
    model->openTab(first);
    EXPECT_EQ(toolbar.pullButton()->badge(), 7);
    EXPECT_EQ(toolbar.pushButton()->badge(), 7);
}

// Destroys the toolbar while its button's command is suspended in a held fetch. The command must
// still run to its end and take its activity message away again.
TEST_F(GitToolbarTest, ACommandFinishesAfterTheToolbarIsGone)
{
    git.hold(u"fetch"_s);
    RepoEntry repo;
    repo.path = u"/r/a"_s;
    // A plain pointer for the action to copy, so that the command refers to the flows, which
    // outlive the toolbar, and to nothing in the toolbar itself.
    RepoCommandFlows *commands = flows.get();
    auto toolbar = std::make_unique<GitToolbar>(*model, *flows);
    toolbar->fetchButton()->setAction([commands, repo]() -> QCoro::Task<> {
        // The task is named first: g++ 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<> fetched = commands->withActivity(
            u"Fetching from origin…"_s, [commands, repo] { return commands->fetchRemote(repo, u"origin"_s); });
        // A coroutine lambda's captures live in the closure object and not in the coroutine's
        // frame. Once the toolbar is gone the closure may be too, so nothing after this await may
        // use commands or repo.
        co_await std::move(fetched);
    });
    toolbar->fetchButton()->click();
    // The click runs the command synchronously as far as the held fetch, so the message is there
    // without settling.
    EXPECT_EQ(model->activityMessage(), u"Fetching from origin…"_s);
    ASSERT_EQ(git.heldCount(u"fetch"_s), 1);

    toolbar.reset();
    git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();
    // The message stays up for a minimum time even when the command is quicker. The clock only
    // moves by hand, so it has to be advanced by that much before the message can clear.
    advance(RepoCommandFlows::minimumActivityMilliseconds);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
    EXPECT_TRUE(model->activityStack().isEmpty());
}

// The controls alone, without the model.
class GitToolbarControls : public testing::Test
{
protected:
    TestThemeEngine theme;
};

// The action ends at once and counts its runs, so the number shows whether clicks are swallowed,
// for example by treating the second as a double click.
TEST_F(GitToolbarControls, TwoQuickClicksStartTheActionTwice)
{
    int runs = 0;
    GitToolbarButton button(u"tag"_s, u"Tag"_s, 0, false, [&runs]() -> QCoro::Task<> {
        ++runs;
        co_return;
    });
    WindowTheme::attach(&button, &theme.engine());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.frameRect().center());
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.frameRect().center());
    EXPECT_EQ(runs, 2);

    // The whole frame is clickable, up to its corners' rounding; the badge's room around it is not.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, button.frameRect().bottom() - 3));
    EXPECT_EQ(runs, 3);
    // The top right pixel of the widget. It lies above the frame, which starts at y = 2, so the
    // count must stay at 3.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() - 1, 0));
    EXPECT_EQ(runs, 3);
}

// An empty action must not be called: calling an empty std::function throws. Getting through the
// click is the check, and the button stays enabled.
TEST_F(GitToolbarControls, AButtonWithoutActionDoesNothing)
{
    GitToolbarButton button(u"tag"_s, u"Tag"_s, 0, false, {});
    WindowTheme::attach(&button, &theme.engine());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.frameRect().center());
    EXPECT_TRUE(button.isEnabled());
}

// Clicks each part in turn and checks that the other part's effect stays away: the main part runs
// the action without a menu, and the chevron opens the menu while the run count stays at 2.
TEST_F(GitToolbarControls, SplitButtonRunsItsActionOrOpensItsMenu)
{
    int runs = 0;
    QStringList chosen;
    GitToolbarSplitButton split(
        u"arrow.up.to.line"_s, u"Push"_s, 0, true,
        [&runs]() -> QCoro::Task<> {
            ++runs;
            co_return;
        },
        [&chosen](QMenu &menu) {
            menu.addAction(u"Push"_s, [&chosen] { chosen.append(u"push"_s); });
            menu.addSeparator();
            menu.addAction(u"Force Push…"_s, [&chosen] { chosen.append(u"force"_s); });
        });
    WindowTheme::attach(&split, &theme.engine());
    split.show();
    // Both parts are 38 high; the main one is 40 wide and the chevron 14. The clicks below rely on
    // the two rectangles not overlapping at their centres.
    EXPECT_EQ(split.mainRect().size(), QSize(40, 38));
    EXPECT_EQ(split.chevronRect().size(), QSize(14, 38));

    QTest::mouseClick(&split, Qt::LeftButton, {}, split.mainRect().center());
    QTest::mouseClick(&split, Qt::LeftButton, {}, split.mainRect().center());
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(split.menu()->isVisible());

    QTest::mouseClick(&split, Qt::LeftButton, {}, split.chevronRect().center());
    EXPECT_EQ(runs, 2);
    // The click has returned with the menu still open, so the menu must be opened without
    // blocking. A menu run with exec() would hang the test here.
    ASSERT_TRUE(split.menu()->isVisible());
    QStringList texts;
    for (QAction *action : split.menu()->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(texts, (QStringList{u"Push"_s, u"-"_s, u"Force Push…"_s}));
    // Triggering an action from code doesn't close its menu, so the menu is hidden by hand before
    // the next opening.
    split.menu()->actions().last()->trigger();
    EXPECT_EQ(chosen, QStringList{u"force"_s});
    split.menu()->hide();

    // The entries are built again on each opening.
    QTest::mouseClick(&split, Qt::LeftButton, {}, split.chevronRect().center());
    // The builder adds three actions on each opening, so three and not six shows that the old ones
    // were cleared first.
    EXPECT_EQ(split.menu()->actions().size(), 3);
    split.menu()->hide();
}

// The hover state belongs to the button as a whole, so entering over the narrow part must set it,
// and leaving must clear it. No action or menu builder is needed for that.
TEST_F(GitToolbarControls, HoveringTheChevronHighlightsTheWholeSplitButton)
{
    GitToolbarSplitButton split(u"arrow.down.to.line"_s, u"Pull"_s, 0, false, {}, {});
    WindowTheme::attach(&split, &theme.engine());
    split.show();
    hover(split, split.chevronRect().center());
    EXPECT_TRUE(split.isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&split, &leave);
    EXPECT_FALSE(split.isHovered());
}

// One row of the colour table. The foreground is a pointer to a member of ThemeTokens, so a row
// names the token itself, and the colour is read from the default tokens when the test runs. The
// background flag says whether the accent tint is expected.
struct ColorCase
{
    const char *name;
    bool isPrimary;
    bool hovered;
    QColor ThemeTokens::*foreground;
    bool background;
};

class ToolbarColors : public testing::TestWithParam<ColorCase>
{
};

// Being primary decides the foreground, and hover decides the background: the accent at 6% of its
// own alpha, or fully transparent when not hovered.
TEST_P(ToolbarColors, FollowPrimaryAndHover)
{
    const ThemeTokens &tokens = ThemeTokens::defaultTokens();
    const auto colors = GitToolbarPainting::colors(GetParam().isPrimary, GetParam().hovered, tokens);
    EXPECT_EQ(colors.foreground, tokens.*GetParam().foreground);
    QColor background = Qt::transparent;
    if (GetParam().background) {
        background = tokens.accent;
        background.setAlphaF(tokens.accent.alphaF() * 0.06f);
    }
    EXPECT_EQ(colors.background, background);
}

// Hover lifts the foreground of a normal button from fg2 to fg, while a primary one keeps
// accentBright and gains only the background.
INSTANTIATE_TEST_SUITE_P(Rows, ToolbarColors,
                         testing::Values(ColorCase{"Normal", false, false, &ThemeTokens::fg2, false},
                                         ColorCase{"NormalHovered", false, true, &ThemeTokens::fg, true},
                                         ColorCase{"Primary", true, false, &ThemeTokens::accentBright, false},
                                         ColorCase{"PrimaryHovered", true, true, &ThemeTokens::accentBright, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ToolbarChevronColor, IsFgWhileHoveredAndFg3Otherwise)
{
    const ThemeTokens &tokens = ThemeTokens::defaultTokens();
    EXPECT_EQ(GitToolbarPainting::chevronColor(true, tokens), tokens.fg);
    EXPECT_EQ(GitToolbarPainting::chevronColor(false, tokens), tokens.fg3);
}

// A count with the text and the horizontal padding expected for it. A single digit gets no
// padding; the longer numbers get 3.
struct BadgeCase
{
    int count;
    QString text;
    int padding;
};

class BadgeCountSize : public testing::TestWithParam<BadgeCase>
{
};

// The number is written out in full, so 1000 reads "1000" and is not shortened. Width and height
// are only held to a lower limit, since the rest depends on the font.
TEST_P(BadgeCountSize, ShowsEveryDigitOnADiscAtLeast14Wide)
{
    BadgeCount badge;
    badge.setCount(GetParam().count);
    EXPECT_EQ(badge.text(), GetParam().text);
    EXPECT_EQ(badge.horizontalPadding(), GetParam().padding);
    EXPECT_GE(badge.width(), BadgeCount::minimumSide);
    EXPECT_GE(badge.height(), BadgeCount::minimumSide);
    // Qt creates a widget without a parent hidden, so this holds only because the badge shows
    // itself for a positive count.
    EXPECT_FALSE(badge.isHidden());
}

INSTANTIATE_TEST_SUITE_P(Counts, BadgeCountSize,
                         testing::Values(BadgeCase{1, u"1"_s, 0}, BadgeCase{10, u"10"_s, 3},
                                         BadgeCase{250, u"250"_s, 3}, BadgeCase{1000, u"1000"_s, 3}),
                         [](const auto &info) { return std::to_string(info.param.count); });

// Starts with a visible badge of 3, so the loop really tests hiding. A negative count is treated
// like 0.
TEST(BadgeCountVisibility, ZeroOrLessShowsNoBadge)
{
    TestThemeEngine theme;
    GitToolbarButton button(u"tag"_s, u"Tag"_s, 3, false, {});
    WindowTheme::attach(&button, &theme.engine());
    EXPECT_FALSE(button.badgeCount()->isHidden());
    for (int badge : {0, -2}) {
        button.setBadge(badge);
        EXPECT_TRUE(button.badgeCount()->isHidden()) << badge;
    }
    // Wider counts grow to the left: the disc keeps its place at the corner.
    button.setBadge(1000);
    // QRect::right() is the last column inside the rectangle, hence width() - 1 for a badge that
    // ends flush with the button.
    EXPECT_EQ(button.badgeCount()->geometry().right(), button.width() - 1);
    EXPECT_EQ(button.badgeCount()->y(), 0);
    // The frame starts two pixels below the badge's top, which leaves the badge room to stick out
    // above it. Even a count of 1000 must not move or resize the frame.
    EXPECT_EQ(button.frameRect(), QRect(0, 2, 46, 38));
}

class ToolbarPixels : public testing::TestWithParam<bool>
{
};

// Grabs real pixels in the dark scheme, once per theme, to show that the painted colours come from
// the attached theme and not from fixed values.
TEST_P(ToolbarPixels, HoverBackgroundAndBadgeDiscUseTheThemesAccent)
{
    TestThemeEngine theme;
    if (GetParam())
        theme->preview(TovikTheme::qara());
    QWidget window;
    window.setAutoFillBackground(true);
    WindowTheme::attach(&window, &theme.engine());
    setScheme(window, ColorScheme::dark);
    const ThemeTokens &tokens = theme->tokens(ColorScheme::dark);
    // The window is filled with the theme's own window colour, so the colour under the translucent
    // hover tint is known and the blend can be worked out.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, tokens.window);
    window.setPalette(palette);
    auto *button = new GitToolbarButton(u"tag"_s, u"Tag"_s, 1, false, {}, &window);
    button->move(0, 0);
    window.resize(button->size());
    window.show();

    // A point inside the frame but clear of the symbol and the label, so it shows background
    // alone. It is read before the hover as well, to prove that the tint comes from hovering.
    const QPoint plain(8, 6);
    EXPECT_TRUE(near(pixelAt(window, plain), tokens.window));
    hover(*button, button->frameRect().center());
    QColor hoverColor = tokens.accent;
    hoverColor.setAlphaF(0.06f);
    // The expected pixel is the 6% accent laid over the opaque window colour.
    EXPECT_TRUE(near(pixelAt(window, plain), blended(hoverColor, tokens.window)));

    const QRect disc = button->badgeCount()->geometry();
    // Two pixels below the top of the disc, in its middle column: inside the disc but above the
    // digit, whose colour would spoil the sample.
    EXPECT_TRUE(near(pixelAt(window, QPoint(disc.center().x(), disc.top() + 2)), tokens.accent, 8));
}

INSTANTIATE_TEST_SUITE_P(Themes, ToolbarPixels, testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("Qara") : std::string("Default"); });

// The badges are set by hand because no tab is open and the toolbar would show none. The counts 3,
// 12 and 1000 put one, two and four digits side by side in the pictures.
TEST_F(GitToolbarTest, RendersLightAndDark)
{
    QWidget window;
    window.setAutoFillBackground(true);
    WindowTheme::attach(&window, &theme.engine());
    auto *layout = new QVBoxLayout(&window);
    auto *toolbar = new GitToolbar(*model, *flows, &window);
    layout->addWidget(toolbar);
    toolbar->pullButton()->setBadge(3);
    toolbar->pushButton()->setBadge(1000);
    toolbar->fetchButton()->setBadge(12);
    saveLightAndDarkScreenshots(window, u"git-toolbar"_s, QSize(560, 60));
    // The pointer is put over the chevron only, and the last picture shows the whole Push button
    // highlighted.
    hover(*toolbar->pushButton(), toolbar->pushButton()->chevronRect().center());
    saveScreenshot(window, u"git-toolbar-push-hovered-dark"_s);
    EXPECT_TRUE(toolbar->pushButton()->isHovered());
}

} // namespace
