#include "App/TovikApp.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include "App/AppMenus.h"
#include "App/ProgramFixture.h"
#include "Models/KeyBindingID.h"
#include "Services/NativeGitService.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/ManageRemotesSheetModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Changes/ChangesPaneCommit.h"
#include "Views/Changes/ChangesPaneStage.h"
#include "Views/Changes/StageListModel.h"
#include "Views/Changes/StashPromptWindow.h"
#include "Views/Changes/StashPromptWindowController.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Diff/CodeDiffPane.h"
#include "Views/Diff/DiffPane.h"
#include "Views/Diff/HunkListView.h"
#include "Views/Diff/HunkRowModel.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/History/RepoHistoryFileChangesSection.h"
#include "Views/Shell/MainView.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/WorkspaceSidebar.h"
#include "Views/Workspace/ToolbarStatusView.h"
#include "Views/Workspace/WorkspaceContainerView.h"

#include "support/ScriptFolder.h"
#include "support/Sleepers.h"
#include "support/TempRepo.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A remote whose ssh never answers holds up only its own fetch or push: while one hangs, the
// user's clicks, a change made from a shell, a checkout and a stash all answer in the program as
// it is put together.

namespace {

// How the git that hangs on the remote was started.
enum class RemoteWork { menuFetch, backgroundFetch, menuPush };

struct SilentRemoteCase
{
    const char *name;
    RemoteWork work;
};

void PrintTo(const SilentRemoteCase &row, std::ostream *out) { *out << row.name; }

// The files a list shows, by id.
QStringList listedFiles(const StageListModel &rows)
{
    QStringList ids;
    for (int row = 0; row < rows.rowCount(); ++row)
        ids.append(rows.index(row, 0).data(StageListModel::IdRole).toString());
    return ids;
}

// The text of the lines the diff pane shows, or none while it shows anything but a diff.
QStringList shownDiffLines(const DiffPane &pane)
{
    const CodeDiffPane *code = pane.codeDiffPane();
    if (!pane.isVisible() || pane.currentContent() != code || code->currentView() != code->hunkList())
        return {};
    QStringList lines;
    for (const DiffHunk &hunk : code->hunkList()->rowModel()->file().hunks) {
        for (const DiffLine &line : hunk.lines)
            lines.append(line.content);
    }
    return lines;
}

// main has "base" (a.txt) and "second" (b.txt) and tracks main of origin, a remote behind an ssh
// that never answers; "other" stays at "base"; a.txt is changed in the working tree.
class SilentRemoteProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(markers.isValid());
        scripts.write(u"ssh"_s, sleeperBody(markers.path()));
        repo.write(u"a.txt"_s, "a\n");
        base = repo.commitAll(u"base"_s);
        repo.branch(u"other"_s);
        repo.write(u"b.txt"_s, "b\n");
        repo.commitAll(u"second"_s);
        repo.git({u"remote"_s, u"add"_s, u"origin"_s, u"ssh://silent.invalid/r.git"_s});
        repo.git({u"config"_s, u"branch.main.remote"_s, u"origin"_s});
        repo.git({u"config"_s, u"branch.main.merge"_s, u"refs/heads/main"_s});
        repo.write(u"a.txt"_s, "changed\n");
        preferences->setValue(u"autoFetchInterval"_s, 0);
    }

    void TearDown() override
    {
        // The hung git ends with its ssh, so the fixture's wait for the git work ends.
        killSleepers(markers.path());
        ProgramTest::TearDown();
    }

    MainView &window() const { return *app->mainWindow(); }
    WorkspaceTabState *tab() const { return app->appViewModel().activeTab(); }
    template <class T> T *find() const { return window().findChild<T *>(); }

    // Opens the repository and waits until its graph, sidebar and changes have loaded.
    void open()
    {
        start();
        app->appViewModel().openRepository(repo.path());
        ASSERT_TRUE(serveEventsUntil([&] {
            WorkspaceTabState *shown = tab();
            return shown && !shown->repoGraphPaneViewModel()->commits().isEmpty()
                   && !shown->sidebarViewModel()->localBranches().isEmpty()
                   && !shown->sidebarViewModel()->isLoading();
        }));
    }

    // Waits until an ssh runs and hangs.
    void waitForTheHang()
    {
        ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 1; }));
        sleepers = sleeperIds(markers.path());
    }

    bool stillHung() const
    {
        if (background && background->isFinished())
            return false;
        return sleeperCount(markers.path()) == 1
               && std::all_of(sleepers.begin(), sleepers.end(), processAlive);
    }

    // Clicks the row of the graph that shows the commit (or the working changes).
    void clickGraphRow(const QString &hash)
    {
        GitGraphView *graph = find<WorkspaceContainerView>()->graphView();
        // The working changes' row follows the status a turn of the event loop later.
        int row = -1;
        EXPECT_TRUE(serveEventsUntil([&] { return (row = graph->rowsModel()->rowOfHash(hash)) >= 0; }));
        ASSERT_GE(row, 0) << hash.toStdString();
        graph->scrollTo(graph->model()->index(row, 0));
        QTest::mouseClick(graph->viewport(), Qt::LeftButton, {}, graph->visualRect(graph->model()->index(row, 0)).center());
    }

    QTemporaryDir markers;
    ScriptFolder scripts;
    ScopedEnvironmentVariable ssh{"GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s)};
    TempRepo repo;
    QString base;
    std::optional<QFuture<void>> background;
    std::vector<pid_t> sleepers;
};

