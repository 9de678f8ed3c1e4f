#pragma once

#include "Models/OperationCancelledError.h"
#include "Services/RunCancellation.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>

// Keeps the git operations on one repository path from overlapping, in the order they were
// submitted, while operations on different paths run side by side. Paths are keys exactly as
// given: "/r" and "/r/" are two chains. Safe to call from any thread.
//
// A path has two lanes: its queue, where reads and local changes run one after another, and its
// remote lane, where fetches and pushes run one after another. An operation starts only once
// everything submitted before it on the lanes it waits for has ended; a fetch or push waits for
// everything submitted before it, but nothing on the queue waits for it. So a remote that never
// answers holds up only the fetches and pushes of its repository. A read of the beside kind
// neither waits nor is waited for.
//
// A copy is a handle on the same chains, so a block or a later step can queue more work without
// the object (or the service) that made it.
//
// Futures of the runner are finished on a worker thread. Wait for them with co_await, a
// QFutureWatcher, result() or waitForFinished(), never with QFuture::then: Qt 6.4 can run such a
// continuation twice when the future finishes while it is being attached, which crashes. To
// chain work, use the forms below that take a promise or a next step.
class GitOpRunner
{
public:
    // How an operation stands to the others on its path.
    enum class Kind {
        // Reads and local changes: the queue.
        ordinary,
        // Talks to a remote and writes only objects and remote-tracking refs (fetch, push): the
        // remote lane. It starts after everything submitted before it; work on the queue
        // submitted after it does not wait for it.
        remote,
        // A remote operation nobody waits for (the periodic fetch). An operation of both lanes
        // submitted after it stops its git while it runs, and withdraws it while it waits; either
        // way it ends with OperationCancelledError.
        yielding,
        // Both lanes at once (a pull in one call: it fetches and changes the working tree): waits
        // for everything before it, and everything after it waits for it.
        both,
        // A long read that changes nothing (a commit search): starts at once, beside both lanes,
        // and nothing waits for it. Its caller ends it by cancelling its future.
        beside,
        // Changes what a fetch reads and writes (a remote added or removed), or a fetch someone
        // waits for (a pull's): on the remote lane, so it waits for the fetches and pushes before
        // it while local work goes on; and, as an operation of both lanes does, it stops a
        // yielding one instead of waiting for it.
        remoteSetting,
    };

    // How an operation ended: its value, or the exception its block threw.
    template <class T>
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };

    GitOpRunner();
    ~GitOpRunner();
    GitOpRunner(const GitOpRunner &) = default;
    GitOpRunner &operator=(const GitOpRunner &) = default;

    // A handle on the same chains whose submissions are of the given kind.
    GitOpRunner withKind(Kind kind) const;

    // Runs block on the git thread pool once every operation submitted earlier on repoPath that
    // it waits for (by the kinds above) has ended. The future carries the block's value or its exception unchanged; it fails with
    // OperationCancelledError at once (nothing logged or queued) when stop was already requested.
    // A block must never submit to its own path and wait: the two may wait for each other.
    template <class T>
    QFuture<T> serializedExecute(const QString &repoPath, std::function<T()> block,
                                 std::stop_token stop = {}) const;

    // The same, with the outcome handed to a promise the caller made and started, so that the
    // caller's future can cover work done before the operation was queued.
    template <class T>
    void serializedExecuteInto(const QString &repoPath, std::function<T()> block,
                               std::shared_ptr<QPromise<T>> promise, std::stop_token stop = {}) const;

    // The same, with the outcome handed to next once the operation has left the path (on the
    // worker thread, or at once with the cancellation). next may queue further work, on any path.
    // Cancelling `caller`, when given, ends the operation with OperationCancelledError: while it
    // waits for its turn it leaves the queue at once (when it was submitted on the GUI thread;
    // otherwise it is skipped at its turn), and while its git runs that git is ended. The forms
    // with a promise watch the promise's future.
    template <class T>
    void serializedExecuteThen(const QString &repoPath, std::function<T()> block,
                               std::function<void(Outcome<T>)> next, std::stop_token stop = {},
                               std::optional<QFuture<void>> caller = {}) const;

    // A promise that has started, for serializedExecuteInto.
    template <class T>
    static std::shared_ptr<QPromise<T>> startedPromise();

    // Finishes promise with the outcome's value or error.
    template <class T>
    static void settle(QPromise<T> &promise, Outcome<T> outcome);

    // How many paths still have an operation in flight.
    qsizetype busyPathCount() const;

