/*
 * Drives one workspace tab against a fake git service, a hand-driven scheduler, a recording log
 * and a recording watcher, and checks what the tab loads, logs, selects and discards. A typical
 * test holds git operations by name, makes the tab, starts a load or emits a signal of one of its
 * view models, then answers the held calls by index in the order the case needs. Results are read
 * after the event loop has settled, except where the test wants to show that the effect is
 * immediate. The fixture shares the service and the watcher record with the tab, so both can still
 * be inspected once the tab has been destroyed. The parameterised suites run one body over a table
 * of answer orders, git answers, signals or user choices.
 */
#include "ViewModels/WorkspaceTabState.h"

#include "Models/CommitEntry.h"
#include "Models/CommitRow.h"
#include "Models/DiffResult.h"
#include "Models/GitServiceError.h"
#include "Models/StatusResult.h"
#include "Services/FileSystemWatcher.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"
#include "support/FileChangeSamples.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

RepoEntry repoAt(const QString &path, const std::optional<QString> &gitDir = std::nullopt)
{
    RepoEntry repo;
    repo.path = path;
    repo.gitDirPath = gitDir;
    return repo;
}

using FileChangeSamples::untrackedAt;

// The first argument of tracked() is the index side and the second the worktree side, so this file
// has something staged and nothing unstaged. It adds to the staged count alone.
FileChange stagedAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    return file;
}

// A status with `unstaged` new files and `staged` staged ones.
StatusResult statusOf(int unstaged, int staged)
{
    StatusResult status;
    // The two prefixes keep the ids apart: statusOf(2, 1) holds u0, u1 and s0, which the tab
    // should count as two unstaged files and one staged.
    for (int i = 0; i < unstaged; ++i)
        status.files.append(untrackedAt(u"u"_s + QString::number(i)));
    for (int i = 0; i < staged; ++i)
        status.files.append(stagedAt(u"s"_s + QString::number(i)));
    return status;
}

// Every entry made here gets the same hash, so a test that follows a branch to its tip has to set
// a hash of its own first.
BranchEntry branch(const QString &name, bool current, bool remote = false)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = (remote ? u"refs/remotes/"_s : u"refs/heads/"_s) + name;
    entry.hash = u"1111111111111111111111111111111111111111"_s;
    entry.isCurrent = current;
    entry.isRemote = remote;
    return entry;
}

// What the tab asked of its watcher factory, and the stops of the watchers it made.
struct WatcherRecord
{
    // One entry is added for each call of the factory, so the size of this list is the number of
    // watchers the tab has made.
    QList<QStringList> paths;
    QList<double> intervals;
    // This is the callback of the newest watcher. It stays callable after the tab is gone, because
    // the record belongs to the fixture as well.
    std::function<void()> callback;
    int stops = 0;
};

// Reports to a record it shares with the fixture, so the count can be read after the tab has
// destroyed the watcher. Destruction alone adds nothing; the count grows when stop() is called.
class RecordingWatcher : public FileSystemWatcher
{
public:
    explicit RecordingWatcher(std::shared_ptr<WatcherRecord> record) : m_record(std::move(record)) {}
    void stop() override { ++m_record->stops; }

private:
    std::shared_ptr<WatcherRecord> m_record;
};

class WorkspaceTabStateTest : public testing::Test
{
protected:
    // The client has to be in place before makeTab(), because constructing the tab already sends
    // the signal that it was opened.
    void SetUp() override { initializeUsageAnalytics(u"test"_s, usage); }

    // The tab goes first: every run still waiting on the double then finds it gone and ends.
    void TearDown() override
    {
        tab.reset();
        // A coroutine still suspended on a held call ends only when that call is answered. Failing
        // the calls and then settling lets them all run out, and the check after it shows that
        // none was left behind for the next test.
        git->failPending();
        ManualScheduler::settle();
        EXPECT_EQ(git->pendingCount(), 0);
        resetUsageAnalyticsForTesting();
    }

    WorkspaceTabState::WatcherFactory watcherFactory()
    {
        // The lambda captures the shared record and not the fixture, so a factory or watcher kept
        // by the tab depends on nothing but the record.
        return [record = watchers](const QStringList &paths, double interval, std::function<void()> callback) {
            record->paths.append(paths);
            record->intervals.append(interval);
            record->callback = std::move(callback);
            return std::make_unique<RecordingWatcher>(record);
        };
    }

    // Operations a test wants to hold must be held before the call that starts them; construction
    // itself starts none. The returned reference is good until the tab is reset or another one is
    // made.
    WorkspaceTabState &makeTab(const RepoEntry &repo = repoAt(u"/r"_s))
    {
        tab = std::make_unique<WorkspaceTabState>(repo, git, scheduler, watcherFactory());
        return *tab;
    }

    // A held call waits until the test finishes or fails it, so the number held for an operation
    // tells how often the tab asked for it. Answered calls keep their index and still count: after
    // call 0 is finished, the next one is call 1.
    void holdEverything()
    {
        for (const QString &operation :
             {u"status"_s, u"branches"_s, u"defaultBranch"_s, u"stagedLineStat"_s, u"branchLineStat"_s, u"commitGraph"_s})
            git->hold(operation);
    }

    QStringList uiInfo() const { return log.lines(u"ui"_s, Log::Level::info); }
    QStringList uiErrors() const { return log.lines(u"ui"_s, Log::Level::error); }

    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    std::shared_ptr<RecordingUsageAnalyticsClient> usage = std::make_shared<RecordingUsageAnalyticsClient>();
    std::shared_ptr<WatcherRecord> watchers = std::make_shared<WatcherRecord>();
    ManualScheduler scheduler;
    RecordingLogSink log;
    // Declared last and so destroyed first, while the service, the scheduler and the log it was
    // built with or writes to still exist.
    std::unique_ptr<WorkspaceTabState> tab;
};

} // namespace

