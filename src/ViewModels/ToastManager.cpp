#include "ViewModels/ToastManager.h"

#include "Services/Scheduler.h"

#include <QtCore/QFutureWatcher>

#include <cmath>

ToastManager::ToastManager(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

void ToastManager::show(const QString &message, ToastType type, double duration)
{
    const qint64 now = m_scheduler.now();
    // Only the newest toast absorbs a repeat; the window is strict and measured on the monotonic
    // clock, so a change of the system clock neither merges nor splits toasts.
    if (!m_toasts.isEmpty()) {
        ToastItem &newest = m_toasts.last();
        if (newest.message == message && newest.type == type && now - newest.createdAt < kDedupWindowMilliseconds) {
            ++newest.repeatCount;
            Q_EMIT toastsChanged();
            return;
        }
    }

    const ToastItem toast{QUuid::createUuid(), type, message, 0, now};
    if (m_toasts.size() >= kMaxVisible)
        m_toasts.removeFirst();
    m_toasts.append(toast);
    Q_EMIT toastsChanged();

    // Nothing cancels the dismissal. The watcher belongs to the manager, so a manager that goes
    // first takes its pending dismissals with it.
    // A duration that is no number leaves at once; one beyond a year waits a year.
    const double seconds = std::isnan(duration) ? 0.0 : qBound(0.0, duration, 365.0 * 24 * 3600);
    const qint64 milliseconds = qint64(std::llround(seconds * 1000));
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id = toast.id] {
        watcher->deleteLater();
        removeId(id);
    });
    watcher->setFuture(m_scheduler.delay(milliseconds));
}

void ToastManager::remove(const ToastItem &toast) { removeId(toast.id); }

void ToastManager::removeId(const QUuid &id)
{
    const qsizetype removed = m_toasts.removeIf([&id](const ToastItem &toast) { return toast.id == id; });
    if (removed > 0)
        Q_EMIT toastsChanged();
}
