#include "Services/GitOpRunner.h"

#include "Services/GitThreadPool.h"
#include "Support/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <deque>
#include <mutex>
#include <vector>

// Shared by every copy of the runner and by the running operations, so the runner may go away
// while blocks still run or wait.
//
// A path is in `paths` while one of its operations runs; what waits behind it is a plain list,
// not a chain of QFuture continuations, so a queued operation holds no thread and nothing
// depends on Qt's continuation machinery.
struct GitOpRunner::State
{
    struct Entry
    {
        quint64 nonce = 0;
        Kind kind = Kind::ordinary;
        Operation operation;
    };

    struct Path
    {
        // The one that runs now.
        quint64 nonce = 0;
        Kind kind = Kind::ordinary;
        std::shared_ptr<std::atomic<bool>> stopped;
        std::deque<Entry> waiting;
    };

    mutable std::mutex mutex;
    QHash<QString, Path> paths;
    quint64 nextNonce = 0;

    // Runs first, then whatever queued up behind it, one after another on this worker thread.
    static void drain(const std::shared_ptr<State> &state, const QString &repoPath, Entry first)
    {
        std::optional<Entry> entry = std::move(first);
        while (entry) {
            const std::function<void()> handOn = entry->operation.run(entry->nonce);
            entry.reset();
            {
                // The path is released before the outcome is handed on: whoever sees the
                // outcome of the last operation sees the path free.
                std::lock_guard lock(state->mutex);
                const auto it = state->paths.find(repoPath);
                if (it->waiting.empty()) {
                    state->paths.erase(it);
                } else {
                    entry = std::move(it->waiting.front());
                    it->waiting.pop_front();
                    it->nonce = entry->nonce;
                    it->kind = entry->kind;
                    it->stopped = entry->operation.stopped;
                }
            }
            try {
                handOn();
            } catch (...) {
                // A next step that throws must not stop the operations queued behind it.
            }
        }
    }

    // Takes the operation out of the queue, when it still waits there, and hands its
    // cancellation on.
    static void withdraw(const std::shared_ptr<State> &state, const QString &repoPath, quint64 nonce)
    {
        std::optional<Entry> taken;
        {
            std::lock_guard lock(state->mutex);
            const auto path = state->paths.find(repoPath);
            if (path == state->paths.end())
                return;
            for (auto it = path->waiting.begin(); it != path->waiting.end(); ++it) {
                if (it->nonce == nonce) {
                    taken = std::move(*it);
                    path->waiting.erase(it);
                    break;
                }
            }
        }
        if (taken)
            handOnWithdrawal(*taken);
    }

    static void handOnWithdrawal(Entry &entry)
    {
        try {
            entry.operation.withdraw(entry.nonce)();
        } catch (...) {
            // As in drain: a next step that throws stops nothing else.
        }
    }

    // Withdraws the operation as soon as its caller is cancelled while it waits. The watch needs
    // the GUI thread's event loop, where the user's cancels come from.
    static void watchWhileQueued(const std::shared_ptr<State> &state, const QString &repoPath, quint64 nonce,
                                 const QFuture<void> &caller)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return;
        // The watches go with the application, even those whose operation never ends.
        static QPointer<QObject> owner;
        if (!owner)
            owner = new QObject(app);
        auto *watcher = new QFutureWatcher<void>(owner);
        QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher,
                         [weak = std::weak_ptr<State>(state), repoPath, nonce] {
                             if (const std::shared_ptr<State> alive = weak.lock())
                                 withdraw(alive, repoPath, nonce);
                         });
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
        watcher->setFuture(caller);
    }
};

GitOpRunner::GitOpRunner() : m_state(std::make_shared<State>()) {}

GitOpRunner::~GitOpRunner() = default;

GitOpRunner GitOpRunner::withKind(Kind kind) const
{
    GitOpRunner handle(*this);
    handle.m_kind = kind;
    return handle;
}

qsizetype GitOpRunner::busyPathCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->paths.size();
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
    State::Entry entry;
    std::vector<State::Entry> withdrawn;
    bool queued = false;
    {
        // Lookup, numbering, the start line and the place in the queue happen in one step, so
        // submissions racing for one path run in the order they took the lock.
        std::lock_guard lock(m_state->mutex);
        if (stop.stop_requested())
            return false;

        entry.nonce = m_state->nextNonce++;
        entry.kind = m_kind;
        entry.operation = std::move(operation);
        Log::git().debug("op=git.execute.start nonce=%llu", entry.nonce);

        const auto busy = m_state->paths.find(repoPath);
        if (busy != m_state->paths.end()) {
            if (m_kind == Kind::local) {
                if (busy->kind == Kind::yielding)
                    busy->stopped->store(true);
                for (auto it = busy->waiting.begin(); it != busy->waiting.end();) {
                    if (it->kind == Kind::yielding) {
                        withdrawn.push_back(std::move(*it));
                        it = busy->waiting.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            busy->waiting.push_back(entry);
            queued = true;
        } else {
            State::Path path;
            path.nonce = entry.nonce;
            path.kind = m_kind;
            path.stopped = entry.operation.stopped;
            m_state->paths.insert(repoPath, std::move(path));
        }
    }
    for (State::Entry &gone : withdrawn)
        State::handOnWithdrawal(gone);
    if (queued) {
        if (entry.operation.caller)
            State::watchWhileQueued(m_state, repoPath, entry.nonce, *entry.operation.caller);
        return true;
    }
    gitThreadPool()->start([state = m_state, repoPath, entry = std::move(entry)] {
        State::drain(state, repoPath, entry);
    });
    return true;
}