TEST_F(WorkspaceTabStateTest, ConstructionBuildsTheModelsOnOneServiceAndRunsNothing)
{
    // With everything held, a query started by the constructor would stay pending and show up in
    // the count below, where an answered one could slip by.
    holdEverything();
    WorkspaceTabState &state = makeTab();

    EXPECT_EQ(state.service(), git);
    EXPECT_EQ(state.sidebarViewModel()->service(), git);
    EXPECT_EQ(state.diffViewModel()->service(), git);
    // The diff view model gets its repository from loadData(), not from the constructor, unlike
    // the changes pane, which has it at once.
    EXPECT_FALSE(state.diffViewModel()->repo());
    EXPECT_EQ(state.changesPaneViewModel()->repo().path, u"/r"_s);
    EXPECT_EQ(git->pendingCount(), 0);
    EXPECT_EQ(git->statusCallCount, 0);
    EXPECT_EQ(state.fileWatcher(), nullptr);
    EXPECT_TRUE(watchers->paths.isEmpty());
    EXPECT_EQ(uiInfo(), QStringList{u"op=repo.tab.opened count=1"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"repo.tab.opened"_s});
}

// The history is the first screen: its query goes first, ahead of the changes' status (which can
// take longer on a large working tree), the sidebar's, the content's and the footer's loads. The
// working changes' row takes the status's counts whichever of the two answers first.
class WorkspaceTabFirstScreen : public WorkspaceTabStateTest, public testing::WithParamInterface<bool>
{
};

TEST_P(WorkspaceTabFirstScreen, TheGraphIsQueuedFirstAndItsRowTakesTheCountsOfTheStatus)
{
    const bool statusAnswersFirst = GetParam();
    for (const QString &operation : {u"status"_s, u"branches"_s, u"defaultBranch"_s, u"commitGraph"_s})
        git->hold(operation);
    WorkspaceTabState &state = makeTab();
    RepoGraphPaneViewModel &graph = *state.repoGraphPaneViewModel();
    state.loadData();

    // The graph, then the one status (the changes pane's, which the history's banner shares);
    // the tab's branch listing, then the sidebar's; the statistic's default branch.
    const QStringList order = git->heldOperations();
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.mid(0, 2), (QStringList{u"commitGraph"_s, u"status"_s}));
    EXPECT_EQ(git->heldCount(u"status"_s), 1);
    EXPECT_EQ(git->heldCount(u"branches"_s), 2);
    EXPECT_EQ(git->heldCount(u"defaultBranch"_s), 1);
    EXPECT_EQ(git->heldCount(u"commitGraph"_s), 1);
    EXPECT_EQ(state.diffViewModel()->repo(), repoAt(u"/r"_s));
    // One watcher covers two directories, the working tree and git's own, so that changes to refs
    // and the index are noticed as well as changes to files.
    ASSERT_EQ(watchers->paths.size(), 1);
    EXPECT_EQ(watchers->paths[0], (QStringList{u"/r"_s, u"/r/.git"_s}));
    EXPECT_EQ(watchers->intervals[0], 0.5);
    EXPECT_NE(state.fileWatcher(), nullptr);
    EXPECT_EQ(graph.repo(), repoAt(u"/r"_s));

    GraphCommit head;
    head.hash = u"aaaaaaa1"_s;
    head.isHead = true;
    // An ASSERT inside a lambda returns from the lambda and not from the test, so after a failure
    // here the test goes on to the checks that follow.
    const auto answerStatus = [&] {
        // Two unstaged files and one staged, for the changes pane and the history's banner.
        git->finish(u"status"_s, 0, statusOf(2, 1));
        // Waiting for the unstaged count is enough to know that the status has been applied; the
        // files given to the content view are then compared as a whole list.
        ASSERT_TRUE(serveEventsUntil([&] { return graph.wipUnstagedCount() == 2; }));
        EXPECT_EQ(state.contentViewModel()->fileChanges(), statusOf(2, 1).files);
    };
    const auto answerGraph = [&] {
        git->finish(u"commitGraph"_s, 0, QList<GraphCommit>{head});
        ASSERT_TRUE(serveEventsUntil([&] { return !graph.commits().isEmpty(); }));
    };
    if (statusAnswersFirst) {
        answerStatus();
        answerGraph();
    } else {
        // Without a status the counts are zero, so the list is the head alone. Once the status is
        // in, the working changes' row is added in front and the list has two rows.
        answerGraph();
        ASSERT_EQ(graph.commits().size(), 1) << "no working changes' row before the status answers";
        EXPECT_EQ(graph.commits().first().hash, head.hash);
        answerStatus();
    }
    EXPECT_EQ(graph.wipStagedCount(), 1);
    ASSERT_EQ(graph.commits().size(), 2) << "the working changes' row and the head";
    EXPECT_EQ(graph.commits().last().hash, head.hash);
    // The changes pane is shown (no commit was known when the tab opened): whichever answers
    // first, the highlight ends on the working changes' row, the row of the pane shown.
    EXPECT_TRUE(serveEventsUntil(
        [&] { return graph.selectedHash() == std::optional<QString>(RepoGraphPaneViewModel::wipHash); }))
        << "selected: " << graph.selectedHash().value_or(u"none"_s).toStdString();
    // Highlighting the row must not switch panes: the changes pane was shown at the start and is
    // still shown.
    EXPECT_EQ(state.workspaceViewModel()->activeTab(), WorkspaceTab::changes);
}

