#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <exception>
#include <optional>

// A failed step of a view model: the text the user reads and the copy that may be logged.
struct OperationFailure
{
    QString description;
    QString logSafeDescription;
    // The description as a toast shows it (toastErrorText): a token in a remote URL never
    // reaches the screen.
    QString toastText;

    static OperationFailure from(const std::exception &error);
};

// Awaits a service call and hands back its failure, if any, as a value: a coroutine cannot await
// inside a catch block, and the handling of a failure often awaits.
QCoro::Task<std::optional<OperationFailure>> failureOf(QFuture<void> future);