private:
    struct Operation
    {
        // Runs the block and returns what hands its outcome on. The runner releases the path in
        // between, so whoever sees the outcome sees the path released.
        std::function<std::function<void()>(quint64 nonce)> run;
        // Instead of run, for an operation taken out of the queue: what hands the cancellation on.
        std::function<std::function<void()>(quint64 nonce)> withdraw;
        // Raised when an operation of both lanes stops it; run's git asks it.
        std::shared_ptr<std::atomic<bool>> stopped;
        std::optional<QFuture<void>> caller;
    };

    // False when stop had been requested: then nothing is logged, numbered or queued.
    bool submit(const QString &repoPath, Operation operation, const std::stop_token &stop) const;
    static void logEnd(quint64 nonce, bool succeeded);

    struct State;
    std::shared_ptr<State> m_state;
    Kind m_kind = Kind::ordinary;
};

template <>
struct GitOpRunner::Outcome<void>
{
    std::exception_ptr error;
};

template <class T>
std::shared_ptr<QPromise<T>> GitOpRunner::startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <class T>
void GitOpRunner::settle(QPromise<T> &promise, Outcome<T> outcome)
{
    if (outcome.error) {
        promise.setException(outcome.error);
    } else if constexpr (!std::is_void_v<T>) {
        promise.addResult(std::move(*outcome.value));
    }
    promise.finish();
}

template <class T>
void GitOpRunner::serializedExecuteThen(const QString &repoPath, std::function<T()> block,
                                        std::function<void(Outcome<T>)> next,
                                        std::stop_token stop, std::optional<QFuture<void>> caller) const
{
    Operation operation;
    operation.stopped = std::make_shared<std::atomic<bool>>(false);
    operation.caller = caller;
    operation.run = [block = std::move(block), next, caller,
                     stopped = operation.stopped](quint64 nonce) -> std::function<void()> {
        auto outcome = std::make_shared<Outcome<T>>();
        const RunCancellation::Scope scope(
            [caller, stopped] { return stopped->load() || (caller && caller->isCanceled()); });
        try {
            // Cancelled while it waited for its turn: the queue moves on without it.
            if (RunCancellation::requested())
                throw OperationCancelledError();
            if constexpr (std::is_void_v<T>)
                block();
            else
                outcome->value.emplace(block());
            logEnd(nonce, true);
        } catch (...) {
            outcome->error = std::current_exception();
            logEnd(nonce, false);
        }
        return [next, outcome] { next(std::move(*outcome)); };
    };
    operation.withdraw = [next](quint64 nonce) -> std::function<void()> {
        logEnd(nonce, false);
        return [next] {
            Outcome<T> cancelled;
            cancelled.error = std::make_exception_ptr(OperationCancelledError());
            next(std::move(cancelled));
        };
    };

    if (!submit(repoPath, std::move(operation), stop)) {
        Outcome<T> cancelled;
        cancelled.error = std::make_exception_ptr(OperationCancelledError());
        next(std::move(cancelled));
    }
}

template <class T>
void GitOpRunner::serializedExecuteInto(const QString &repoPath, std::function<T()> block,
                                        std::shared_ptr<QPromise<T>> promise,
                                        std::stop_token stop) const
{
    serializedExecuteThen<T>(
        repoPath, std::move(block),
        [promise](Outcome<T> outcome) { settle(*promise, std::move(outcome)); }, std::move(stop),
        QFuture<void>(promise->future()));
}

template <class T>
QFuture<T> GitOpRunner::serializedExecute(const QString &repoPath, std::function<T()> block,
                                          std::stop_token stop) const
{
    auto promise = startedPromise<T>();
    QFuture<T> future = promise->future();
    serializedExecuteInto<T>(repoPath, std::move(block), std::move(promise), std::move(stop));
    return future;
}
