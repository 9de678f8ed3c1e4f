/*
 * Turns exceptions into OperationFailure values, either directly or from an awaited future, so
 * that callers can go on awaiting outside the catch block.
 */
#include "ViewModels/OperationFailure.h"

#include "Support/ErrorDescription.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"

OperationFailure OperationFailure::from(const std::exception &error)
{
    return OperationFailure{errorDescription(error), ::logSafeDescription(error), toastErrorText(error)};
}

// Exceptions not derived from std::exception still reach the awaiting caller.
QCoro::Task<std::optional<OperationFailure>> failureOf(QFuture<void> future)
{
    try {
        co_await future;
    } catch (const std::exception &error) {
        co_return OperationFailure::from(error);
    }
    co_return std::nullopt;
}
