// The sidebar's fast-forwards, merges, rebases (plain and interactive) and pulls of one branch.
// A merge or rebase pressed runs also when the tab closes before its turn: it was asked for.
// Without the model only its refresh is lost; the toasts go to the window's manager.

#include "ViewModels/SidebarViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Support/Log.h"
#include "ViewModels/OperationReport.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/SidebarViewModelOperations.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

using Field = OperationReport::Field;

// Decimal digits for both the log fields and the toasts; QString::number ignores the user's
// locale, so 1200 stays "1200" with no group separator.
QString count(qsizetype n) { return QString::number(n); }

// The operations below share these result fields, so the same outcome is logged with the same word
// whichever of them reached it.
const Field kConflict{u"result"_s, u"conflict"_s};
const Field kAlreadyUpToDate{u"result"_s, u"alreadyUpToDate"_s};
const Field kFastForward{u"result"_s, u"fastForward"_s};
const Field kMerged{u"result"_s, u"merged"_s};
const Field kSuccess{u"result"_s, u"success"_s};

// The "no longer checked out" texts go to reportedStale, for a named branch that HEAD has left;
// the "has been checked out since" texts go to leftDetachedHead, for a request made on a detached
// HEAD. Both are handed over with the “%@” still in them.
const QString kFastForwardNotCheckedOut = u"Nothing was fast-forwarded: “%@” is no longer checked out"_s;
const QString kFastForwardCheckedOut =
    u"Nothing was fast-forwarded: “%@” has been checked out since you were asked"_s;
const QString kMergeNotCheckedOut = u"Nothing was merged: “%@” is no longer checked out"_s;
const QString kRebaseNotCheckedOut = u"Nothing was rebased: “%@” is no longer checked out"_s;
const QString kMergeCheckedOut = u"Nothing was merged: “%@” has been checked out since you were asked"_s;
const QString kRebaseCheckedOut = u"Nothing was rebased: “%@” has been checked out since you were asked"_s;

// The conflict count of a merge-like result, when it stopped on conflicts.
std::optional<qsizetype> conflictCount(const MergeResult &result)
{
    // A conflict with an empty file list gives 0, not nullopt, so callers testing the optional
    // still take their conflict path.
    if (const auto *conflict = std::get_if<MergeResult::Conflict>(&result.base()))
        return conflict->files.size();
    return std::nullopt;
}

// Why a plan listed on one branch, tip and base was not run on what git has now.
QString outdatedPlanText(const RebasePlan &plan, const InteractiveRebaseResult::Outdated &outdated)
{
    using Change = InteractiveRebaseResult::Outdated::Change;
    // A plan without a basis, or whose basis names no branch, leaves this empty; the texts below
    // then speak of HEAD instead.
    const QString listed = plan.basis ? refNameWithoutNamespace(plan.basis->branch) : QString();
    const QString branch = listed.isEmpty() ? u"HEAD"_s : listed;
    switch (outdated.change) {
    // A plan listed on a named branch reports that this branch was left. One listed without a
    // branch has no such name to give, so it names the branch that is checked out now, or HEAD
    // when that is empty too.
    case Change::branchSwitched:
        if (!listed.isEmpty())
            return localizedFormat(u"Nothing was rebased: “%@” is no longer checked out"_s, {listed});
        return localizedFormat(u"Nothing was rebased: “%@” has been checked out since the plan was made"_s,
                               {outdated.checkedOut.isEmpty() ? u"HEAD"_s : outdated.checkedOut});
    case Change::newCommits:
        return localizedFormat(u"Nothing was rebased: “%@” has new commits since the plan was made"_s, {branch});
    case Change::rewritten:
        return localizedFormat(u"Nothing was rebased: “%@” has been rewritten since the plan was made"_s, {branch});
    // Leaves the switch for the text about the base, which names what the plan rebases onto and
    // not the rebased branch. There is no default label, so a compiler can warn when a new Change
    // is added; until it gets a case, such a value would end up with this text too.
    case Change::baseMoved:
        break;
    }
    return localizedFormat(u"Nothing was rebased: “%@” has moved since the plan was made"_s,
                           {refNameWithoutNamespace(plan.onto)});
}

} // namespace

