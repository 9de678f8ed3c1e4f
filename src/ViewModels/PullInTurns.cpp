/*
 * Runs a pull as a fetch and a later local step, each started in its own turn of the repository's
 * queue. Between the turns it waits for the remote, then checks for a cancel and for a changed
 * branch before anything is merged. A changed branch ends in a normal outcome with a notice,
 * errors in an exception.
 */
#include "ViewModels/PullInTurns.h"

#include "Models/OperationCancelledError.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

QCoro::Task<PullOutcome> pullInTurns(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QString remote,
                                     PullStrategy strategy, std::shared_ptr<RunningCall> running)
{
    const std::shared_ptr<RepoActionQueue> actions = RepoActionQueue::of(repo.path);
    RepoActionQueue::Turn handOn = co_await actions->turn();
    // Taken before the turn is handed on and kept until the coroutine ends, so it spans the gap
    // between the two turns.
    const RepoActionQueue::PullHold hold = actions->holdForPull();
    QFuture<FetchedPull> fetching = service->fetchForPull(repo, remote, strategy);
    handOn.release();
    running->hold(QFuture<void>(fetching));
    const ServiceAnswer<FetchedPull> fetched = co_await answerOf(fetching);
    // A failed fetch throws here, before a second turn is asked for.
    const FetchedPull &pull = fetched.valueOrThrow();

    RepoActionQueue::Turn turn = co_await actions->turn();
    // Stopped while it waited for the work asked for before it: nothing is merged.
    if (running->isCancelled())
        throw OperationCancelledError();
    // Nothing is awaited between the cancel check and this call, so on one thread no cancel can
    // slip in between.
    running->becomeUnstoppable();
    if (!pull.branch.isEmpty()) {
        // A branch that cannot be read counts as changed. Asked on main with dev now checked out,
        // the pull ends with a notice naming main.
        const ServiceAnswer<std::optional<QString>> now = co_await answerOf(service->currentBranch(repo));
        if (!now.value || *now.value != pull.branch)
            co_return PullOutcome{std::nullopt,
                                  localizedFormat(u"Nothing was merged: “%@” is no longer checked out"_s, {pull.branch})};
    }
    const ServiceAnswer<MergeResult> merged = co_await answerOf(service->pullFetched(repo, pull));
    co_return PullOutcome{merged.valueOrThrow(), {}};
}
