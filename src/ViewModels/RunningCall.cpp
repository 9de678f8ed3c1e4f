#include "ViewModels/RunningCall.h"

#include "Models/OperationCancelledError.h"

void RunningCall::hold(QFuture<void> future)
{
    m_future = future;
    if (m_cancelled)
        m_future->cancel();
}

void RunningCall::cancel()
{
    m_cancelled = true;
    if (m_future)
        m_future->cancel();
}

void RunningCall::rethrowOutcome(QFuture<void> finished)
{
    if (finished.isCanceled())
        throw OperationCancelledError();
    finished.waitForFinished();
}