// Waits for its turn in the repository's queue, makes sure HEAD is still what the user was asked
// about, then lets the service merge and turns the result into a log entry and a toast. Without
// askedOn, or with one that names no branch, the service is given no branch to expect.
QCoro::Task<> SidebarViewModel::fastForward(BranchEntry branch, ToastManager *toastManager,
                                            std::optional<AskedHead> askedOn)
{
    // The coroutine can outlive the toast manager while it is suspended; the QPointer turns null
    // then, where the raw argument would dangle.
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    // After the first co_await the model may be gone, so nothing below reads a member: the service
    // is kept alive by this shared copy, and self tells whether there is still a model to refresh.
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    // Held in a local to the end of the coroutine, so that the check of HEAD, the merge and its
    // report all belong to one turn.
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const QString name = branch.name;
    // git's own reason: the branches may have diverged, or local changes stand in the way.
    const OperationReport report(Log::ops(), u"branch.fastforward"_s, toasts, u"Cannot fast-forward: "_s);

    // Asked after the turn has come, not before: an operation queued earlier may have moved HEAD
    // in the meantime. True ends the request before anything is merged.
    if (co_await SidebarOperations::leftDetachedHead(service, *repo, askedOn, report, kFastForwardCheckedOut))
        co_return;

    // The full name: a tag of the same name would otherwise be the one merged.
    QFuture<MergeResult> request =
        service->fastForwardMerge(*repo, branch.fullRefName, askedOn ? askedOn->branch : std::nullopt);
    const ServiceAnswer<MergeResult> answer = co_await answerOf(request);
    // The stale case is tested first, so it gets its own text and not the "Cannot fast-forward: "
    // prefix of a plain failure. Past this line the answer holds a value, which the code below
    // dereferences unchecked.
    if (SidebarOperations::reportedStale(report, answer.error, kFastForwardNotCheckedOut) || !report.passed(answer))
        co_return;
    // Nothing moved, so this path returns without asking for a refresh.
    if (std::holds_alternative<MergeResult::AlreadyUpToDate>(answer.value->base())) {
        report.done({kAlreadyUpToDate}, u"Already up to date with '"_s + name + u"'"_s);
        co_return;
    }
    if (std::holds_alternative<MergeResult::FastForward>(answer.value->base()))
        report.done({kFastForward}, u"Fast-forwarded to '"_s + name + u"'"_s);
    else
        report.done({kMerged}, u"Merged '"_s + name + u"'"_s);
    // self may be null by now, so it is passed on as a QPointer and not dereferenced here.
    SidebarOperations::headChanged(self, *repo);
}

// Follows the same path as fastForward, but picks between two service calls: mergeIntoBranch when
// askedOn names a branch, which HEAD must then still be on, and a plain merge into whatever is
// checked out otherwise.
QCoro::Task<> SidebarViewModel::merge(QString name, ToastManager *toastManager, std::optional<AskedHead> askedOn)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::ops(), u"merge"_s, toasts, u"Merge failed: "_s);
    // For the toasts alone; the service gets the name as it was passed in, since a shortened one
    // could match a tag or another ref.
    const QString shown = refNameWithoutNamespace(name);
    if (co_await SidebarOperations::leftDetachedHead(service, *repo, askedOn, report, kMergeCheckedOut))
        co_return;

    // Into the branch the menu named, checked in the merge's own turn.
    QFuture<MergeResult> request = askedOn && askedOn->branch ? service->mergeIntoBranch(*repo, name, *askedOn->branch)
                                                              : service->merge(*repo, name);
    const ServiceAnswer<MergeResult> answer = co_await answerOf(request);
    if (SidebarOperations::reportedStale(report, answer.error, kMergeNotCheckedOut) || !report.passed(answer))
        co_return;
    const MergeResult &result = *answer.value;
    // Tested before the other results, because the last else below takes whatever is left as
    // merged. With two conflicting files the log gets result=conflict and conflictCount=2, and the
    // toast reads "Merge conflict in 2 file(s)".
    if (const std::optional<qsizetype> conflicts = conflictCount(result)) {
        report.done({kConflict, {u"conflictCount"_s, count(*conflicts)}},
                    u"Merge conflict in "_s + count(*conflicts) + u" file(s)"_s, ToastType::error);
        // A merge stopped on conflicts has already changed the repository, so a refresh is due
        // here as well, though without the repo that a finished merge hands over.
        SidebarOperations::headChanged(self, std::nullopt);
        co_return;
    }
    if (std::holds_alternative<MergeResult::AlreadyUpToDate>(result.base())) {
        report.done({kAlreadyUpToDate}, u"Already up to date"_s);
        co_return;
    }
    if (std::holds_alternative<MergeResult::FastForward>(result.base()))
        report.done({kFastForward}, u"Fast-forward merged '"_s + shown + u"'"_s);
    else
        report.done({kMerged}, u"Merged '"_s + shown + u"'"_s);
    SidebarOperations::headChanged(self, *repo);
}

