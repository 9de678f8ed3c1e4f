#include "support/ManualAnimationDriver.h"

#include <QtCore/QCoreApplication>

ManualAnimationDriver::ManualAnimationDriver() { install(); }

ManualAnimationDriver::~ManualAnimationDriver() { uninstall(); }

void ManualAnimationDriver::advanceBy(qint64 milliseconds)
{
    // Animations start their timers through queued calls.
    QCoreApplication::sendPostedEvents();
    // In steps, so an animation that starts or ends on the way sees the frames it would see.
    const qint64 step = 16;
    for (qint64 done = 0; done < milliseconds;) {
        const qint64 next = qMin(step, milliseconds - done);
        m_elapsed += next;
        done += next;
        advanceAnimation();
        QCoreApplication::sendPostedEvents();
    }
}
