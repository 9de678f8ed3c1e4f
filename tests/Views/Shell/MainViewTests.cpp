/*
 * Tests the main window over a real app model with fake git, fake workspace tabs, a manual
 * scheduler and placeholder panes. The model drives the window: opening, switching or closing a
 * repository changes the mode, and the tests read back which panes, toolbar items, title and
 * upstream counts the window shows, mostly by object name. Drops are sent as Qt events to the
 * detail pane and checked by the open calls that reach the fake git service. Work that is put off
 * runs in ManualScheduler::settle(), so tests call it before checking such results.
 */
#include "Views/Shell/MainView.h"

#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Workspace/GitToolbar.h"
#include "Views/Workspace/GitToolbarButton.h"
#include "Views/Workspace/GitToolbarSplitButton.h"

#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A missing pane gives "(none)" instead of a crash on null, so a test can also expect that a pane
// is absent.
QString nameOf(const QWidget *widget)
{
    return widget ? widget->objectName() : u"(none)"_s;
}

// The main window over the model with fake tabs and the placeholder panes.
class MainViewTest : public testing::Test
{
protected:
    // Builds from the inside out, since each object takes references to those made before it:
    // preferences, model, flows, then the view.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        model = std::make_unique<AppViewModel>(gitService, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        flows = std::make_unique<RepoCommandFlows>(*model, scheduler, *preferences);
        ManualScheduler::settle();
        // The settings callback only counts its calls, so no settings window is needed to test the
        // button.
        MainView::Context context{*model, *flows, *preferences, nullptr, nullptr, nullptr,
                                  [this] { ++settingsOpened; }, {}};
        view = std::make_unique<MainView>(std::move(context), MainViewParts::placeholders());
        WindowTheme::attach(view.get(), &theme.engine());
    }

    // The view goes first, while the model, flows and preferences it refers to are still alive.
    // Git calls still held, such as the open in the drop tests, are then failed, and settling lets
    // their waiting code finish before the fixture's members are destroyed.
    void TearDown() override
    {
        view.reset();
        git.failPending();
        ManualScheduler::settle();
    }

    // Opens a repository by path, or moves to it, and returns the tab that is then active. The
    // model keeps the tab, so callers must not delete it, nor use the pointer once the tab is
    // closed.
    WorkspaceTabState *switchTo(const QString &path)
    {
        RepoEntry repo;
        repo.path = path;
        model->switchRepository(repo);
        return model->activeTab();
    }

    // Lists the toolbar's widgets area by area: leading, centre, trailing. Just the direct
    // children of an area count, in child order, so the buttons inside the git toolbar do not
    // appear; the cast skips children that are not widgets, such as layouts.
    QStringList toolbarNames() const
    {
        QStringList names;
        for (const char *area : {"main.toolbar.leading", "main.toolbar.centre", "main.toolbar.trailing"}) {
            auto *box = view->toolbarContent()->findChild<QWidget *>(QString::fromLatin1(area));
            for (QObject *child : box->children()) {
                if (auto *widget = qobject_cast<QWidget *>(child))
                    names.append(widget->objectName());
            }
        }
        return names;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // model goes before the scheduler and preferences it was given. The reference git needs
    // gitService to be initialised before it.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<RepoCommandFlows> flows;
    TestThemeEngine theme;
    int settingsOpened = 0;
    std::unique_ptr<MainView> view;
};

TEST_F(MainViewTest, WelcomeModeShowsTheWelcomePanesAndSwitchesToThePreviewOfASelection)
{
    EXPECT_EQ(view->minimumSize(), QSize(800, 500));
    EXPECT_EQ(nameOf(view->sidebarContent()), u"WelcomeSidebarView"_s);
    EXPECT_EQ(nameOf(view->detailContent()), u"WelcomeDetailView"_s);
    EXPECT_EQ(toolbarNames(), (QStringList{u"main.title"_s, u"main.appearance-toggle"_s}));
    auto *title = view->toolbarContent()->findChild<QLabel *>(u"main.title"_s);
    EXPECT_EQ(title->text(), u"Tovik"_s);
    EXPECT_EQ(view->gitToolbar(), nullptr);
    EXPECT_EQ(view->windowTitle(), u"Tovik"_s);

    // Selecting a recent repository swaps the detail pane alone; the mode and the sidebar stay as
    // they were.
    model->setSelectedRecentRepoPath(u"/r/a"_s);
    EXPECT_EQ(nameOf(view->detailContent()), u"WelcomePreviewView"_s);
    model->setSelectedRecentRepoPath(std::nullopt);
    EXPECT_EQ(nameOf(view->detailContent()), u"WelcomeDetailView"_s);
    EXPECT_EQ(nameOf(view->sidebarContent()), u"WelcomeSidebarView"_s);
}

