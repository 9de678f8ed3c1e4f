/*
 * Drives the application model through opening, switching and closing repositories, its activity
 * display, the folder chooser and the start-up auto-open, then compares the model's state with the
 * exact log lines, usage signals and tab calls it left behind. An open is answered on a later
 * event loop turn, so tests serve events until a visible result appears, and settle the model
 * before checking that nothing happened. Where the moment of the answer matters, the service holds
 * the open and the test answers it by index. Set-up steps leave records too, so the records are
 * cleared just before the step under test. Three tests use real Git on temporary folders instead.
 */
#include "AppViewModelFixture.h"

#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/RecentRepositoriesModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempRepo.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// What a tab's changes pane tells of its activity; nothing once the pane is gone.
std::function<void(const std::optional<QString> &)> activityReport(WorkspaceTabState *tab)
{
    // The returned function can outlive the tab, so it keeps a guarded pointer to the pane and no
    // pointer to the tab. A QPointer turns null when its object is destroyed.
    const QPointer<ChangesPaneViewModel> pane(tab->changesPaneViewModel());
    return [pane](const std::optional<QString> &message) {
        // Checked at each call, not once at creation, because the pane may go between two reports.
        // Emitting through a destroyed pane would be undefined behaviour.
        if (pane)
            Q_EMIT pane->activityChanged(1, message, false);
    };
}

// Fills in the Git folder and the branch as well as the path, so that comparing whole entries
// shows whether the model kept the full entry or rebuilt one from its path.
RepoEntry openedEntry(const QString &path, const QString &branch = u"main"_s)
{
    RepoEntry entry;
    entry.path = path;
    entry.gitDirPath = path + u"/.git"_s;
    entry.currentBranch = branch;
    return entry;
}

// Keeps the order of the open tabs, so one comparison checks which tabs exist, how many there are
// and where they stand.
QStringList tabPaths(const AppViewModel &model)
{
    QStringList out;
    for (const WorkspaceTabState *tab : model.openTabs())
        out.append(tab->repo().path);
    return out;
}

// Gives an empty string while no tab is active, so wait conditions can poll it before the first
// tab exists.
QString activePath(const AppViewModel &model)
{
    return model.activeTab() ? model.activeTab()->repo().path : QString();
}

// Opens each path in turn and waits for its tab.
void openAll(AppViewModel &model, const QStringList &all)
{
    // The opens must not overlap: a later request supersedes an older one still under way, and the
    // older one would then get no tab. Waiting for each path to become active also fixes the tab
    // order and leaves the last path active.
    for (const QString &path : all) {
        model.openRepository(path);
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(serveEventsUntil([&] { return activePath(model) == path; })) << path.toStdString();
    }
}

