/*
 * Builds one process-wide thread pool on first use and hands each caller the same pointer.
 */
#include "Services/GitThreadPool.h"

#include <QtCore/QThreadPool>

using namespace Qt::StringLiterals;

namespace {

struct GitPool : QThreadPool
{
    GitPool()
    {
        setObjectName(u"git"_s);
        setMaxThreadCount(64);
    }
};

Q_GLOBAL_STATIC(GitPool, pool)

} // namespace

QThreadPool *gitThreadPool()
{
    return pool();
}