class SilentRemote : public SilentRemoteProgram, public testing::WithParamInterface<SilentRemoteCase>
{
protected:
    // Starts the remote work of the case and waits until its ssh runs and hangs.
    void startRemoteWork()
    {
        switch (GetParam().work) {
        case RemoteWork::menuFetch:
            app->menus()->action(KeyBindingID::fetch)->trigger();
            break;
        case RemoteWork::backgroundFetch:
            background = app->gitService()->backgroundFetch(tab()->repo(), u"origin"_s, false);
            break;
        case RemoteWork::menuPush:
            app->menus()->action(KeyBindingID::push)->trigger();
            break;
        }
        waitForTheHang();
    }
};

TEST_P(SilentRemote, HoldsUpNeitherReadsNorTheUsersLocalWork)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(startRemoteWork());

    // A click on the working changes, then on the changed file, shows its diff.
    ASSERT_NO_FATAL_FAILURE(clickGraphRow(RepoGraphPaneViewModel::wipHash));
    ChangesPaneStage *stage = nullptr;
    ASSERT_TRUE(serveEventsUntil([&] {
        stage = find<ChangesPaneStage>();
        return stage && stage->isVisible() && stage->listModel(false)->indexOfFile(u"a.txt"_s).isValid();
    }, 30s));
    QTreeView *unstaged = stage->list(false);
    const QRect fileRow = unstaged->visualRect(stage->listModel(false)->indexOfFile(u"a.txt"_s));
    QTest::mouseClick(unstaged->viewport(), Qt::LeftButton, {}, fileRow.topLeft() + QPoint(30, 4));
    auto *diff = qobject_cast<DiffPane *>(find<WorkspaceContainerView>()->diffPane());
    ASSERT_NE(diff, nullptr);
    EXPECT_TRUE(serveEventsUntil([&] { return shownDiffLines(*diff).contains(u"changed"_s); }, 30s))
        << "loading: " << diff->loadingView()->isVisible();

    // A click on a commit lists its files.
    ASSERT_NO_FATAL_FAILURE(clickGraphRow(base));
    RepoHistoryFileChangesSection *files = find<RepoHistoryFileChangesSection>();
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(serveEventsUntil([&] { return files->isVisible() && listedFiles(*files->rows()) == QStringList{u"a.txt"_s}; }, 30s))
        << listedFiles(*files->rows()).join(u' ').toStdString();

    // A file written from a shell shows among the changes.
    ASSERT_NO_FATAL_FAILURE(clickGraphRow(RepoGraphPaneViewModel::wipHash));
    repo.write(u"new.txt"_s, "new\n");
    EXPECT_TRUE(serveEventsUntil([&] { return stage->listModel(false)->indexOfFile(u"new.txt"_s).isValid(); }, 30s))
        << listedFiles(*stage->listModel(false)).join(u' ').toStdString();

    // Stash from the menu: the stash shows in the sidebar.
    SidebarViewModel *sidebar = tab()->sidebarViewModel();
    app->menus()->action(KeyBindingID::stashChanges)->trigger();
    StashPromptWindow *prompt = app->stashPrompt().window();
    ASSERT_NE(prompt, nullptr);
    QTest::keyClicks(prompt->nameField(), u"beside the fetch"_s);
    prompt->stashButton()->click();
    EXPECT_TRUE(serveEventsUntil([&] {
        const QList<StashEntry> stashes = sidebar->stashEntries();
        return stashes.size() == 1 && stashes.front().message.contains(u"beside the fetch"_s);
    }, 30s));

    // Sidebar ▸ Checkout 'other': the current branch changes.
    auto *side = find<WorkspaceSidebar>();
    ASSERT_NE(side, nullptr);
    const QModelIndex other = side->outline()->treeModel()->indexOfId(u"refs/heads/other"_s);
    ASSERT_TRUE(other.isValid());
    std::unique_ptr<QMenu> menu(side->makeBranchMenu(other, side));
    ASSERT_NE(menu, nullptr);
    QAction *checkout = menu->findChild<QAction *>(u"branch-other.checkout"_s);
    ASSERT_NE(checkout, nullptr);
    checkout->trigger();
    EXPECT_TRUE(serveEventsUntil([&] {
        const std::optional<BranchEntry> current = sidebar->currentBranch();
        return current && current->name == u"other"_s;
    }, 30s));

    // All of it while the remote's git still waits on its ssh.
    EXPECT_TRUE(stillHung());
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentRemote,
                         testing::Values(SilentRemoteCase{"MenuFetch", RemoteWork::menuFetch},
                                         SilentRemoteCase{"BackgroundFetch", RemoteWork::backgroundFetch},
                                         SilentRemoteCase{"MenuPush", RemoteWork::menuPush}),
                         [](const auto &info) { return std::string(info.param.name); });