TEST_F(AppViewModelTest, OpeningMakesALoadedActiveTabAndEntersTheWorkingScreen)
{
    auto model = makeModel();
    // From here an open stays pending until the test answers it, which splits the test into what
    // happens on the request and what happens on the answer.
    git.hold(u"open"_s);
    clearRecords();
    QList<AppMode> modes;
    QObject::connect(model.get(), &AppViewModel::modeChanged, [&](AppMode mode) { modes.append(mode); });

    model->openRepository(u"/work/a"_s);
    // No event loop turn has run since the request, so the log line, the signal and the call to
    // the service must all come from within openRepository itself.
    EXPECT_EQ(sink.lines(u"repo"_s), QStringList{u"op=repo.open"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"repo.open"_s});
    ASSERT_EQ(git.heldCount(u"open"_s), 1);
    EXPECT_EQ(git.heldCall(u"open"_s, 0).arguments, QStringList{u"/work/a"_s});
    EXPECT_TRUE(model->openTabs().isEmpty());

    const RepoEntry entry = openedEntry(u"/work/a"_s);
    git.finish(u"open"_s, 0, entry);
    // The checks below do not wait any further: the tab, the recent list, the logs and auto-fetch
    // must all be in place by the time the working mode is seen.
    ASSERT_TRUE(serveEventsUntil([&] { return model->mode() == AppMode::working; }));

    // The whole list is compared, so a second or repeated mode change would fail here.
    EXPECT_EQ(modes, QList<AppMode>{AppMode::working});
    EXPECT_EQ(model->activeRepository(), entry);
    ASSERT_EQ(model->openTabs().size(), 1);
    WorkspaceTabState *tab = model->openTabs().first();
    EXPECT_EQ(tab->repo(), entry);
    EXPECT_EQ(model->activeTabID(), tab->id());
    EXPECT_EQ(model->activeTab(), tab);
    // Compares addresses: the pane must use the model's own toast manager, or its messages would
    // not appear among the model's toasts.
    EXPECT_EQ(tab->changesPaneViewModel()->toastManager(), &model->toastManager());
    // The pane's activity reaches the window's status.
    Q_EMIT tab->changesPaneViewModel()->activityChanged(1, u"Committing…"_s, false);
    EXPECT_EQ(model->activityMessage(), u"Committing…"_s);
    Q_EMIT tab->changesPaneViewModel()->activityChanged(1, std::nullopt, false);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
    EXPECT_EQ(tabCalls->texts(), QStringList{u"loadData /work/a"_s});
    // The full entry enters the recent list, not only its path.
    ASSERT_FALSE(model->recentRepositories().isEmpty());
    EXPECT_EQ(model->recentRepositories().first(), entry);
    // Preferences hold the path alone; the branch and the Git folder live only in the model's
    // list.
    EXPECT_EQ(stored(), QStringList{u"/work/a"_s});

    EXPECT_EQ(sink.lines(u"repo"_s), (QStringList{u"op=repo.open"_s, u"op=repo.open status=success"_s}));
    // The order counts: the recent list is saved before the tab is opened. In the signals below,
    // success is likewise reported only after the tab's own signal.
    EXPECT_EQ(sink.lines(u"app"_s), (QStringList{u"op=recents.saved count=1"_s, u"op=tab.open tabCount=1"_s}));
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{u"op=fetch.auto.start"_s, u"op=fetch.auto intervalSeconds=300"_s}));
    EXPECT_EQ(signalTexts(), (QStringList{u"repo.open"_s, u"tab.open"_s, u"repo.open {status=success}"_s}));
    EXPECT_TRUE(model->autoFetchTask().has_value());
    EXPECT_TRUE(model->toastManager().toasts().isEmpty());
}

TEST_F(AppViewModelTest, AFailedOpenShowsATokenFreeToastAndChangesNothing)
{
    // One repository is opened first, so there are a tab, a recent entry and an active repository
    // that the failure could damage.
    auto model = makeModel();
    openAll(*model, {u"/work/a"_s});
    const auto recentsBefore = model->recentRepositories();
    const auto tabBefore = model->activeTabID();
    // Set only after the first open, which would otherwise wait for an answer nobody gives. The
    // failing open is therefore held call 0.
    git.hold(u"open"_s);
    clearRecords();

    model->openRepository(u"/work/b"_s);
    // The error text carries a user name and token inside the remote's address. Both the toast and
    // the log line must drop that part and keep the rest of the message.
    git.fail(u"open"_s, 0,
             GitServiceError::commandFailed(u"fetch"_s, u"fatal: unable to access 'https://alice:tok@h/r.git/'"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return !model->toastManager().toasts().isEmpty(); }));

    const ToastItem toast = model->toastManager().toasts().first();
    EXPECT_EQ(toast.message, u"Failed to open repository: git fetch failed: fatal: unable to access 'https://h/r.git/'"_s);
    EXPECT_EQ(toast.type, ToastType::error);
    // At 4999 the toast must still be there, and one step later it must go, which pins the
    // lifetime of an error toast to exactly 5000 of the scheduler's units.
    scheduler.advance(4999);
    ManualScheduler::settle();
    EXPECT_EQ(model->toastManager().toasts().size(), 1);
    scheduler.advance(1);
    EXPECT_TRUE(serveEventsUntil([&] { return model->toastManager().toasts().isEmpty(); }));
    const QStringList errors = sink.lines(u"repo"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"op=repo.open reason="_s)) << errors.first().toStdString();
    EXPECT_FALSE(errors.first().contains(u"tok"_s));
    EXPECT_EQ(signalTexts(), (QStringList{u"repo.open"_s, u"repo.open {result=error}"_s}));

    // The earlier repository keeps the screen: same mode, same tab id, same recent list, and no
    // call reaches its tab.
    EXPECT_EQ(model->mode(), AppMode::working);
    EXPECT_EQ(tabPaths(*model), QStringList{u"/work/a"_s});
    EXPECT_EQ(model->activeTabID(), tabBefore);
    EXPECT_EQ(model->activeRepository()->path, u"/work/a"_s);
    EXPECT_EQ(model->recentRepositories(), recentsBefore);
    EXPECT_TRUE(tabCalls->texts().isEmpty());
}

