#pragma once

#include "ViewModels/ToastItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class Scheduler;

// The queue of toasts of one window: at most five, oldest first. An identical message of the same
// kind within a second of the newest toast only raises that toast's repeat count. Each toast leaves
// by itself, its duration after it was made; nothing else removes one. GUI thread only.
class ToastManager : public QObject
{
    Q_OBJECT

public:
    // The scheduler must outlive the manager.
    explicit ToastManager(Scheduler &scheduler, QObject *parent = nullptr);

    const QList<ToastItem> &toasts() const { return m_toasts; }
    int maxVisible() const { return kMaxVisible; }
    // Seconds.
    double dedupWindow() const { return kDedupWindowMilliseconds / 1000.0; }

    // duration in seconds; callers pass toastDuration(type).
    void show(const QString &message, ToastType type, double duration);
    // Removes every toast with the given toast's id.
    void remove(const ToastItem &toast);

Q_SIGNALS:
    // After every change of the list, a raised repeat count included.
    void toastsChanged();

private:
    void removeId(const QUuid &id);

    static constexpr int kMaxVisible = 5;
    static constexpr qint64 kDedupWindowMilliseconds = 1000;

    Scheduler &m_scheduler;
    QList<ToastItem> m_toasts;
};
