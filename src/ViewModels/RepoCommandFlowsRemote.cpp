// The remote commands of the active repository: fetch, pull and push, from either route.

#include "ViewModels/RepoCommandFlows.h"

#include "Models/OperationCancelledError.h"
#include "Models/OperationResults.h"
#include "Services/FetchSettings.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/PullInTurns.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/WorkspaceTabState.h"

using namespace Qt::StringLiterals;

namespace {

const QString kForcePushWarning =
    u"Force pushing replaces the remote branch with your local branch. Commits on the remote that your branch "
    u"does not contain can be lost."_s;
// `%d` takes the behind count; forcePushMessage uses this text only for a count of at least 1.
const QString kForcePushWarningBehind =
    u"Your branch is %d commit(s) behind its upstream. Force pushing can remove those commits from the remote."_s;

} // namespace

QString RepoCommandFlows::cancelledText(RemoteKind kind)
{
    // Push leaves the switch instead of returning inside it, so its text also serves as the result
    // for a value outside the enumeration and every path returns something.
    switch (kind) {
    case RemoteKind::fetch:
        return localized(u"Fetch cancelled"_s);
    case RemoteKind::pull:
        return localized(u"Pull cancelled"_s);
    case RemoteKind::push:
        break;
    }
    return localized(u"Push cancelled"_s);
}

QString RepoCommandFlows::activeRemote(bool forPush) const
{
    // With no active tab the branch list is empty, and the remote is then whatever the two lookups
    // answer for an empty list.
    const WorkspaceTabState *tab = m_model.activeTab();
    const QList<BranchEntry> branches = tab ? tab->localBranches() : QList<BranchEntry>();
    // A push goes where "git push" would send it, which the configuration may set apart from
    // where the branch is fetched and pulled from.
    return forPush ? pushRemoteForCurrentBranch(branches) : remoteNameForCurrentBranch(branches);
}

// Turns a pull that ended without an exception into its toast. A conflict is one of these: it gets
// the error style, yet runRemoteCommand still treats it as an outcome, so the tab is refreshed and
// shows the conflicted files. Any result that is neither a conflict, a fast-forward nor a merge
// reads as already up to date.
RepoCommandFlows::Toast RepoCommandFlows::pullResultToast(const MergeResult &result)
{
    if (const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base()))
        return {localizedFormat(u"Pull conflict in %d file(s)"_s, {qint64(conflict->files.size())}), ToastType::error, 5};
    if (std::holds_alternative<MergeResult::FastForward>(result.base()))
        return {localized(u"Pulled (fast-forward)"_s), ToastType::notice, 3};
    if (const auto *merged = std::get_if<MergeResult::Merged>(&result.base()))
        return {localized(merged->rebased ? u"Pulled (rebase)"_s : u"Pulled (merge)"_s), ToastType::notice, 3};
    return {localized(u"Already up to date"_s), ToastType::notice, 3};
}

// Picks the confirmation text from the distance computed over the given list: 3 commits behind
// gives "Your branch is 3 commit(s) behind its upstream…", while 0 gives the general warning.
QString RepoCommandFlows::forcePushMessage(const QList<BranchEntry> &localBranches)
{
    const UpstreamBadges distance = badges(localBranches);
    if (distance.behind >= 1)
        return localizedFormat(kForcePushWarningBehind, {distance.behind});
    return localized(kForcePushWarning);
}

