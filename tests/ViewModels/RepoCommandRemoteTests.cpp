/*
 * Checks fetch, pull and push from start to finish, as the menu and the toolbar run them. The
 * larger group uses a git double and a virtual clock: a test holds a call, starts the command,
 * ends the call by hand and compares one ordered list of messages, toasts and refreshes. The other
 * group runs real git on a seed, a bare upstream and a clone, where the processes take real time
 * while the waits of the flows still follow the virtual clock. Helper programs that delay the
 * remote's answer open the window in which a checkout, a second command or a cancel has to behave.
 */
#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Models/OperationResults.h"
#include "Services/NativeGitService.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/LateRemote.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptFolder.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMinute = 60'000;

// The upstream's name is built from the remote, so currentBranch("up") tracks "up/main" on remote
// "up". Its behind count is what the force push warning quotes.
BranchEntry currentBranch(const QString &remote, qint64 behind = 0)
{
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.isCurrent = true;
    UpstreamInfo upstream;
    upstream.name = remote + u"/main"_s;
    upstream.remoteName = remote;
    upstream.behind = behind;
    branch.upstream = upstream;
    return branch;
}

enum class Command { fetch, pull, push };

// The returned word does several jobs: it selects the held calls of the git double, is part of the
// expected log line and signal, and names the parameterized tests. Changing one changes all of
// these.
QString operationOf(Command command)
{
    switch (command) {
    case Command::fetch:
        return u"fetch"_s;
    case Command::pull:
        return u"pull"_s;
    case Command::push:
        return u"push"_s;
    }
    // Reached only by a value outside the enum; the three named commands return above.
    return {};
}

// The flows over a model with one fake tab, /r/a, and one ordered record of what the user would
// see: activity messages, toasts and tab refreshes.
class RemoteCommandsTest : public AppViewModelTest
{
protected:
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        model = makeModel();
        flows = std::make_unique<RepoCommandFlows>(*model, scheduler, *preferences);
        // The three observers write into the same list, which is what lets a test check the order
        // between a message, a toast and a refresh and not just that each took place. They are
        // connected before a tab is opened, so tests clear the list once their setup is done.
        QObject::connect(model.get(), &AppViewModel::activityMessageChanged,
                         [this](const std::optional<QString> &message) {
                             events.append(message ? u"activity "_s + *message : u"activity none"_s);
                         });
        QObject::connect(&model->toastManager(), &ToastManager::toastsChanged, [this] {
            const qsizetype count = model->toastManager().toasts().size();
            // Only a growing list counts as a new toast. Going from 1 to 2 records the newest
            // message; going from 2 back to 1 records nothing and just lowers the remembered
            // count, so the next toast is noticed again.
            if (count > shownToasts)
                events.append(u"toast "_s + model->toastManager().toasts().last().message);
            shownToasts = count;
        });
        tabCalls->setObserver([this](const TabCallLog::Call &call) {
            if (call.operation == u"refresh"_s)
                events.append(u"refresh "_s + call.path);
        });
    }

    void TearDown() override
    {
        // Calls still held are ended while the flows and the model exist, and the settle lets the
        // waiting coroutines run to their end. Then the flows go before the model they refer to,
        // and the last settle runs what their destruction queued, ahead of the base class's own
        // teardown.
        git.failPending();
        ManualScheduler::settle();
        flows.reset();
        model.reset();
        ManualScheduler::settle();
        AppViewModelTest::TearDown();
    }

    FakeWorkspaceTab *openTab(const QString &path)
    {
        RepoEntry repo;
        repo.path = path;
        model->switchRepository(repo);
        // The cast relies on the model having been built with fake tabs; it is not checked at run
        // time.
        return static_cast<FakeWorkspaceTab *>(model->activeTab());
    }

    // The strategy matters only to a pull and the force flag only to a push. The command is
    // started and not awaited, so the caller goes on while its git call is still held.
    void start(Command command, CommandRoute route, PullStrategy strategy = PullStrategy::merge, bool force = false)
    {
        switch (command) {
        case Command::fetch:
            flows->fetch(route);
            break;
        case Command::pull:
            flows->pull(route, strategy);
            // Its fetch answers, and its merge is asked for in a turn of its own.
            ManualScheduler::settle();
            break;
        case Command::push:
            flows->push(route, force);
            break;
        }
    }

    // The index counts the calls of that operation in the order they were made, finished ones
    // included, so it does not shift when an earlier call ends. Only a pull hands back a result;
    // the other two just finish.
    void finishWith(Command command, qsizetype index, const MergeResult &pullResult = MergeResult::fastForward(u"h"_s))
    {
        if (command == Command::pull)
            git.finish(u"pull"_s, index, pullResult);
        else
            git.finish(operationOf(command), index);
        ManualScheduler::settle();
    }

    void advance(qint64 milliseconds)
    {
        scheduler.advance(milliseconds);
        ManualScheduler::settle();
    }

    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<RepoCommandFlows> flows;
    QStringList events;
    // Toast count at the last change, against which the observer tells an added toast from a
    // removed one.
    qsizetype shownToasts = 0;
};

struct RouteCase
{
    const char *name;
    Command command;
    CommandRoute route;
    bool fails;
    // What the user sees, in order, after the command started.
    QStringList events;
};

class RemoteCommandRoutes : public RemoteCommandsTest, public testing::WithParamInterface<RouteCase>
{
};

TEST_P(RemoteCommandRoutes, ShowTheirStepsInTheRoutesOrder)
{
    const RouteCase &row = GetParam();
    const QString operation = operationOf(row.command);
    openTab(u"/r/a"_s);
    git.hold(operation);
    // Opening the tab may already have left records and events; the exact comparisons below must
    // see only what the command causes.
    clearRecords();
    events.clear();

    start(row.command, row.route);
    ASSERT_EQ(git.heldCount(operation), 1);
    advance(200);
    const QString home = QDir::homePath();
    if (row.fails)
        git.fail(operation, 0, GitServiceError::commandFailed(operation, u"fatal: '"_s + home + u"/up.git' is gone"_s));
    else
        finishWith(row.command, 0);
    ManualScheduler::settle();
    // Two steps are needed, because the toolbar's second refresh is scheduled only when the first
    // one runs. The first step takes the clock from 200 past the end of the message's minimum
    // time, and the second covers the delay counted from there. One big jump would move the clock
    // before that second delay existed.
    advance(RepoCommandFlows::minimumActivityMilliseconds);
    advance(RepoCommandFlows::secondRefreshMilliseconds);
    QStringList expected = row.events;
    expected.replaceInStrings(u"HOME"_s, home);
    EXPECT_EQ(events, expected);

    const QStringList appErrors = sink.lines(u"app"_s, Log::Level::error);
    // Only a failure from the menu leaves an error line and a signal; the same failure from the
    // toolbar is told by its toast alone. The home folder appears in full in the toast but must
    // not reach the log.
    if (row.fails && row.route == CommandRoute::menu) {
        ASSERT_EQ(appErrors.size(), 1);
        EXPECT_TRUE(appErrors.first().startsWith(u"op=menu."_s + operation + u" reason="_s))
            << appErrors.first().toStdString();
        EXPECT_FALSE(appErrors.first().contains(home)) << "the home folder is redacted in the log";
        EXPECT_EQ(signalTexts(), QStringList{u"menu."_s + operation + u" {result=error}"_s});
    } else {
        EXPECT_TRUE(appErrors.isEmpty());
        EXPECT_TRUE(signalTexts().isEmpty());
    }
    if (row.fails) {
        EXPECT_TRUE(model->toastManager().toasts().last().message.contains(home)) << "the toast shows it whole";
        EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::error);
    } else {
        EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::notice);
    }
    EXPECT_TRUE(model->activityStack().isEmpty());
    // Only a remote that has answered is asked for its tags.
    EXPECT_EQ(git.remoteTagNamesCalls, row.fails ? QStringList() : QStringList{u"origin"_s});
}

