/*
 * Runs the application loop beside a single-shot timer that quits it when the guard time is over.
 */
#include "support/GuardedRun.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

std::optional<int> runUntilQuit(std::chrono::seconds guard)
{
    QTimer timer;
    // Needed because quit() ends exec() with 0, just as a normal exit may.
    bool ranOut = false;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&ranOut] {
        ranOut = true;
        QCoreApplication::quit();
    });
    timer.start(guard);
    const int status = QCoreApplication::exec();
    if (ranOut)
        return std::nullopt;
    return status;
}
