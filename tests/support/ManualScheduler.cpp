/*
 * Keeps promised delays in a list against a virtual clock and finishes them from advance().
 * delay() files a promise under an absolute deadline; advance() takes the earliest, moves the
 * clock to it, finishes it and lets settle() deliver the events before it looks again. A delay
 * asked for during that delivery still finishes in the same advance() if its deadline is within
 * the target.
 */
#include "support/ManualScheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>

#include <algorithm>

ManualScheduler::ManualScheduler(qint64 start) : m_now(start) {}

ManualScheduler::~ManualScheduler() = default;

QFuture<void> ManualScheduler::delay(qint64 milliseconds)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_pending.push_back({m_now + qMax<qint64>(0, milliseconds), m_nextOrder++, promise});
    // A cancelled wait ends at once, as with the real scheduler.
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this, [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(promise->future());
    return promise->future();
}

void ManualScheduler::settle()
{
    // Events posted while delivering arrive in the next pass; a few passes reach the end of a chain
    // of awaits.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents();
}

void ManualScheduler::advance(qint64 milliseconds)
{
    const qint64 target = m_now + qMax<qint64>(0, milliseconds);
    settle();
    while (true) {
        auto due = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
        });
        if (due == m_pending.end() || due->deadline > target)
            break;
        // From 0, with delays of 30 and 10, advance(20) stops at 10 to finish one delay and ends
        // at 20 with the other still waiting.
        m_now = qMax(m_now, due->deadline);
        const std::shared_ptr<QPromise<void>> promise = due->promise;
        // Erased before settle(), since resumed code may call delay(), whose push_back would
        // invalidate the iterator.
        m_pending.erase(due);
        // A cancelled delay stays listed until its deadline, so its promise may already be
        // finished.
        if (!promise->future().isFinished())
            promise->finish();
        settle();
    }
    m_now = target;
    settle();
}

int ManualScheduler::pendingDelays() const
{
    return int(std::count_if(m_pending.begin(), m_pending.end(),
                             [](const Pending &p) { return !p.promise->future().isFinished(); }));
}