// HOME stands for the home folder, which the test environment sets only when the tests run.
const QString kHomeError = u"git %1 failed: fatal: 'HOME/up.git' is gone"_s;

// The routes differ in when the message leaves. The menu shows the toast and refreshes while its
// message is still up; the toolbar takes the message down first, then shows the toast, refreshes,
// and refreshes once more later. A failed command refreshes on neither route.
INSTANTIATE_TEST_SUITE_P(
    Commands, RemoteCommandRoutes,
    testing::Values(
        RouteCase{"MenuFetch", Command::fetch, CommandRoute::menu, false,
                  {u"activity Fetching from origin…"_s, u"toast Fetched from origin"_s, u"refresh /r/a"_s,
                   u"activity none"_s}},
        RouteCase{"ToolbarFetch", Command::fetch, CommandRoute::toolbar, false,
                  {u"activity Fetching from origin…"_s, u"activity none"_s, u"toast Fetched from origin"_s,
                   u"refresh /r/a"_s, u"refresh /r/a"_s}},
        RouteCase{"MenuPull", Command::pull, CommandRoute::menu, false,
                  {u"activity Pulling from origin…"_s, u"toast Pulled (fast-forward)"_s, u"refresh /r/a"_s,
                   u"activity none"_s}},
        RouteCase{"ToolbarPull", Command::pull, CommandRoute::toolbar, false,
                  {u"activity Pulling from origin…"_s, u"activity none"_s, u"toast Pulled (fast-forward)"_s,
                   u"refresh /r/a"_s, u"refresh /r/a"_s}},
        RouteCase{"MenuPush", Command::push, CommandRoute::menu, false,
                  {u"activity Pushing…"_s, u"toast Pushed to origin"_s, u"refresh /r/a"_s, u"activity none"_s}},
        RouteCase{"ToolbarPush", Command::push, CommandRoute::toolbar, false,
                  {u"activity Pushing…"_s, u"activity none"_s, u"toast Pushed to origin"_s, u"refresh /r/a"_s,
                   u"refresh /r/a"_s}},
        RouteCase{"MenuFetchFails", Command::fetch, CommandRoute::menu, true,
                  {u"activity Fetching from origin…"_s,
                   u"toast Fetch failed: "_s + kHomeError.arg(u"fetch"_s), u"activity none"_s}},
        RouteCase{"ToolbarFetchFails", Command::fetch, CommandRoute::toolbar, true,
                  {u"activity Fetching from origin…"_s, u"activity none"_s,
                   u"toast Fetch failed: "_s + kHomeError.arg(u"fetch"_s)}},
        RouteCase{"MenuPullFails", Command::pull, CommandRoute::menu, true,
                  {u"activity Pulling from origin…"_s,
                   u"toast Pull failed: "_s + kHomeError.arg(u"pull"_s), u"activity none"_s}},
        RouteCase{"ToolbarPullFails", Command::pull, CommandRoute::toolbar, true,
                  {u"activity Pulling from origin…"_s, u"activity none"_s,
                   u"toast Pull failed: "_s + kHomeError.arg(u"pull"_s)}},
        RouteCase{"MenuPushFails", Command::push, CommandRoute::menu, true,
                  {u"activity Pushing…"_s, u"toast Push failed: "_s + kHomeError.arg(u"push"_s),
                   u"activity none"_s}},
        RouteCase{"ToolbarPushFails", Command::push, CommandRoute::toolbar, true,
                  {u"activity Pushing…"_s, u"activity none"_s,
                   u"toast Push failed: "_s + kHomeError.arg(u"push"_s)}}),
    [](const testing::TestParamInfo<RouteCase> &info) { return std::string(info.param.name); });

struct CancelCase
{
    const char *name;
    Command command;
    CommandRoute route;
    // What the user sees, in order, after the cancel.
    QStringList events;
};

class RemoteCommandCancel : public RemoteCommandsTest, public testing::WithParamInterface<CancelCase>
{
};

// The user stops the command from the toolbar: its call is cancelled, and once it has ended the
// command says so in a notice, not as a failure.
TEST_P(RemoteCommandCancel, CancellingTheActivityStopsTheCallAndEndsWithANotice)
{
    const CancelCase &row = GetParam();
    // A pull waits for its remote in its fetch.
    const QString operation = row.command == Command::pull ? u"fetch"_s : operationOf(row.command);
    openTab(u"/r/a"_s);
    git.hold(operation);
    start(row.command, row.route);
    ASSERT_EQ(git.heldCount(operation), 1);
    // The command has to be cancellable while its remote has not answered; without that, the
    // cancel below would have nothing to act on.
    ASSERT_TRUE(model->canCancelActivity());
    // Cleared after the start, so the opening activity message is not part of the expected rows.
    clearRecords();
    events.clear();

    model->cancelActivity();
    // A pull's cancel reaches its fetch through the future that stands for both halves.
    EXPECT_TRUE(serveEventsUntil([&] { return git.isCancelled(operation, 0); }));
    EXPECT_FALSE(model->canCancelActivity()) << "once is enough";
    // The runner settles a cancelled call once its git has ended.
    git.fail(operation, 0, OperationCancelledError());
    ManualScheduler::settle();
    // Only the second refresh needs time. Had a cancelled toolbar command waited out the minimum
    // time of its message, as a successful one does, its toast would be missing here.
    advance(RepoCommandFlows::secondRefreshMilliseconds);

    EXPECT_EQ(events, row.events);
    EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::notice);
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(model->activityStack().isEmpty());
}

// Unlike a failure, a cancel refreshes the tab: once from the menu and twice from the toolbar,
// just as after a success.
INSTANTIATE_TEST_SUITE_P(
    Commands, RemoteCommandCancel,
    testing::Values(
        CancelCase{"MenuFetch", Command::fetch, CommandRoute::menu,
                   {u"toast Fetch cancelled"_s, u"refresh /r/a"_s, u"activity none"_s}},
        CancelCase{"ToolbarFetch", Command::fetch, CommandRoute::toolbar,
                   {u"activity none"_s, u"toast Fetch cancelled"_s, u"refresh /r/a"_s, u"refresh /r/a"_s}},
        CancelCase{"MenuPull", Command::pull, CommandRoute::menu,
                   {u"toast Pull cancelled"_s, u"refresh /r/a"_s, u"activity none"_s}},
        CancelCase{"ToolbarPull", Command::pull, CommandRoute::toolbar,
                   {u"activity none"_s, u"toast Pull cancelled"_s, u"refresh /r/a"_s, u"refresh /r/a"_s}},
        CancelCase{"MenuPush", Command::push, CommandRoute::menu,
                   {u"toast Push cancelled"_s, u"refresh /r/a"_s, u"activity none"_s}},
        CancelCase{"ToolbarPush", Command::push, CommandRoute::toolbar,
                   {u"activity none"_s, u"toast Push cancelled"_s, u"refresh /r/a"_s, u"refresh /r/a"_s}}),
    [](const testing::TestParamInfo<CancelCase> &info) { return std::string(info.param.name); });

