#include "Views/Workspace/WorkspaceContainerView.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/GraphContextMenuAction.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// A reset asked from the graph while one branch is checked out, confirmed after another was
// checked out (in a terminal, while the question was open): it moves no branch but the one it
// was asked on.

namespace {

struct ResetCase
{
    const char *name;
    GraphContextMenuAction (*action)(const QString &hash);
    // Made while the question is open.
    std::function<void(const TempRepo &)> change;
    // Whether main ends at the commit asked for (else where it was once the change was made, with
    // the working tree as the change left it), the branch checked out at the end, and what was said.
    bool mainMoved;
    QString checkedOut;
    QString toast;
};

void PrintTo(const ResetCase &row, std::ostream *os) { *os << row.name; }

QWidget *standIn(QWidget *parent)
{
    return new QWidget(parent);
}

// main and other, each a commit past base, with main checked out.
class GraphQuestion : public testing::Test
{
protected:
    GraphQuestion()
    {
        repo.write(u"a.txt"_s, "base\n");
        base = repo.commitAll(u"base"_s);
        repo.write(u"a.txt"_s, "main\n");
        mainTip = repo.commitAll(u"main work"_s);
        repo.branch(u"other"_s);
        repo.checkout(u"other"_s);
        repo.write(u"a.txt"_s, "other\n");
        otherTip = repo.commitAll(u"other work"_s);
        repo.checkout(u"main"_s);
    }
    ~GraphQuestion() override
    {
        view.reset();
        settleGitWork();
        tab.reset();
        ManualScheduler::settle();
    }

    void open()
    {
        tab = std::make_unique<WorkspaceTabState>(service->open(repo.path()).result(), service, scheduler);
        tab->loadData();
        WorkspaceContainerView::Panes panes;
        panes.changesPane = standIn;
        panes.historyPane = standIn;
        panes.diffPane = standIn;
        view = std::make_unique<WorkspaceContainerView>(
            WorkspaceContainerView::contextOf(*tab, toasts, preferences), panes);
        RepoGraphPaneViewModel &graph = *tab->repoGraphPaneViewModel();
        ASSERT_TRUE(serveEventsUntil([&] { return graph.actions()->shownHead().branch == u"main"_s; }));
    }

    QString tipOf(const QString &branch) const { return repo.git({u"rev-parse"_s, branch}).trimmed(); }

    TempRepo repo;
    std::shared_ptr<NativeGitService> service = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    QTemporaryDir preferencesFolder;
    Preferences preferences{preferencesFolder.filePath(u"prefs.ini"_s)};
    std::unique_ptr<WorkspaceTabState> tab;
    std::unique_ptr<WorkspaceContainerView> view;
    QString base;
    QString mainTip;
    QString otherTip;
};

class GraphResetQuestion : public GraphQuestion, public testing::WithParamInterface<ResetCase>
{
};

} // namespace

TEST_P(GraphResetQuestion, MovesOnlyTheBranchItWasAskedOn)
{
    const ResetCase &c = GetParam();
    open();
    view->perform(c.action(base));
    QMessageBox *alert = view->openConfirmation();
    ASSERT_NE(alert, nullptr);
    c.change(repo);
    const QString mainBeforeAnswer = tipOf(u"main"_s);
    const QString statusBeforeAnswer = repo.git({u"status"_s, u"--porcelain"_s});
    alert->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    settleGitWork();

    EXPECT_EQ(tipOf(u"other"_s), otherTip) << "the branch checked out meanwhile was moved";
    EXPECT_EQ(tipOf(u"main"_s), c.mainMoved ? base : mainBeforeAnswer);
    if (!c.mainMoved) {
        EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), statusBeforeAnswer) << "the working tree was touched";
    }
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), c.checkedOut);
    // A reset that ran names the commit it moved to.
    EXPECT_EQ(toastMessages(toasts), QStringList{c.mainMoved ? c.toast + base.left(7) : c.toast});
}

