#include "support/EventLoop.h"

#include "Services/GitThreadPool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

bool serveEventsUntil(const std::function<bool()> &done, std::chrono::seconds guard)
{
    const QDeadlineTimer deadline(guard);
    // Wakes the loop now and then, so that the guard and conditions that change on other
    // threads without an event are looked at again.
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settleGitWork()
{
    // An answer served on this thread can start the next step of a chain: go round until a
    // round starts nothing new.
    for (int round = 0; round < 50; ++round) {
        gitThreadPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (gitThreadPool()->activeThreadCount() == 0)
            return;
    }
}