// Pins both delays to the millisecond. The fetch answers at 200 ms, and 1 ms before the minimum is
// over only the opening message is recorded. The next millisecond brings the removal, the toast
// and the first refresh, four events in all. The fifth, the second refresh, comes exactly its own
// delay later.
TEST_F(RemoteCommandsTest, TheToolbarKeepsItsMessageForOneAndAHalfSecondsAndRefreshesAgainLater)
{
    openTab(u"/r/a"_s);
    git.hold(u"fetch"_s);
    events.clear();
    flows->fetch(CommandRoute::toolbar);
    advance(200);
    finishWith(Command::fetch, 0);
    advance(RepoCommandFlows::minimumActivityMilliseconds - 200 - 1);
    EXPECT_EQ(events, QStringList{u"activity Fetching from origin…"_s});
    advance(1);
    EXPECT_EQ(events.size(), 4);
    advance(RepoCommandFlows::secondRefreshMilliseconds - 1);
    EXPECT_EQ(events.size(), 4);
    advance(1);
    EXPECT_EQ(events.size(), 5);
    EXPECT_EQ(events.last(), u"refresh /r/a"_s);
}

struct PullResultCase
{
    const char *name;
    MergeResult result;
    QString toast;
    ToastType type;
};

// Each result is combined with each route, so five results and two routes give ten tests.
class PullResults : public RemoteCommandsTest,
                    public testing::WithParamInterface<std::tuple<PullResultCase, CommandRoute>>
{
};

TEST_P(PullResults, EachResultHasItsToastAndTheTabIsRefreshed)
{
    const auto &[row, route] = GetParam();
    openTab(u"/r/a"_s);
    git.hold(u"pull"_s);
    events.clear();
    clearRecords();
    start(Command::pull, route);
    git.finish(u"pull"_s, 0, row.result);
    ManualScheduler::settle();
    // The menu has shown its toast by now; the toolbar holds it back until its message has been up
    // for the minimum time.
    advance(RepoCommandFlows::minimumActivityMilliseconds);
    ASSERT_FALSE(model->toastManager().toasts().isEmpty());
    EXPECT_EQ(model->toastManager().toasts().last().message, row.toast);
    EXPECT_EQ(model->toastManager().toasts().last().type, row.type);
    EXPECT_TRUE(events.contains(u"refresh /r/a"_s));
    // This holds for the conflict row too: a conflict is a result of the pull and not a thrown
    // error, so it gets an error toast but neither a log line nor a signal.
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
}

// The number in the conflict toast is the count of entries in the result: three entries, "3
// file(s)". What the entries contain plays no part in the text.
INSTANTIATE_TEST_SUITE_P(
    Results, PullResults,
    testing::Combine(
        testing::Values(
            PullResultCase{"fastForward", MergeResult::fastForward(u"h"_s), u"Pulled (fast-forward)"_s, ToastType::notice},
            PullResultCase{"merged", MergeResult::merged(u"h"_s), u"Pulled (merge)"_s, ToastType::notice},
            PullResultCase{"rebased", MergeResult::rebased(u"h"_s), u"Pulled (rebase)"_s, ToastType::notice},
            PullResultCase{"alreadyUpToDate", MergeResult::alreadyUpToDate(), u"Already up to date"_s, ToastType::notice},
            PullResultCase{"conflict",
                           MergeResult::conflict({ConflictEntry{}, ConflictEntry{}, ConflictEntry{}}),
                           u"Pull conflict in 3 file(s)"_s, ToastType::error}),
        testing::Values(CommandRoute::menu, CommandRoute::toolbar)),
    [](const auto &info) {
        // The result's name alone would occur twice, once for each route, and test names have to
        // be unique within the suite; the suffix tells them apart.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == CommandRoute::menu ? "Menu" : "Toolbar");
    });

TEST_F(RemoteCommandsTest, TheMenuPullsWithMergeWhateverItIsGivenAndTheToolbarWithItsStrategy)
{
    openTab(u"/r/a"_s);
    git.hold(u"pull"_s);
    // The menu is given rebase here and must still ask for a merge, as the first held call shows.
    flows->pull(CommandRoute::menu, PullStrategy::rebase);
    flows->pull(CommandRoute::toolbar, PullStrategy::rebase);
    flows->pull(CommandRoute::toolbar, PullStrategy::fastForwardOnly);
    // Each merges what its fetch brought in a turn of its own, one after the other.
    for (qsizetype pulled = 0; pulled < 3; ++pulled) {
        ManualScheduler::settle();
        // Three pulls were started, yet the count rises by just one in each round: the next merge
        // is asked for only after the one before it has finished. The round's settle is what lets
        // that next turn begin.
        ASSERT_EQ(git.heldCount(u"pull"_s), pulled + 1);
        finishWith(Command::pull, pulled);
    }
    EXPECT_EQ(git.heldCall(u"pull"_s, 0).arguments, (QStringList{u"/r/a"_s, u"origin"_s, u"merge"_s}));
    EXPECT_EQ(git.heldCall(u"pull"_s, 1).arguments.last(), u"rebase"_s);
    EXPECT_EQ(git.heldCall(u"pull"_s, 2).arguments.last(), u"fastForwardOnly"_s);
}

TEST_F(RemoteCommandsTest, TheRemoteIsTheCurrentBranchsUpstreamReadAtTheStart)
{
    FakeWorkspaceTab *tab = openTab(u"/r/a"_s);
    tab->setLocalBranches({currentBranch(u"up"_s)});
    // Makes the last fetch argument "0", so the expected list does not depend on the setting's
    // default.
    preferences->setValue(u"autoPrune"_s, false);
    git.hold(u"fetch"_s);
    flows->fetch(CommandRoute::menu);
    EXPECT_EQ(model->activityMessage(), u"Fetching from up…"_s);
    // A change of the branch list meanwhile changes nothing of the running command.
    tab->setLocalBranches({});
    git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();
    EXPECT_EQ(git.heldCall(u"fetch"_s, 0).arguments, (QStringList{u"/r/a"_s, u"up"_s, u"0"_s}));
    EXPECT_EQ(model->toastManager().toasts().last().message, u"Fetched from up"_s);
}

// remote.pushDefault or branch.<name>.pushRemote send a push elsewhere than the branch is
// fetched and pulled from; the push, its toast and its read of the remote's tags name that remote.
TEST_F(RemoteCommandsTest, APushGoesToTheBranchsPushRemoteAndFetchAndPullToItsUpstream)
{
    FakeWorkspaceTab *tab = openTab(u"/r/a"_s);
    // Upstream and push remote are given different names, so a command that picked the wrong one
    // would show it in its arguments.
    BranchEntry branch = currentBranch(u"up"_s);
    branch.pushRemote = u"fork"_s;
    tab->setLocalBranches({branch});
    preferences->setValue(u"autoPrune"_s, false);
    git.hold(u"push"_s);
    // Held so that the arguments of the tag read can be looked at; it is asked for only after the
    // push has finished.
    git.hold(u"remoteTagNames"_s);

    flows->push(CommandRoute::menu, false);
    finishWith(Command::push, 0);
    ASSERT_EQ(git.heldCount(u"remoteTagNames"_s), 1);
    git.finish(u"remoteTagNames"_s, 0, QStringList());
    ManualScheduler::settle();

    EXPECT_EQ(git.heldCall(u"push"_s, 0).arguments, (QStringList{u"/r/a"_s, u"fork"_s}));
    EXPECT_EQ(git.heldCall(u"remoteTagNames"_s, 0).arguments, (QStringList{u"/r/a"_s, u"fork"_s}));
    EXPECT_EQ(model->toastManager().toasts().last().message, u"Pushed to fork"_s);

    git.hold(u"fetch"_s);
    flows->fetch(CommandRoute::menu);
    ASSERT_EQ(git.heldCount(u"fetch"_s), 1);
    // Argument 1 is the remote. The same branch is fetched from "up", although its push went to
    // "fork".
    EXPECT_EQ(git.heldCall(u"fetch"_s, 0).arguments.value(1), u"up"_s);
}

