/*
 * Exercises AppViewModel's automatic fetch loop and its "open, then fetch or pull" calls. Most
 * tests hold calls on a git double: a tab opens and starts the loop, a manual clock moves to the
 * next cycle, the test finishes or fails the held call by its index, and settling the scheduler
 * lets the waiting coroutines react. Results are then read from the failure count, the log sink,
 * the toasts and the recorded tab calls. Other tests run real git on temporary repositories, with
 * the loop's delays still on the manual clock, so they serve events until a real process has
 * caught up.
 */
#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "Models/CredentialDeclinedError.h"
#include "Models/OperationCancelledError.h"
#include "Services/NativeGitService.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptFolder.h"
#include "support/Sleepers.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <algorithm>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds, the unit the scheduler advances by: 5 * kMinute is 300,000, which the loop logs
// as intervalSeconds=300.
constexpr qint64 kMinute = 60'000;

// Fills the entry in by hand, so a tab can be opened for a path such as "/r/a" with no folder
// behind it.
RepoEntry openedEntry(const QString &path)
{
    RepoEntry entry;
    entry.path = path;
    entry.gitDirPath = path + u"/.git"_s;
    entry.currentBranch = u"main"_s;
    return entry;
}

// For "up" this gives the upstream "up/main" on remote "up". Tests pass a name other than "origin"
// because "origin" is what gets used when a tab has no upstream; seeing "up" in a call proves that
// the tab's branches were consulted.
BranchEntry currentBranchTracking(const QString &remote)
{
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.isCurrent = true;
    UpstreamInfo upstream;
    upstream.name = remote + u"/main"_s;
    upstream.remoteName = remote;
    branch.upstream = upstream;
    return branch;
}

// Keeps the manager's order but drops each toast's type, so a test that cares about warning,
// notice or error reads the toast itself.
QStringList toastTexts(AppViewModel &model)
{
    QStringList out;
    for (const ToastItem &toast : model.toastManager().toasts())
        out.append(toast.message);
    return out;
}

// An ordinary command failure, which the loop counts. OperationCancelledError takes another path:
// it counts only when the fetch's own time limit caused it.
GitServiceError offline()
{
    return GitServiceError::commandFailed(u"fetch"_s, u"fatal: could not read from remote repository"_s);
}

} // namespace

// Held fetches are numbered from 0 across a whole test, and settled ones stay in the count. After
// three failed fetches fetches() is still 3, and the next one has index 3.
class AutoFetchTest : public AppViewModelTest
{
protected:
    void TearDown() override
    {
        // A coroutine waiting on a held call keeps the double alive: end every one.
        git.failPending();
        // Destroyed here instead of with the fixture, so the model is gone before the base class
        // tears down what it was built on.
        model.reset();
        ManualScheduler::settle();
        AppViewModelTest::TearDown();
    }

    // A model with the tab of each path open, the last one active.
    void openTabs(const QStringList &all)
    {
        // A later call adds tabs to the same model. Opening a new tab also replaces the running
        // fetch loop, which some tests rely on.
        if (!model)
            model = makeModel();
        for (const QString &path : all) {
            model->switchRepository(openedEntry(path));
        }
    }

    // Counts every fetch held so far, finished or not, so tests compare it with an earlier value
    // or a running total. It needs an earlier git.hold("fetch").
    qsizetype fetches() const { return git.heldCount(u"fetch"_s); }

    // Moves the clock to the next fetch and checks that it comes exactly then.
    void expectFetchAfter(qint64 milliseconds)
    {
        // For five minutes this advances 299,999 ms, expects nothing new, then advances 1 ms and
        // expects exactly one more fetch. The previous fetch must be settled first, because the
        // loop starts its next interval only after that. A failed ASSERT leaves this helper, not
        // the calling test.
        const qsizetype before = fetches();
        scheduler.advance(milliseconds - 1);
        ASSERT_EQ(fetches(), before) << "fetched early";
        scheduler.advance(1);
        ASSERT_EQ(fetches(), before + 1) << "no fetch when due";
    }

    void failFetch(qsizetype index)
    {
        // Failing the call only makes its result ready; the settle runs the loop's reaction.
        // Without it the failure count and the log would still show the state before the failure.
        git.fail(u"fetch"_s, index, offline());
        ManualScheduler::settle();
    }

    // Gives null when no tab has the path. Callers use the result unchecked, so the tab must be
    // open.
    WorkspaceTabState *tabOf(const QString &path) const
    {
        for (WorkspaceTabState *tab : model->openTabs()) {
            if (tab->repo().path == path)
                return tab;
        }
        return nullptr;
    }

    // Empty until openTabs() or the test itself creates it, which leaves room to set preferences
    // before the loop first reads them.
    std::unique_ptr<AppViewModel> model;
};