// Commit and Push to the silent remote: the form takes the next commit at once, and the toolbar's
// cancel ends the waiting push, its git and its ssh, and keeps both commits.
TEST_F(SilentRemoteProgram, CommitAndPushLeavesTheFormFreeAndItsPushCanBeCancelled)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(clickGraphRow(RepoGraphPaneViewModel::wipHash));
    ChangesPaneViewModel *pane = tab()->changesPaneViewModel();
    ChangesPaneCommit *form = nullptr;
    ASSERT_TRUE(serveEventsUntil([&] {
        form = find<ChangesPaneCommit>();
        return form && form->isVisible();
    }, 30s));
    pane->stageAll();
    ASSERT_TRUE(serveEventsUntil([&] { return pane->stagedFiles().size() == 1; }, 30s));
    form->pushBox()->setChecked(true);
    QTest::keyClicks(form->subjectField(), u"First"_s);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(waitForTheHang());
    auto *status = window().toolbarContent()->findChild<ToolbarStatusView *>();
    ASSERT_NE(status, nullptr);
    auto *cancel = status->findChild<QToolButton *>(u"toolbar-status.cancel"_s);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(serveEventsUntil([&] { return status->activityMessage() == u"Pushing…"_s && cancel->isVisible(); }));

    repo.write(u"c.txt"_s, "c\n");
    ASSERT_TRUE(serveEventsUntil([&] { return !pane->unstagedFiles().isEmpty(); }, 30s));
    pane->stageAll();
    ASSERT_TRUE(serveEventsUntil([&] { return pane->stagedFiles().size() == 1; }, 30s));
    form->pushBox()->setChecked(false);
    QTest::keyClicks(form->subjectField(), u"Second"_s);
    EXPECT_TRUE(form->submitButton()->isEnabled());
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    EXPECT_TRUE(serveEventsUntil([&] { return repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed() == u"Second"_s; }));
    EXPECT_TRUE(stillHung());

    ASSERT_TRUE(serveEventsUntil([&] { return cancel->isVisible(); }));
    // The push's own message shows again, and the cancel stops it.
    EXPECT_TRUE(serveEventsUntil([&] { return status->activityMessage() == u"Pushing…"_s; }));
    QStringList others;
    for (const ToolbarStatusView::OtherCancel &other : status->otherCancels())
        others.append(other.message);
    EXPECT_EQ(others, QStringList()) << others.join(u" | "_s).toStdString();
    if (others.isEmpty())
        QTest::mouseClick(cancel, Qt::LeftButton);
    else
        status->cancelChoices().front()->trigger();
    EXPECT_TRUE(serveEventsUntil([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30s));
    EXPECT_TRUE(serveEventsUntil([&] { return !pane->isCommitting(); }, 30s));
    QStringList toasts;
    for (const ToastItem &toast : app->appViewModel().toastManager().toasts())
        toasts.append(toast.message);
    EXPECT_TRUE(toasts.contains(u"Push cancelled"_s)) << toasts.join(u" | "_s).toStdString();
    EXPECT_FALSE(status->activityMessage().has_value());
    EXPECT_EQ(repo.git({u"log"_s, u"-3"_s, u"--format=%s"_s}), u"Second\nFirst\nsecond\n"_s);
}