TEST_F(AppViewModelTest, OpeningAPlainFolderWithRealGitKeepsTheWelcomeScreen)
{
    // A folder without a repository, so the error comes from the real service and not from a
    // prepared answer.
    TempRepo plain(TempRepo::Init::none);
    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    AppViewModel model(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    settle(model);

    model.openRepository(plain.path());
    // The toast is the visible result of a failed open, so it is what the test waits for before
    // checking that everything else stayed empty.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.toastManager().toasts().isEmpty(); }));
    const QString message = model.toastManager().toasts().first().message;
    EXPECT_EQ(message, u"Failed to open repository: No Git repository in \""_s + plain.path()
                           + u"\" or in any folder above it."_s);
    EXPECT_EQ(model.mode(), AppMode::welcome);
    EXPECT_TRUE(model.openTabs().isEmpty());
    EXPECT_FALSE(model.activeRepository().has_value());
    EXPECT_TRUE(model.recentRepositories().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// A then B asked at once, B answered first: A's late answer never takes the screen.
class SupersededOpen : public AppViewModelTest, public testing::WithParamInterface<bool>
{
};

TEST_P(SupersededOpen, TheLaterOpenWins)
{
    // True lets the older open succeed late, false lets it fail late.
    const bool aSucceeds = GetParam();
    auto model = makeModel();
    // Both opens are held in the order they were asked for: index 0 is A and index 1 is B.
    // Answering 1 before 0 makes the older answer the late one.
    git.hold(u"open"_s);
    model->openRepository(u"/work/a"_s);
    model->openRepository(u"/work/b"_s);
    git.finish(u"open"_s, 1, openedEntry(u"/work/b"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return activePath(*model) == u"/work/b"_s; }));
    // Cleared after B has opened, so whatever is recorded from here on comes from A's late answer.
    clearRecords();

    if (aSucceeds)
        git.finish(u"open"_s, 0, openedEntry(u"/work/a"_s));
    else
        git.fail(u"open"_s, 0, GitServiceError::commandFailed(u"rev-parse"_s, u"fatal: not a git repository"_s));
    if (aSucceeds) {
        // A late success shows only in the stored list, so that is what can be waited for. The
        // list already holds B, because it is saved before the tab opens, so first() has an entry
        // to read.
        ASSERT_TRUE(serveEventsUntil([&] { return stored().first() == u"/work/a"_s; }));
    }
    // A late failure leaves no trace to wait for. The extra turns give a wrong tab, toast or log
    // line the time to appear before the checks that there is none.
    settle(*model);

    EXPECT_EQ(tabPaths(*model), QStringList{u"/work/b"_s});
    EXPECT_EQ(activePath(*model), u"/work/b"_s);
    EXPECT_EQ(model->activeRepository()->path, u"/work/b"_s);
    EXPECT_TRUE(tabCalls->texts().isEmpty());
    EXPECT_TRUE(model->toastManager().toasts().isEmpty());
    EXPECT_TRUE(sink.lines(u"repo"_s).isEmpty());
    EXPECT_TRUE(signalTexts().isEmpty());
    // A repository that opened late still counts as recent, and stands before B because its answer
    // came last. One that failed is not listed.
    EXPECT_EQ(paths(model->recentRepositories()),
              aSucceeds ? (QStringList{u"/work/a"_s, u"/work/b"_s}) : QStringList{u"/work/b"_s});
}

INSTANTIATE_TEST_SUITE_P(OlderOutcome, SupersededOpen, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             // The returned text becomes part of the test name, so it has to be
                             // unique within the suite and free of spaces and punctuation.
                             return info.param ? std::string("Succeeded") : std::string("Failed");
                         });

TEST_F(AppViewModelTest, ClosingTheActiveTabActivatesTheLastOneNotANeighbour)
{
    auto model = makeModel();
    // Four tabs are needed to tell the rules apart. With b active among a, b, c, d, the neighbours
    // are a and c while the last is d. With only a, b, c, closing b would give c under either
    // rule.
    openAll(*model, {u"/r/a"_s, u"/r/b"_s, u"/r/c"_s, u"/r/d"_s});
    const auto tabs = model->openTabs();
    model->switchRepository(tabs.at(1)->repo());
    // Checked without serving events: a switch to an open tab takes effect within the call.
    ASSERT_EQ(activePath(*model), u"/r/b"_s);
    clearRecords();

    model->closeTab(tabs.at(1)->id());
    EXPECT_EQ(tabPaths(*model), (QStringList{u"/r/a"_s, u"/r/c"_s, u"/r/d"_s}));
    EXPECT_EQ(activePath(*model), u"/r/d"_s);
    EXPECT_EQ(model->activeRepository()->path, u"/r/d"_s);
    // The watcher stops before the tab is told to close.
    EXPECT_EQ(tabCalls->texts(), (QStringList{u"watcher.stop /r/b"_s, u"close /r/b"_s}));
    // Only the close is logged; the move of the active tab to d writes no switch line of its own.
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=tab.close"_s});
    // Auto-fetch neither stops nor restarts while another tab can take over.
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    EXPECT_EQ(signalTexts(), QStringList{u"tab.close"_s});
    EXPECT_EQ(model->mode(), AppMode::working);
}

TEST_F(AppViewModelTest, ClosingAnInactiveTabChangesNothingElse)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s, u"/r/b"_s});
    // The id is copied before the close, since the tab it belongs to does not outlast it.
    const QUuid first = model->openTabs().first()->id();
    const auto active = model->activeTabID();
    clearRecords();

    model->closeTab(first);
    EXPECT_EQ(tabPaths(*model), QStringList{u"/r/b"_s});
    EXPECT_EQ(model->activeTabID(), active);
    EXPECT_EQ(model->activeRepository()->path, u"/r/b"_s);
    EXPECT_TRUE(model->autoFetchTask().has_value());
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
}