INSTANTIATE_TEST_SUITE_P(AnswerOrders, WorkspaceTabFirstScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ within the suite.
                             return std::string(info.param ? "StatusAnswersFirst" : "GraphAnswersFirst");
                         });

TEST_F(WorkspaceTabStateTest, ASecondLoadReloadsButKeepsTheWatcher)
{
    WorkspaceTabState &state = makeTab();
    state.loadData();
    // Read before anything has settled, so the watcher must exist as soon as loadData() returns.
    // The same pointer after the second load shows that it was neither replaced nor made anew.
    FileSystemWatcher *first = state.fileWatcher();
    ManualScheduler::settle();
    // The count after the first load is the baseline; what matters is that the second load adds
    // exactly one status run to it.
    const qint64 statusRuns = git->statusCallCount;
    state.loadData();
    ManualScheduler::settle();

    EXPECT_EQ(state.fileWatcher(), first);
    EXPECT_EQ(watchers->paths.size(), 1);
    EXPECT_EQ(watchers->stops, 0);
    EXPECT_EQ(git->statusCallCount, statusRuns + 1);
}

struct CurrentBranchCase
{
    const char *name;
    QList<BranchEntry> branches;
    std::optional<QString> expected;
};

class WorkspaceTabCurrentBranch : public WorkspaceTabStateTest, public testing::WithParamInterface<CurrentBranchCase>
{
};

TEST_P(WorkspaceTabCurrentBranch, TheFirstCurrentLocalBranchIsTheTabsBranch)
{
    git->branchEntries = GetParam().branches;
    WorkspaceTabState &state = makeTab();
    state.loadCurrentBranch();
    ASSERT_TRUE(serveEventsUntil([&] { return git->pendingCount() == 0; }));
    ManualScheduler::settle();
    EXPECT_EQ(state.currentBranchName(), GetParam().expected);
    // The static helper gets the same list directly, so the choice of branch is checked both with
    // and without the asynchronous listing around it.
    EXPECT_EQ(WorkspaceTabState::currentLocalBranchName(GetParam().branches), GetParam().expected);
}

// In the first case origin/x is marked current but is remote, so it is passed over; feature and
// main are both current and local, and feature wins by coming first. With a detached head no local
// branch is current, so the result is no name at all and not the remote one.
INSTANTIATE_TEST_SUITE_P(
    Listings, WorkspaceTabCurrentBranch,
    testing::Values(
        CurrentBranchCase{"RemoteCurrentNeverCounts",
                          {branch(u"origin/x"_s, true, true), branch(u"feature"_s, true), branch(u"main"_s, true)},
                          u"feature"_s},
        CurrentBranchCase{"DetachedHead", {branch(u"main"_s, false), branch(u"origin/main"_s, true, true)}, {}},
        CurrentBranchCase{"NoBranches", {}, {}}),
    [](const testing::TestParamInfo<CurrentBranchCase> &info) { return info.param.name; });

TEST_F(WorkspaceTabStateTest, AFailedListingKeepsTheBranchAndLogsNothing)
{
    git->hold(u"branches"_s);
    WorkspaceTabState &state = makeTab();
    state.loadCurrentBranch();
    git->finish(u"branches"_s, 0, QList<BranchEntry>{branch(u"main"_s, true)});
    ManualScheduler::settle();
    // A known name has to be in place first, or the check after the failure could not tell a kept
    // name from one that was never set.
    ASSERT_EQ(state.currentBranchName(), u"main"_s);

    state.loadCurrentBranch();
    // Index 1 is the second listing; the first was answered above and keeps index 0. The failure
    // must leave the name as it was and write no error line.
    git->fail(u"branches"_s, 1, GitServiceError::commandFailed(u"git branch"_s, u"fatal: bad"_s));
    ManualScheduler::settle();
    EXPECT_EQ(state.currentBranchName(), u"main"_s);
    EXPECT_TRUE(uiErrors().isEmpty());
}

TEST_F(WorkspaceTabStateTest, ALaterBranchListingReplacesAnOlderOneAnsweredLast)
{
    git->hold(u"branches"_s);
    WorkspaceTabState &state = makeTab();
    state.loadCurrentBranch();
    state.loadCurrentBranch();
    // The second request is answered first and the first one last. If the tab simply took the
    // latest arrival, the name would end as "old"; it has to go by the order of asking.
    git->finish(u"branches"_s, 1, QList<BranchEntry>{branch(u"new"_s, true)});
    git->finish(u"branches"_s, 0, QList<BranchEntry>{branch(u"old"_s, true)});
    ManualScheduler::settle();
    EXPECT_EQ(state.currentBranchName(), u"new"_s);
}

// The answer has two levels of optional. An empty outer one makes the query fail, while an empty
// inner one is a successful answer that there is no default branch. The tab falls back to main in
// both cases.
struct DefaultBranchCase
{
    const char *name;
    // None: the query fails.
    std::optional<std::optional<QString>> answer;
    QString base;
};

class WorkspaceTabDiffStatBase : public WorkspaceTabStateTest, public testing::WithParamInterface<DefaultBranchCase>
{
};

