#pragma once

#include "Services/Scheduler.h"

#include <QtCore/QPromise>

#include <memory>
#include <vector>

// Virtual time for tests: now() moves only with advance(), and delays finish inside advance() at
// their deadlines, in deadline order (equal deadlines in the order they were asked for). Posted
// events are delivered after each one, so a coroutine awaiting a delay, or a watcher of it, has
// run before the next deadline is reached.
class ManualScheduler : public Scheduler
{
    Q_OBJECT

public:
    explicit ManualScheduler(qint64 start = 0);
    ~ManualScheduler() override;

    qint64 now() const override { return m_now; }
    QFuture<void> delay(qint64 milliseconds) override;

    void advance(qint64 milliseconds);
    // Delays not yet finished nor cancelled.
    int pendingDelays() const;
    // Delivers posted events (coroutine resumptions, watchers) without moving time.
    static void settle();

private:
    struct Pending
    {
        qint64 deadline;
        quint64 order;
        std::shared_ptr<QPromise<void>> promise;
    };

    qint64 m_now;
    quint64 m_nextOrder = 0;
    std::vector<Pending> m_pending;
};