// The third failure does not pause anything by itself; the loop notices it at the start of the
// following cycle. Fetches fail at minutes 5, 10 and 15, and the pause comes at minute 20 in place
// of a fourth fetch.
TEST_F(AutoFetchTest, ThreeFailuresPauseAtTheNextCycleAndAManualResumeRestarts)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    // Opening the tab starts the loop, which logs its interval and sleeps before fetching, so
    // nothing is fetched at minute 0.
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{u"op=fetch.auto.start"_s, u"op=fetch.auto intervalSeconds=300"_s}));

    for (int failure = 1; failure <= 3; ++failure) {
        sink.clear();
        expectFetchAfter(5 * kMinute);
        // The arguments are path, remote and prune flag. This tab has no upstream, hence "origin";
        // the flag becomes "0" when the autoPrune preference is false.
        EXPECT_EQ(git.heldCall(u"fetch"_s, failure - 1).arguments, (QStringList{u"/r/a"_s, u"origin"_s, u"1"_s}));
        failFetch(failure - 1);
        const QStringList errors = sink.lines(u"git"_s, Log::Level::error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(u"op=fetch.auto reason=git fetch failed: fatal: could not read"_s))
            << errors.first().toStdString();
        EXPECT_TRUE(errors.first().endsWith(u" consecutiveFailures=%1"_s.arg(failure))) << errors.first().toStdString();
        EXPECT_EQ(model->consecutiveAutoFetchFailures(), failure);
        EXPECT_TRUE(toastTexts(*model).isEmpty());
    }

    sink.clear();
    scheduler.advance(5 * kMinute);
    EXPECT_EQ(fetches(), 3);
    EXPECT_EQ(sink.lines(u"git"_s, Log::Level::error),
              QStringList{u"op=fetch.auto.disabled reason=consecutiveFailures count=3"_s});
    EXPECT_TRUE(model->isAutoFetchBackedOff());
    EXPECT_TRUE(model->autoFetchTask().has_value()) << "the paused loop's handle is kept";
    ASSERT_EQ(model->toastManager().toasts().size(), 1);
    const ToastItem pause = model->toastManager().toasts().first();
    EXPECT_EQ(pause.message, u"Auto-fetch paused after 3 failures. A successful manual fetch will resume it."_s);
    EXPECT_EQ(pause.type, ToastType::warning);

    // No further cycle while paused.
    sink.clear();
    // Six intervals' worth of time, enough to show that the loop has ended and is not just waiting
    // longer between tries.
    scheduler.advance(30 * kMinute);
    EXPECT_EQ(fetches(), 3);
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());

    clearRecords();
    model->resumeAutoFetch();
    // Resuming stops the old loop, whose handle was kept during the pause, and starts a new one.
    // The order of these lines shows that the two do not overlap.
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{u"op=fetch.auto.resume"_s, u"op=fetch.auto.stop"_s,
                                                 u"op=fetch.auto.start"_s, u"op=fetch.auto intervalSeconds=300"_s}));
    EXPECT_EQ(signalTexts(), QStringList{u"fetch.auto.resume"_s});
    EXPECT_FALSE(model->isAutoFetchBackedOff());
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    ASSERT_EQ(model->toastManager().toasts().size(), 1);
    EXPECT_EQ(model->toastManager().toasts().first().message, u"Auto-fetch resumed."_s);
    EXPECT_EQ(model->toastManager().toasts().first().type, ToastType::notice);
    // The new loop waits a whole interval; resuming does not fetch at once.
    expectFetchAfter(5 * kMinute);
}

// A remote that never answers: the automatic fetch is stopped at its time limit and counts as a
// failed cycle, without a toast.
TEST_F(AutoFetchTest, AFetchThatOutlastsItsTimeLimitIsStoppedAndCountsAsAFailure)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    expectFetchAfter(5 * kMinute);
    sink.clear();

    // The limit runs from the start of the fetch: at 179,999 ms the call is untouched, and at
    // 180,000 ms it is cancelled.
    scheduler.advance(AppViewModel::autoFetchTimeLimitMilliseconds - 1);
    EXPECT_FALSE(git.isCancelled(u"fetch"_s, 0));
    scheduler.advance(1);
    // Cancelling is only a request to the double. The call stays pending until the test settles
    // it, as a real process needs time to end.
    ASSERT_TRUE(git.isCancelled(u"fetch"_s, 0));
    // The runner settles the call once its git has ended.
    git.fail(u"fetch"_s, 0, OperationCancelledError());
    ManualScheduler::settle();

    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 1);
    // The call ended with OperationCancelledError, yet the reason reads as a timeout: the loop
    // knows that its own limit asked for the stop. The same error without an expired limit is not
    // counted.
    EXPECT_EQ(sink.lines(u"git"_s, Log::Level::error),
              QStringList{u"op=fetch.auto reason=timed out after 180 seconds consecutiveFailures=1"_s});
    EXPECT_TRUE(toastTexts(*model).isEmpty());
    // The interval runs from the end of the fetch, not from its start: started at minute 5,
    // stopped at 8, next due at 13.
    expectFetchAfter(5 * kMinute);
}

