#include "Services/GitOpRunner.h"

#include "Services/GitThreadPool.h"
#include "Support/Log.h"

#include <QtCore/QHash>
#include <QtCore/QThreadPool>

#include <deque>
#include <mutex>

namespace {

// A submitted operation with its number: runs the block, returns what hands the outcome on.
using Job = std::function<std::function<void()>()>;

} // namespace

// Shared by every copy of the runner and by the running operations, so the runner may go away
// while blocks still run or wait.
//
// A path is in `waiting` while one of its operations runs; what waits behind it is a plain list,
// not a chain of QFuture continuations, so a queued operation holds no thread and nothing
// depends on Qt's continuation machinery.
struct GitOpRunner::State
{
    mutable std::mutex mutex;
    QHash<QString, std::deque<Job>> waiting;
    quint64 nextNonce = 0;

    // Runs first, then whatever queued up behind it, one after another on this worker thread.
    static void drain(const std::shared_ptr<State> &state, const QString &repoPath, Job first)
    {
        Job job = std::move(first);
        while (job) {
            const std::function<void()> handOn = job();
            Job next;
            {
                // The path is released before the outcome is handed on: whoever sees the
                // outcome of the last operation sees the path free.
                std::lock_guard lock(state->mutex);
                const auto it = state->waiting.find(repoPath);
                if (it->empty()) {
                    state->waiting.erase(it);
                } else {
                    next = std::move(it->front());
                    it->pop_front();
                }
            }
            try {
                handOn();
            } catch (...) {
                // A next step that throws must not stop the operations queued behind it.
            }
            job = std::move(next);
        }
    }
};

GitOpRunner::GitOpRunner() : m_state(std::make_shared<State>()) {}

GitOpRunner::~GitOpRunner() = default;

qsizetype GitOpRunner::busyPathCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->waiting.size();
}

void GitOpRunner::logEnd(quint64 nonce, bool succeeded)
{
    if (succeeded)
        Log::git().debug("op=git.execute.end nonce=%llu status=ok", nonce);
    else
        Log::git().debug("op=git.execute.end nonce=%llu status=error", nonce);
}

bool GitOpRunner::submit(const QString &repoPath, Operation operation, const std::stop_token &stop) const
{
    Job job;
    {
        // Lookup, numbering, the start line and the place in the queue happen in one step, so
        // submissions racing for one path run in the order they took the lock.
        std::lock_guard lock(m_state->mutex);
        if (stop.stop_requested())
            return false;

        const quint64 nonce = m_state->nextNonce++;
        Log::git().debug("op=git.execute.start nonce=%llu", nonce);
        job = [operation = std::move(operation), nonce] { return operation(nonce); };

        const auto busy = m_state->waiting.find(repoPath);
        if (busy != m_state->waiting.end()) {
            busy->push_back(std::move(job));
            return true;
        }
        m_state->waiting.insert(repoPath, {});
    }
    gitThreadPool()->start([state = m_state, repoPath, job = std::move(job)] {
        State::drain(state, repoPath, job);
    });
    return true;
}
