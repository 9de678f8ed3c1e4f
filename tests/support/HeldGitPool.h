#pragma once

#include "Services/GitThreadPool.h"
#include "support/EventLoop.h"
#include "support/Gate.h"

#include <QtCore/QThreadPool>

// Keeps the git thread pool busy with one blocked job, so that work queued to it meanwhile waits
// until the test opens it. The pool gets its own size back when this goes away.
class HeldGitPool
{
public:
    HeldGitPool() : m_pool(gitThreadPool())
    {
        settleGitWork();
        m_maxThreads = m_pool->maxThreadCount();
        m_pool->setMaxThreadCount(1);
        m_pool->start([waiter = m_gate.waiter()] { waiter.wait(); });
    }
    ~HeldGitPool()
    {
        open();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_maxThreads);
    }
    HeldGitPool(const HeldGitPool &) = delete;
    HeldGitPool &operator=(const HeldGitPool &) = delete;

    // Lets the queued work run, on threads as many as the pool had.
    void open()
    {
        m_gate.open();
        m_pool->setMaxThreadCount(m_maxThreads);
    }

private:
    QThreadPool *m_pool;
    Gate m_gate;
    int m_maxThreads = 0;
};