// Stopped for the user's own work on the repository, an automatic fetch counts neither way: the
// count stays, nothing is logged, and the next cycle fetches again.
// A pull stops the automatic fetch of its repository: that fetch is neither a success nor a failure.
TEST_F(AutoFetchTest, AFetchStoppedForAPullCountsNeitherWay)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    // Starting from two failures makes either mistake visible: treating the stop as a success
    // would give 0, treating it as a failure would give 3.
    for (int failure = 1; failure <= 2; ++failure) {
        expectFetchAfter(5 * kMinute);
        failFetch(failure - 1);
    }
    ASSERT_EQ(model->consecutiveAutoFetchFailures(), 2);
    sink.clear();

    expectFetchAfter(5 * kMinute);
    // The error is the one a timed-out fetch ends with, but no time has passed on the clock, so
    // the limit cannot be the cause.
    git.fail(u"fetch"_s, 2, OperationCancelledError());
    ManualScheduler::settle();
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 2);
    EXPECT_FALSE(model->isAutoFetchBackedOff());
    EXPECT_TRUE(sink.lines(u"git"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(sink.lines(u"git"_s, Log::Level::info).filter(u"status=success"_s).isEmpty());
    EXPECT_TRUE(toastTexts(*model).isEmpty());
    // The stopped fetch's time limit must have been withdrawn too; left behind, it would be a
    // second pending delay.
    EXPECT_EQ(scheduler.pendingDelays(), 1) << "only the next interval waits";

    // The next cycle tries again; its failure is the third in a row.
    expectFetchAfter(5 * kMinute);
    failFetch(3);
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 3);
    scheduler.advance(5 * kMinute);
    EXPECT_TRUE(model->isAutoFetchBackedOff());
}

// The user turning down an automatic fetch's credential prompt is no giving way: it counts as a
// failure, so three in a row pause the loop and with it the prompts nobody asked for.
TEST_F(AutoFetchTest, ACredentialPromptTurnedDownCountsAsAFailure)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    for (int declined = 1; declined <= 3; ++declined) {
        expectFetchAfter(5 * kMinute);
        // Declining has its own error type, which keeps it apart from the cancellation that leaves
        // the count alone.
        git.fail(u"fetch"_s, declined - 1, CredentialDeclinedError());
        ManualScheduler::settle();
        EXPECT_EQ(model->consecutiveAutoFetchFailures(), declined);
    }
    EXPECT_TRUE(toastTexts(*model).isEmpty());
    scheduler.advance(5 * kMinute);
    EXPECT_EQ(fetches(), 3);
    EXPECT_TRUE(model->isAutoFetchBackedOff());
}

// Against a remote whose ssh never answers: reading and staging while the automatic fetch waits
// on it run at once and leave the fetch alone; it ends at its own time limit, and that is the one
// failure counted.
TEST_F(AutoFetchTest, WorkDuringAFetchFromASilentRemoteLeavesItToItsOwnLimit)
{
    // Each sleeper script leaves its trace in this folder, which is how the test counts the
    // started ones and finds their process ids.
    QTemporaryDir markers;
    ScriptFolder scripts;
    scripts.write(u"ssh"_s, sleeperBody(markers.path()));
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s));
    // The loop logs this line at the head of each cycle, before it sleeps. A count going from 1 to
    // 2 therefore means that the first fetch has ended and its outcome has been handled.
    const auto cycles = [&] { return sink.lines(u"git"_s).count(u"op=fetch.auto intervalSeconds=300"_s); };
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    repo.git({u"remote"_s, u"add"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    // Leaves one uncommitted change, so that staging and status have something to report.
    repo.write(u"a.txt"_s, "2\n");
    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    // The model still gets the manual scheduler: its interval and time limit move only when the
    // test advances the clock, while git and the scripts run in real time.
    AppViewModel real(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    settle(real);
    real.openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] { return real.activeRepository().has_value(); }));
    const RepoEntry opened = *real.activeRepository();

    scheduler.advance(5 * kMinute);
    // The fetch is due at once on the manual clock, but the process needs real time to start.
    // Going on before its ssh runs would test nothing.
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 1; }));
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());
    // The manual clock stands still here, so the fetch cannot time out and free the repository. If
    // staging had to wait for it, the 30 real seconds would run out and fail the test instead of
    // hanging it.
    EXPECT_NO_THROW(waitForResult(realGit->stageAll(opened), std::chrono::seconds(30)));
    EXPECT_EQ(waitForResult(realGit->status(opened), std::chrono::seconds(30)).files.size(), 1);
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}).trimmed(), u"a.txt"_s);
    // Sleepers still alive and a single cycle line together show that the fetch was neither killed
    // nor finished by the work beside it.
    EXPECT_TRUE(std::all_of(sleepers.begin(), sleepers.end(), processAlive));
    EXPECT_EQ(cycles(), 1);

    scheduler.advance(AppViewModel::autoFetchTimeLimitMilliseconds);
    // Ending a real process takes a moment after the limit, so the test waits for the next cycle's
    // line before it reads the failure count.
    ASSERT_TRUE(serveEventsUntil([&] { return cycles() == 2; }));
    EXPECT_EQ(real.consecutiveAutoFetchFailures(), 1);
    EXPECT_EQ(sink.lines(u"git"_s, Log::Level::error).size(), 1);
    EXPECT_TRUE(serveEventsUntil([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }));
    // The second cycle is already waiting on its interval, so the loop is ended before the model
    // goes out of scope.
    real.stopAutoFetch();
    killSleepers(markers.path());
}

