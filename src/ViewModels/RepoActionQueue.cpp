/*
 * Hands out one turn at a time per repository and resumes waiting coroutines in the order they
 * asked. A free turn is taken in await_ready; otherwise the handle is queued until a released Turn
 * calls pass. Pulls are counted apart from turns: each hold has a rising number, and afterPulls
 * waits only for the numbers given out before it.
 */
#include "ViewModels/RepoActionQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>

#include <utility>

RepoActionQueue::Turn &RepoActionQueue::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_queue = std::move(other.m_queue);
    }
    return *this;
}

void RepoActionQueue::Turn::release()
{
    // Moving the pointer out first makes a second release, such as the destructor's, do nothing,
    // and the local copy keeps the queue alive through pass.
    if (const std::shared_ptr<RepoActionQueue> queue = std::move(m_queue))
        queue->pass();
}

bool RepoActionQueue::TurnAwaiter::await_ready() const
{
    if (m_queue->m_held)
        return false;
    m_queue->m_held = true;
    return true;
}

void RepoActionQueue::TurnAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_queue->m_waiting.push_back(waiter);
}

std::shared_ptr<RepoActionQueue> RepoActionQueue::of(const QString &repoPath)
{
    static QHash<QString, std::weak_ptr<RepoActionQueue>> queues;
    if (std::shared_ptr<RepoActionQueue> queue = queues.value(repoPath).lock())
        return queue;
    // The map holds weak pointers, so dead entries are swept whenever a new queue is made.
    for (auto it = queues.begin(); it != queues.end();)
        it = it->expired() ? queues.erase(it) : std::next(it);
    auto queue = std::make_shared<RepoActionQueue>();
    queues.insert(repoPath, queue);
    return queue;
}

void RepoActionQueue::pass()
{
    if (m_waiting.empty()) {
        m_held = false;
        return;
    }
    // The turn goes straight to the next action, so one asked for meanwhile waits behind it.
    // It resumes from the event loop: the releasing action may be ending inside its own frame.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<OperationFailure>> RepoActionQueue::runStep(std::function<QFuture<void>()> start)
{
    // Keeps the queue alive across the awaits, even if the caller lets go of it.
    const std::shared_ptr<RepoActionQueue> self = shared_from_this();
    Turn turn = co_await self->turn();
    std::optional<OperationFailure> failure = co_await failureOf(start());
    co_return failure;
}

void RepoActionQueue::PullHold::release()
{
    const std::shared_ptr<RepoActionQueue> queue = std::move(m_queue);
    if (!queue)
        return;
    queue->m_openPulls.erase(m_number);
    // Each waiter looks again from the event loop: it may still wait for an older pull.
    for (const std::coroutine_handle<> waiter : std::exchange(queue->m_pullWaiters, {}))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

RepoActionQueue::PullHold RepoActionQueue::holdForPull()
{
    const quint64 number = ++m_nextPull;
    m_openPulls.insert(number);
    return PullHold(shared_from_this(), number);
}

bool RepoActionQueue::pullsOpenBefore(quint64 number) const
{
    // The set is sorted, so its first number is the oldest open pull.
    return !m_openPulls.empty() && *m_openPulls.begin() <= number;
}

QCoro::Task<> RepoActionQueue::afterPulls()
{
    const std::shared_ptr<RepoActionQueue> self = shared_from_this();
    // Fixed before waiting, so later pulls do not prolong it: with pulls 1 and 2 open it is 2, and
    // once both end, an open pull 3 does not count.
    const quint64 last = m_nextPull;
    while (self->pullsOpenBefore(last))
        co_await PullsAwaiter(*self);
}
