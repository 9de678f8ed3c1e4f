#pragma once

#include "ViewModels/OperationFailure.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>

#include <optional>
#include <utility>

// What one service call came to: its value, or the failure that ended it. A call cancelled
// without a value (its service went away) has neither.
template <class T>
struct ServiceAnswer
{
    std::optional<T> value;
    std::optional<OperationFailure> failure;
};

// Awaits a typed call without reading a value it never got (awaiting the typed future itself
// would read the result of a cancelled call and crash).
template <class T>
QCoro::Task<ServiceAnswer<T>> answerOf(QFuture<T> future)
{
    ServiceAnswer<T> answer;
    QFuture<void> done(future);
    QCoro::Task<std::optional<OperationFailure>> failure = failureOf(done);
    answer.failure = co_await std::move(failure);
    if (!answer.failure && !future.isCanceled() && future.resultCount() > 0)
        answer.value = future.result();
    co_return answer;
}