// Closing the fetched repository's tab ends the fetch that waits on its silent remote at once,
// not at its time limit, without counting a failure; the repository's next push starts at once.
TEST_F(AutoFetchTest, ClosingTheTabEndsItsFetchFromASilentRemote)
{
    QTemporaryDir markers;
    ScriptFolder scripts;
    scripts.write(u"ssh"_s, sleeperBody(markers.path()));
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s));
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    repo.git({u"remote"_s, u"add"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    // Gives main its upstream through configuration alone, because this remote never answers the
    // fetch or push that would normally set one up.
    repo.git({u"config"_s, u"branch.main.remote"_s, u"origin"_s});
    repo.git({u"config"_s, u"branch.main.merge"_s, u"refs/heads/main"_s});
    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    AppViewModel real(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    settle(real);
    real.openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] { return real.activeRepository().has_value(); }));
    const RepoEntry opened = *real.activeRepository();

    scheduler.advance(5 * kMinute);
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 1; }));
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());
    // git leads the process group its ssh runs in.
    const pid_t fetching = ::getpgid(sleepers.front());
    // getpgid gives -1 when the process is already gone, and an id equal to the test's own group
    // would mean that git was not given a group. In both cases the liveness check below would
    // watch the wrong process.
    ASSERT_GT(fetching, 1);
    ASSERT_NE(fetching, ::getpgrp());

    // The clock is not advanced after the fetch starts, so its 180-second limit cannot be what
    // ends it; only the closing can.
    real.closeTab(real.activeTab()->id());
    EXPECT_TRUE(serveEventsUntil([&] {
        return !processAlive(fetching) && std::none_of(sleepers.begin(), sleepers.end(), processAlive);
    }, std::chrono::seconds(30)));
    EXPECT_EQ(real.consecutiveAutoFetchFailures(), 0);
    EXPECT_TRUE(sink.lines(u"git"_s, Log::Level::error).isEmpty());

    QFuture<void> pushed = realGit->push(opened, u"origin"_s);
    // The count includes sleepers that have ended, so 2 means that the push has reached its own
    // ssh. A push still waiting behind the fetch would leave it at 1.
    EXPECT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 2; }, std::chrono::seconds(30)));
    // The push would wait on the silent remote forever, so it is cancelled, and the test waits
    // until its future has really finished.
    pushed.cancel();
    EXPECT_TRUE(serveEventsUntil([&] { return pushed.isFinished(); }, std::chrono::seconds(30)));
    killSleepers(markers.path());
}

TEST_F(AutoFetchTest, AFetchThatEndsInTimeIsNeverStoppedLater)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    expectFetchAfter(5 * kMinute);
    scheduler.advance(kMinute);
    git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();

    // The fetch ran from minute 5 to 6, so its limit would have struck at 8. The clock now stops
    // at 9, past that point but before the next fetch at 11, so a limit left running would show
    // here.
    scheduler.advance(AppViewModel::autoFetchTimeLimitMilliseconds);
    EXPECT_FALSE(git.isCancelled(u"fetch"_s, 0));
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    EXPECT_EQ(scheduler.pendingDelays(), 1) << "only the next interval waits";
}

TEST_F(AutoFetchTest, ResumingWhileRunningDoesNothing)
{
    openTabs({u"/r/a"_s});
    const auto loop = model->autoFetchTask();
    clearRecords();
    model->resumeAutoFetch();
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
    EXPECT_TRUE(toastTexts(*model).isEmpty());
    // An equal handle means the same loop goes on. A restart would begin the interval again and
    // delay the next fetch.
    EXPECT_EQ(model->autoFetchTask(), loop);
}

TEST_F(AutoFetchTest, ASuccessResetsTheCountReloadsTheTabAndShowsNothing)
{
    git.hold(u"fetch"_s);
    // Turns the fetch's last argument from "1" into "0" and the success line into prune=false.
    preferences->setValue(u"autoPrune"_s, false);
    openTabs({u"/r/a"_s});
    // The cast holds because the fixture's models build their tabs with FakeWorkspaceTab's
    // factory. The branches can be set after the loop has started, since the remote is worked out
    // when a cycle fetches.
    static_cast<FakeWorkspaceTab *>(model->activeTab())->setLocalBranches({currentBranchTracking(u"up"_s)});

    expectFetchAfter(5 * kMinute);
    failFetch(0);
    expectFetchAfter(5 * kMinute);
    failFetch(1);
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 2);

    tabCalls->clear();
    sink.clear();
    expectFetchAfter(5 * kMinute);
    EXPECT_EQ(git.heldCall(u"fetch"_s, 2).arguments, (QStringList{u"/r/a"_s, u"up"_s, u"0"_s}));
    git.finish(u"fetch"_s, 2);
    ManualScheduler::settle();
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    EXPECT_TRUE(sink.lines(u"git"_s).contains(u"op=fetch.auto status=success prune=false"_s));
    // Branches are reloaded before the rest of the tab, and on this tab only.
    EXPECT_EQ(tabCalls->texts(), (QStringList{u"loadBranches /r/a"_s, u"load /r/a"_s}));
    EXPECT_TRUE(toastTexts(*model).isEmpty());

    // The next failure counts from one again.
    expectFetchAfter(5 * kMinute);
    failFetch(3);
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 1);
}

