#pragma once

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <type_traits>

// Turns the calling thread's event loop until the future finishes, then returns its value or
// rethrows its error. Unlike waitForFinished() and settles(), it lets queued calls run, so it sees
// futures that finish on a later turn of this loop (the in-memory service's) as well as those
// finished on other threads. The limit only guards against a hang: reaching it fails the test.
template <class T>
T waitForResult(QFuture<T> future, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        guard.start(limit);
        if (!future.isFinished())
            loop.exec();
    }
    if (!future.isFinished()) {
        ADD_FAILURE() << "the future did not finish";
        throw std::runtime_error("the future did not finish");
    }
    if constexpr (std::is_void_v<T>) {
        future.waitForFinished(); // rethrows the error
    } else {
        if (future.isCanceled() && future.resultCount() == 0)
            future.waitForFinished(); // rethrows the error, or nothing when only cancelled
        if (future.resultCount() == 0) {
            ADD_FAILURE() << "the future finished without a value";
            throw std::runtime_error("the future finished without a value");
        }
        return future.result();
    }
}

// The GitServiceError with which the future fails. Success or another kind of error fails the
// test.
template <class T>
GitServiceError waitForGitError(QFuture<T> future, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    try {
        waitForResult(future, limit);
    } catch (const GitServiceError &error) {
        return error;
    } catch (const std::exception &error) {
        ADD_FAILURE() << "the future failed with another error: " << error.what();
        throw;
    }
    ADD_FAILURE() << "the future succeeded instead of failing with a GitServiceError";
    throw std::runtime_error("no GitServiceError");
}

// Whether the future has ended with the cancellation of its operation.
template <class T>
bool endedCancelled(QFuture<T> future)
{
    if (!future.isFinished())
        return false;
    try {
        future.waitForFinished();
    } catch (const OperationCancelledError &) {
        return true;
    }
    return future.isCanceled();
}