TEST_F(MainViewTest, WorkingModeShowsTheTabsPanesAndTheRepositoryToolbar)
{
    switchTo(u"/r/sample-repo"_s);
    ASSERT_EQ(model->mode(), AppMode::working);
    EXPECT_EQ(nameOf(view->sidebarContent()), u"WorkspaceSidebar"_s);
    ASSERT_NE(view->tabBar(), nullptr);
    ASSERT_NE(view->detailContent(), nullptr);
    EXPECT_NE(view->detailContent()->findChild<QWidget *>(u"WorkspaceContainerView"_s), nullptr);
    EXPECT_EQ(toolbarNames(), (QStringList{u"ToolbarStatusView"_s, u"git-toolbar"_s, u"main.settings"_s}));
    // The title uses the last part of the path: "/r/sample-repo" gives "sample-repo".
    EXPECT_EQ(view->windowTitle(), u"sample-repo — Tovik"_s);

    auto *settings = view->toolbarContent()->findChild<GitToolbarButton *>(u"main.settings"_s);
    EXPECT_EQ(settings->icon(), u"gearshape"_s);
    EXPECT_EQ(settings->label(), u"Settings"_s);
    EXPECT_EQ(settings->badge(), 0);
    EXPECT_FALSE(settings->isPrimary());
    settings->click();
    ManualScheduler::settle();
    EXPECT_EQ(settingsOpened, 1);

    // A second tab replaces the panes of the first.
    switchTo(u"/r/other"_s);
    EXPECT_EQ(view->windowTitle(), u"other — Tovik"_s);
    EXPECT_EQ(nameOf(view->sidebarContent()), u"WorkspaceSidebar"_s);
    // The count would be 2 if the first tab's container were still in the detail pane.
    EXPECT_EQ(view->detailContent()->findChildren<QWidget *>(u"WorkspaceContainerView"_s).size(), 1);
}

TEST_F(MainViewTest, WorkingModeWithoutAnActiveTabShowsOnlyTheTabBar)
{
    WorkspaceTabState *tab = switchTo(u"/r/a"_s);
    QString sidebar;
    QWidget *container = nullptr;
    bool tabBarShown = false;
    bool seen = false;
    // Closing the last tab passes through the working mode without an active tab.
    QObject::connect(model.get(), &AppViewModel::activeTabIDChanged, view.get(), [&](const std::optional<QUuid> &id) {
        if (id || model->mode() != AppMode::working)
            return;
        seen = true;
        sidebar = nameOf(view->sidebarContent());
        container = view->detailContent()->findChild<QWidget *>(u"WorkspaceContainerView"_s);
        tabBarShown = view->tabBar() != nullptr;
    });
    model->closeTab(tab->id());
    // Without this check the test could fail in a misleading way, comparing values that the lambda
    // never set.
    ASSERT_TRUE(seen);
    EXPECT_EQ(sidebar, u"(none)"_s);
    EXPECT_EQ(container, nullptr);
    EXPECT_TRUE(tabBarShown);
    EXPECT_EQ(model->mode(), AppMode::welcome);
    EXPECT_EQ(toolbarNames(), (QStringList{u"main.title"_s, u"main.appearance-toggle"_s}));
}

TEST_F(MainViewTest, TheGitToolbarStartsAfreshOnEveryEntryIntoTheWorkingMode)
{
    WorkspaceTabState *tab = switchTo(u"/r/a"_s);
    ASSERT_NE(view->gitToolbar(), nullptr);
    // Both values differ from their defaults, merge and false, so a toolbar carried over from the
    // first visit would show up in the checks at the end.
    view->gitToolbar()->setSelectedPullStrategy(PullStrategy::rebase);
    view->gitToolbar()->setShowCreateTag(true);
    model->closeTab(tab->id());
    EXPECT_EQ(view->gitToolbar(), nullptr);
    switchTo(u"/r/b"_s);
    ASSERT_NE(view->gitToolbar(), nullptr);
    EXPECT_EQ(view->gitToolbar()->selectedPullStrategy(), PullStrategy::merge);
    EXPECT_FALSE(view->gitToolbar()->showCreateTag());
}