TEST_P(WorkspaceTabDiffStatBase, TheStatisticComparesHeadWithTheDefaultBranchOrMain)
{
    git->hold(u"defaultBranch"_s);
    git->hold(u"branchLineStat"_s);
    WorkspaceTabState &state = makeTab();
    state.loadBranchDiffStat();
    // The test for a value looks at the outer optional, and the dereference hands the inner one to
    // git's answer, which may itself be empty.
    if (GetParam().answer)
        git->finish(u"defaultBranch"_s, 0, *GetParam().answer);
    else
        git->fail(u"defaultBranch"_s, 0, GitServiceError::commandFailed(u"git symbolic-ref"_s, u"fatal"_s));
    ManualScheduler::settle();
    // The line statistic is asked for only after the default branch is known or has failed, so
    // exactly one such call must be waiting at this point.
    ASSERT_EQ(git->heldCount(u"branchLineStat"_s), 1);
    // The first argument is left out of the comparison. The other two are the base and HEAD, in
    // that order: develop and HEAD for the named case, main and HEAD for the other two.
    EXPECT_EQ(git->heldCall(u"branchLineStat"_s, 0).arguments.mid(1), (QStringList{GetParam().base, u"HEAD"_s}));

    git->finish(u"branchLineStat"_s, 0, DiffLineStat{7, 1});
    ManualScheduler::settle();
    EXPECT_EQ(state.workspaceViewModel()->branchAdditions(), 7);
    EXPECT_EQ(state.workspaceViewModel()->branchDeletions(), 1);
    // A failed default-branch query is not logged as an error either, since the statistic still
    // works with the fallback.
    EXPECT_TRUE(uiErrors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, WorkspaceTabDiffStatBase,
                         testing::Values(DefaultBranchCase{"Named", std::optional<QString>(u"develop"_s), u"develop"_s},
                                         DefaultBranchCase{"None", std::optional<QString>(), u"main"_s},
                                         DefaultBranchCase{"Failed", std::nullopt, u"main"_s}),
                         [](const testing::TestParamInfo<DefaultBranchCase> &info) { return info.param.name; });

TEST_F(WorkspaceTabStateTest, AFailedStatisticLogsAndShowsZero)
{
    git->hold(u"branchLineStat"_s);
    WorkspaceTabState &state = makeTab();
    state.loadBranchDiffStat();
    // The default branch is not held here and is answered by the fake on its own, so the test has
    // to serve events until the second query arrives.
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"branchLineStat"_s) == 1; }));
    git->finish(u"branchLineStat"_s, 0, DiffLineStat{5, 2});
    ManualScheduler::settle();
    // The counts are made non-zero first, so that the zeros after the failure prove a reset and
    // not just the initial state.
    ASSERT_EQ(state.workspaceViewModel()->branchAdditions(), 5);

    state.loadBranchDiffStat();
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"branchLineStat"_s) == 2; }));
    git->fail(u"branchLineStat"_s, 1,
              GitServiceError::commandFailed(u"git diff"_s, u"fatal: main...HEAD: no merge base"_s));
    ManualScheduler::settle();
    EXPECT_EQ(state.workspaceViewModel()->branchAdditions(), 0);
    EXPECT_EQ(state.workspaceViewModel()->branchDeletions(), 0);
    // Exactly one error line is expected, and only its beginning is compared, so the wording of
    // the reason may change without breaking the test.
    ASSERT_EQ(uiErrors().size(), 1);
    EXPECT_TRUE(uiErrors()[0].startsWith(u"op=loadBranchDiffStat reason="_s)) << uiErrors()[0].toStdString();
}

TEST_F(WorkspaceTabStateTest, AnOlderStatisticAnsweredLastIsDropped)
{
    git->hold(u"defaultBranch"_s);
    git->hold(u"branchLineStat"_s);
    WorkspaceTabState &state = makeTab();
    state.loadBranchDiffStat();
    // The first request is brought past its default-branch step before the second one starts, so
    // that both have a line statistic in flight when the answers come in reverse order.
    git->finish(u"defaultBranch"_s, 0, std::optional<QString>(u"main"_s));
    ManualScheduler::settle();
    state.loadBranchDiffStat();
    git->finish(u"defaultBranch"_s, 1, std::optional<QString>(u"main"_s));
    ManualScheduler::settle();
    ASSERT_EQ(git->heldCount(u"branchLineStat"_s), 2);
    git->finish(u"branchLineStat"_s, 1, DiffLineStat{1, 1});
    // The older request reports 9 and 9 last. It must be dropped, leaving the 1 and 1 of the newer
    // request.
    git->finish(u"branchLineStat"_s, 0, DiffLineStat{9, 9});
    ManualScheduler::settle();
    EXPECT_EQ(state.workspaceViewModel()->branchAdditions(), 1);
    EXPECT_EQ(state.workspaceViewModel()->branchDeletions(), 1);
}

TEST_F(WorkspaceTabStateTest, OnlyTheNewestOfTwoRefreshesSetsTheCounts)
{
    git->hold(u"status"_s);
    git->hold(u"commitGraph"_s);
    git->hold(u"branches"_s);
    WorkspaceTabState &state = makeTab();
    RepoGraphPaneViewModel &graph = *state.repoGraphPaneViewModel();
    state.refresh();
    state.refresh();
    // The generation goes up by one with each refresh, as the refresh is asked for and not when it
    // is answered; both status runs are still held here.
    EXPECT_EQ(state.refreshGeneration(), 2u);
    // Each refresh runs one status, and reloads the graph and the sidebar.
    ASSERT_EQ(git->heldCount(u"status"_s), 2);
    EXPECT_EQ(git->heldCount(u"commitGraph"_s), 2);
    EXPECT_EQ(git->heldCount(u"branches"_s), 2);
    EXPECT_EQ(uiInfo().count(u"op=sidebar.refreshRequested reason=user"_s), 2);

    git->finish(u"status"_s, 1, statusOf(1, 1));
    ManualScheduler::settle();
    EXPECT_EQ(graph.wipUnstagedCount(), 1);
    EXPECT_EQ(graph.wipStagedCount(), 1);
    EXPECT_EQ(state.contentViewModel()->fileChanges(), statusOf(1, 1).files);

    // The first refresh answers last: its counts and files are stale.
    git->finish(u"status"_s, 0, statusOf(5, 5));
    ManualScheduler::settle();
    EXPECT_EQ(graph.wipUnstagedCount(), 1);
    EXPECT_EQ(graph.wipStagedCount(), 1);
    EXPECT_EQ(state.contentViewModel()->fileChanges(), statusOf(1, 1).files);
}