TEST_F(AppViewModelTest, ClosingEveryTabReturnsToTheWelcomeScreen)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s, u"/r/b"_s, u"/r/c"_s});
    const auto tabs = model->openTabs();
    // Closes the inactive tabs first, so that c stays active and the last close is the one that
    // empties the window.
    model->closeTab(tabs.at(1)->id());
    model->closeTab(tabs.at(0)->id());
    ASSERT_EQ(activePath(*model), u"/r/c"_s);
    clearRecords();
    // A raw pointer could not tell that the tab was deleted; this one turns null when it is.
    QPointer<WorkspaceTabState> last = tabs.at(2);

    model->closeTab(tabs.at(2)->id());
    EXPECT_TRUE(model->openTabs().isEmpty());
    EXPECT_EQ(model->activeTabID(), std::nullopt);
    EXPECT_EQ(model->activeTab(), nullptr);
    EXPECT_EQ(model->activeRepository(), std::nullopt);
    EXPECT_EQ(model->mode(), AppMode::welcome);
    EXPECT_EQ(model->autoFetchTask(), std::nullopt);
    // The last close writes two lines: the plain one common to each close, then one with
    // allClosed=true because no tab is left. The signals follow the same pattern.
    EXPECT_EQ(sink.lines(u"app"_s), (QStringList{u"op=tab.close"_s, u"op=tab.close allClosed=true"_s}));
    EXPECT_EQ(sink.lines(u"git"_s), QStringList{u"op=fetch.auto.stop"_s});
    EXPECT_EQ(signalTexts(), (QStringList{u"tab.close"_s, u"tab.close {allClosed=true}"_s}));
    // The closed tab goes once the event loop turns, with its watcher released already.
    ASSERT_TRUE(last);
    EXPECT_EQ(last->fileWatcher(), nullptr);
    // Delivers the pending deferred deletions directly, so the end of the tab can be checked
    // without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull());
}

TEST_F(AppViewModelTest, ClosingAnUnknownTabOnlyLogs)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s});
    clearRecords();
    // A fresh id matches no tab. The request is logged and signalled all the same, but no watcher
    // is stopped and no tab is told to close.
    model->closeTab(QUuid::createUuid());
    EXPECT_EQ(tabPaths(*model), QStringList{u"/r/a"_s});
    EXPECT_EQ(sink.lines(u"app"_s), QStringList{u"op=tab.close"_s});
    EXPECT_EQ(signalTexts(), QStringList{u"tab.close"_s});
    EXPECT_TRUE(tabCalls->texts().isEmpty());
}