// Makes a current branch named main. With nullopt it has no upstream at all, which is different
// from an upstream of 0 ahead and 0 behind, though the window reports 0 and 0 for both.
BranchEntry current(std::optional<std::pair<qint64, qint64>> aheadBehind)
{
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.fullRefName = u"refs/heads/main"_s;
    branch.isCurrent = true;
    if (aheadBehind) {
        UpstreamInfo upstream;
        upstream.name = u"origin/main"_s;
        upstream.ahead = aheadBehind->first;
        upstream.behind = aheadBehind->second;
        branch.upstream = upstream;
    }
    return branch;
}

TEST_F(MainViewTest, UpstreamCountsFollowTheActiveTabsCurrentBranch)
{
    QList<std::pair<int, int>> changes;
    QObject::connect(view.get(), &MainView::upstreamChanged,
                     [&](int ahead, int behind) { changes.append({ahead, behind}); });
    EXPECT_EQ(view->upstreamAhead(), 0);
    EXPECT_EQ(view->upstreamBehind(), 0);
    // The cast holds because SetUp gives the model a factory that makes FakeWorkspaceTab objects.
    auto *tracking = static_cast<FakeWorkspaceTab *>(switchTo(u"/r/a"_s));
    tracking->setLocalBranches({current(std::pair{2, 1})});
    EXPECT_EQ(view->upstreamAhead(), 2);
    EXPECT_EQ(view->upstreamBehind(), 1);
    tracking->setLocalBranches({current(std::nullopt)});
    EXPECT_EQ(view->upstreamAhead(), 0);
    EXPECT_EQ(view->upstreamBehind(), 0);
    // Puts the counts back to 2 and 1, so that moving to the next tab has something to clear.
    tracking->setLocalBranches({current(std::pair{2, 1})});

    // A detached head: no branch is current.
    auto *detached = static_cast<FakeWorkspaceTab *>(switchTo(u"/r/b"_s));
    detached->setLocalBranches({});
    EXPECT_EQ(view->upstreamAhead(), 0);
    EXPECT_EQ(view->upstreamBehind(), 0);
    // The tab no longer active is not followed.
    tracking->setLocalBranches({current(std::pair{9, 9})});
    EXPECT_EQ(view->upstreamAhead(), 0);
    // Four changes: {2, 1} from the first branch, {0, 0} when it loses its upstream, {2, 1} when
    // it returns, and {0, 0} for the second tab. The first switch adds nothing because the counts
    // were already 0, and neither does the {9, 9} set on the inactive tab.
    EXPECT_EQ(changes, (QList<std::pair<int, int>>{{2, 1}, {0, 0}, {2, 1}, {0, 0}}));
}

