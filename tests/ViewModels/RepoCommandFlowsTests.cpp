/*
 * Drives the shared building blocks of the repository commands on a virtual clock and a git double
 * whose held calls end only when a test ends them. The fixture builds the model first and the
 * flows on top of it; a test then starts a coroutine, moves the clock, settles the event loop and
 * looks at the activity message, the recorded tab calls or the held git arguments. The toolbar
 * badges are computed from a plain branch list, so their tests need neither model nor clock.
 */
#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"


#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace {

// The flows over a model with fake tabs; an operation the test finishes by hand through a held
// fetch.
class RepoCommandFlowsTest : public AppViewModelTest
{
protected:
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        model = makeModel();
        flows = std::make_unique<RepoCommandFlows>(*model, scheduler, *preferences);
    }

    WorkspaceTabState *open(const QString &path)
    {
        RepoEntry repo;
        repo.path = path;
        model->openTab(repo);
        return model->activeTab();
    }

    // Moves virtual time on and lets the coroutines that wake up run.
    void advance(qint64 milliseconds)
    {
        scheduler.advance(milliseconds);
        // A coroutine resumed in the first pass can queue further work, and the second pass runs
        // that before the test looks at the result.
        ManualScheduler::settle();
        ManualScheduler::settle();
    }

    // Declared before the flows, so it is destroyed after them; they are built on a reference to
    // it.
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<RepoCommandFlows> flows;
};

struct ActivityCase
{
    const char *name;
    // Both times are virtual milliseconds counted from the start of the operation. When poppedAt
    // equals answerAt, the message has to leave together with the answer.
    qint64 answerAt;
    bool fails;
    // When the message leaves.
    qint64 poppedAt;
};

class WithActivity : public RepoCommandFlowsTest, public testing::WithParamInterface<ActivityCase>
{
};

// A success keeps the message until 1500 ms have passed since the start, while a failure removes
// it at once. QuickSuccess answers at 200, is still shown after 1299 more (1499) and is gone 1 ms
// later; SlowSuccess is past the minimum already, so its answer at 3000 removes the message
// without a further wait.
TEST_P(WithActivity, ShowsTheMessageLongEnoughAndRemovesItOnFailureAtOnce)
{
    const ActivityCase &row = GetParam();
    git.hold(u"fetch"_s);
    RepoEntry repo;
    repo.path = u"/r/a"_s;
    std::optional<QString> failure;
    bool returned = false;
    // The closure has a name and outlives the waiting coroutine, which reaches the captured locals
    // through it after each resumption.
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await flows->withActivity(u"Fetching…"_s, [&]() { return flows->fetchRemote(repo, u"origin"_s); });
            returned = true;
        } catch (const GitServiceError &error) {
            failure = error.errorDescription();
        }
    };
    // A QCoro task runs at once up to its first real suspension, so the message and the held fetch
    // can be checked right after this call. Dropping the returned task does not stop the
    // coroutine.
    run();
    EXPECT_EQ(model->activityMessage(), u"Fetching…"_s);
    ASSERT_EQ(git.heldCount(u"fetch"_s), 1);

    advance(row.answerAt);
    if (row.fails)
        git.fail(u"fetch"_s, 0, GitServiceError::commandFailed(u"fetch"_s, u"fatal: no route"_s));
    else
        git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();
    ManualScheduler::settle();
    if (row.poppedAt > row.answerAt) {
        EXPECT_EQ(model->activityMessage(), u"Fetching…"_s);
        advance(row.poppedAt - row.answerAt - 1);
        EXPECT_EQ(model->activityMessage(), u"Fetching…"_s);
        advance(1);
    }
    EXPECT_EQ(model->activityMessage(), std::nullopt);
    EXPECT_TRUE(model->activityStack().isEmpty());
    EXPECT_EQ(returned, !row.fails);
    if (row.fails) {
        // The same error, passed on unchanged.
        EXPECT_EQ(failure, u"git fetch failed: fatal: no route"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WithActivity,
                         testing::Values(ActivityCase{"QuickSuccess", 200, false, 1500},
                                         ActivityCase{"QuickFailure", 200, true, 200},
                                         ActivityCase{"SlowSuccess", 3000, false, 3000}),
                         [](const auto &info) { return std::string(info.param.name); });

// The operation is over immediately, yet its 7 is handed on only when the minimum time of the
// message has passed: nothing at 0 ms, the value at 1500 ms.
TEST_F(RepoCommandFlowsTest, WithActivityReturnsTheOperationsValue)
{
    std::optional<int> got;
    auto run = [&]() -> QCoro::Task<> {
        got = co_await flows->withActivity<int>(u"Pulling…"_s, []() -> QCoro::Task<int> { co_return 7; });
    };
    run();
    EXPECT_FALSE(got.has_value());
    advance(1500);
    EXPECT_EQ(got, 7);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
}

TEST_F(RepoCommandFlowsTest, ACancelledWaitStillPopsAndReturns)
{
    // A clock of its own lets this test destroy it in the middle of the wait without taking away
    // the one the fixture's flows use.
    auto clock = std::make_unique<ManualScheduler>();
    RepoCommandFlows own(*model, *clock, *preferences);
    std::optional<int> got;
    auto run = [&]() -> QCoro::Task<> {
        got = co_await own.withActivity<int>(u"Pulling…"_s, []() -> QCoro::Task<int> { co_return 3; });
    };
    run();
    // The operation has already returned 3; the one pending delay is the rest of the message's
    // minimum time.
    ASSERT_EQ(clock->pendingDelays(), 1);
    // A scheduler that goes away cancels its pending waits.
    clock.reset();
    ASSERT_TRUE(serveEventsUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got, 3);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
}

TEST_F(RepoCommandFlowsTest, TheMessageIsPoppedWhenTheFlowsAreGone)
{
    git.hold(u"fetch"_s);
    RepoEntry repo;
    repo.path = u"/r/a"_s;
    auto run = [&]() -> QCoro::Task<> {
        try {
            // The operation is called during run(), before the reset below, so the raw pointer is
            // still valid when it is used. How the wait ends is left open by the catch-all; only
            // the removal of the message counts here.
            co_await flows->withActivity(u"Fetching…"_s, [&, f = flows.get()]() { return f->fetchRemote(repo, u"origin"_s); });
        } catch (...) {
        }
    };
    run();
    flows.reset();
    git.finish(u"fetch"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return !model->activityMessage().has_value(); }));
}