TEST_F(AppViewModelTest, ReopeningAnOpenPathActivatesItsTabWithoutReloading)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s, u"/r/b"_s});
    const QUuid first = model->openTabs().first()->id();
    clearRecords();

    model->openRepository(u"/r/a"_s);
    // Waits for the id and not the path, since a second tab on the same path would satisfy a path
    // check but have another id.
    ASSERT_TRUE(serveEventsUntil([&] { return model->activeTabID() == first; }));
    EXPECT_EQ(tabPaths(*model), (QStringList{u"/r/a"_s, u"/r/b"_s}));
    EXPECT_TRUE(sink.lines(u"app"_s).contains(u"op=tab.switch existing=true"_s));
    EXPECT_FALSE(sink.lines(u"app"_s).contains(u"op=tab.open tabCount=3"_s));
    EXPECT_TRUE(sink.lines(u"git"_s).isEmpty()); // auto-fetch not restarted
    EXPECT_TRUE(signalTexts().contains(u"tab.switch {existing=true}"_s));
    EXPECT_TRUE(tabCalls->texts().isEmpty());
    // Opening a and then b left the list as b, a; asking for a again moves it to the front.
    EXPECT_EQ(paths(model->recentRepositories()), (QStringList{u"/r/a"_s, u"/r/b"_s}));
}

TEST_F(AppViewModelTest, SwitchingRunsNoGitAndMovesTheRepositoryToTheFront)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s, u"/r/b"_s});
    // Makes any open request countable: had the switch asked the service, the count below would be
    // 1.
    git.hold(u"open"_s);
    clearRecords();
    const RepoEntry a = model->openTabs().first()->repo();

    model->switchRepository(a);
    EXPECT_EQ(git.heldCount(u"open"_s), 0);
    EXPECT_EQ(activePath(*model), u"/r/a"_s);
    EXPECT_EQ(model->activeRepository(), a);
    // The list was b, a before the switch, and the new order is already stored when the call
    // returns.
    EXPECT_EQ(stored(), (QStringList{u"/r/a"_s, u"/r/b"_s}));
    EXPECT_EQ(sink.lines(u"repo"_s), QStringList{u"op=repo.switch"_s});
    EXPECT_EQ(signalTexts(), (QStringList{u"repo.switch"_s, u"tab.switch {existing=true}"_s}));
}

TEST_F(AppViewModelTest, SwitchingToARepositoryWithoutATabOpensOne)
{
    auto model = makeModel();
    clearRecords();
    // The entry is handed over complete, so the tab is made from it at once: the checks below pass
    // without serving a single event.
    model->switchRepository(openedEntry(u"/r/new"_s));
    EXPECT_EQ(tabPaths(*model), QStringList{u"/r/new"_s});
    EXPECT_EQ(model->mode(), AppMode::working);
    EXPECT_EQ(tabCalls->texts(), QStringList{u"loadData /r/new"_s});
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{u"op=fetch.auto.start"_s, u"op=fetch.auto intervalSeconds=300"_s}));
}

TEST_F(AppViewModelTest, EveryNewTabRestartsAutoFetch)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s});
    // Kept to show that the second tab gets a new task, not the old one carried on.
    const auto firstLoop = model->autoFetchTask();
    clearRecords();
    openAll(*model, {u"/r/b"_s});
    // The running loop is stopped before the new one starts, so two loops do not run side by side.
    // A first tab has nothing to stop and logs only the last two lines.
    EXPECT_EQ(sink.lines(u"git"_s), (QStringList{u"op=fetch.auto.stop"_s, u"op=fetch.auto.start"_s,
                                                 u"op=fetch.auto intervalSeconds=300"_s}));
    EXPECT_NE(model->autoFetchTask(), firstLoop);
    EXPECT_EQ(model->consecutiveAutoFetchFailures(), 0);
    EXPECT_FALSE(model->isAutoFetchBackedOff());

    clearRecords();
    model->stopAutoFetch();
    // The second call finds no loop running and must log nothing, so a single stop line is
    // expected for the two calls.
    model->stopAutoFetch();
    EXPECT_EQ(sink.lines(u"git"_s), QStringList{u"op=fetch.auto.stop"_s});
}