namespace {

void checkOutOther(const TempRepo &repo)
{
    repo.checkout(u"other"_s);
}

void nothing(const TempRepo &) {}

// A commit made on main in a terminal, and a file edited after it.
void commitOnMain(const TempRepo &repo)
{
    repo.write(u"a.txt"_s, "made meanwhile\n");
    repo.commitAll(u"made meanwhile"_s);
    repo.write(u"a.txt"_s, "edited after\n");
}

const QString mainLeft = u"Nothing was reset: “main” is no longer checked out"_s;
const QString mainGrew = u"Nothing was reset: “main” has new commits since you were asked"_s;

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Modes, GraphResetQuestion,
    testing::Values(
        ResetCase{"HardAfterACheckout", GraphContextMenuAction::resetHard, checkOutOther, false, u"other"_s, mainLeft},
        ResetCase{"SoftAfterACheckout", GraphContextMenuAction::resetSoft, checkOutOther, false, u"other"_s, mainLeft},
        ResetCase{"MixedAfterACheckout", GraphContextMenuAction::resetMixed, checkOutOther, false, u"other"_s,
                  mainLeft},
        ResetCase{"DetachedAfterAsking", GraphContextMenuAction::resetHard,
                  [](const TempRepo &repo) { repo.git({u"checkout"_s, u"-q"_s, u"--detach"_s}); }, false, u""_s,
                  mainLeft},
        ResetCase{"HardAfterACommit", GraphContextMenuAction::resetHard, commitOnMain, false, u"main"_s, mainGrew},
        ResetCase{"SoftAfterACommit", GraphContextMenuAction::resetSoft, commitOnMain, false, u"main"_s, mainGrew},
        ResetCase{"MixedAfterACommit", GraphContextMenuAction::resetMixed, commitOnMain, false, u"main"_s, mainGrew},
        // Still on the branch it was asked on, at the tip it showed: the reset runs.
        ResetCase{"HardOnTheSameBranch", GraphContextMenuAction::resetHard, nothing, true, u"main"_s,
                  u"Reset hard to "_s},
        ResetCase{"MixedOnTheSameBranch", GraphContextMenuAction::resetMixed, nothing, true, u"main"_s,
                  u"Reset mixed to "_s}),
    [](const testing::TestParamInfo<ResetCase> &info) { return std::string(info.param.name); });

// A cherry-pick or a revert asked over a dirty tree lands on the branch that was checked out when
// its question was asked, or nowhere.

namespace {

struct ReplayCase
{
    const char *name;
    GraphContextMenuAction (*action)(const QString &hash);
    // The commit applied: a side branch's own commit, else main's tip.
    bool sideCommit;
    bool checkOutOtherMeanwhile;
    // What was said; a replay that ran names its commit after this.
    QString toast;
};

void PrintTo(const ReplayCase &row, std::ostream *os) { *os << row.name; }

class GraphReplayQuestion : public GraphQuestion, public testing::WithParamInterface<ReplayCase>
{
};

} // namespace

TEST_P(GraphReplayQuestion, LandsOnlyOnTheBranchItWasAskedOn)
{
    const ReplayCase &c = GetParam();
    repo.git({u"branch"_s, u"side"_s, base});
    repo.checkout(u"side"_s);
    repo.write(u"s.txt"_s, "side\n");
    const QString sideTip = repo.commitAll(u"side work"_s);
    repo.checkout(u"main"_s);
    repo.write(u"u.txt"_s, "in no commit\n");
    const QString target = c.sideCommit ? sideTip : mainTip;
    open();
    view->perform(c.action(target));
    ASSERT_TRUE(serveEventsUntil([&] { return view->openConfirmation() != nullptr; }));
    if (c.checkOutOtherMeanwhile)
        repo.checkout(u"other"_s);
    const QString statusBeforeAnswer = repo.git({u"status"_s, u"--porcelain"_s});
    view->openConfirmation()->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    settleGitWork();

    EXPECT_EQ(tipOf(u"other"_s), otherTip) << "the branch checked out meanwhile got the commit";
    if (c.checkOutOtherMeanwhile) {
        EXPECT_EQ(tipOf(u"main"_s), mainTip);
        EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), statusBeforeAnswer);
        EXPECT_EQ(toastMessages(toasts), QStringList{c.toast});
    } else {
        EXPECT_EQ(tipOf(u"main^"_s), mainTip);
        EXPECT_EQ(toastMessages(toasts), QStringList{c.toast + target.left(7)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replays, GraphReplayQuestion,
    testing::Values(
        ReplayCase{"CherryPickAfterACheckout", GraphContextMenuAction::cherryPick, true, true,
                   u"Nothing was cherry-picked: “main” is no longer checked out"_s},
        ReplayCase{"RevertAfterACheckout", GraphContextMenuAction::revert, false, true,
                   u"Nothing was reverted: “main” is no longer checked out"_s},
        ReplayCase{"CherryPickOnTheSameBranch", GraphContextMenuAction::cherryPick, true, false, u"Cherry-picked "_s},
        ReplayCase{"RevertOnTheSameBranch", GraphContextMenuAction::revert, false, false, u"Reverted "_s}),
    [](const testing::TestParamInfo<ReplayCase> &info) { return std::string(info.param.name); });