// Closing a tab ends the remote work started for it: the git that waits on the silent remote
// goes with its ssh, the toolbar is left showing nothing, what was done before stays, and the
// repository, opened again, pushes at once instead of waiting behind the hidden work.

enum class TabWork { commitAndPush, toolbarPush, menuPush, menuFetch, menuPull, sidebarPushBranch, openWithPull };

struct ClosedTabCase
{
    const char *name;
    TabWork work;
};

void PrintTo(const ClosedTabCase &row, std::ostream *out) { *out << row.name; }

class ClosedTab : public SilentRemoteProgram, public testing::WithParamInterface<ClosedTabCase>
{
protected:
    // Starts the case's work from the open tab (opening it first where the work opens it) and
    // waits until its ssh hangs.
    void startWork()
    {
        switch (GetParam().work) {
        case TabWork::commitAndPush: {
            ASSERT_NO_FATAL_FAILURE(open());
            ChangesPaneViewModel *pane = tab()->changesPaneViewModel();
            pane->stageAll();
            ASSERT_TRUE(serveEventsUntil([&] { return pane->stagedFiles().size() == 1; }, 30s));
            pane->setCommitAndPush(true);
            pane->setCommitSubject(u"First"_s);
            pane->commit();
            break;
        }
        case TabWork::toolbarPush:
            ASSERT_NO_FATAL_FAILURE(open());
            app->commandFlows().push(CommandRoute::toolbar, false);
            break;
        case TabWork::menuPush:
            ASSERT_NO_FATAL_FAILURE(open());
            app->menus()->action(KeyBindingID::push)->trigger();
            break;
        case TabWork::menuFetch:
            ASSERT_NO_FATAL_FAILURE(open());
            app->menus()->action(KeyBindingID::fetch)->trigger();
            break;
        case TabWork::menuPull:
            ASSERT_NO_FATAL_FAILURE(open());
            app->menus()->action(KeyBindingID::pull)->trigger();
            break;
        case TabWork::sidebarPushBranch: {
            ASSERT_NO_FATAL_FAILURE(open());
            SidebarViewModel *sidebar = tab()->sidebarViewModel();
            const std::optional<BranchEntry> main = sidebar->currentBranch();
            ASSERT_TRUE(main.has_value());
            sidebar->pushBranch(*main, &app->appViewModel().toastManager());
            break;
        }
        case TabWork::openWithPull:
            start();
            app->appViewModel().openRepositoryWithPull(repo.path());
            break;
        }
        ASSERT_NO_FATAL_FAILURE(waitForTheHang());
        // git leads the process group its ssh runs in.
        hungGit = ::getpgid(sleepers.front());
        ASSERT_GT(hungGit, 1);
        ASSERT_NE(hungGit, ::getpgrp());
    }