TEST_F(MainViewTest, TheToolbarCannotBeMovedOrHidden)
{
    EXPECT_FALSE(view->toolBar()->isMovable());
    // QMainWindow uses this menu to let the user hide toolbars, so returning null leaves no menu
    // to do it with.
    EXPECT_EQ(view->createPopupMenu(), nullptr);
    EXPECT_EQ(view->toolBar()->contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST_F(MainViewTest, RendersBothModesLightAndDark)
{
    saveLightAndDarkScreenshots(*view, u"main-window-welcome"_s, QSize(1000, 600));
    switchTo(u"/r/sample-repo"_s);
    view->gitToolbar()->pullButton()->setBadge(3);
    view->gitToolbar()->pushButton()->setBadge(1);
    saveLightAndDarkScreenshots(*view, u"main-window-working"_s, QSize(1000, 600));
    // The window must keep the size asked for; content that needed more room would have forced it
    // larger.
    EXPECT_EQ(view->size(), QSize(1000, 600));
}


// --- A folder dropped on the welcome screen opens as the Open… button's does

struct DropCase
{
    const char *name;
    // Dropped items, in order: names under the test's folder ("*" ends a folder's name) and web
    // addresses.
    QStringList items;
    // The item that opens; none when the drop is refused.
    std::optional<QString> opened;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DropCase. It makes a failure print the case's name rather than its raw bytes.
void PrintTo(const DropCase &row, std::ostream *os)
{
    *os << row.name;
}

class WelcomeDrop : public MainViewTest, public testing::WithParamInterface<DropCase>
{
protected:
    // Creates the items on disk and returns their addresses in the same order; the caller owns the
    // result. "repo*" becomes a folder named repo, "notes.txt" an empty file, and an https item
    // stays an address with nothing on disk. The checks are EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    QMimeData *dropped()
    {
        QList<QUrl> urls;
        for (const QString &item : GetParam().items) {
            if (item.startsWith(u"https:"_s)) {
                urls.append(QUrl(item));
                continue;
            }
            QString name = item;
            if (name.endsWith(u'*')) {
                name.chop(1);
                EXPECT_TRUE(QDir(dir.path()).mkpath(name));
            } else {
                QFile file(dir.filePath(name));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            }
            urls.append(QUrl::fromLocalFile(dir.filePath(name)));
        }
        auto *data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    // Drags the items onto the widget under a point of the detail column and drops them there, as
    // the desktop does; the events climb to the window. Whether the window took the drag.
    bool drop(QMimeData *data)
    {
        view->resize(1000, 600);
        view->show();
        QWidget *target = view->detailContent();
        const QPoint at(40, 40);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused drag ends here, as a desktop delivers no drop to a window that did not take
        // the drag.
        if (!enter.isAccepted())
            return false;
        // The drop is an event of its own and has to be accepted separately from the enter.
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
};

TEST_P(WelcomeDrop, OpensTheFirstFolderOrNothing)
{
    // Holding the call keeps it pending, so it can be counted and its arguments read without a
    // repository being opened. TearDown fails it afterwards.
    git.hold(u"open"_s);
    // The events keep only a pointer to the data, so it must outlive the call to drop().
    std::unique_ptr<QMimeData> data(dropped());
    EXPECT_EQ(drop(data.get()), GetParam().opened.has_value());
    ManualScheduler::settle();
    if (!GetParam().opened) {
        EXPECT_EQ(git.heldCount(u"open"_s), 0);
        return;
    }
    // Exactly one call is expected even for two folders: "first" opens and "second" is ignored.
    ASSERT_EQ(git.heldCount(u"open"_s), 1);
    EXPECT_EQ(git.heldCall(u"open"_s, 0).arguments, QStringList{dir.filePath(*GetParam().opened)});
}

// The mixed cases show that the first folder wins, not the first item: a file or a web address
// ahead of it is passed over. The last argument names each test after its row, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, WelcomeDrop,
    testing::Values(DropCase{"OneFolder", {u"repo*"_s}, u"repo"_s},
                    DropCase{"AFileThenAFolder", {u"notes.txt"_s, u"repo*"_s}, u"repo"_s},
                    DropCase{"TwoFolders", {u"first*"_s, u"second*"_s}, u"first"_s},
                    DropCase{"AWebAddressThenAFolder", {u"https://example.org/repo"_s, u"repo*"_s}, u"repo"_s},
                    DropCase{"OnlyFiles", {u"notes.txt"_s, u"todo.txt"_s}, std::nullopt},
                    DropCase{"OnlyAWebAddress", {u"https://example.org/repo"_s}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// With a repository open the window takes no drop: the sentence that offers it is on the welcome
// screen only.
TEST_F(MainViewTest, TheWorkspaceTakesNoDroppedFolder)
{
    switchTo(u"/r/sample-repo"_s);
    ASSERT_EQ(model->mode(), AppMode::working);
    // Set after the repository is open, so the count at the end concerns the drop alone.
    git.hold(u"open"_s);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"repo"_s));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(u"repo"_s))});
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->detailContent(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Sent although the enter was refused, unlike in drop() above, so that the handling of the
    // drop itself is tested too.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->detailContent(), &drop);
    ManualScheduler::settle();
    EXPECT_EQ(git.heldCount(u"open"_s), 0);
}

} // namespace
