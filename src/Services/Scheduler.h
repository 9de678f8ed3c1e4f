#pragma once

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

// The one source of time for timed behaviour (toast lifetimes, the toolbar's delays, auto-fetch),
// so tests run it in virtual time. now() is monotonic: a change of the system clock never moves
// it. Lives on the GUI thread; delays finish there.
class Scheduler : public QObject
{
    Q_OBJECT

public:
    explicit Scheduler(QObject *parent = nullptr);
    ~Scheduler() override;

    // Milliseconds since some fixed point in the past.
    virtual qint64 now() const;

    // Finishes after `milliseconds` (none or fewer: on the next turn of the event loop). Cancelling
    // the future ends the wait at once; it then finishes as cancelled, without an error, and an
    // awaiting coroutine resumes. A scheduler destroyed first ends its waits the same way.
    virtual QFuture<void> delay(qint64 milliseconds);
};
