#include "Services/GitOpRunner.h"

#include "Services/GitThreadPool.h"
#include "Support/Log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

// Shared by every copy of the runner and by the running operations, so the runner may go away
// while blocks still run or wait.
//
// A path is in `paths` while one of its operations has not ended. What waits is a plain list,
// not a chain of QFuture continuations, so a waiting operation holds no thread and nothing
// depends on Qt's continuation machinery.
struct GitOpRunner::State
{
    struct Entry
    {
        quint64 nonce = 0;
        Kind kind = Kind::ordinary;
        std::shared_ptr<Operation> operation;
        bool running = false;
    };

    // One to start: its number and what it runs.
    struct Start
    {
        quint64 nonce = 0;
        std::shared_ptr<Operation> operation;
    };

    struct Path
    {
        // Every operation that has not ended, running or waiting, in the order of submission.
        std::deque<Entry> entries;
    };

    mutable std::mutex mutex;
    QHash<QString, Path> paths;
    quint64 nextNonce = 0;

    static bool holdsQueue(Kind kind) { return kind == Kind::ordinary || kind == Kind::both; }
    static bool holdsRemoteLane(Kind kind) { return kind != Kind::ordinary && kind != Kind::beside; }

    // Marks as running, and returns, every waiting operation that may start now: none of the
    // operations before it holds its queue, and for one that reaches a remote, none holds the
    // remote lane either. A waiting operation holds its lanes too, so the order of submission
    // stays the order of starting on each lane. Under the lock.
    static std::vector<Start> startable(Path &path)
    {
        std::vector<Start> ready;
        bool queueHeld = false;
        bool remoteLaneHeld = false;
        for (Entry &entry : path.entries) {
            const bool blocked = entry.kind != Kind::beside
                                 && (queueHeld || (holdsRemoteLane(entry.kind) && remoteLaneHeld));
            if (!entry.running && !blocked) {
                entry.running = true;
                ready.push_back({entry.nonce, entry.operation});
            }
            queueHeld = queueHeld || holdsQueue(entry.kind);
            remoteLaneHeld = remoteLaneHeld || holdsRemoteLane(entry.kind);
        }
        return ready;
    }

    static void startOnPool(const std::shared_ptr<State> &state, const QString &repoPath, Start start)
    {
        gitThreadPool()->start([state, repoPath, start = std::move(start)] { drain(state, repoPath, start); });
    }

    // Runs first, then, one after another on this worker thread, an operation that its end lets
    // start; any others that its end lets start go to threads of their own.
    static void drain(const std::shared_ptr<State> &state, const QString &repoPath, Start first)
    {
        std::optional<Start> current = std::move(first);
        while (current) {
            const std::function<void()> handOn = current->operation->run(current->nonce);
            std::vector<Start> ready;
            {
                // The path is released before the outcome is handed on: whoever sees the
                // outcome of the last operation sees the path free.
                std::lock_guard lock(state->mutex);
                const auto it = state->paths.find(repoPath);
                std::deque<Entry> &entries = it->entries;
                const quint64 nonce = current->nonce;
                entries.erase(std::find_if(entries.begin(), entries.end(),
                                           [nonce](const Entry &entry) { return entry.nonce == nonce; }));
                if (entries.empty())
                    state->paths.erase(it);
                else
                    ready = startable(*it);
            }
            current.reset();
            try {
                handOn();
            } catch (...) {
                // A next step that throws must not stop the operations queued behind it.
            }
            if (!ready.empty()) {
                for (std::size_t i = 1; i < ready.size(); ++i)
                    startOnPool(state, repoPath, std::move(ready[i]));
                current = std::move(ready.front());
            }
        }
    }

    // Takes the operation out of the list, when it still waits there, hands its cancellation on
    // and starts what no longer waits for it.
    static void withdraw(const std::shared_ptr<State> &state, const QString &repoPath, quint64 nonce)
    {
        std::optional<Entry> taken;
        std::vector<Start> ready;
        {
            std::lock_guard lock(state->mutex);
            const auto path = state->paths.find(repoPath);
            if (path == state->paths.end())
                return;
            for (auto it = path->entries.begin(); it != path->entries.end(); ++it) {
                if (it->nonce == nonce && !it->running) {
                    taken = std::move(*it);
                    path->entries.erase(it);
                    break;
                }
            }
            if (!taken)
                return;
            ready = startable(*path);
        }
        handOnWithdrawal(*taken);
        for (Start &start : ready)
            startOnPool(state, repoPath, std::move(start));
    }

    static void handOnWithdrawal(const Entry &entry)
    {
        try {
            entry.operation->withdraw(entry.nonce)();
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
    std::vector<State::Start> ready;
    {
        // Lookup, numbering, the start line and the place in the list happen in one step, so
        // submissions racing for one path run in the order they took the lock.
        std::lock_guard lock(m_state->mutex);
        if (stop.stop_requested())
            return false;

        entry.nonce = m_state->nextNonce++;
        entry.kind = m_kind;
        entry.operation = std::make_shared<Operation>(std::move(operation));
        Log::git().debug("op=git.execute.start nonce=%llu", entry.nonce);

        State::Path &path = m_state->paths[repoPath];
        if (m_kind == Kind::both || m_kind == Kind::remoteSetting) {
            for (auto it = path.entries.begin(); it != path.entries.end();) {
                if (it->kind != Kind::yielding) {
                    ++it;
                } else if (it->running) {
                    it->operation->stopped->store(true);
                    ++it;
                } else {
                    withdrawn.push_back(std::move(*it));
                    it = path.entries.erase(it);
                }
            }
        }
        path.entries.push_back(entry);
        ready = State::startable(path);
    }
    for (const State::Entry &gone : withdrawn)
        State::handOnWithdrawal(gone);
    const bool startsNow = std::any_of(ready.begin(), ready.end(),
                                       [&entry](const State::Start &start) { return start.nonce == entry.nonce; });
    if (!startsNow && entry.operation->caller)
        State::watchWhileQueued(m_state, repoPath, entry.nonce, *entry.operation->caller);
    for (State::Start &start : ready)
        State::startOnPool(m_state, repoPath, std::move(start));
    return true;
}
