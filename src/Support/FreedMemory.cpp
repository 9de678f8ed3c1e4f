#include "Support/FreedMemory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void FreedMemory::giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void FreedMemory::giveBackSoon(std::int64_t freedBytes)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || freedBytes < worthGivingBack)
        return;
    // Walking large heaps takes a while: never on the thread that asked.
    QMetaObject::invokeMethod(
        app, [] { QThreadPool::globalInstance()->start([] { giveBack(); }); }, Qt::QueuedConnection);
}