TEST_F(RepoCommandFlowsTest, FetchRemotePrunesAsTheSettingSays)
{
    git.hold(u"fetch"_s);
    RepoEntry repo;
    repo.path = u"/r/a"_s;
    flows->fetchRemote(repo, u"upstream"_s);
    // The setting is read on each call. The first fetch started before this change and carries "1"
    // for pruning, the second one carries "0".
    preferences->setValue(u"autoPrune"_s, false);
    flows->fetchRemote(repo, u"origin"_s);
    ASSERT_EQ(git.heldCount(u"fetch"_s), 2);
    EXPECT_EQ(git.heldCall(u"fetch"_s, 0).arguments, (QStringList{u"/r/a"_s, u"upstream"_s, u"1"_s}));
    EXPECT_EQ(git.heldCall(u"fetch"_s, 1).arguments, (QStringList{u"/r/a"_s, u"origin"_s, u"0"_s}));
    git.finish(u"fetch"_s, 0);
    git.finish(u"fetch"_s, 1);
}

TEST_F(RepoCommandFlowsTest, RefreshesTheActiveTabNowAndTheThenActiveOneLater)
{
    WorkspaceTabState *t = open(u"/r/t"_s);
    WorkspaceTabState *u = open(u"/r/u"_s);
    // Opening the second tab made it the active one, so the first is selected again before the
    // refresh.
    model->switchRepository(t->repo());
    tabCalls->clear();

    flows->refreshActiveTab();
    EXPECT_EQ(tabCalls->texts(), QStringList{u"refresh /r/t"_s});
    advance(500);
    model->switchRepository(u->repo());
    // 500 + 299 = 799 ms after the refresh there is still one call; at 800 ms the second refresh
    // goes to the tab active at that moment, /r/u, not to the one it started with.
    advance(299);
    EXPECT_EQ(tabCalls->texts(), QStringList{u"refresh /r/t"_s});
    advance(1);
    EXPECT_EQ(tabCalls->texts(), (QStringList{u"refresh /r/t"_s, u"refresh /r/u"_s}));
}

TEST_F(RepoCommandFlowsTest, RefreshWithoutATabDoesNothing)
{
    flows->refreshActiveTab();
    // No delay is pending either, so the second refresh is not scheduled for a tab that might be
    // opened later.
    EXPECT_EQ(scheduler.pendingDelays(), 0);
    EXPECT_TRUE(tabCalls->texts().isEmpty());
}

BranchEntry local(const QString &name, bool current, std::optional<UpstreamInfo> upstream = std::nullopt)
{
    BranchEntry branch;
    branch.name = name;
    branch.isCurrent = current;
    branch.upstream = upstream;
    return branch;
}

struct BadgeCase
{
    const char *name;
    QList<BranchEntry> branches;
    UpstreamBadges badges;
};

class ToolbarBadges : public testing::TestWithParam<BadgeCase>
{
};

TEST_P(ToolbarBadges, ComeFromTheFirstCurrentBranchsUpstream)
{
    EXPECT_EQ(RepoCommandFlows::badges(GetParam().branches), GetParam().badges);
}

// Takes ahead before behind, the reverse of the badges' order: upstream(1, 3) is expected as
// UpstreamBadges{3, 1}.
UpstreamInfo upstream(qint64 ahead, qint64 behind)
{
    UpstreamInfo info;
    info.name = u"origin/main"_s;
    info.remoteName = u"origin"_s;
    info.ahead = ahead;
    info.behind = behind;
    return info;
}

// CurrentWithoutUpstream marks two branches as current. The first one decides, so its missing
// upstream gives empty badges although the second one has counts.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolbarBadges,
    testing::Values(BadgeCase{"NoBranches", {}, {}},
                    BadgeCase{"NoCurrentBranch", {local(u"main"_s, false, upstream(1, 3))}, {}},
                    BadgeCase{"CurrentWithoutUpstream", {local(u"main"_s, true), local(u"x"_s, true, upstream(1, 1))}, {}},
                    BadgeCase{"ThreeBehindOneAhead",
                              {local(u"dev"_s, false, upstream(9, 9)), local(u"main"_s, true, upstream(1, 3))},
                              UpstreamBadges{3, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
