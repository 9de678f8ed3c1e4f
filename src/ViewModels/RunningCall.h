#pragma once

#include <QtCore/QFuture>

#include <optional>

// The service call of a command that the user may stop from the toolbar. The command hands its
// future over as it starts the call; cancelling it ends the call's git, and the call then
// finishes as cancelled. A cancel that comes before the call is kept and applied to it. Lives
// on the GUI thread.
class RunningCall
{
public:
    void hold(QFuture<void> future);
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // For a finished call: rethrows its error; a call that was cancelled, and so carries none,
    // throws OperationCancelledError.
    static void rethrowOutcome(QFuture<void> finished);

private:
    std::optional<QFuture<void>> m_future;
    bool m_cancelled = false;
};
