#pragma once

#include "Models/OperationCancelledError.h"
#include "ViewModels/OperationFailure.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtCore/QFuture>

#include <exception>
#include <optional>
#include <utility>

// The value of a call that hands back none: present once the call has completed.
struct ServiceDone
{
};

// What one service call came to: its value, or the failure that ended it. A call cancelled
// without a value (its service went away) has neither.
template <class T>
struct ServiceAnswer
{
    std::optional<T> value;
    std::optional<OperationFailure> failure;
    // The error itself, for callers that tell one kind of failure from another.
    std::exception_ptr error;

    bool cancelled() const { return !value && !failure; }
    void rethrow() const
    {
        if (error)
            std::rethrow_exception(error);
    }
    // The value, or the call's error thrown again; a call cancelled without a value throws
    // OperationCancelledError.
    const T &valueOrThrow() const
    {
        rethrow();
        if (!value)
            throw OperationCancelledError();
        return *value;
    }
};

namespace ServiceAnswerDetail {

// Waits for the call to end and keeps its error; a coroutine cannot await inside a catch block.
template <class T>
QCoro::Task<> settle(QFuture<void> done, ServiceAnswer<T> &answer)
{
    try {
        co_await done;
    } catch (const std::exception &error) {
        answer.failure = OperationFailure::from(error);
        answer.error = std::current_exception();
    }
}

} // namespace ServiceAnswerDetail

// The one way to wait on a service call. Awaiting a typed future itself would read the result
// of a call cancelled without one, and crash before any guard after the wait could run.
template <class T>
QCoro::Task<ServiceAnswer<T>> answerOf(QFuture<T> future)
{
    ServiceAnswer<T> answer;
    co_await ServiceAnswerDetail::settle(QFuture<void>(future), answer);
    if (!answer.failure && !future.isCanceled() && future.resultCount() > 0)
        answer.value = future.result();
    co_return answer;
}

inline QCoro::Task<ServiceAnswer<ServiceDone>> answerOf(QFuture<void> future)
{
    ServiceAnswer<ServiceDone> answer;
    co_await ServiceAnswerDetail::settle(future, answer);
    if (!answer.failure && !future.isCanceled())
        answer.value = ServiceDone{};
    co_return answer;
}