// Pairs the upstream ref of the current local branch with the hash listed for it. With upstream
// `origin/main` listed at hash `abc`, the lease holds that entry's full ref name and `abc`. The
// hash comes from the list passed in, so it is only as recent as that listing. Without a current
// branch, a live upstream or a listed entry for it there is no lease.
std::optional<ForcePushLease> RepoCommandFlows::forcePushLease(const QList<BranchEntry> &localBranches,
                                                              const QList<BranchEntry> &remoteBranches)
{
    for (const BranchEntry &branch : localBranches) {
        if (!branch.isCurrent || branch.isRemote)
            continue;
        if (!branch.upstream || branch.upstream->isGone)
            return std::nullopt;
        for (const BranchEntry &tracking : remoteBranches)
            if (tracking.isRemote && tracking.name == branch.upstream->name)
                return ForcePushLease{tracking.fullRefName, tracking.hash};
        // The current branch has been found but its upstream is not listed; looking at further
        // local branches could only yield a lease for the wrong one.
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<> RepoCommandFlows::fetch(CommandRoute route)
{
    if (!m_model.activeRepository())
        co_return;
    // Repository, remote and prune setting are read before the first suspension, so switching tabs
    // during the fetch does not redirect it.
    const RepoEntry repo = *m_model.activeRepository();
    const QString remote = activeRemote();
    const bool prune = FetchSettings::autoPruneEnabled(m_preferences);
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    const QPointer<AppViewModel> model(&m_model);
    RemoteCommand command{RemoteKind::fetch, repo.path, localizedFormat(u"Fetching from %@…"_s, {remote}),
                          u"Fetch failed: %@"_s,
                          [service, model, repo, remote, prune](std::shared_ptr<RunningCall> running) -> QCoro::Task<Toast> {
                              QFuture<void> fetched = service->fetch(repo, remote, prune);
                              // Handed over before the wait, because the user may stop the command
                              // while it is suspended on the next line.
                              running->hold(fetched);
                              co_await fetched;
                              // A fetch that failed or was stopped has to leave as an exception:
                              // runRemoteCommand tells the endings apart by what is thrown, and a
                              // normal return would show the success toast.
                              RunningCall::rethrowOutcome(fetched);
                              if (model)
                                  model->readRemoteTags(repo, remote);
                              co_return Toast{localizedFormat(u"Fetched from %@"_s, {remote}), ToastType::notice, 3};
                          }};
    QCoro::Task<> run = runRemoteCommand(route, std::move(command));
    co_await std::move(run);
}

QCoro::Task<> RepoCommandFlows::pull(CommandRoute route, PullStrategy strategy)
{
    if (!m_model.activeRepository())
        co_return;
    const RepoEntry repo = *m_model.activeRepository();
    const QString remote = activeRemote();
    // The menu offers no choice of strategy.
    const PullStrategy used = route == CommandRoute::menu ? PullStrategy::merge : strategy;
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    const QPointer<AppViewModel> model(&m_model);
    RemoteCommand command{RemoteKind::pull, repo.path, localizedFormat(u"Pulling from %@…"_s, {remote}), u"Pull failed: %@"_s,
                          [service, model, repo, remote, used](std::shared_ptr<RunningCall> running) -> QCoro::Task<Toast> {
                              // Its wait for the remote holds up no local work.
                              const PullOutcome pulled = co_await pullInTurns(service, repo, remote, used, running);
                              // Without a merge result the pull ends with the text in `notMerged`
                              // as a warning. That still counts as an outcome, not a failure, so
                              // tags are read and the tab is refreshed.
                              const Toast toast = pulled.result ? pullResultToast(*pulled.result)
                                                                : Toast{pulled.notMerged, ToastType::warning, 4};
                              if (model)
                                  model->readRemoteTags(repo, remote);
                              co_return toast;
                          }};
    QCoro::Task<> run = runRemoteCommand(route, std::move(command));
    co_await std::move(run);
}

// The lease matters only for a forced push. From the menu `force` is dropped, so even a call with
// `force` set runs the plain push there.
QCoro::Task<> RepoCommandFlows::push(CommandRoute route, bool force, std::optional<ForcePushLease> lease)
{
    if (!m_model.activeRepository())
        co_return;
    const RepoEntry repo = *m_model.activeRepository();
    const QString remote = activeRemote(true);
    // Only the toolbar offers a force push, behind its confirmation.
    const bool forced = force && route == CommandRoute::toolbar;
    const std::shared_ptr<GitServiceProtocol> service = m_model.service();
    const QPointer<AppViewModel> model(&m_model);
    RemoteCommand command{
        RemoteKind::push, repo.path, forced ? localized(u"Force pushing…"_s) : localized(u"Pushing…"_s), u"Push failed: %@"_s,
        [service, model, repo, remote, forced, lease](std::shared_ptr<RunningCall> running) -> QCoro::Task<Toast> {
            // After the actions asked for before it: a commit still being made is pushed with the
            // rest, and so is what a pull asked for before it merges.
            const std::shared_ptr<RepoActionQueue> actions = RepoActionQueue::of(repo.path);
            // Waited for before the turn is taken; the other way round, the turn would be held,
            // and other actions kept back, for as long as those pulls last.
            co_await actions->afterPulls();
            RepoActionQueue::Turn turn = co_await actions->turn();
            QFuture<void> pushed = forced ? service->forcePush(repo, remote, lease) : service->push(repo, remote);
            // The push is started inside the turn, which fixes its place after earlier actions,
            // and the turn is given back before the wait, so a slow remote does not block local
            // work.
            turn.release();
            running->hold(pushed);
            co_await pushed;
            RunningCall::rethrowOutcome(pushed);
            if (model)
                model->readRemoteTags(repo, remote);
            co_return Toast{localizedFormat(forced ? u"Force pushed to %@"_s : u"Pushed to %@"_s, {remote}),
                            ToastType::notice, 3};
        }};
    QCoro::Task<> run = runRemoteCommand(route, std::move(command));
    co_await std::move(run);
}

// Runs the body built by fetch, pull or push and reports its ending, which is exactly one of
// three: `outcome` is set, `cancelled` is true, or `reason` and `shownError` are both set. The
// menu route pushes and pops its activity here, while the toolbar route leaves that to
// withActivity.
QCoro::Task<> RepoCommandFlows::runRemoteCommand(CommandRoute route, RemoteCommand command)
{
    const QPointer<RepoCommandFlows> self(this);
    const QPointer<AppViewModel> model(&m_model);
    std::optional<QUuid> activity;
    std::optional<Toast> outcome;
    std::optional<QString> reason;
    std::optional<QString> shownError;
    bool cancelled = false;
    // The user may stop a command that talks to a remote, which can wait for ever.
    const auto running = std::make_shared<RunningCall>();
    m_model.tieToRepository(command.repoPath, running);
    // The body is a coroutine lambda, whose captures live in the lambda object and not in the
    // coroutine frame. This copy stays in the present frame until the awaited call has ended; a
    // temporary would leave the captures dangling.
    const std::function<QCoro::Task<Toast>()> call = [call = command.call, running] { return call(running); };
    try {
        if (route == CommandRoute::menu) {
            activity = m_model.pushActivity(command.activity, running);
            QCoro::Task<Toast> calling = call();
            outcome = co_await std::move(calling);
        } else {
            QCoro::Task<Toast> calling = withActivity<Toast>(command.activity, call, running);
            outcome = co_await std::move(calling);
        }
    } catch (const OperationCancelledError &) {
        // Caught ahead of the general handler, so that stopping a command is not reported as an
        // error.
        cancelled = true;
    } catch (const std::exception &error) {
        // Two texts from one error: this one goes to the log, where it is written as public, the
        // other into the toast.
        reason = logSafeDescription(error);
        shownError = toastErrorText(error);
    }
    if (!model)
        co_return;
    if (cancelled || outcome) {
        // A cancel is no failure: the user stopped it. What it did before it ended shows on the
        // refresh.
        if (cancelled)
            model->toastManager().show(cancelledText(command.kind), ToastType::notice, 3);
        else
            model->toastManager().show(outcome->text, outcome->type, outcome->seconds);
        // Only a fetch that succeeded resumes it; after a cancel `outcome` is empty.
        if (outcome && command.kind == RemoteKind::fetch)
            model->resumeAutoFetch();
        // refreshActiveTab belongs to this object, which may be gone after the wait, hence the
        // check of `self`; the menu route needs only the model. Either way the tab refreshed is
        // the one active now, which may differ from the one the command started in.
        if (route == CommandRoute::toolbar && self) {
            refreshActiveTab();
        } else if (route == CommandRoute::menu) {
            if (WorkspaceTabState *tab = model->activeTab())
                tab->refresh();
        }
    } else {
        // Only the menu route logs and signals a failure here; the toast below is shown for both
        // routes. `reason` and `shownError` can be dereferenced because this branch is reached
        // only through the general handler.
        if (route == CommandRoute::menu) {
            switch (command.kind) {
            case RemoteKind::fetch:
                Log::app().error("op=menu.fetch reason=%{public}s", *reason);
                sendUsageSignal(u"menu.fetch"_s, {{u"result"_s, u"error"_s}});
                break;
            case RemoteKind::pull:
                Log::app().error("op=menu.pull reason=%{public}s", *reason);
                sendUsageSignal(u"menu.pull"_s, {{u"result"_s, u"error"_s}});
                break;
            case RemoteKind::push:
                Log::app().error("op=menu.push reason=%{public}s", *reason);
                sendUsageSignal(u"menu.push"_s, {{u"result"_s, u"error"_s}});
                break;
            }
        }
        model->toastManager().show(localizedFormat(command.failureFormat, {*shownError}), ToastType::error, 5);
    }
    // The menu's message stays until the command has said how it ended.
    if (activity)
        model->popActivity(*activity);
}