    bool hangEnded() const
    {
        return !processAlive(hungGit) && std::none_of(sleepers.begin(), sleepers.end(), processAlive);
    }

    pid_t hungGit = 0;
};

TEST_P(ClosedTab, EndsTheGitItStartedAndTheNextPushStartsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWork());
    AppViewModel &model = app->appViewModel();
    model.closeTab(tab()->id());
    EXPECT_TRUE(serveEventsUntil([&] { return hangEnded(); }, 30s)) << "git " << hungGit << " still runs";
    EXPECT_TRUE(serveEventsUntil([&] { return !model.activityMessage().has_value(); }, 30s))
        << model.activityMessage().value_or(QString()).toStdString();
    if (GetParam().work == TabWork::commitAndPush) {
        EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed(), u"First"_s);
    }

    model.openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] { return tab() && !tab()->sidebarViewModel()->localBranches().isEmpty(); }, 30s));
    app->menus()->action(KeyBindingID::push)->trigger();
    // Its own git reaches the remote's ssh: it waits behind nothing.
    EXPECT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 2; }, 30s));
    EXPECT_EQ(model.activityMessage(), std::optional(u"Pushing…"_s));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedTab,
                         testing::Values(ClosedTabCase{"CommitAndPush", TabWork::commitAndPush},
                                         ClosedTabCase{"ToolbarPush", TabWork::toolbarPush},
                                         ClosedTabCase{"MenuPush", TabWork::menuPush},
                                         ClosedTabCase{"MenuFetch", TabWork::menuFetch},
                                         ClosedTabCase{"MenuPull", TabWork::menuPull},
                                         ClosedTabCase{"SidebarPushBranch", TabWork::sidebarPushBranch},
                                         ClosedTabCase{"OpenWithPull", TabWork::openWithPull}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same folder opened again through a symbolic link goes to its one tab: the push started
// there still shows in the toolbar, and its cancel stops it.
TEST_F(SilentRemoteProgram, OpeningTheFolderThroughALinkKeepsItsOneTabAndItsWork)
{
    const QString link = dir.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(repo.path(), link));
    ASSERT_NO_FATAL_FAILURE(open());
    AppViewModel &model = app->appViewModel();
    const QUuid first = tab()->id();

    app->menus()->action(KeyBindingID::push)->trigger();
    ASSERT_NO_FATAL_FAILURE(waitForTheHang());
    model.openRepository(link);
    QDeadlineTimer served(3s);
    serveEventsUntil([&] { return served.hasExpired(); }, 30s);
    ASSERT_EQ(model.openTabs().size(), 1);
    EXPECT_EQ(tab()->id(), first);
    EXPECT_TRUE(stillHung());
    auto *status = window().toolbarContent()->findChild<ToolbarStatusView *>();
    ASSERT_NE(status, nullptr);
    auto *cancel = status->findChild<QToolButton *>(u"toolbar-status.cancel"_s);
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(serveEventsUntil([&] { return status->activityMessage() == u"Pushing…"_s && cancel->isVisible(); }));

    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(serveEventsUntil([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30s));
}

// --- Pulls and changes of the remotes beside a remote that never answers

class SilentRemoteWaits : public SilentRemoteProgram
{
protected:
    ToolbarStatusView *status() const { return window().toolbarContent()->findChild<ToolbarStatusView *>(); }
    QToolButton *cancelButton() const { return status()->findChild<QToolButton *>(u"toolbar-status.cancel"_s); }

    // git, which leads the process group of the ssh that hangs, and that ssh are gone.
    bool hangEnded() const
    {
        return !processAlive(hungGit) && std::none_of(sleepers.begin(), sleepers.end(), processAlive);
    }

    void noteTheHungGit()
    {
        hungGit = ::getpgid(sleepers.front());
        ASSERT_GT(hungGit, 1);
        ASSERT_NE(hungGit, ::getpgrp());
    }

    QStringList toasts() const
    {
        QStringList shown;
        for (const ToastItem &toast : app->appViewModel().toastManager().toasts())
            shown.append(toast.message);
        return shown;
    }

    QString lastSubject() const { return repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed(); }
    bool indexLocked() const { return QFileInfo::exists(repo.path() + u"/.git/index.lock"_s); }

    // Stages the changed file from its row and waits until it is staged.
    void stageTheChangedFile(ChangesPaneViewModel &pane)
    {
        ASSERT_TRUE(serveEventsUntil([&] { return !pane.unstagedFiles().isEmpty(); }, 30s));
        pane.stageFile(pane.unstagedFiles().front());
        ASSERT_TRUE(serveEventsUntil([&] { return pane.stagedFiles().size() == 1 && pane.unstagedFiles().isEmpty(); }, 30s));
    }

    pid_t hungGit = 0;
};

// Pull, then Stage and Commit: the commit is made while the pull still waits for its remote; the
// pull, cancelled from the toolbar, then leaves no lock and the commit in place.
TEST_F(SilentRemoteWaits, APullHoldsUpNoStageOrCommitAndItsCancelKeepsTheCommit)
{
    ASSERT_NO_FATAL_FAILURE(open());
    app->commandFlows().pull(CommandRoute::toolbar, PullStrategy::merge);
    ASSERT_NO_FATAL_FAILURE(waitForTheHang());
    ASSERT_NO_FATAL_FAILURE(noteTheHungGit());

    ChangesPaneViewModel *pane = tab()->changesPaneViewModel();
    ASSERT_NO_FATAL_FAILURE(stageTheChangedFile(*pane));
    pane->setCommitSubject(u"Beside the pull"_s);
    pane->commit();
    EXPECT_TRUE(serveEventsUntil([&] { return lastSubject() == u"Beside the pull"_s; }, 30s));
    EXPECT_TRUE(stillHung());

    ASSERT_TRUE(serveEventsUntil([&] {
        return status()->activityMessage() == u"Pulling from origin…"_s && cancelButton()->isVisible();
    }, 30s));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(serveEventsUntil([&] { return hangEnded(); }, 30s)) << "git " << hungGit << " still runs";
    EXPECT_TRUE(serveEventsUntil([&] { return !status()->activityMessage().has_value(); }, 30s));
    EXPECT_TRUE(toasts().contains(u"Pull cancelled"_s)) << toasts().join(u" | "_s).toStdString();
    EXPECT_FALSE(indexLocked());
    EXPECT_EQ(lastSubject(), u"Beside the pull"_s);
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), QString());
}