TEST_F(RemoteCommandsTest, WithoutAnActiveRepositoryNothingHappens)
{
    // With all four operations held, a call made by mistake would stay pending and be counted
    // below instead of finishing unseen.
    git.hold(u"fetch"_s);
    git.hold(u"pull"_s);
    git.hold(u"push"_s);
    git.hold(u"forcePush"_s);
    clearRecords();
    for (const CommandRoute route : {CommandRoute::menu, CommandRoute::toolbar}) {
        flows->fetch(route);
        flows->pull(route, PullStrategy::merge);
        flows->push(route, false);
        flows->push(route, true);
    }
    // Ten virtual seconds are well past both the message's minimum time and the delayed refresh,
    // so a late effect would have shown up by now.
    advance(10'000);
    EXPECT_EQ(git.pendingCount(), 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(sink.records().isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
}

class FetchWhilePaused : public RemoteCommandsTest, public testing::WithParamInterface<CommandRoute>
{
protected:
    // Three failed automatic fetches, then the pause.
    void pauseAutoFetch()
    {
        openTab(u"/r/a"_s);
        git.hold(u"fetch"_s);
        // Each round passes one interval of five minutes, which brings one automatic fetch, and
        // fails it. The failed calls take the indexes 0, 1 and 2.
        for (int failure = 0; failure < 3; ++failure) {
            advance(5 * kMinute);
            git.fail(u"fetch"_s, failure, GitServiceError::commandFailed(u"fetch"_s, u"offline"_s));
            ManualScheduler::settle();
        }
        // In the fourth interval no automatic fetch is made any more. The tests below depend on
        // that when they address the user's own fetch as index 3.
        advance(5 * kMinute);
        ASSERT_TRUE(model->isAutoFetchBackedOff());
        events.clear();
    }
};

// The user's fetch succeeds and lifts the pause. Only toasts are compared, since the two routes
// place their activity and refresh events differently; the order of the two toasts is the point.
TEST_P(FetchWhilePaused, ASuccessResumesAfterItsOwnToast)
{
    pauseAutoFetch();
    flows->fetch(GetParam());
    finishWith(Command::fetch, 3);
    advance(RepoCommandFlows::minimumActivityMilliseconds);
    QStringList toasts = events.filter(u"toast "_s);
    EXPECT_EQ(toasts, (QStringList{u"toast Fetched from origin"_s, u"toast Auto-fetch resumed."_s}));
    EXPECT_FALSE(model->isAutoFetchBackedOff());
}

// A fetch by hand that fails proves nothing about the remote being back, so the pause stays and no
// word of resuming is shown.
TEST_P(FetchWhilePaused, AFailureLeavesThePause)
{
    pauseAutoFetch();
    flows->fetch(GetParam());
    git.fail(u"fetch"_s, 3, GitServiceError::commandFailed(u"fetch"_s, u"offline"_s));
    ManualScheduler::settle();
    advance(RepoCommandFlows::minimumActivityMilliseconds);
    EXPECT_TRUE(model->isAutoFetchBackedOff());
    EXPECT_FALSE(events.contains(u"toast Auto-fetch resumed."_s));
}

INSTANTIATE_TEST_SUITE_P(Routes, FetchWhilePaused, testing::Values(CommandRoute::menu, CommandRoute::toolbar),
                         [](const auto &info) { return info.param == CommandRoute::menu ? "Menu" : "Toolbar"; });

// With no pause to lift, a successful fetch must leave the running loop alone. The task is the
// same as before and no new start is logged; a restart would begin its interval afresh.
TEST_F(RemoteCommandsTest, AFetchWhileAutoFetchRunsRestartsNothing)
{
    openTab(u"/r/a"_s);
    const auto loop = model->autoFetchTask();
    sink.clear();
    flows->fetch(CommandRoute::menu);
    ManualScheduler::settle();
    EXPECT_EQ(model->autoFetchTask(), loop);
    EXPECT_FALSE(sink.lines(u"git"_s).contains(u"op=fetch.auto.start"_s));
}

class RemoteTagsAfterCommand : public RemoteCommandsTest, public testing::WithParamInterface<Command>
{
protected:
    // Starts the command from the toolbar and lets its remote answer; the tag read is held.
    SidebarViewModel *runUntilTheTagRead()
    {
        const QString operation = operationOf(GetParam());
        FakeWorkspaceTab *tab = openTab(u"/r/a"_s);
        git.hold(operation);
        git.hold(u"remoteTagNames"_s);
        start(GetParam(), CommandRoute::toolbar);
        // The expect form is used because the fatal assertions of GoogleTest return without a
        // value and cannot stand in a function that returns a pointer.
        EXPECT_EQ(git.heldCount(u"remoteTagNames"_s), 0) << "not before the remote has answered";
        finishWith(GetParam(), 0);
        // Passes the minimum time of the toolbar's message, so that the toast is up and the
        // message gone when the caller looks, with the tag read still held.
        advance(RepoCommandFlows::minimumActivityMilliseconds);
        return tab->sidebarViewModel();
    }
};

// Right after a fetch, pull or push the remote's tags are read, but the command does not wait
// for it: its message is gone and its toast shown while the read still runs (a remote that wants
// a credential for it must not hold either), and the tab's sidebar knows the tags once it ends.
TEST_P(RemoteTagsAfterCommand, AreReadAfterTheCommandHasEnded)
{
    SidebarViewModel *sidebar = runUntilTheTagRead();
    ASSERT_EQ(git.heldCount(u"remoteTagNames"_s), 1);
    EXPECT_EQ(git.heldCall(u"remoteTagNames"_s, 0).arguments, (QStringList{u"/r/a"_s, u"origin"_s}));
    EXPECT_TRUE(model->activityStack().isEmpty()) << "the command has ended";
    EXPECT_FALSE(model->canCancelActivity());
    ASSERT_FALSE(model->toastManager().toasts().isEmpty());
    EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::notice);
    // While the read runs the names count as unknown, which is not the same as a remote known to
    // have no tags.
    EXPECT_FALSE(sidebar->areRemoteTagNamesKnown());

    git.finish(u"remoteTagNames"_s, 0, QStringList{u"v1"_s});
    ManualScheduler::settle();

    EXPECT_TRUE(sidebar->areRemoteTagNamesKnown());
    EXPECT_EQ(sidebar->remoteTagNames(), QSet<QString>{u"v1"_s});
}

// A remote that answers the command but not the question for its tags: the command has already
// said what it did, the read's failure adds nothing for the user, and nothing is known.
TEST_P(RemoteTagsAfterCommand, AReadThatFailsLaterChangesNothingShown)
{
    SidebarViewModel *sidebar = runUntilTheTagRead();
    ASSERT_EQ(git.heldCount(u"remoteTagNames"_s), 1);
    ASSERT_TRUE(model->activityStack().isEmpty());
    // Taken after the command's own toast, so an equal count at the end means that the failed read
    // added none.
    const qsizetype toasts = model->toastManager().toasts().size();

    git.fail(u"remoteTagNames"_s, 0, GitServiceError::commandFailed(u"ls-remote"_s, u"Authentication failed"_s));
    ManualScheduler::settle();
    // Gives a toast that comes late the time to appear before the count is compared.
    advance(RepoCommandFlows::minimumActivityMilliseconds);

    EXPECT_TRUE(model->activityStack().isEmpty());
    EXPECT_FALSE(sidebar->areRemoteTagNamesKnown());
    EXPECT_EQ(model->toastManager().toasts().size(), toasts);
    EXPECT_EQ(model->toastManager().toasts().last().type, ToastType::notice);
}

INSTANTIATE_TEST_SUITE_P(Commands, RemoteTagsAfterCommand, testing::Values(Command::fetch, Command::pull, Command::push),
                         [](const testing::TestParamInfo<Command> &info) {
                             return operationOf(info.param).toStdString();
                         });

// Both routes are asked to force. The toolbar calls forcePush under its own message and toast,
// while the menu drops the flag and makes a plain push, so each operation has one held call.
TEST_F(RemoteCommandsTest, ForcePushRunsUnderItsOwnTextsOnlyFromTheToolbar)
{
    openTab(u"/r/a"_s);
    git.hold(u"forcePush"_s);
    git.hold(u"push"_s);
    flows->push(CommandRoute::toolbar, true);
    EXPECT_EQ(model->activityMessage(), u"Force pushing…"_s);
    // Started while the force push is still held; finishing that one alone is enough for the toast
    // checked at the end.
    flows->push(CommandRoute::menu, true);
    EXPECT_EQ(git.heldCount(u"forcePush"_s), 1);
    EXPECT_EQ(git.heldCount(u"push"_s), 1) << "the menu never force-pushes";
    git.finish(u"forcePush"_s, 0);
    ManualScheduler::settle();
    advance(RepoCommandFlows::minimumActivityMilliseconds);
    EXPECT_TRUE(events.contains(u"toast Force pushed to origin"_s));
}

struct ForcePushMessageCase
{
    const char *name;
    QList<BranchEntry> branches;
    QString message;
};

class ForcePushMessage : public testing::TestWithParam<ForcePushMessageCase>
{
};

// The text comes from the branch list alone, so no model, tab or git is involved.
TEST_P(ForcePushMessage, NamesTheCommitsTheRemoteWouldLose)
{
    EXPECT_EQ(RepoCommandFlows::forcePushMessage(GetParam().branches), GetParam().message);
}

const QString kPlainWarning = u"Force pushing replaces the remote branch with your local branch. Commits on the "
                              u"remote that your branch does not contain can be lost."_s;

// The count is the current branch's behind value: 2 gives the sentence with "2 commit(s)". Zero
// behind and an empty list share the plain warning, which names no number.
INSTANTIATE_TEST_SUITE_P(
    Branches, ForcePushMessage,
    testing::Values(ForcePushMessageCase{"TwoBehind", {currentBranch(u"origin"_s, 2)},
                                         u"Your branch is 2 commit(s) behind its upstream. Force pushing can remove "
                                         u"those commits from the remote."_s},
                    ForcePushMessageCase{"NoneBehind", {currentBranch(u"origin"_s, 0)}, kPlainWarning},
                    ForcePushMessageCase{"NoTab", {}, kPlainWarning}),
    [](const auto &info) { return std::string(info.param.name); });

// The short name has the form an upstream's name has, "origin/main", and the full ref adds the
// prefix: "refs/remotes/origin/main". A lease is found by the first and carries the second.
BranchEntry remoteTracking(const QString &name, const QString &hash)
{
    BranchEntry branch;
    branch.name = name;
    branch.fullRefName = u"refs/remotes/"_s + name;
    branch.isRemote = true;
    branch.hash = hash;
    return branch;
}

// A lease pairs the full ref of the upstream with the hash it is expected to have. No value means
// that the lists give no tip to hold the push to.
struct ForcePushLeaseCase
{
    const char *name;
    QList<BranchEntry> localBranches;
    std::optional<ForcePushLease> lease;
};

class ForcePushLeaseOfBranches : public testing::TestWithParam<ForcePushLeaseCase>
{
};

// What the confirmation counts against is the current branch's upstream as the same listing has it.
TEST_P(ForcePushLeaseOfBranches, IsTheUpstreamTipOfTheListing)
{
    // Another remote's main is listed first with a different hash, so a search by branch name
    // alone, or one that took the first entry, would return the f's and fail.
    const QList<BranchEntry> remotes{remoteTracking(u"fork/main"_s, QString(40, u'f')),
                                     remoteTracking(u"origin/main"_s, QString(40, u'a'))};
    EXPECT_EQ(RepoCommandFlows::forcePushLease(GetParam().localBranches, remotes), GetParam().lease);
}

// UpstreamGone has origin/main in the listing and still gets no lease: the mark on the branch
// outweighs the entry found. UpstreamNotListed is the other way round, with an upstream not marked
// as gone but no "gone/main" among the remote branches.
INSTANTIATE_TEST_SUITE_P(
    Branches, ForcePushLeaseOfBranches,
    testing::Values(
        ForcePushLeaseCase{"Upstream", {currentBranch(u"origin"_s, 1)},
                           ForcePushLease{u"refs/remotes/origin/main"_s, QString(40, u'a')}},
        ForcePushLeaseCase{"UpstreamNotListed", {currentBranch(u"gone"_s, 1)}, std::nullopt},
        ForcePushLeaseCase{"UpstreamGone",
                           {[] {
                               BranchEntry branch = currentBranch(u"origin"_s);
                               branch.upstream->isGone = true;
                               return branch;
                           }()},
                           std::nullopt},
        ForcePushLeaseCase{"NoUpstream",
                           {[] {
                               BranchEntry branch = currentBranch(u"origin"_s);
                               branch.upstream.reset();
                               return branch;
                           }()},
                           std::nullopt},
        ForcePushLeaseCase{"NoTab", {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RemoteCommandsTest, ServiceErrorsBeforeAnyPushEndAsPushFailures)
{
    openTab(u"/r/a"_s);
    git.hold(u"push"_s);
    // A detached head and an unknown remote are errors of the service itself, not of a git run.
    // Each must end in the same "Push failed: " toast, followed by its own description.
    const QList<GitServiceError> errors{GitServiceError::detachedHead(), GitServiceError::unknownRemote(u"x"_s)};
    for (qsizetype i = 0; i < errors.size(); ++i) {
        flows->push(CommandRoute::menu, false);
        git.fail(u"push"_s, i, errors[i]);
        ManualScheduler::settle();
        EXPECT_EQ(model->toastManager().toasts().last().message,
                  u"Push failed: "_s + errors[i].errorDescription());
    }
}

// One clone of a bare upstream, opened in a model over real git.
class RemoteCommandsRealGit : public RemoteCommandsTest
{
protected:
    void SetUp() override
    {
        RemoteCommandsTest::SetUp();
        seed.write(u"f.txt"_s, "one\n");
        seed.commitAll(u"one"_s);
        // The target branch is spelled out, so the upstream gets a main whatever the seed's own
        // branch is called.
        seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
        // The clone's folder was left without a repository, and git fills it here. From now on the
        // seed, the upstream and the clone share the commit "one", and the tests build their
        // divergence from that point.
        TempRepo::runGit({u"clone"_s, u"-q"_s, u"-b"_s, u"main"_s, upstream.path(), clone.path()}, QString());
        realModel = std::make_unique<AppViewModel>(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        realFlows = std::make_unique<RepoCommandFlows>(*realModel, scheduler, *preferences);
        ManualScheduler::settle();
        RepoEntry repo;
        repo.path = clone.path();
        realModel->switchRepository(repo);
        // The automatic fetch runs on the same virtual clock that the tests push forward; stopped,
        // it cannot add a fetch between the steps of a test.
        realModel->stopAutoFetch();
    }

    void TearDown() override
    {
        // The same order as in the base class, flows before model, and both before the base tears
        // down the clock's surroundings and its own model.
        realFlows.reset();
        realModel.reset();
        RemoteCommandsTest::TearDown();
    }

    // Empty as long as there is no toast, which the tests poll as "not finished yet".
    QString lastToast() const
    {
        return realModel->toastManager().toasts().isEmpty() ? QString()
                                                             : realModel->toastManager().toasts().last().message;
    }

    // The seed plays the other developer: it commits and pushes to the bare upstream, and the
    // clone is the repository the model has open.
    TempRepo upstream{TempRepo::Init::bare};
    TempRepo seed;
    TempRepo clone{TempRepo::Init::none};
    std::shared_ptr<NativeGitService> realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    std::unique_ptr<AppViewModel> realModel;
    std::unique_ptr<RepoCommandFlows> realFlows;
};

TEST_F(RemoteCommandsRealGit, TheMenusFetchMovesTheRemoteBranch)
{
    seed.write(u"f.txt"_s, "two\n");
    const QString ahead = seed.commitAll(u"two"_s);
    seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});

    realFlows->fetch(CommandRoute::menu);
    // No clock is moved here: the menu shows its toast as soon as git has finished. The toolbar
    // tests have to advance it in their loops.
    ASSERT_TRUE(serveEventsUntil([&] { return !lastToast().isEmpty(); }));
    EXPECT_EQ(lastToast(), u"Fetched from origin"_s);
    EXPECT_EQ(clone.git({u"rev-parse"_s, u"origin/main"_s}).trimmed(), ahead.trimmed());
}

TEST_F(RemoteCommandsRealGit, TheToolbarsPushReachesTheUpstream)
{
    clone.write(u"g.txt"_s, "mine\n");
    const QString mine = clone.commitAll(u"mine"_s);

    realFlows->push(CommandRoute::toolbar, false);
    // Git runs in real time, but the message's minimum time is virtual. Moving the clock by 100 ms
    // on each poll lets that wait end too, whenever the push itself finishes.
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        return !lastToast().isEmpty();
    }));
    EXPECT_EQ(lastToast(), u"Pushed to origin"_s);
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"main"_s}).trimmed(), mine.trimmed());
}