TEST_F(AppViewModelTest, ATabsReportsKeepOneEntryOnTheActivityStack)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s});
    const auto report = activityReport(model->activeTab());
    // Pushed before the tab's first report, so the tab's entry lies above it and its message is
    // the one shown.
    const QUuid fetch = model->pushActivity(u"Fetching…"_s);

    report(u"Amending…"_s);
    EXPECT_EQ(model->activityMessage(), u"Amending…"_s);
    // Removes an entry by id from beneath the newest one, which must leave the shown message
    // alone.
    model->popActivity(fetch);
    EXPECT_EQ(model->activityMessage(), u"Amending…"_s);
    report(u"Pushing…"_s);
    // The second report replaces the text of the tab's entry. Had it pushed another, the stack
    // would hold two, and one would remain after the tab reports its end.
    ASSERT_EQ(model->activityStack().size(), 1);
    EXPECT_EQ(model->activityMessage(), u"Pushing…"_s);
    report(std::nullopt);
    EXPECT_EQ(model->activityMessage(), std::nullopt);
    // An end reported twice must find nothing to remove and do no harm.
    report(std::nullopt);
    EXPECT_TRUE(model->activityStack().isEmpty());
}

// Only the newest activity can be cancelled, and only once; a plain one above it hides the
// cancel until it ends.
TEST_F(AppViewModelTest, TheNewestActivityCanBeCancelledOnce)
{
    auto model = makeModel();
    QList<bool> shown;
    QObject::connect(model.get(), &AppViewModel::canCancelActivityChanged, [&](bool can) { shown.append(can); });
    int cancels = 0;
    // Passing a callback is what makes an activity cancellable; the one pushed next has none.
    const QUuid fetch = model->pushActivity(u"Fetching…"_s, [&] { ++cancels; });
    EXPECT_TRUE(model->canCancelActivity());

    const QUuid commit = model->pushActivity(u"Committing…"_s);
    EXPECT_FALSE(model->canCancelActivity());
    // Must not reach through to the fetch below, although that one does have a callback.
    model->cancelActivity();
    EXPECT_EQ(cancels, 0) << "the newest one cannot be cancelled";

    model->popActivity(commit);
    EXPECT_TRUE(model->canCancelActivity());
    model->cancelActivity();
    // The first call uses the callback up, so the count stays at 1 even though the activity is
    // still on the stack.
    model->cancelActivity();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(model->canCancelActivity());
    EXPECT_EQ(model->activityMessage(), u"Fetching…"_s) << "it stays until its operation ends";

    model->popActivity(fetch);
    EXPECT_FALSE(model->canCancelActivity());
    EXPECT_EQ(shown.last(), false);
    EXPECT_TRUE(shown.contains(true));
}

TEST_F(AppViewModelTest, TwoTabsReportIndependently)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s, u"/r/b"_s});
    const auto reportA = activityReport(model->openTabs().at(0));
    const auto reportB = activityReport(model->openTabs().at(1));
    reportA(u"Amending…"_s);
    reportB(u"Pushing…"_s);
    // A's entry lies below B's. Ending it must remove A's own entry and not simply the top one, or
    // B's message would vanish while B is still at work.
    reportA(std::nullopt);
    EXPECT_EQ(model->activityMessage(), u"Pushing…"_s);
    ASSERT_EQ(model->activityStack().size(), 1);
}

TEST_F(AppViewModelTest, AReportAfterTheModelIsGoneDoesNothing)
{
    auto model = makeModel();
    openAll(*model, {u"/r/a"_s});
    const auto report = activityReport(model->activeTab());
    report(u"Amending…"_s);
    EXPECT_EQ(model->activityMessage(), u"Amending…"_s);
    // Shows that the model really took its parts with it, so the reports below run after its end.
    const QPointer<ToastManager> toasts(&model->toastManager());
    model.reset();
    ASSERT_TRUE(toasts.isNull());
    // The tab went with its model: its reports reach nothing and start nothing.
    report(std::nullopt);
    report(u"Pushing…"_s);
    EXPECT_EQ(git.pendingCount(), 0);
}