// After a successful automatic fetch the remote's tags are read, within the fetch's time limit: a
// remote that answers the fetch but never the read is stopped there, and nothing counts as failed.
TEST_F(AutoFetchTest, ASuccessReadsTheRemotesTagsWithinItsTimeLimit)
{
    git.hold(u"fetch"_s);
    git.hold(u"remoteTagNames"_s);
    openTabs({u"/r/a"_s});
    static_cast<FakeWorkspaceTab *>(model->activeTab())->setLocalBranches({currentBranchTracking(u"up"_s)});
    SidebarViewModel *sidebar = model->activeTab()->sidebarViewModel();

    expectFetchAfter(5 * kMinute);
    git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();
    ASSERT_EQ(git.heldCount(u"remoteTagNames"_s), 1);
    // The read goes to the remote that was fetched, here "up", not to a fixed "origin".
    EXPECT_EQ(git.heldCall(u"remoteTagNames"_s, 0).arguments, (QStringList{u"/r/a"_s, u"up"_s}));
    git.finish(u"remoteTagNames"_s, 0, QStringList{u"v1"_s});
    ManualScheduler::settle();
    EXPECT_EQ(sidebar->remoteTagNames(), QSet<QString>{u"v1"_s});

    expectFetchAfter(5 * kMinute);
    git.finish(u"fetch"_s, 1);
    ManualScheduler::settle();
    ASSERT_EQ(git.heldCount(u"remoteTagNames"_s), 2);
    // The fetch finished without any time passing on the manual clock, so the whole 180 seconds
    // are left for the read, which is cancelled at exactly the limit.
    scheduler.advance(AppViewModel::autoFetchTimeLimitMilliseconds - 1);
    EXPECT_FALSE(git.isCancelled(u"remoteTagNames"_s, 1));
    scheduler.advance(1);
    ASSERT_TRUE(git.isCancelled(u"remoteTagNames"_s, 1));
    git.fail(u"remoteTagNames"_s, 1, OperationCancelledError());
    ManualScheduler::settle();

    // A read that is stopped keeps the names of the last successful one; it does not empty them.
    EXPECT_EQ(sidebar->remoteTagNames(), QSet<QString>{u"v1"_s});
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    EXPECT_TRUE(sink.lines(u"git"_s, Log::Level::error).isEmpty());
    expectFetchAfter(5 * kMinute);
}

TEST_F(AutoFetchTest, AnIntervalOfZeroIdlesAndAChangeCountsAtTheNextCheck)
{
    git.hold(u"fetch"_s);
    preferences->setValue(u"autoFetchInterval"_s, 0);
    openTabs({u"/r/a"_s});
    // With an interval of 0 the loop looks at the preference again every minute. It logs no
    // interval line while idle, so the start line stays the only one.
    scheduler.advance(10 * kMinute);
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(sink.lines(u"git"_s), QStringList{u"op=fetch.auto.start"_s});

    // Set between two checks: the sleep in progress ends first.
    scheduler.advance(kMinute / 2);
    preferences->setValue(u"autoFetchInterval"_s, 2);
    sink.clear();
    // The change comes 30 seconds into a one-minute sleep. After 29,999 ms more nothing has
    // happened; the next millisecond ends the sleep, and only then do the two minutes to the fetch
    // begin.
    scheduler.advance(kMinute / 2 - 1);
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(sink.lines(u"git"_s), QStringList{u"op=fetch.auto intervalSeconds=120"_s});
    expectFetchAfter(2 * kMinute);
}

TEST_F(AutoFetchTest, AnIntervalThatIsNoIntegerCountsAsFiveMinutes)
{
    git.hold(u"fetch"_s);
    // Text that is no number must fall back to the default. Read as 0, it would switch automatic
    // fetching off without notice.
    preferences->setValue(u"autoFetchInterval"_s, u"soon"_s);
    openTabs({u"/r/a"_s});
    EXPECT_TRUE(sink.lines(u"git"_s).contains(u"op=fetch.auto intervalSeconds=300"_s));
    expectFetchAfter(5 * kMinute);
}

