#include "Services/GitOpRunner.h"

#include "Services/GitThreadPool.h"
#include "Support/Log.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QHash>

#include <mutex>

namespace {

struct TailEntry
{
    // Runs the operation; it never fails, whatever its block did.
    QFuture<void> task;
    quint64 nonce = 0;
};

} // namespace

// Shared with the running operations, so a runner may go away while blocks still run.
struct GitOpRunner::State
{
    mutable std::mutex mutex;
    QHash<QString, TailEntry> tails;
    quint64 nextNonce = 0;

    // A later submission that became the path's tail removes the entry itself.
    void finish(const QString &repoPath, quint64 nonce)
    {
        std::lock_guard lock(mutex);
        const auto it = tails.constFind(repoPath);
        if (it != tails.cend() && it->nonce == nonce)
            tails.erase(it);
    }
};

GitOpRunner::GitOpRunner() : m_state(std::make_shared<State>()) {}

GitOpRunner::~GitOpRunner() = default;

qsizetype GitOpRunner::busyPathCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->tails.size();
}

void GitOpRunner::logEnd(quint64 nonce, bool succeeded)
{
    if (succeeded)
        Log::git().debug("op=git.execute.end nonce=%llu status=ok", nonce);
    else
        Log::git().debug("op=git.execute.end nonce=%llu status=error", nonce);
}

bool GitOpRunner::submit(const QString &repoPath, Operation operation, const std::stop_token &stop)
{
    // Lookup, numbering, the start line and the new tail happen in one step, so submissions
    // racing for one path are chained in the order they took the lock.
    std::lock_guard lock(m_state->mutex);
    if (stop.stop_requested())
        return false;

    const quint64 nonce = m_state->nextNonce++;
    Log::git().debug("op=git.execute.start nonce=%llu", nonce);

    auto run = [state = m_state, repoPath, nonce, operation = std::move(operation)] {
        const std::function<void()> complete = operation(nonce);
        state->finish(repoPath, nonce);
        complete();
    };

    // A queued operation is a continuation of its predecessor: it holds no thread while it waits.
    const auto previous = m_state->tails.constFind(repoPath);
    QFuture<void> task = previous != m_state->tails.cend()
        ? QFuture<void>(previous->task).then(gitThreadPool(), std::move(run))
        : QtConcurrent::run(gitThreadPool(), std::move(run));
    m_state->tails.insert(repoPath, TailEntry{std::move(task), nonce});
    return true;
}