// The counterpart of merge: rebaseBranch when askedOn names the branch to be rebased, a plain
// rebase of the current HEAD otherwise. The turn is kept until the outcome has been reported.
QCoro::Task<> SidebarViewModel::rebase(QString onto, ToastManager *toastManager, std::optional<AskedHead> askedOn)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::ops(), u"rebase"_s, toasts, u"Rebase failed: "_s);
    const QString shown = refNameWithoutNamespace(onto);
    if (co_await SidebarOperations::leftDetachedHead(service, *repo, askedOn, report, kRebaseCheckedOut))
        co_return;

    // Of the branch the menu named, checked in the rebase's own turn.
    QFuture<RebaseResult> request = askedOn && askedOn->branch ? service->rebaseBranch(*repo, onto, *askedOn->branch)
                                                               : service->rebase(*repo, onto);
    const ServiceAnswer<RebaseResult> answer = co_await answerOf(request);
    if (SidebarOperations::reportedStale(report, answer.error, kRebaseNotCheckedOut) || !report.passed(answer))
        co_return;
    const RebaseResult &result = *answer.value;
    // The rebase is left in progress at this point, so the toast tells the user to continue it;
    // the operation still counts as done for the report, with an error toast.
    if (const auto *conflict = std::get_if<RebaseResult::Conflict>(&result.base())) {
        const qsizetype n = conflict->files.size();
        report.done({kConflict, {u"conflictCount"_s, count(n)}},
                    u"Rebase conflict in "_s + count(n) + u" file(s) \u2014 resolve and continue"_s, ToastType::error);
        SidebarOperations::headChanged(self, std::nullopt);
        co_return;
    }
    if (std::holds_alternative<RebaseResult::AlreadyUpToDate>(result.base())) {
        report.done({kAlreadyUpToDate}, u"Already up to date"_s);
        co_return;
    }
    report.done({kSuccess}, u"Rebased onto '"_s + shown + u"'"_s);
    SidebarOperations::headChanged(self, *repo);
}

// Lists the commits for a rebase plan without running anything, and so takes no turn in the queue.
// The caller gets an empty listing both without a repository and after a failed read; the failure
// itself is told through the report.
QCoro::Task<RebaseListing> SidebarViewModel::loadRebaseTodo(QString onto, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    if (!m_repo)
        co_return RebaseListing();
    // A copy, as the model may switch repositories or go away while the listing is read. No member
    // is touched after the co_await, which is why no self guard is needed here.
    const RepoEntry repo = *m_repo;
    const OperationReport report(Log::ops(), u"rebase.loadTodo"_s, toasts, u"Load rebase todo failed: "_s, {},
                                 OperationReport::FailureSignal::phase);
    QFuture<RebaseListing> request = m_service->rebaseListing(repo, onto);
    const ServiceAnswer<RebaseListing> answer = co_await answerOf(request);
    // The return value is dropped on purpose: the call is made to report a failure, and the line
    // below falls back to an empty listing by itself.
    report.passed(answer);
    co_return answer.value.value_or(RebaseListing());
}

