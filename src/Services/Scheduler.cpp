#include "Services/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPromise>
#include <QtCore/QTimer>

#include <limits>
#include <memory>

namespace {

// QTimer takes an int of milliseconds; longer waits run as several steps.
constexpr qint64 kLongestStep = std::numeric_limits<int>::max();

const QElapsedTimer &monotonicClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

} // namespace

Scheduler::Scheduler(QObject *parent) : QObject(parent)
{
    monotonicClock();
}

Scheduler::~Scheduler() = default;

qint64 Scheduler::now() const { return monotonicClock().elapsed(); }

QFuture<void> Scheduler::delay(qint64 milliseconds)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();

    // The timer is the wait's owner: it goes when the wait ends or with the scheduler, and with it
    // the last reference to the promise, whose destructor finishes it as cancelled.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    auto remaining = std::make_shared<qint64>(qMax<qint64>(0, milliseconds));
    auto finish = [promise, timer] {
        if (!promise->future().isFinished())
            promise->finish();
        timer->stop();
        timer->deleteLater();
    };
    auto step = [timer, remaining] {
        const qint64 next = qMin(*remaining, kLongestStep);
        *remaining -= next;
        timer->start(int(next));
    };
    connect(timer, &QTimer::timeout, timer, [remaining, step, finish] {
        if (*remaining > 0)
            step();
        else
            finish();
    });
    auto *watcher = new QFutureWatcher<void>(timer);
    connect(watcher, &QFutureWatcherBase::canceled, timer, finish);
    watcher->setFuture(future);
    step();
    return future;
}
