/*
 * Carries a user's or an owner's cancel to service calls, whichever of the two comes first. Both
 * classes remember a cancel in a flag, so that a future or call handed over later is cancelled on
 * arrival. RunningCall also has a point of no return, after which a cancel is ignored and not even
 * remembered.
 */
#include "ViewModels/RunningCall.h"

#include "Models/OperationCancelledError.h"

#include <utility>

void RunningCall::hold(QFuture<void> future)
{
    m_future = future;
    if (m_cancelled)
        m_future->cancel();
}

void RunningCall::cancel()
{
    if (m_unstoppable)
        return;
    m_cancelled = true;
    if (m_future)
        m_future->cancel();
}

void RunningCall::whenUnstoppable(std::function<void()> withdraw)
{
    if (m_unstoppable)
        withdraw();
    else
        m_withdraws.push_back(std::move(withdraw));
}

void RunningCall::becomeUnstoppable()
{
    m_unstoppable = true;
    // The flag is set and the list emptied before the callbacks run, so each runs once, and one
    // registered from inside a callback is called directly.
    for (const std::function<void()> &withdraw : std::exchange(m_withdraws, {}))
        withdraw();
}

void RunningCall::rethrowOutcome(QFuture<void> finished)
{
    if (finished.isCanceled())
        throw OperationCancelledError();
    finished.waitForFinished();
}

void RunningCalls::add(const std::shared_ptr<RunningCall> &call)
{
    if (m_cancelled) {
        call->cancel();
        return;
    }
    // Dropping expired entries on each add keeps the list from growing with every past call.
    std::erase_if(m_calls, [](const std::weak_ptr<RunningCall> &held) { return held.expired(); });
    m_calls.push_back(call);
}

void RunningCalls::add(QFuture<void> future)
{
    if (m_cancelled) {
        future.cancel();
        return;
    }
    m_futures.removeIf([](const QFuture<void> &held) { return held.isFinished(); });
    m_futures.append(future);
}

qsizetype RunningCalls::cancel()
{
    m_cancelled = true;
    // Taken out first: a cancel may let a waiting command go on, and add again.
    const std::vector<std::weak_ptr<RunningCall>> calls = std::exchange(m_calls, {});
    QList<QFuture<void>> futures = std::exchange(m_futures, {});
    qsizetype running = 0;
    for (const std::weak_ptr<RunningCall> &held : calls) {
        if (const std::shared_ptr<RunningCall> call = held.lock()) {
            // Counted before the cancel can change the answer. A call that holds no future yet
            // counts as running: one finished and one not yet started add 0 and 1.
            running += call->hasEnded() ? 0 : 1;
            call->cancel();
        }
    }
    for (QFuture<void> &future : futures) {
        running += future.isFinished() ? 0 : 1;
        future.cancel();
    }
    return running;
}