// Runs a plan made earlier, possibly on a state git has since left. There is no askedOn to check
// here; the service compares the plan with the repository and answers Outdated when they no longer
// match.
QCoro::Task<> SidebarViewModel::runInteractiveRebase(RebasePlan plan, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo->path)->turn();
    const OperationReport report(Log::ops(), u"rebase.interactive"_s, toasts, u"Interactive rebase failed: "_s, {},
                                 OperationReport::FailureSignal::phase);

    QFuture<InteractiveRebaseResult> request = service->interactiveRebase(*repo, plan);
    const ServiceAnswer<InteractiveRebaseResult> answer = co_await answerOf(request);
    if (!report.passed(answer))
        co_return;
    const InteractiveRebaseResult &result = *answer.value;
    // A stop for editing is a step of the plan and no failure, so the toast keeps its default
    // type. At step 2 of 5 it reads "Rebase paused at step 2/5", and the log gets the same two
    // numbers.
    if (const auto *stop = std::get_if<InteractiveRebaseResult::EditStop>(&result.base())) {
        const QString step = count(stop->currentStep);
        const QString total = count(stop->totalSteps);
        report.done({{u"result"_s, u"editStop"_s}, {u"step"_s, step}, {u"total"_s, total}},
                    u"Rebase paused at step "_s + step + u"/"_s + total + u" \u2014 amend and continue"_s);
        SidebarOperations::headChanged(self, std::nullopt);
        co_return;
    }
    // Carries both the place in the plan and the number of files: step 3 of 7 with two files gives
    // "Rebase conflict at step 3/7 in 2 file(s)".
    if (const auto *conflict = std::get_if<InteractiveRebaseResult::Conflict>(&result.base())) {
        const QString step = count(conflict->currentStep);
        const QString total = count(conflict->totalSteps);
        const QString files = count(conflict->files.size());
        report.done({kConflict, {u"step"_s, step}, {u"total"_s, total}, {u"conflictCount"_s, files}},
                    u"Rebase conflict at step "_s + step + u"/"_s + total + u" in "_s + files
                        + u" file(s) \u2014 resolve and continue"_s,
                    ToastType::error);
        SidebarOperations::headChanged(self, std::nullopt);
        co_return;
    }
    // Nothing was run, so there is nothing to refresh; the user gets a warning with the reason.
    if (const auto *outdated = std::get_if<InteractiveRebaseResult::Outdated>(&result.base())) {
        report.done({{u"result"_s, u"outdated"_s}}, outdatedPlanText(plan, *outdated), ToastType::warning);
        co_return;
    }
    report.done({kSuccess}, u"Interactive rebase completed"_s);
    SidebarOperations::headChanged(self, *repo);
}