TEST_F(AutoFetchTest, WithoutAnActiveRepositoryCyclesPassUncounted)
{
    git.hold(u"fetch"_s);
    model = makeModel();
    // No tab is opened here, so the loop has to be started directly.
    model->startAutoFetch();
    scheduler.advance(60 * kMinute);
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    EXPECT_FALSE(model->isAutoFetchBackedOff());
    // One line at the start plus one after each of the twelve intervals in an hour: 60 / 5 + 1 =
    // 13. The loop keeps cycling, and a cycle with nothing to fetch is neither a success nor a
    // failure.
    EXPECT_EQ(sink.lines(u"git"_s).count(u"op=fetch.auto intervalSeconds=300"_s), 13);
    EXPECT_TRUE(sink.lines(u"git"_s, Log::Level::error).isEmpty());
}

TEST_F(AutoFetchTest, TheReloadGoesToTheFetchedRepositorysTabEvenWhenAnotherIsActive)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s, u"/r/b"_s});
    model->switchRepository(openedEntry(u"/r/a"_s));
    expectFetchAfter(5 * kMinute);
    EXPECT_EQ(git.heldCall(u"fetch"_s, 0).arguments.first(), u"/r/a"_s);

    // Changes the active tab while the fetch for "/r/a" is still held. Clearing the log afterwards
    // removes the calls made by the switch itself.
    model->switchRepository(openedEntry(u"/r/b"_s));
    tabCalls->clear();
    git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();
    ASSERT_EQ(tabCalls->calls().size(), 2);
    for (const TabCallLog::Call &call : tabCalls->calls()) {
        // The tab's id is checked beside the path, since the right path handed to the wrong tab
        // would pass a check on the path alone.
        EXPECT_EQ(call.tab, tabOf(u"/r/a"_s)->id());
        EXPECT_EQ(call.path, u"/r/a"_s);
    }
    EXPECT_EQ(tabCalls->texts(), (QStringList{u"loadBranches /r/a"_s, u"load /r/a"_s}));
}

TEST_F(AutoFetchTest, AReplacedLoopsLateFailureIsNotCountedByItsSuccessor)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    expectFetchAfter(5 * kMinute);

    // A new tab replaces the loop while its fetch runs.
    openTabs({u"/r/b"_s});
    failFetch(0);
    // The failure belongs to the old loop. Counted here, it would bring the new loop to its pause
    // one failure too soon.
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    EXPECT_EQ(sink.lines(u"git"_s, Log::Level::error).size(), 1) << "the late outcome is still logged";

    for (int failure = 1; failure <= 3; ++failure) {
        expectFetchAfter(5 * kMinute);
        // Index 0 is the old loop's fetch, so the new loop's three are 1 to 3, which makes four
        // fetches in total at the end.
        EXPECT_EQ(git.heldCall(u"fetch"_s, failure).arguments.first(), u"/r/b"_s);
        failFetch(failure);
        EXPECT_EQ(model->consecutiveAutoFetchFailures(), failure);
        EXPECT_FALSE(model->isAutoFetchBackedOff());
    }
    scheduler.advance(5 * kMinute);
    EXPECT_TRUE(model->isAutoFetchBackedOff());
    EXPECT_EQ(fetches(), 4);
}

TEST_F(AutoFetchTest, ANewTabEndsAPauseWithoutTheResumeToastAndClosingTheLastStops)
{
    git.hold(u"fetch"_s);
    openTabs({u"/r/a"_s});
    for (int failure = 0; failure < 3; ++failure) {
        expectFetchAfter(5 * kMinute);
        failFetch(failure);
    }
    scheduler.advance(5 * kMinute);
    ASSERT_TRUE(model->isAutoFetchBackedOff());

    clearRecords();
    // A new tab replaces the paused loop and clears the pause without a word, whereas
    // resumeAutoFetch() logs and shows a toast.
    openTabs({u"/r/b"_s});
    EXPECT_FALSE(model->isAutoFetchBackedOff());
    EXPECT_FALSE(toastTexts(*model).contains(u"Auto-fetch resumed."_s));
    EXPECT_FALSE(sink.lines(u"git"_s).contains(u"op=fetch.auto.resume"_s));
    expectFetchAfter(5 * kMinute);
    git.finish(u"fetch"_s, 3);
    ManualScheduler::settle();

    // Switching tabs keeps the loop: the next cycle fetches whichever repository is active.
    model->switchRepository(openedEntry(u"/r/a"_s));
    expectFetchAfter(5 * kMinute);
    EXPECT_EQ(git.heldCall(u"fetch"_s, 4).arguments.first(), u"/r/a"_s);

    git.failPending();
    ManualScheduler::settle();
    for (WorkspaceTabState *tab : model->openTabs())
        model->closeTab(tab->id());
    // Stopping drops the handle, unlike a pause, which keeps it.
    EXPECT_FALSE(model->autoFetchTask().has_value());
    scheduler.advance(60 * kMinute);
    // Three failures, one success for "/r/b" and one fetch for "/r/a" make five; the hour after
    // closing adds none.
    EXPECT_EQ(fetches(), 5);
}