TEST_F(AppViewModelTest, TheOpenPanelOpensTheChosenFolderOnly)
{
    auto model = makeModel();
    std::optional<QString> answer;
    int asked = 0;
    // The chooser reads the answer by reference, so changing the variable changes what the next
    // call returns. It starts empty, which stands for a chooser closed without a choice.
    model->setFolderChooser([&] {
        ++asked;
        return answer;
    });
    clearRecords();

    model->showOpenPanel();
    EXPECT_EQ(asked, 1);
    settle(*model);
    EXPECT_TRUE(sink.lines(u"repo"_s).isEmpty());

    answer = u"/r/chosen"_s;
    model->showOpenPanel();
    ASSERT_TRUE(serveEventsUntil([&] { return activePath(*model) == u"/r/chosen"_s; }));
    EXPECT_EQ(asked, 2);
}

// The chooser runs its own event loop, in which the open commands still work: asked again while it
// is open, the model asks for no second chooser.
TEST_F(AppViewModelTest, TheOpenPanelIsNeverAskedForTwiceAtOnce)
{
    auto model = makeModel();
    int asked = 0;
    model->setFolderChooser([&]() -> std::optional<QString> {
        // Only the first call asks again, so a model without protection would end with a count of
        // 3 here instead of recursing without end.
        if (++asked == 1) {
            model->showOpenPanel();
            model->showOpenPanel();
        }
        return u"/r/chosen"_s;
    });

    model->showOpenPanel();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(serveEventsUntil([&] { return activePath(*model) == u"/r/chosen"_s; }));
    // Once it has closed, it opens again.
    model->showOpenPanel();
    EXPECT_EQ(asked, 2);
    // Lets the second open finish before the model goes.
    settle(*model);
}

// TOVIK_AUTOTEST_OPEN_REPO with real repositories: what is opened, or the error line.
struct AutoOpenCase
{
    const char *name;
    // "<repo>" and "<worktree>" stand for the two folders.
    QString value;
    QString opened; // empty: nothing is opened
};

class AutoOpen : public AppViewModelTest, public testing::WithParamInterface<AutoOpenCase>
{
};

TEST_P(AutoOpen, OpensOnlyAFolderWithAGitEntry)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    QTemporaryDir parent;
    const QString worktree = parent.filePath(u"wt"_s);
    // A linked worktree has a .git file where a normal repository has a .git folder, so this case
    // fails if only a folder is accepted. The commit above gives the new branch a starting point.
    repo.git({u"worktree"_s, u"add"_s, u"-b"_s, u"side"_s, worktree});
    const auto expand = [&](QString text) {
        return text.replace(u"<repo>"_s, repo.path()).replace(u"<worktree>"_s, worktree);
    };
    // Must be set before the model is built, because the model's start-up check reads it.
    ScopedEnvironmentVariable variable(AppViewModel::autoOpenVariable, expand(GetParam().value).toUtf8());
    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());

    AppViewModel model(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    const QString opened = expand(GetParam().opened);
    if (opened.isEmpty()) {
        // Nothing will open, so there is no result to wait for; the turns served here let the
        // start-up check run and write its error line.
        settle(model);
        EXPECT_TRUE(model.openTabs().isEmpty());
        EXPECT_EQ(model.mode(), AppMode::welcome);
        EXPECT_EQ(sink.lines(u"app"_s, Log::Level::error),
                  QStringList{u"TOVIK_AUTOTEST_OPEN_REPO is set but path is invalid or not a git repo"_s});
        EXPECT_TRUE(sink.lines(u"repo"_s).isEmpty());
        return;
    }
    ASSERT_TRUE(serveEventsUntil([&] { return model.mode() == AppMode::working; }));
    EXPECT_EQ(tabPaths(model), QStringList{opened});
    EXPECT_TRUE(model.activeRepository()->gitDirPath.has_value());
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).isEmpty());
}

// Surrounding spaces and the line break are cut before the path is used, so the first value opens
// the repository. A value of spaces alone is still an error, unlike a variable that is not set.
// The last value names a folder the test does not create.
INSTANTIATE_TEST_SUITE_P(
    Values, AutoOpen,
    testing::Values(AutoOpenCase{"Trimmed", u"  <repo>\n"_s, u"<repo>"_s},
                    AutoOpenCase{"WorktreeWithAGitFile", u"<worktree>"_s, u"<worktree>"_s},
                    AutoOpenCase{"OnlySpaces", u"   "_s, QString()},
                    AutoOpenCase{"Empty", QString(), QString()},
                    AutoOpenCase{"FolderWithoutGit", u"<repo>/sub"_s, QString()}),
    [](const testing::TestParamInfo<AutoOpenCase> &info) { return std::string(info.param.name); });

