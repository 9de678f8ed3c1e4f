#include "ViewModels/PullInTurns.h"

#include "Models/OperationCancelledError.h"
#include "Services/GitServiceProtocol.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>

QCoro::Task<MergeResult> pullInTurns(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo, QString remote,
                                     PullStrategy strategy, std::shared_ptr<RunningCall> running)
{
    const std::shared_ptr<RepoActionQueue> actions = RepoActionQueue::of(repo.path);
    RepoActionQueue::Turn handOn = co_await actions->turn();
    QFuture<void> fetching = service->fetchForPull(repo, remote);
    handOn.release();
    running->hold(fetching);
    co_await fetching;
    RunningCall::rethrowOutcome(fetching);

    RepoActionQueue::Turn turn = co_await actions->turn();
    // Stopped while it waited for the work asked for before it: nothing is merged.
    if (running->isCancelled())
        throw OperationCancelledError();
    QFuture<MergeResult> merging = service->pullFetched(repo, remote, strategy);
    const ServiceAnswer<MergeResult> merged = co_await answerOf(merging);
    co_return merged.valueOrThrow();
}