// The toast names what the pull did: a pull by rebase of a branch that has gone its own way
// replays it, and says so.
TEST_F(RemoteCommandsRealGit, APullByRebaseOfADivergedBranchSaysItRebased)
{
    // The seed changes one file and the clone adds another, so the branches diverge without a
    // conflict and the rebase can go through.
    seed.write(u"f.txt"_s, "two\n");
    seed.commitAll(u"two"_s);
    seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
    clone.write(u"g.txt"_s, "mine\n");
    clone.commitAll(u"mine"_s);

    realFlows->pull(CommandRoute::toolbar, PullStrategy::rebase);
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        return !lastToast().isEmpty();
    }));
    EXPECT_EQ(lastToast(), u"Pulled (rebase)"_s);
    // No merge commit in the history and exactly one commit on top of origin/main: the local
    // commit was replayed, not joined by a merge.
    EXPECT_EQ(clone.git({u"rev-list"_s, u"--count"_s, u"--merges"_s, u"HEAD"_s}).trimmed(), u"0"_s);
    EXPECT_EQ(clone.git({u"rev-list"_s, u"--count"_s, u"origin/main..HEAD"_s}).trimmed(), u"1"_s);
}

// The user pushes main and, while the remote has not answered yet, checks out another branch in
// the sidebar: main is what reaches the remote, and the other branch reaches none of its branches.
TEST_F(RemoteCommandsRealGit, APushSendsItsBranchWhenTheSidebarChecksOutAnotherWhileItWaits)
{
    // The other branch gets a commit of its own. If the push followed the checkout, that commit
    // would turn up in the upstream.
    clone.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
    clone.write(u"y.txt"_s, "y\n");
    clone.commitAll(u"Y on other"_s);
    clone.git({u"checkout"_s, u"-q"_s, u"main"_s});
    clone.write(u"x.txt"_s, "x\n");
    const QString mine = clone.commitAll(u"X on main"_s);
    const LateRemoteProgram receivePack(u"receive-pack"_s);
    // Git starts the configured program as the receiving end of a push to this remote. The program
    // reports that it was started and then waits, which keeps the push open until answer() is
    // called.
    clone.git({u"config"_s, u"remote.origin.receivepack"_s, receivePack.path()});

    // The sidebar acts on the repository its branch list was loaded from, as a real tab's does.
    SidebarViewModel *sidebar = realModel->activeTab()->sidebarViewModel();
    sidebar->loadBranches(*realModel->activeRepository());
    ASSERT_TRUE(serveEventsUntil([&] { return !sidebar->isLoading() && !sidebar->localBranches().isEmpty(); }));

    realFlows->push(CommandRoute::toolbar, false);
    // The checkout must not come before the push has reached the remote's side, or the test would
    // not cover the window it is meant for.
    ASSERT_TRUE(serveEventsUntil([&] { return receivePack.started(); }));
    sidebar->checkoutBranch(u"other"_s, &realModel->toastManager());
    ASSERT_TRUE(serveEventsUntil([&] { return lastToast().contains(u"other"_s); })) << lastToast().toStdString();
    EXPECT_EQ(lastToast(), u"Switched to branch 'other'"_s);
    ASSERT_EQ(clone.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"other"_s);
    receivePack.answer();
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        // The checkout's toast is still the last one at this point, so the loop waits for a text
        // that begins with "Push" and not merely for a toast.
        return lastToast().startsWith(u"Push"_s);
    }));

    EXPECT_EQ(lastToast(), u"Pushed to origin"_s);
    // Lists all refs of the upstream. A single line for main with the clone's commit shows both
    // that the right commit arrived and that the other branch was not created there.
    EXPECT_EQ(upstream.git({u"for-each-ref"_s, u"--format=%(refname) %(objectname)"_s}),
              QString(u"refs/heads/main "_s + mine + u'\n'));
}