// Fetches the branch's remote, then merges the remote branch into the branch that was current when
// the pull was handed on. It takes two separate turns, one to start the fetch and one to merge, so
// that other work on the repository can run while the remote answers.
QCoro::Task<> SidebarViewModel::pullBranch(BranchEntry branch, ToastManager *toastManager)
{
    const QPointer<ToastManager> toasts(toastManager);
    const std::optional<RepoEntry> repo = operationRepo(toasts);
    if (!repo)
        co_return;
    const QPointer<SidebarViewModel> self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const OperationReport report(Log::refs(), u"branch.pull"_s, toasts, u"Pull failed: "_s);

    const ServiceAnswer<RemoteBranchRef> target = co_await SidebarOperations::resolveRemoteBranch(service, *repo, branch);
    if (!self || !report.passed(target))
        co_return;
    // A pull of the bare remote would merge the current branch's own upstream: fetch the remote,
    // then merge the very branch the row shows.
    const QString shortRef = target.value->remote + u'/' + target.value->branch;
    // The branch it merges into is the one current now: the fetch can wait long for its remote,
    // and a branch checked out meanwhile must not take the merge.
    // Both are handed on after what was asked of the repository before; the fetch then waits for
    // its remote in its own lane, and the merge takes a turn of its own.
    const std::shared_ptr<RepoActionQueue> actions = RepoActionQueue::of(repo->path);
    // This turn covers just the start of the HEAD read and the fetch, and is released before
    // either is awaited.
    RepoActionQueue::Turn handOn = co_await actions->turn();
    if (!self)
        co_return;
    // Kept to the end of the coroutine, across the gap between the two turns. Pushes wait on the
    // same queue with afterPulls(), so one asked for later publishes what this pull merged.
    const RepoActionQueue::PullHold hold = actions->holdForPull();
    // Shown in the toolbar while it runs, where the user can stop it as any other pull.
    const auto running = std::make_shared<RunningCall>();
    // Being in the model's set of remote calls as well as having its own flag lets the code below
    // tell a stop of this pull from the cancelling of the whole set.
    m_remoteCalls.add(running);
    const quint64 run = beginActivity(localizedFormat(u"Pulling from %@…"_s, {target.value->remote}), running);
    // Ends the toolbar entry on whichever return is taken below; the model may be gone by then,
    // hence the check.
    const auto ended = qScopeGuard([self, run] {
        if (self)
            self->endActivity(run);
    });
    QFuture<std::optional<QString>> headRead = service->currentBranch(*repo);
    QFuture<void> fetching = service->fetch(*repo, target.value->remote, false);
    running->hold(fetching);
    // Let go once both calls have been started in order. Kept any longer, it would block the queue
    // for as long as the remote takes, and the second turn below would wait behind it.
    handOn.release();
    // A failed read of HEAD is not reported and does not stop the pull; the merge below then goes
    // without an expected branch.
    const ServiceAnswer<std::optional<QString>> head = co_await answerOf(headRead);
    const ServiceAnswer<ServiceDone> fetched = co_await answerOf(fetching);
    // The toast is shown when this call was cancelled and the set was not. When the model is gone,
    // the test of self comes first and nothing is reported at all.
    if (!self || !report.passed(fetched)) {
        // Stopped by the user; a closed tab's work ends without a word.
        if (self && running->isCancelled() && !self->m_remoteCalls.isCancelled())
            report.toast(localized(u"Pull cancelled"_s));
        co_return;
    }
    // Queues again behind whatever was asked for during the fetch. That wait can be long, so both
    // the model and the user's stop are checked once more after it.
    RepoActionQueue::Turn turn = co_await actions->turn();
    if (!self)
        co_return;
    // Stopped while it waited for the work asked for before it: nothing is merged.
    if (running->isCancelled()) {
        report.toast(localized(u"Pull cancelled"_s));
        co_return;
    }
    // There is no co_await between the check above and this line, so a stop made on this thread
    // cannot slip in between and be lost. From here the merge runs to its end.
    running->becomeUnstoppable();
    // The full name: a local branch or a tag called "origin/x" would be read before it.
    const QString ref = u"refs/remotes/"_s + shortRef;
    // The outer optional says whether HEAD could be read, the inner one whether it was on a
    // branch. With HEAD on "main" the merge is refused if another branch has been checked out
    // since; a detached HEAD or a failed read gives a plain merge.
    QFuture<MergeResult> merging = head.value && *head.value ? service->mergeIntoBranch(*repo, ref, **head.value)
                                                             : service->merge(*repo, ref);
    const ServiceAnswer<MergeResult> answer = co_await answerOf(merging);
    // Unlike merge(), a pull whose model has gone ends here without a toast, whatever git
    // answered.
    if (!self || SidebarOperations::reportedStale(report, answer.error, kMergeNotCheckedOut) || !report.passed(answer))
        co_return;
    const MergeResult &result = *answer.value;
    // A chain and not early returns, so that each outcome reaches the refresh at the end: even
    // when the merge finds nothing to do, the fetch may have moved the remote's branches.
    if (const std::optional<qsizetype> conflicts = conflictCount(result)) {
        report.done({kConflict, {u"conflictCount"_s, count(*conflicts)}},
                    u"Pull conflict in "_s + count(*conflicts) + u" file(s)"_s, ToastType::error);
    } else if (std::holds_alternative<MergeResult::AlreadyUpToDate>(result.base())) {
        report.done({kAlreadyUpToDate}, u"Already up to date"_s);
    } else if (std::holds_alternative<MergeResult::FastForward>(result.base())) {
        report.done({kFastForward}, u"Pulled '"_s + shortRef + u"' (fast-forward)"_s);
    } else {
        report.done({kMerged}, u"Pulled '"_s + shortRef + u"'"_s);
    }
    SidebarOperations::headChanged(self, *repo);
}