// A pull waits for its remote while a commit pressed after it still runs (its hook waits): the
// toolbar shows the commit, and its cancel still reaches the pull and ends it.
TEST_F(SilentRemoteWaits, APullsCancelStaysWithinReachWhileALaterActionRuns)
{
    const QString go = dir.filePath(u"go"_s);
    repo.write(u".git/hooks/pre-commit"_s,
               "#!/bin/sh\nwhile [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.1; done\n");
    ASSERT_TRUE(QFile::setPermissions(repo.path() + u"/.git/hooks/pre-commit"_s,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_NO_FATAL_FAILURE(open());
    app->commandFlows().pull(CommandRoute::toolbar, PullStrategy::merge);
    ASSERT_NO_FATAL_FAILURE(waitForTheHang());
    ASSERT_NO_FATAL_FAILURE(noteTheHungGit());
    ChangesPaneViewModel *pane = tab()->changesPaneViewModel();
    ASSERT_NO_FATAL_FAILURE(stageTheChangedFile(*pane));
    pane->setCommitSubject(u"Held"_s);
    pane->commit();

    ASSERT_TRUE(serveEventsUntil([&] {
        return status()->activityMessage() == u"Committing…"_s && cancelButton()->isVisible();
    }, 30s));
    const QList<QAction *> choices = status()->cancelChoices();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.front()->text(), u"Cancel “Pulling from origin…”"_s);
    choices.front()->trigger();
    EXPECT_TRUE(serveEventsUntil([&] { return hangEnded(); }, 30s)) << "git " << hungGit << " still runs";
    EXPECT_TRUE(serveEventsUntil([&] { return toasts().contains(u"Pull cancelled"_s); }, 30s));
    EXPECT_TRUE(pane->isCommitting());
    EXPECT_EQ(status()->activityMessage(), std::optional(u"Committing…"_s));

    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_TRUE(serveEventsUntil([&] { return lastSubject() == u"Held"_s && !pane->isCommitting(); }, 30s));
    EXPECT_TRUE(serveEventsUntil([&] { return !status()->activityMessage().has_value(); }, 30s));
    EXPECT_FALSE(indexLocked());
}

// The sidebar's pull of a remote branch from the silent remote shows its activity in the toolbar,
// where its cancel ends it; nothing is merged.
TEST_F(SilentRemoteWaits, TheSidebarsPullShowsItsActivityAndCanBeEnded)
{
    repo.git({u"update-ref"_s, u"refs/remotes/origin/main"_s, base});
    const QString head = repo.head();
    ASSERT_NO_FATAL_FAILURE(open());
    SidebarViewModel *sidebar = tab()->sidebarViewModel();
    std::optional<BranchEntry> tracking;
    ASSERT_TRUE(serveEventsUntil([&] {
        for (const BranchEntry &branch : sidebar->remoteBranches())
            if (branch.fullRefName == u"refs/remotes/origin/main"_s)
                tracking = branch;
        return tracking.has_value();
    }, 30s));
    sidebar->pullBranch(*tracking, &app->appViewModel().toastManager());
    ASSERT_NO_FATAL_FAILURE(waitForTheHang());
    ASSERT_NO_FATAL_FAILURE(noteTheHungGit());

    ASSERT_TRUE(serveEventsUntil([&] {
        return status()->activityMessage() == u"Pulling from origin…"_s && cancelButton()->isVisible();
    }, 30s));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(serveEventsUntil([&] { return hangEnded(); }, 30s)) << "git " << hungGit << " still runs";
    EXPECT_TRUE(serveEventsUntil([&] { return !status()->activityMessage().has_value(); }, 30s));
    EXPECT_TRUE(serveEventsUntil([&] { return toasts().contains(u"Pull cancelled"_s); }, 30s))
        << toasts().join(u" | "_s).toStdString();
    EXPECT_EQ(repo.head(), head);
    EXPECT_FALSE(indexLocked());
}

// A fetch waits for the silent remote; Remove Remote, then Stage: the stage is done at once,
// while the sheet says the removal waits. Once the fetch is cancelled the remote is removed.
TEST_F(SilentRemoteWaits, ARemovalWaitingForAFetchHoldsUpNoStage)
{
    ASSERT_NO_FATAL_FAILURE(open());
    app->menus()->action(KeyBindingID::fetch)->trigger();
    ASSERT_NO_FATAL_FAILURE(waitForTheHang());
    auto remotes = std::make_shared<ManageRemotesSheetModel>(app->appViewModel().service(), tab()->repo(),
                                                             &app->appViewModel().toastManager());
    remotes->removeRemote(u"origin"_s);
    EXPECT_TRUE(serveEventsUntil([&] { return remotes->pendingChanges() == QStringList{u"Removing remote 'origin'…"_s}; }, 5s))
        << remotes->pendingChanges().join(u'|').toStdString() << " / " << repo.git({u"remote"_s}).toStdString();

    ChangesPaneViewModel *pane = tab()->changesPaneViewModel();
    ASSERT_NO_FATAL_FAILURE(stageTheChangedFile(*pane));
    EXPECT_TRUE(stillHung());
    EXPECT_EQ(remotes->pendingChanges().size(), 1);
    EXPECT_EQ(repo.git({u"remote"_s}).trimmed(), u"origin"_s);

    app->appViewModel().cancelActivity();
    EXPECT_TRUE(serveEventsUntil([&] { return remotes->pendingChanges().isEmpty(); }, 30s));
    EXPECT_EQ(repo.git({u"remote"_s}).trimmed(), QString());
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}).trimmed(), u"a.txt"_s);
}

} // namespace