// One commit ahead of the upstream and one behind it (someone else pushed, and a fetch brought
// it): the toolbar's force push, confirmed against that tip, replaces it.
TEST_F(RemoteCommandsRealGit, AConfirmedForcePushReplacesTheCommitItCounted)
{
    seed.write(u"f.txt"_s, "theirs\n");
    const QString theirs = seed.commitAll(u"theirs"_s);
    seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
    // Brings the clone's origin/main to the other side's commit, the tip that the lease will name.
    clone.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    clone.write(u"g.txt"_s, "mine\n");
    const QString mine = clone.commitAll(u"mine"_s);
    auto *tab = static_cast<FakeWorkspaceTab *>(realModel->activeTab());
    // The tab is a fake, so its lists are filled by hand to match the clone after that fetch: main
    // one behind, origin/main at the fetched commit. The lease built from them expects
    // refs/remotes/origin/main to be at that hash.
    tab->setLocalBranches({currentBranch(u"origin"_s, 1)});
    tab->setRemoteBranches({remoteTracking(u"origin/main"_s, theirs)});
    const std::optional<ForcePushLease> lease =
        RepoCommandFlows::forcePushLease(tab->localBranches(), tab->remoteBranches());

    realFlows->push(CommandRoute::toolbar, true, lease);
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        return !lastToast().isEmpty();
    }));

    EXPECT_EQ(lastToast(), u"Force pushed to origin"_s);
    // The upstream's main is now the local commit, which does not contain the other one. The lease
    // allowed this because the remote was still where the lease said.
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"main"_s}).trimmed(), mine);
}

