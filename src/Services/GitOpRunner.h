#pragma once

#include "Models/OperationCancelledError.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>

// Keeps the git operations on one repository path from overlapping, in the order they were
// submitted, while operations on different paths run side by side. Paths are keys exactly as
// given: "/r" and "/r/" are two chains. Safe to call from any thread.
// Copies share the same chains: a continuation keeps a copy to queue its next turn, so it never
// needs the service that made it.
class GitOpRunner
{
public:
    GitOpRunner();
    ~GitOpRunner();
    GitOpRunner(const GitOpRunner &) = default;
    GitOpRunner &operator=(const GitOpRunner &) = default;

    // Runs block on the git thread pool once every operation submitted earlier on repoPath has
    // ended. The future carries the block's value or its exception unchanged; it fails with
    // OperationCancelledError at once (nothing logged or queued) when stop was already requested.
    // A block must never submit to its own path and wait: the two would wait for each other.
    template <class T>
    QFuture<T> serializedExecute(const QString &repoPath, std::function<T()> block,
                                 std::stop_token stop = {});

    // How many paths still have an operation in flight.
    qsizetype busyPathCount() const;

private:
    // Runs one submitted block and returns what hands its outcome to the caller. The runner
    // releases the path in between, so a caller that sees the outcome sees the path released.
    using Operation = std::function<std::function<void()>(quint64 nonce)>;

    // False when stop had been requested: then nothing is logged, numbered or queued.
    bool submit(const QString &repoPath, Operation operation, const std::stop_token &stop);
    static void logEnd(quint64 nonce, bool succeeded);

    struct State;
    std::shared_ptr<State> m_state;
};

template <class T>
QFuture<T> GitOpRunner::serializedExecute(const QString &repoPath, std::function<T()> block,
                                          std::stop_token stop)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();

    Operation operation = [promise, block = std::move(block)](quint64 nonce) -> std::function<void()> {
        try {
            if constexpr (std::is_void_v<T>) {
                block();
                logEnd(nonce, true);
                return [promise] { promise->finish(); };
            } else {
                auto value = std::make_shared<T>(block());
                logEnd(nonce, true);
                return [promise, value] {
                    promise->addResult(std::move(*value));
                    promise->finish();
                };
            }
        } catch (...) {
            logEnd(nonce, false);
            return [promise, error = std::current_exception()] {
                promise->setException(error);
                promise->finish();
            };
        }
    };

    if (!submit(repoPath, std::move(operation), stop)) {
        promise->setException(std::make_exception_ptr(OperationCancelledError()));
        promise->finish();
    }
    return future;
}
