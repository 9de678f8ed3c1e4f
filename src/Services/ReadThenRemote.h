#pragma once

#include "Models/OperationCancelledError.h"
#include "Services/GitExecutorProtocol.h"
#include "Services/GitOpRunner.h"

#include <QtCore/QFuture>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Queues an operation that talks to a remote as two steps under one future: `read`, at the
// operation's place among the repository's local work, so that work asked for later cannot change
// what it reads; then, on the remote lane of `remote`, `act` with what it read (or the read's
// error). Cancelling the future withdraws or stops both.
template <class Plan, class T>
QFuture<T> queueReadThenRemote(const GitOpRunner &local, const GitOpRunner &remote,
                               std::shared_ptr<GitExecutorProtocol> executor, const QString &repoPath,
                               std::function<Plan(GitExecutorProtocol &)> read,
                               std::function<T(GitExecutorProtocol &, const Plan &)> act)
{
    auto promise = GitOpRunner::startedPromise<T>();
    QFuture<T> future = promise->future();
    // Written by the read, read by the act: the act starts only after the read has ended.
    struct Planned
    {
        std::optional<Plan> plan;
        std::exception_ptr error;
    };
    auto planned = std::make_shared<Planned>();
    // The read's outcome is kept inside its turn: the runner lets the act start before a next
    // step would run.
    local.serializedExecuteThen<void>(
        repoPath,
        [executor, read = std::move(read), planned] {
            try {
                planned->plan.emplace(read(*executor));
            } catch (...) {
                planned->error = std::current_exception();
            }
        },
        [](GitOpRunner::Outcome<void>) {}, {}, QFuture<void>(future));
    remote.serializedExecuteThen<T>(
        repoPath,
        [executor, act = std::move(act), planned]() -> T {
            if (planned->error)
                std::rethrow_exception(planned->error);
            // The read was withdrawn or skipped: its caller cancelled.
            if (!planned->plan)
                throw OperationCancelledError();
            return act(*executor, *planned->plan);
        },
        [promise](GitOpRunner::Outcome<T> outcome) { GitOpRunner::settle(*promise, std::move(outcome)); }, {},
        QFuture<void>(future));
    return future;
}