// "Fetch and Open" and "Pull and Open" differ only in their git call and texts.
struct OpenWithCase
{
    // Becomes the suffix of the generated test name, where googletest accepts only letters, digits
    // and underscores.
    const char *name;
    // Picks the method to call and, with it, the result type that the held call is finished with.
    bool pull;
    // Serves twice: as the name under which the double holds the call, and as the word after "op="
    // in the log.
    QString operation;
    QString activity;
    // Completes "op=repo.openWith", giving for example "op=repo.openWithFetch".
    QString logName;
};

// Adds the parameter to the existing fixture through WithParamInterface, which keeps the model,
// the helpers and the tear-down of AutoFetchTest.
class OpenWith : public AutoFetchTest, public testing::WithParamInterface<OpenWithCase>
{
protected:
    void start(const QString &path)
    {
        if (GetParam().pull)
            model->openRepositoryWithPull(path);
        else
            model->openRepositoryWithFetch(path);
    }
};

TEST_P(OpenWith, OpensIntoANewTabThenRunsTheCallUnderItsActivity)
{
    const OpenWithCase &c = GetParam();
    model = makeModel();
    // Holding the opening as well lets the test check the log line before the repository is known,
    // and then answer by hand.
    git.hold(u"open"_s);
    git.hold(c.operation);
    clearRecords();

    start(u"/r/a"_s);
    EXPECT_EQ(sink.lines(u"repo"_s), QStringList{u"op=repo.openWith"_s + c.logName});
    answerOpen(0, u"/r/a"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(c.operation) == 1; }));

    ASSERT_EQ(model->openTabs().size(), 1);
    EXPECT_EQ(model->activeTab()->repo().path, u"/r/a"_s);
    EXPECT_EQ(model->mode(), AppMode::working);
    EXPECT_EQ(paths(model->recentRepositories()).first(), u"/r/a"_s);
    EXPECT_EQ(git.heldCall(c.operation, 0).arguments,
              (QStringList{u"/r/a"_s, u"origin"_s, c.pull ? u"merge"_s : u"0"_s}));
    EXPECT_EQ(model->activityMessage(), c.activity);

    tabCalls->clear();
    // A pull delivers a MergeResult and a fetch delivers nothing, so the held call must be
    // finished with the matching type.
    if (c.pull)
        git.finish(c.operation, 0, MergeResult::merged(u"abc"_s));
    else
        git.finish(c.operation, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->activityMessage().has_value(); }));
    EXPECT_TRUE(sink.lines(u"git"_s).contains(u"op="_s + c.operation + u".manual status=success"_s));
    EXPECT_EQ(tabCalls->texts(), (QStringList{u"loadBranches /r/a"_s, u"load /r/a"_s}));
    EXPECT_TRUE(toastTexts(*model).isEmpty());
    EXPECT_EQ(signalTexts(), QStringList{u"tab.open"_s}) << "the opened tab's own signal, nothing more";
    EXPECT_FALSE(sink.lines(u"repo"_s).contains(u"op=repo.open"_s));
    // Read once the remote has answered the call, without holding up the call's end.
    EXPECT_EQ(git.remoteTagNamesCalls, QStringList{u"origin"_s});
    EXPECT_TRUE(serveEventsUntil([&] { return model->activeTab()->sidebarViewModel()->areRemoteTagNamesKnown(); }));
}

TEST_P(OpenWith, AnOpenTabsUpstreamRemoteIsUsed)
{
    const OpenWithCase &c = GetParam();
    openTabs({u"/r/a"_s, u"/r/b"_s});
    static_cast<FakeWorkspaceTab *>(tabOf(u"/r/a"_s))->setLocalBranches({currentBranchTracking(u"up"_s)});
    git.hold(c.operation);

    start(u"/r/a"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(c.operation) == 1; }));
    EXPECT_EQ(model->openTabs().size(), 2);
    EXPECT_EQ(model->activeTab()->repo().path, u"/r/a"_s);
    // Only path and remote are compared; the third argument differs between fetch and pull.
    EXPECT_EQ(git.heldCall(c.operation, 0).arguments.mid(0, 2), (QStringList{u"/r/a"_s, u"up"_s}));
}