// Closing leaves the generation at 1, the same number the running refresh started with, so a
// comparison of generations would not turn this answer away. The unstaged count must still stay at
// 0 rather than become 3.
TEST_F(WorkspaceTabStateTest, ClosingDuringARefreshDropsItsCountsAndKeepsTheGeneration)
{
    git->hold(u"status"_s);
    WorkspaceTabState &state = makeTab();
    state.refresh();
    state.close();
    EXPECT_EQ(state.refreshGeneration(), 1u);
    git->finish(u"status"_s, 0, statusOf(3, 0));
    ManualScheduler::settle();
    EXPECT_EQ(state.repoGraphPaneViewModel()->wipUnstagedCount(), 0);
    EXPECT_EQ(watchers->stops, 0) << "the shell stops the watcher";
}

TEST_F(WorkspaceTabStateTest, TheSidebarsBranchListSetsTheCurrentBranch)
{
    WorkspaceTabState &state = makeTab();
    QSignalSpy changes(&state, &WorkspaceTabState::currentBranchNameChanged);
    // Emitting the signal directly stands in for a sidebar load. The name is checked without
    // settling, so the tab has to update it within the emit.
    Q_EMIT state.sidebarViewModel()->branchesLoaded({branch(u"origin/main"_s, true, true), branch(u"topic"_s, true)});
    EXPECT_EQ(state.currentBranchName(), u"topic"_s);
    // A listing in which no local branch is current clears the name. Together with the change from
    // none to topic this makes two notifications.
    Q_EMIT state.sidebarViewModel()->branchesLoaded({branch(u"topic"_s, false)});
    EXPECT_EQ(state.currentBranchName(), std::nullopt);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(WorkspaceTabStateTest, SelectingABranchShowsItsTipInTheHistory)
{
    WorkspaceTabState &state = makeTab();
    // Starting on the changes pane makes the switch to the history visible; otherwise the check of
    // the active pane might hold without any action.
    state.workspaceViewModel()->setActiveTab(WorkspaceTab::changes);
    BranchEntry topic = branch(u"topic"_s, false);
    topic.hash = u"abcdef0123456789abcdef0123456789abcdef01"_s;
    state.sidebarViewModel()->selectBranch(topic);

    EXPECT_EQ(state.workspaceViewModel()->activeTab(), WorkspaceTab::repoHistory);
    EXPECT_EQ(state.repoGraphPaneViewModel()->selectedHash(), topic.hash);
    // The flag must be down again when selectBranch() returns. Nothing is settled in this test, so
    // the pane switch and the selection also have to happen within that call.
    EXPECT_FALSE(state.sidebarViewModel()->isNavigatingToCommit());
}

// After a commit of part of a file the staged side has nothing of it left: the open diff shows
// what the file still has unstaged, and closes when nothing is left of it.
struct CommittedFileCase
{
    const char *name;
    QString shownPath;
    // The file the pane shows afterwards, from the unstaged side; empty: the pane closes.
    QString stillShownId;
};

class WorkspaceTabCommittedFile : public WorkspaceTabStateTest, public testing::WithParamInterface<CommittedFileCase>
{
};

TEST_P(WorkspaceTabCommittedFile, TheDiffShowsWhatTheFileStillHasOrCloses)
{
    // Sets both sides of a file, which the shared helpers cannot do: part.txt needs a change in
    // the index and another in the worktree.
    const auto fileAt = [](const QString &path, TrackedStatus index, TrackedStatus worktree) {
        FileChange file;
        file.id = file.path = path;
        file.status = FileStatusKind::tracked(index, worktree);
        return file;
    };
    WorkspaceTabState &state = makeTab();
    ChangesPaneViewModel *changes = state.changesPaneViewModel();
    WorkspaceViewModel *workspace = state.workspaceViewModel();
    git->hold(u"status"_s);
    StatusResult before;
    before.files = {fileAt(u"part.txt"_s, TrackedStatus::modified, TrackedStatus::modified),
                    fileAt(u"whole.txt"_s, TrackedStatus::modified, TrackedStatus::unmodified)};
    QCoro::Task<> first = changes->refreshStatus();
    git->finish(u"status"_s, 0, before);
    // Both files have an index change, so the staged list has two entries. Only part.txt has
    // something in the worktree as well.
    ASSERT_TRUE(serveEventsUntil([&] { return changes->stagedFiles().size() == 2; }));
    const auto staged = std::find_if(changes->stagedFiles().cbegin(), changes->stagedFiles().cend(),
                                     [&](const FileChange &file) { return file.path == GetParam().shownPath; });
    ASSERT_NE(staged, changes->stagedFiles().cend());
    workspace->showDiff(*staged, std::nullopt, false, true);

    StatusResult after;
    // This is the status after the commit: the index side of part.txt is clear and its worktree
    // change remains, while whole.txt is gone from the list because nothing of it is left.
    after.files = {fileAt(u"part.txt"_s, TrackedStatus::unmodified, TrackedStatus::modified)};
    QCoro::Task<> second = changes->refreshStatus();
    git->finish(u"status"_s, 1, after);
    ASSERT_TRUE(serveEventsUntil([&] { return changes->stagedFiles().isEmpty(); }));
    ManualScheduler::settle();

    // When the pane should close, the test ends here, because the checks below read the selected
    // file, which does not exist in that case.
    if (GetParam().stillShownId.isEmpty()) {
        EXPECT_FALSE(workspace->isDiffPaneVisible());
        EXPECT_EQ(workspace->selectedDiffFile(), std::nullopt);
        return;
    }
    // For part.txt the pane stays open on the same id, but its source must have moved from the
    // staged to the unstaged side.
    EXPECT_TRUE(workspace->isDiffPaneVisible());
    ASSERT_TRUE(workspace->selectedDiffFile());
    EXPECT_EQ(workspace->selectedDiffFile()->id, GetParam().stillShownId);
    EXPECT_FALSE(workspace->diffSourceIsStaged());
}

INSTANTIATE_TEST_SUITE_P(Files, WorkspaceTabCommittedFile,
                         testing::Values(CommittedFileCase{"PartlyCommitted", u"part.txt"_s, u"part.txt"_s},
                                         CommittedFileCase{"WhollyCommitted", u"whole.txt"_s, QString()}),
                         [](const testing::TestParamInfo<CommittedFileCase> &info) { return std::string(info.param.name); });

// What each callback asks of git: graph loads, branch listings, status runs and statistics.
struct TabCallbackCase
{
    const char *name;
    std::function<void(WorkspaceTabState &)> fire;
    qsizetype graphLoads;
    qsizetype branchListings;
    qsizetype statusRuns;
    qsizetype statistics;
    QStringList infoLines;
};

class WorkspaceTabCallback : public WorkspaceTabStateTest, public testing::WithParamInterface<TabCallbackCase>
{
};

TEST_P(WorkspaceTabCallback, ReloadsWhatTheChangeTouched)
{
    holdEverything();
    WorkspaceTabState &state = makeTab();
    // Drops the line written when the tab opened, so the log holds nothing but what the signal
    // causes. loadData() is not called either, so the counts below start at zero.
    log.clear();
    GetParam().fire(state);
    EXPECT_EQ(git->heldCount(u"commitGraph"_s), GetParam().graphLoads);
    EXPECT_EQ(git->heldCount(u"branches"_s), GetParam().branchListings);
    EXPECT_EQ(git->heldCount(u"status"_s), GetParam().statusRuns);
    // A statistic is counted by its default-branch query. That query is held and left unanswered,
    // so the line statistic that follows it is not reached.
    EXPECT_EQ(git->heldCount(u"defaultBranch"_s), GetParam().statistics);
    EXPECT_EQ(uiInfo(), GetParam().infoLines);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, WorkspaceTabCallback,
    testing::Values(
        // Graph, the tab's branch, the changes status and the statistic.
        TabCallbackCase{"Checkout",
                     [](WorkspaceTabState &tab) { Q_EMIT tab.sidebarViewModel()->checkoutCompleted(); },
                     1, 1, 1, 1, {u"op=tab.checkoutComplete"_s}},
        // Graph, the tab's branch and the sidebar's, and the statistic.
        TabCallbackCase{"Commit",
                     [](WorkspaceTabState &tab) { Q_EMIT tab.changesPaneViewModel()->commitSucceeded(); },
                     1, 2, 0, 1, {}},
        // The sidebar only.
        TabCallbackCase{"Stash",
                     [](WorkspaceTabState &tab) { Q_EMIT tab.changesPaneViewModel()->stashCompleted(); },
                     0, 1, 0, 0, {u"op=tab.stashComplete"_s}},
        // The changes status only.
        TabCallbackCase{"HunkAction",
                     [](WorkspaceTabState &tab) { Q_EMIT tab.diffViewModel()->needsStatusRefresh(); },
                     0, 0, 1, 0, {}},
        // A refresh: one status, graph, sidebar and the statistic.
        TabCallbackCase{"Reset",
                     [](WorkspaceTabState &tab) { Q_EMIT tab.repoGraphPaneViewModel()->actions()->resetCompleted(); },
                     1, 1, 1, 1, {u"op=sidebar.refreshRequested reason=user"_s}}),
    [](const testing::TestParamInfo<TabCallbackCase> &info) { return info.param.name; });

// A checkout still running and a reset waiting for its turn when the tab closes are carried out,
// as they were asked for, without reaching the tab; the window's toasts say how they ended.
TEST_F(WorkspaceTabStateTest, OperationsPressedBeforeTheTabClosedRunWithoutReachingIt)
{
    WorkspaceTabState &state = makeTab();
    state.loadData();
    ManualScheduler::settle();
    // Held after the first load has settled, so the load runs normally and only the two operations
    // started below are stopped.
    git->hold(u"checkoutBranch"_s);
    git->hold(u"reset"_s);
    // The toasts belong to the test and not to the tab, so they outlive it and can still receive
    // the outcome of both operations.
    ToastManager toasts{scheduler};
    QCoro::Task<> checkout = state.sidebarViewModel()->checkoutBranch(u"topic"_s, &toasts);
    QCoro::Task<> reset =
        state.repoGraphPaneViewModel()->actions()->reset(u"1111111111111111111111111111111111111111"_s, ResetMode::mixed, toasts);
    ManualScheduler::settle();
    ASSERT_EQ(git->heldCount(u"checkoutBranch"_s), 1);
    // The reset waits for the checkout asked for before it.
    ASSERT_EQ(git->heldCount(u"reset"_s), 0);
    tab.reset();
    // Destroying the tab logs its closing. That line is removed so that an empty log at the end
    // means nothing reached the tab's reload handlers.
    log.clear();
    const qint64 statusCalls = git->statusCallCount;
    git->finish(u"checkoutBranch"_s, 0);
    ManualScheduler::settle();
    // The scheduler and Qt's event queue are drained in turn, so that work handed from one to the
    // other has run before the held reset is looked for.
    QCoreApplication::processEvents();
    ManualScheduler::settle();
    // Its turn came after its tab had gone: it runs all the same.
    ASSERT_EQ(git->heldCount(u"reset"_s), 1);
    git->finish(u"reset"_s, 0);
    ManualScheduler::settle();
    QCoreApplication::processEvents();
    ManualScheduler::settle();
    EXPECT_TRUE(uiInfo().isEmpty());
    EXPECT_EQ(git->statusCallCount, statusCalls);
    ASSERT_FALSE(toasts.toasts().isEmpty());
    // The toast shows the first seven digits of the hash passed to reset() and names the mode, and
    // it is the last one, since the reset ended after the checkout.
    EXPECT_EQ(toasts.toasts().last().message, u"Reset mixed to 1111111"_s);
}

TEST_F(WorkspaceTabStateTest, DestructionStopsTheWatcherAndReportsTheClose)
{
    WorkspaceTabState &state = makeTab();
    state.loadData();
    ManualScheduler::settle();
    log.clear();
    tab.reset();
    EXPECT_EQ(watchers->stops, 1);
    // The log was cleared before the reset and holds the closing line alone, whereas the usage
    // signals were not cleared and therefore list the opening as well.
    EXPECT_EQ(uiInfo(), QStringList{u"op=repo.tab.closed count=1"_s});
    EXPECT_EQ(usageSignalTexts(*usage), (QStringList{u"repo.tab.opened"_s, u"repo.tab.closed"_s}));
}

struct GitDirCase
{
    const char *name;
    RepoEntry repo;
    QString expected;
};

// The function under test is static and works on a plain entry, so this suite does without the
// fixture, the fake service and a tab.
class WorkspaceTabGitDir : public testing::TestWithParam<GitDirCase>
{
};

TEST_P(WorkspaceTabGitDir, WatchesGitsOwnDirectory)
{
    EXPECT_EQ(WorkspaceTabState::gitDirectoryPath(GetParam().repo), GetParam().expected);
}

// A trailing slash must not be doubled, so "/r/" gives "/r/.git", and the root gives "/.git". A
// linked worktree at "/w" uses the directory recorded for it, "/r/.git/worktrees/w", and not one
// below its own path.
INSTANTIATE_TEST_SUITE_P(
    Paths, WorkspaceTabGitDir,
    testing::Values(GitDirCase{"Plain", repoAt(u"/r"_s), u"/r/.git"_s},
                    GitDirCase{"TrailingSlash", repoAt(u"/r/"_s), u"/r/.git"_s},
                    GitDirCase{"Root", repoAt(u"/"_s), u"/.git"_s},
                    GitDirCase{"LinkedWorktree", repoAt(u"/w"_s, u"/r/.git/worktrees/w"_s), u"/r/.git/worktrees/w"_s},
                    GitDirCase{"EmptyAnswer", repoAt(u"/r"_s, u""_s), u"/r/.git"_s}),
    [](const testing::TestParamInfo<GitDirCase> &info) { return info.param.name; });

TEST_F(WorkspaceTabStateTest, AWatcherEventOffTheGuiThreadRefreshesOnIt)
{
    WorkspaceTabState &state = makeTab();
    state.loadData();
    ManualScheduler::settle();
    log.clear();
    std::thread watcherThread(watchers->callback);
    // After the join the callback has returned, so the log can be checked without a race. It must
    // still be empty: the callback may only hand the work over to the GUI thread.
    watcherThread.join();
    EXPECT_TRUE(uiInfo().isEmpty()) << "nothing runs on the watcher's thread";
    ManualScheduler::settle();
    // Settling on this thread runs the handed-over work. The watcher's line comes first, then the
    // refresh writes its own line with the reason "user", and the generation shows that there was
    // one refresh.
    EXPECT_EQ(uiInfo(), (QStringList{u"op=sidebar.refreshRequested reason=watcher"_s,
                                     u"op=sidebar.refreshRequested reason=user"_s}));
    EXPECT_EQ(state.refreshGeneration(), 1u);
}

TEST_F(WorkspaceTabStateTest, AWatcherEventAfterTheTabIsGoneOnlyLogs)
{
    makeTab().loadData();
    ManualScheduler::settle();
    // Taken before the tab goes, as an event already under way in the watcher would have it.
    // Calling it afterwards must not touch the destroyed tab.
    const std::function<void()> callback = watchers->callback;
    tab.reset();
    log.clear();
    std::thread watcherThread(callback);
    watcherThread.join();
    ManualScheduler::settle();
    // The missing second line, the one with the reason "user", shows that no refresh was started
    // for the tab that is gone.
    EXPECT_EQ(uiInfo(), QStringList{u"op=sidebar.refreshRequested reason=watcher"_s});
}

namespace {

// What the user does in the tab while git searches; returns the selection it leaves, which git's
// answer must keep. None: the user does nothing, and git's first match is selected.
struct SearchChoiceCase
{
    const char *name;
    // Before the search: the changes pane is shown.
    bool onChanges;
    // The rows passed in are the commits in display order without the working changes' row. The
    // function runs while git's answer is pending, and what it returns is the selection expected
    // after the answer.
    std::function<std::optional<QString>(WorkspaceTabState &, const QStringList &rows)> choose;

    // GoogleTest finds this function by argument lookup and prints the case's name in messages,
    // where it would otherwise dump the bytes of the structure.
    friend void PrintTo(const SearchChoiceCase &c, std::ostream *os) { *os << c.name; }
};

class WorkspaceTabSearchAnswer : public WorkspaceTabStateTest, public testing::WithParamInterface<SearchChoiceCase>
{
};

FileChange fileOfCommit()
{
    FileChange file;
    file.id = file.path = u"src/main.c"_s;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    return file;
}

} // namespace

// git's matches arrive after the user opened a diff, switched panes or picked a commit during
// the search: the selection stays, so no pane closes; with nothing chosen the first is selected.
TEST_P(WorkspaceTabSearchAnswer, NeverUndoesAChoiceMadeDuringTheSearch)
{
    const SearchChoiceCase &c = GetParam();
    RepoEntry repo = repoAt(u"/r"_s);
    // With a known head the tab opens on the history, as checked below. Without one it opens on
    // the changes pane, as in the first-screen test.
    repo.headHash = u"aa00000000000000000000000000000000000000"_s;
    // An untracked file gives the history a working changes' row, which the cases that start on
    // the changes pane need as their selection.
    git->fileChanges = {untrackedAt(u"notes.txt"_s)};
    WorkspaceTabState &state = makeTab(repo);
    git->hold(u"searchCommits"_s);
    state.loadData();
    RepoGraphPaneViewModel &graph = *state.repoGraphPaneViewModel();
    WorkspaceViewModel &workspace = *state.workspaceViewModel();
    // Rows 3 and 4 are read further down, so the history has to be loaded with enough commits
    // before the search begins.
    ASSERT_TRUE(serveEventsUntil([&] { return graph.commits().size() > 4; }));
    ManualScheduler::settle();
    QStringList rows;
    for (const CommitRow &row : graph.commits()) {
        // The working changes' row is not a commit git could return as a match, and leaving it out
        // makes the indexes count commits only.
        if (!RepoGraphPaneViewModel::isWorkingChangesHash(row.hash))
            rows.append(row.hash);
    }
    ASSERT_EQ(workspace.activeTab(), WorkspaceTab::repoHistory);
    ASSERT_TRUE(graph.selectedHash());
    if (c.onChanges) {
        workspace.setActiveTab(WorkspaceTab::changes);
        ManualScheduler::settle();
        ASSERT_EQ(graph.selectedHash(), RepoGraphPaneViewModel::wipHash);
    }
    GraphSearch &search = *graph.search();
    search.toggleSearch();
    search.setSearchScope(CommitSearchType::diff);
    search.setSearchQuery(u"parse"_s);
    // Typing does not search at once. Advancing the scheduler by the whole delay fires the one
    // query, which then stays held while the user acts.
    scheduler.advance(GraphSearch::searchDelayMs);
    ASSERT_EQ(git->heldCount(u"searchCommits"_s), 1);

    const std::optional<QString> chosen = c.choose(state, rows);
    ManualScheduler::settle();
    // Recorded after the choice and before git's answer, so the final checks compare with the
    // state the user left and not with the one at the start.
    const WorkspaceTab tabBefore = workspace.activeTab();
    const bool diffBefore = workspace.isDiffPaneVisible();
    CommitEntry third;
    third.hash = rows.at(3);
    CommitEntry fourth;
    fourth.hash = rows.at(4);
    // The answer lists the fourth row before the third on purpose. The matches must come out in
    // the order of the history, so the first match is row 3 even though git named row 4 first.
    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{fourth, third});
    ManualScheduler::settle();

    EXPECT_EQ(search.matchingHashesOrdered(), (QStringList{rows.at(3), rows.at(4)}));
    // If the case made no choice, the first match is selected; otherwise the selection has to be
    // the one the choice left behind.
    EXPECT_EQ(graph.selectedHash(), chosen.value_or(rows.at(3)));
    EXPECT_EQ(workspace.activeTab(), tabBefore);
    EXPECT_EQ(workspace.isDiffPaneVisible(), diffBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, WorkspaceTabSearchAnswer,
    testing::Values(
        SearchChoiceCase{"nothingChosen", false,
                         [](WorkspaceTabState &, const QStringList &) { return std::optional<QString>(); }},
        SearchChoiceCase{"diffOfTheSelectedCommit", false,
                         [](WorkspaceTabState &state, const QStringList &) {
                             const std::optional<QString> selected = state.repoGraphPaneViewModel()->selectedHash();
                             state.workspaceViewModel()->showDiff(fileOfCommit(), selected, false, false);
                             return selected;
                         }},
        SearchChoiceCase{"anotherCommitAndBack", false,
                         [](WorkspaceTabState &state, const QStringList &rows) {
                             RepoGraphPaneViewModel &graph = *state.repoGraphPaneViewModel();
                             const std::optional<QString> selected = graph.selectedHash();
                             // Marks the following selections as the user's. The selection ends on
                             // the commit it started from, so comparing it before and after the
                             // search would miss that a choice was made.
                             graph.setUserDrivenSelection(true);
                             graph.setSelectedHash(rows.at(1));
                             graph.setSelectedHash(selected);
                             return selected;
                         }},
        SearchChoiceCase{"changesPane", false,
                         [](WorkspaceTabState &state, const QStringList &) {
                             state.workspaceViewModel()->setActiveTab(WorkspaceTab::changes);
                             // The highlight moves to the row of the pane shown only once pending
                             // work has run, so the selection is read after settling.
                             ManualScheduler::settle();
                             return state.repoGraphPaneViewModel()->selectedHash();
                         }},
        SearchChoiceCase{"diffInTheChangesPane", true,
                         [](WorkspaceTabState &state, const QStringList &) {
                             // This case starts on the changes pane, so the selected row is the
                             // working changes' one. Jumping to a match would leave that pane and
                             // close the diff just opened.
                             state.workspaceViewModel()->showDiff(untrackedAt(u"notes.txt"_s), std::nullopt, false,
                                                                  false);
                             return state.repoGraphPaneViewModel()->selectedHash();
                         }}),
    [](const auto &info) { return std::string(info.param.name); });
