#pragma once

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The service call of a command that the user may stop from the toolbar. The command hands its
// future over as it starts the call; cancelling it ends the call's git, and the call then
// finishes as cancelled. A cancel that comes before the call is kept and applied to it. Lives
// on the GUI thread.
class RunningCall
{
public:
    void hold(QFuture<void> future);
    // Does nothing once the call has become unstoppable.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // From now on the call cannot be cut short (its merge has started): `withdraw`, given by
    // whoever offers its cancel, takes that offer away; it is called at once when the call has
    // already become so.
    void whenUnstoppable(std::function<void()> withdraw);
    void becomeUnstoppable();
    // Its future is held and has finished.
    bool hasEnded() const { return m_future && m_future->isFinished(); }

    // For a finished call: rethrows its error; a call that was cancelled, and so carries none,
    // throws OperationCancelledError.
    static void rethrowOutcome(QFuture<void> finished);

private:
    std::optional<QFuture<void>> m_future;
    bool m_cancelled = false;
    bool m_unstoppable = false;
    std::vector<std::function<void()>> m_withdraws;
};

// The calls that one owner waits for (a tab's pushes and fetches), ended together when the owner
// goes: cancelling ends every call still running and every call added afterwards. Keeps no call
// alive and forgets the ended ones. Lives on the GUI thread.
class RunningCalls
{
public:
    void add(const std::shared_ptr<RunningCall> &call);
    void add(QFuture<void> future);
    // Returns how many of the calls had not ended yet.
    qsizetype cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    std::vector<std::weak_ptr<RunningCall>> m_calls;
    QList<QFuture<void>> m_futures;
    bool m_cancelled = false;
};