// The remote moved after the fetch whose tip the confirmation counted, before the force-push
// alert was opened or while it was open: nothing is pushed, and the toast says why in words, true
// in both cases, before git's own "(stale info)" text.
class ForcePushAfterTheRemoteMoved : public RemoteCommandsRealGit, public testing::WithParamInterface<bool>
{
};

TEST_P(ForcePushAfterTheRemoteMoved, SaysTheRemoteIsNoLongerWhereTheLastFetchSawIt)
{
    const bool movedBeforeTheAlert = GetParam();
    seed.write(u"f.txt"_s, "theirs\n");
    const QString theirs = seed.commitAll(u"theirs"_s);
    seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
    clone.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    clone.write(u"g.txt"_s, "mine\n");
    clone.commitAll(u"mine"_s);
    // Adds another commit upstream without a fetch in the clone, so neither the clone nor the
    // tab's lists know of it. Returns its hash, where the upstream has to stay.
    const auto moveTheRemote = [this] {
        seed.write(u"f.txt"_s, "theirs again\n");
        const QString movedTo = seed.commitAll(u"theirs again"_s);
        seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
        return movedTo;
    };
    QString movedTo;
    if (movedBeforeTheAlert)
        movedTo = moveTheRemote();
    auto *tab = static_cast<FakeWorkspaceTab *>(realModel->activeTab());
    tab->setLocalBranches({currentBranch(u"origin"_s, 1)});
    tab->setRemoteBranches({remoteTracking(u"origin/main"_s, theirs)});
    // In both cases the lease names the same fetched commit. Whether the remote has moved already
    // or moves just after this line, the push finds another hash there and is refused.
    const std::optional<ForcePushLease> lease =
        RepoCommandFlows::forcePushLease(tab->localBranches(), tab->remoteBranches());
    if (!movedBeforeTheAlert)
        movedTo = moveTheRemote();

    realFlows->push(CommandRoute::toolbar, true, lease);
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        return !lastToast().isEmpty();
    }));

    EXPECT_TRUE(lastToast().startsWith(u"Push failed: git push failed: The remote's branch is no longer where it "
                                       u"was when last fetched, so nothing was pushed.\n"_s))
        << lastToast().toStdString();
    EXPECT_TRUE(lastToast().contains(u"main -> main (stale info)"_s)) << lastToast().toStdString();
    // The upstream still has the newer commit, so the refused push overwrote nothing.
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"main"_s}).trimmed(), movedTo);
}

INSTANTIATE_TEST_SUITE_P(When, ForcePushAfterTheRemoteMoved, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             // True is the case in which the remote moves before the lease is
                             // read, false the one in which it moves between the reading and the
                             // push.
                             return std::string(info.param ? "BeforeTheAlertOpened" : "WhileTheAlertWasOpen");
                         });

