#include "Services/Scheduler.h"

#include "support/ManualScheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the event loop until the future has finished. The waits below are zero or cancelled, so
// this returns after a few turns.
void runUntilFinished(const QFuture<void> &future)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

TEST(Scheduler, NowNeverGoesBack)
{
    Scheduler scheduler;
    qint64 previous = scheduler.now();
    for (int i = 0; i < 1000; ++i) {
        const qint64 now = scheduler.now();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(Scheduler, AZeroOrNegativeDelayFinishesOnALaterTurn)
{
    Scheduler scheduler;
    for (const qint64 wait : {qint64(0), qint64(-5)}) {
        QFuture<void> future = scheduler.delay(wait);
        EXPECT_FALSE(future.isFinished()) << "not within the call";
        runUntilFinished(future);
        EXPECT_TRUE(future.isFinished());
        EXPECT_FALSE(future.isCanceled());
    }
}

TEST(Scheduler, CancellingEndsTheWaitAndResumesAnAwaitingCoroutine)
{
    Scheduler scheduler;
    // Longer than one timer can hold, so the wait runs in steps.
    QFuture<void> future = scheduler.delay(qint64(1) << 40);
    bool resumed = false;
    auto waiter = [](QFuture<void> wait, bool &flag) -> QCoro::Task<> {
        co_await wait;
        flag = true;
    }(future, resumed);
    QCoreApplication::processEvents();
    EXPECT_FALSE(future.isFinished());

    future.cancel();
    runUntilFinished(future);
    ManualScheduler::settle();
    EXPECT_TRUE(future.isCanceled());
    EXPECT_TRUE(resumed);
}

TEST(Scheduler, ASchedulerThatGoesEndsItsWaits)
{
    auto scheduler = std::make_unique<Scheduler>();
    QFuture<void> future = scheduler->delay(60'000);
    scheduler.reset();
    EXPECT_TRUE(future.isFinished());
    EXPECT_TRUE(future.isCanceled());
}

TEST(ManualScheduler, FinishesDelaysInDeadlineOrderAtTheirDeadlines)
{
    ManualScheduler scheduler(1000);
    QList<std::pair<int, qint64>> finished;
    auto record = [&](int label, QFuture<void> future) {
        auto *watcher = new QFutureWatcher<void>(&scheduler);
        QObject::connect(watcher, &QFutureWatcherBase::finished, [&, label] {
            finished.append({label, scheduler.now()});
        });
        watcher->setFuture(future);
    };
    record(1, scheduler.delay(300));
    record(2, scheduler.delay(100));
    record(3, scheduler.delay(300)); // same deadline as 1: after it
    record(4, scheduler.delay(900));
    EXPECT_EQ(scheduler.pendingDelays(), 4);

    scheduler.advance(99);
    EXPECT_TRUE(finished.isEmpty());
    scheduler.advance(400);
    EXPECT_EQ(finished, (QList<std::pair<int, qint64>>{{2, 1100}, {1, 1300}, {3, 1300}}));
    EXPECT_EQ(scheduler.now(), 1499);
    EXPECT_EQ(scheduler.pendingDelays(), 1);
}

TEST(ManualScheduler, ADelayAskedForWhileAdvancingFinishesInTheSameAdvance)
{
    ManualScheduler scheduler;
    QList<qint64> wakes;
    // A loop that wakes every 250 ms, as the auto-fetch and toast code does.
    auto loop = [](ManualScheduler &s, QList<qint64> &out) -> QCoro::Task<> {
        for (int i = 0; i < 3; ++i) {
            co_await s.delay(250);
            out.append(s.now());
        }
    }(scheduler, wakes);
    scheduler.advance(1000);
    EXPECT_EQ(wakes, (QList<qint64>{250, 500, 750}));
}

TEST(ManualScheduler, CancellingEndsAWaitWithoutMovingTime)
{
    ManualScheduler scheduler;
    QFuture<void> future = scheduler.delay(5000);
    future.cancel();
    ManualScheduler::settle();
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(scheduler.now(), 0);
    EXPECT_EQ(scheduler.pendingDelays(), 0);
}

} // namespace