TEST_F(AppViewModelTest, NoAutoOpenVariableOpensNothingAndLogsNothing)
{
    // Keeps a value from the surrounding environment out of the test. An unset variable is the
    // normal start, so it must not write the error line that a bad value does.
    ScopedEnvironmentVariable variable(AppViewModel::autoOpenVariable, std::nullopt);
    auto model = makeModel();
    EXPECT_TRUE(sink.lines(u"app"_s, Log::Level::error).isEmpty());
    EXPECT_TRUE(sink.lines(u"repo"_s).isEmpty());
    EXPECT_EQ(model->mode(), AppMode::welcome);
}

struct RecentOpensCase
{
    const char *name;
    // Opened in turn; "<a>" and "<b>" stand for the top folders of two repositories.
    QStringList opened;
    QStringList recents;

    // GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
    // instead of a dump of the object's bytes.
    friend void PrintTo(const RecentOpensCase &row, std::ostream *os) { *os << row.name; }
};

class RecentOpens : public AppViewModelTest, public testing::WithParamInterface<RecentOpensCase>
{
};

// A folder inside a repository opens the top folder, and the list holds the repository once,
// however it was asked for.
TEST_P(RecentOpens, ListEachRepositoryOnce)
{
    TempRepo a;
    a.write(u"src/deep/a.txt"_s, "1\n");
    a.commitAll(u"base"_s);
    TempRepo b;
    b.write(u"b.txt"_s, "1\n");
    b.commitAll(u"base"_s);
    const auto expand = [&](QString text) {
        return text.replace(u"<a>"_s, a.path()).replace(u"<b>"_s, b.path());
    };
    auto realGit =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    AppViewModel model(realGit, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    // The start-up check is finished before the signals are counted, so a change seen later
    // belongs to an open from the list.
    settle(model);
    RecentRepositoriesModel welcomeList(&model);
    QSignalSpy changes(&model, &AppViewModel::recentRepositoriesChanged);

    for (const QString &path : GetParam().opened) {
        // The wait is for a new change signal, not for the active path: asking for a folder inside
        // a repository activates its top folder, so the asked path would never match. The signal
        // must come even when the list stays the same, as on the third open of the first sequence.
        const qsizetype before = changes.count();
        model.openRepository(expand(path));
        ASSERT_TRUE(serveEventsUntil([&] { return changes.count() > before; })) << path.toStdString();
    }

    QStringList expected;
    for (const QString &path : GetParam().recents)
        expected.append(expand(path));
    EXPECT_EQ(paths(model.recentRepositories()), expected);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(welcomeList.rowCount(), expected.size());
    // Stands for a restart: new preferences on the same file and a new model must show the same
    // list. The list is there straight after construction, without serving events.
    Preferences reopened(preferences->filePath());
    AppViewModel restarted(gitService, reopened, scheduler);
    EXPECT_EQ(paths(restarted.recentRepositories()), expected);
}

// In the last sequence, opening a and then b gives b, a. The folder deep inside a leads to a's top
// folder, which moves to the front without a second entry: a, b.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RecentOpens,
    testing::Values(RecentOpensCase{"TopThenInsideTwice", {u"<a>"_s, u"<a>/src"_s, u"<a>/src"_s}, {u"<a>"_s}},
                    RecentOpensCase{"InsideThenTop", {u"<a>/src"_s, u"<a>"_s}, {u"<a>"_s}},
                    RecentOpensCase{"TwoFoldersInside", {u"<a>/src"_s, u"<a>/src/deep"_s}, {u"<a>"_s}},
                    RecentOpensCase{"InsideMovesTheRepositoryFirst",
                                    {u"<a>"_s, u"<b>"_s, u"<a>/src/deep"_s},
                                    {u"<a>"_s, u"<b>"_s}}),
    [](const testing::TestParamInfo<RecentOpensCase> &info) { return std::string(info.param.name); });

} // namespace