TEST_P(OpenWith, AFailedCallPopsFirstThenLogsAndToastsAndTheTabStays)
{
    const OpenWithCase &c = GetParam();
    model = makeModel();
    git.hold(c.operation);
    clearRecords();
    // Both signals write into one list, because the order across them is the point: the activity
    // has to be gone before the toast appears. The final state alone could not show that.
    QStringList events;
    QObject::connect(model.get(), &AppViewModel::activityMessageChanged, [&](const std::optional<QString> &message) {
        events.append(message ? u"activity "_s + *message : u"activity none"_s);
    });
    QObject::connect(&model->toastManager(), &ToastManager::toastsChanged, [&] {
        // The signal also fires when the list becomes empty, and last() needs at least one
        // element.
        if (!model->toastManager().toasts().isEmpty())
            events.append(u"toast "_s + model->toastManager().toasts().last().message);
    });

    start(u"/r/a"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(c.operation) == 1; }));
    git.fail(c.operation, 0,
             GitServiceError::commandFailed(c.operation, u"fatal: unable to access 'https://alice:tok@h/r.git/'"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return !model->toastManager().toasts().isEmpty(); }));

    // The address in git's message carries a user and password. The toast must show it without
    // them, and the log line below must not contain the password either.
    const QString toast = u"Failed: git "_s + c.operation + u" failed: fatal: unable to access 'https://h/r.git/'"_s;
    EXPECT_EQ(events, (QStringList{u"activity "_s + c.activity, u"activity none"_s, u"toast "_s + toast}));
    EXPECT_EQ(model->toastManager().toasts().first().type, ToastType::error);
    const QStringList errors = sink.lines(u"git"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"op="_s + c.operation + u".manual reason="_s)) << errors.first().toStdString();
    EXPECT_FALSE(errors.first().contains(u"tok"_s));
    EXPECT_EQ(model->activeTab()->repo().path, u"/r/a"_s);
    EXPECT_EQ(model->mode(), AppMode::working);
}

TEST_P(OpenWith, ADeletedFolderFailsWithoutAnActivity)
{
    const OpenWithCase &c = GetParam();
    QTemporaryDir gone;
    // The path is taken before the folder is removed, which gives a unique path that no longer
    // exists.
    const QString path = gone.path();
    gone.remove();
    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    AppViewModel real(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    settle(real);
    clearRecords();
    bool anyActivity = false;
    // Records any change as it happens, since an activity that appeared and vanished again would
    // leave no trace at the end.
    QObject::connect(&real, &AppViewModel::activityMessageChanged, [&] { anyActivity = true; });

    if (c.pull)
        real.openRepositoryWithPull(path);
    else
        real.openRepositoryWithFetch(path);
    ASSERT_TRUE(serveEventsUntil([&] { return !real.toastManager().toasts().isEmpty(); }));
    EXPECT_TRUE(real.toastManager().toasts().first().message.startsWith(u"Failed: "_s));
    const QStringList errors = sink.lines(u"git"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    // It is the opening that fails, yet the error is logged under the operation the user asked
    // for.
    EXPECT_TRUE(errors.first().startsWith(u"op="_s + c.operation + u".manual reason="_s)) << errors.first().toStdString();
    EXPECT_FALSE(anyActivity);
    EXPECT_TRUE(real.openTabs().isEmpty());
    EXPECT_EQ(real.mode(), AppMode::welcome);
}

INSTANTIATE_TEST_SUITE_P(Twins, OpenWith,
                         testing::Values(OpenWithCase{"fetch", false, u"fetch"_s, u"Fetching…"_s, u"Fetch"_s},
                                         OpenWithCase{"pull", true, u"pull"_s, u"Pulling…"_s, u"Pull"_s}),
                         [](const testing::TestParamInfo<OpenWithCase> &info) { return std::string(info.param.name); });

TEST_F(AutoFetchTest, PullAndOpenReportsAConflictInsteadOfSuccess)
{
    TempRepo upstream(TempRepo::Init::bare);
    TempRepo seed;
    seed.write(u"f.txt"_s, "base\n");
    seed.commitAll(u"base"_s);
    seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
    // Left without a repository, because git clone creates one there and needs the folder to be
    // empty.
    TempRepo clone(TempRepo::Init::none);
    TempRepo::runGit({u"clone"_s, u"-q"_s, u"-b"_s, u"main"_s, upstream.path(), clone.path()}, QString());
    // Pushed after the clone was made, so the clone lacks this commit. Both sides now change the
    // same line of f.txt from "base", which no merge can settle by itself: one conflicted file.
    seed.write(u"f.txt"_s, "theirs\n");
    seed.commitAll(u"theirs"_s);
    seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
    clone.write(u"f.txt"_s, "ours\n");
    clone.commitAll(u"ours"_s);

    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    AppViewModel real(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    settle(real);
    clearRecords();

    real.openRepositoryWithPull(clone.path());
    ASSERT_TRUE(serveEventsUntil([&] { return !real.toastManager().toasts().isEmpty(); }));
    EXPECT_EQ(real.toastManager().toasts().first().message, u"Pull conflict in 1 file(s)"_s);
    EXPECT_EQ(real.toastManager().toasts().first().type, ToastType::error);
    EXPECT_FALSE(sink.lines(u"git"_s).contains(u"op=pull.manual status=success"_s));
    EXPECT_TRUE(serveEventsUntil([&] { return !real.activityMessage().has_value(); }));
    // The first recorded call comes from opening the tab and is skipped. The two that remain show
    // that the tab is reloaded after a conflict as well, so the conflicted state becomes visible.
    EXPECT_EQ(tabCalls->texts().mid(1), (QStringList{u"loadBranches "_s + clone.path(), u"load "_s + clone.path()}));
    // This model is a local, which the fixture's tear-down does not reach, so the loop started by
    // opening the tab is stopped here.
    real.stopAutoFetch();
}