// Behind an automatic fetch that waits on a remote whose ssh never answers, the user's own fetch
// can be cancelled while it waits its turn, and it ends at once without running git.
TEST_F(RemoteCommandsRealGit, AFetchWaitingBehindASilentRemoteIsCancelledAtOnce)
{
    QTemporaryDir markers;
    ScriptFolder scripts;
    // Each start of this ssh leaves one new file in the marker folder and then sleeps for two
    // minutes without answering. Counting the files therefore counts how often git went as far as
    // connecting.
    scripts.write(u"ssh"_s, "echo $$ > \"$(mktemp -p '" + markers.path().toUtf8() + "')\"\nsleep 120\n");
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s));
    const auto sshStarts = [&] { return QDir(markers.path()).entryList(QDir::Files).size(); };
    // An ssh address makes git use the command set above; with the clone's plain path it would not
    // be run.
    clone.git({u"remote"_s, u"set-url"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    const RepoEntry repo = *realModel->activeRepository();
    QFuture<void> background = realGit->backgroundFetch(repo, u"origin"_s, true);
    // Waits until the background fetch is really hanging in ssh. From then on a fetch by the user
    // has to queue behind it.
    ASSERT_TRUE(serveEventsUntil([&] { return sshStarts() == 1; }));

    for (const CommandRoute route : {CommandRoute::toolbar, CommandRoute::menu}) {
        realFlows->fetch(route);
        ASSERT_TRUE(realModel->canCancelActivity()) << (route == CommandRoute::menu ? "menu" : "toolbar");
        realModel->cancelActivity();
        // The activity has to end although the fetch in front is still hanging, so this would time
        // out if the cancel waited for that one.
        EXPECT_TRUE(serveEventsUntil([&] { return realModel->activityStack().isEmpty(); }))
            << (route == CommandRoute::menu ? "menu" : "toolbar");
        EXPECT_EQ(lastToast(), u"Fetch cancelled"_s);
    }
    EXPECT_FALSE(background.isFinished());
    // Still the single start of the background fetch: neither of the two cancelled fetches got as
    // far as ssh.
    EXPECT_EQ(sshStarts(), 1);

    // Nothing is left running.
    background.cancel();
    EXPECT_TRUE(serveEventsUntil([&] { return background.isFinished(); }));
}

// --- A pull acts on the branch it was pressed on, and what is pressed after it follows it

// main is one commit behind its upstream; the remote's answer to the pull's fetch waits until the
// test lets it go.
class PullWhileTheRemoteWaits : public RemoteCommandsRealGit
{
protected:
    void SetUp() override
    {
        RemoteCommandsRealGit::SetUp();
        seed.write(u"f.txt"_s, "two\n");
        theirs = seed.commitAll(u"two"_s);
        seed.git({u"push"_s, upstream.path(), u"HEAD:refs/heads/main"_s});
        // The counterpart for fetching: git starts this program as the remote's sending end, and
        // it keeps its answer back. It is set after the base class has cloned, so the clone itself
        // is not delayed.
        clone.git({u"config"_s, u"remote.origin.uploadpack"_s, uploadPack.path()});
        sidebar = realModel->activeTab()->sidebarViewModel();
    }

    // The list is loaded asynchronously, so the helper waits until loading has ended and branches
    // are there. A checkout through the sidebar needs this to have run first.
    void loadSidebar()
    {
        sidebar->loadBranches(*realModel->activeRepository());
        ASSERT_TRUE(serveEventsUntil([&] { return !sidebar->isLoading() && !sidebar->localBranches().isEmpty(); }));
    }

    // Checks the branch out through the sidebar, and waits for its toast.
    void checkOut(const QString &branch)
    {
        sidebar->checkoutBranch(branch, &realModel->toastManager());
        ASSERT_TRUE(serveEventsUntil([&] { return lastToast().contains(branch); })) << lastToast().toStdString();
    }

    QString tipOf(const QString &ref) const { return clone.git({u"rev-parse"_s, ref}).trimmed(); }

    // Built with the fixture, so its path is ready when the setup writes it into the clone's
    // configuration.
    const LateRemoteProgram uploadPack{u"upload-pack"_s};
    // The upstream's newest commit, which main reaches if the pull merges and does not reach
    // otherwise.
    QString theirs;
    SidebarViewModel *sidebar = nullptr;
};

struct CheckoutDuringPullCase
{
    const char *label;
    // Made before the pull, from the clone's main.
    QStringList branchArgs;
    // Checked out while the fetch waits, in this order.
    QStringList checkouts;
    // True when the checkouts end on main again, so that main is the current branch when the merge
    // gets its turn.
    bool mainMerges;
};

// GoogleTest finds this by its name and parameter type and prints the label in a failure report
// instead of the raw bytes of the struct.
void PrintTo(const CheckoutDuringPullCase &row, std::ostream *os)
{
    *os << row.label;
}

class CheckoutDuringPull : public PullWhileTheRemoteWaits, public testing::WithParamInterface<CheckoutDuringPullCase>
{
};

TEST_P(CheckoutDuringPull, MergesOnlyIntoTheBranchItWasPressedOn)
{
    const CheckoutDuringPullCase &row = GetParam();
    // Created before the sidebar loads, so that it is in the list, and at the same commit as main
    // or its upstream as the clone knows it. That is why its tip can be compared with main's old
    // one.
    clone.git(QStringList{u"branch"_s} + row.branchArgs);
    const QString other = row.checkouts.first();
    const QString mainBefore = tipOf(u"main"_s);
    loadSidebar();

    realFlows->pull(CommandRoute::toolbar, PullStrategy::merge);
    // The fetch is now waiting on the remote, so the checkouts fall between the fetch and the
    // merge of the pull.
    ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }));
    for (const QString &branch : row.checkouts)
        checkOut(branch);
    uploadPack.answer();
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        // The checkouts have left toasts of their own, so the loop waits for one of the beginnings
        // a finished pull can have: "Nothing", "Pull" or "Already".
        return lastToast().startsWith(u"Nothing"_s) || lastToast().startsWith(u"Pull"_s)
               || lastToast().startsWith(u"Already"_s);
    })) << lastToast().toStdString();

    EXPECT_EQ(tipOf(other), mainBefore) << "the branch checked out meanwhile moved";
    if (row.mainMerges) {
        EXPECT_EQ(lastToast(), u"Pulled (fast-forward)"_s);
        EXPECT_EQ(tipOf(u"main"_s), theirs);
    } else {
        // The fetch succeeded, but the merge is left out and the toast names the branch it was
        // meant for. Neither branch moves.
        EXPECT_EQ(lastToast(), u"Nothing was merged: “main” is no longer checked out"_s);
        EXPECT_EQ(tipOf(u"main"_s), mainBefore);
    }
}

// The first two cases end on another branch, one with the very upstream that was fetched and one
// with none; in both, merging into the checked-out branch would be wrong. The third returns to
// main in time and is merged as usual.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckoutDuringPull,
    testing::Values(
        CheckoutDuringPullCase{"a branch tracking the same upstream", {u"--track"_s, u"feat2"_s, u"origin/main"_s},
                               {u"feat2"_s}, false},
        CheckoutDuringPullCase{"a branch without an upstream", {u"plain"_s}, {u"plain"_s}, false},
        CheckoutDuringPullCase{"a checkout back to main before the merge's turn",
                               {u"--track"_s, u"feat2"_s, u"origin/main"_s}, {u"feat2"_s, u"main"_s}, true}),
    [](const testing::TestParamInfo<CheckoutDuringPullCase> &info) {
        std::string name;
        // Test names may not contain spaces, which these labels have, so only letters and digits
        // are kept. The cast is needed because std::isalnum is undefined for negative char values.
        for (const char c : std::string(info.param.label))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

// The remote and the clone each have a commit the other lacks. Pull, then Push at once: the push
// waits for the pull's merge and sends it, as "git pull; git push" would.
TEST_F(PullWhileTheRemoteWaits, APushPressedAfterAPullSendsItsMerge)
{
    // A commit of the clone's own rules out a fast-forward, so the pull has to create a merge
    // commit that the push can then be checked for.
    clone.write(u"g.txt"_s, "mine\n");
    clone.commitAll(u"mine"_s);

    realFlows->pull(CommandRoute::toolbar, PullStrategy::merge);
    ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }));
    // Pressed while the pull's fetch is unanswered. Sent now, without waiting, the push would lack
    // the remote's commit and be rejected.
    realFlows->push(CommandRoute::toolbar, false);
    uploadPack.answer();
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        // "Pulled" does not match this beginning, so the pull's toast cannot end the wait early.
        return lastToast().startsWith(u"Push"_s);
    })) << lastToast().toStdString();

    EXPECT_EQ(lastToast(), u"Pushed to origin"_s);
    const QString merge = tipOf(u"main"_s);
    // The command prints the commit followed by its parents. Three words mean two parents, so
    // main's tip is a merge.
    EXPECT_EQ(clone.git({u"rev-list"_s, u"--parents"_s, u"-n"_s, u"1"_s, u"main"_s}).split(u' ').size(), 3);
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"main"_s}).trimmed(), merge);
}

// Once its merge has started, a pull offers no cancel.
TEST_F(PullWhileTheRemoteWaits, ThePullsCancelIsGoneOnceItsMergeStarts)
{
    realFlows->pull(CommandRoute::toolbar, PullStrategy::merge);
    ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }));
    EXPECT_TRUE(realModel->canCancelActivity());
    // The merge's turn waits behind a turn held here.
    std::optional<RepoActionQueue::Turn> held;
    [&]() -> QCoro::Task<> { held = co_await RepoActionQueue::of(clone.path())->turn(); }();
    uploadPack.answer();
    // The fetch is through and the merge stands in the queue, which is the last moment at which
    // the pull can be cancelled.
    ASSERT_TRUE(serveEventsUntil([&] { return RepoActionQueue::of(clone.path())->waitingCount() > 0; }));
    EXPECT_TRUE(realModel->canCancelActivity()) << "waiting for its turn, it can still be stopped";
    // Gives the held turn back, which lets the waiting merge start.
    held.reset();
    ASSERT_TRUE(serveEventsUntil([&] { return !realModel->canCancelActivity(); }));
    // Comes too late on purpose: the pull must go on to its normal end, and the toast reports the
    // fast-forward rather than a cancel.
    realModel->cancelActivity();
    ASSERT_TRUE(serveEventsUntil([&] {
        scheduler.advance(100);
        return !lastToast().isEmpty();
    }));
    EXPECT_EQ(lastToast(), u"Pulled (fast-forward)"_s);
}

} // namespace
