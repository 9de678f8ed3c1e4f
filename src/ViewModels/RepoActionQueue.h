#pragma once

#include "ViewModels/OperationFailure.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The order of what the user asks of one repository. An action takes its turn before it reads
// what it decides on, and keeps it until its last local step (git or the file system) has ended:
// so two actions pressed one after the other take effect in that order, each whole, and each
// decides on what git has when its turn comes. A step that talks to a remote is only handed to
// the service in the turn; the runner's remote lane orders it from there, so a remote that does
// not answer holds up no later local work.
//
// GUI thread only. One queue per repository (RepoEntry::path, its real top folder), shared.
class RepoActionQueue : public std::enable_shared_from_this<RepoActionQueue>
{
public:
    // Held by an action while it runs; the next action's turn comes when it is released or
    // destroyed.
    class Turn
    {
    public:
        Turn() = default;
        explicit Turn(std::shared_ptr<RepoActionQueue> queue) : m_queue(std::move(queue)) {}
        Turn(Turn &&other) noexcept : m_queue(std::move(other.m_queue)) {}
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { release(); }

        void release();
        bool isHeld() const { return m_queue != nullptr; }

    private:
        std::shared_ptr<RepoActionQueue> m_queue;
    };

    class TurnAwaiter
    {
    public:
        explicit TurnAwaiter(std::shared_ptr<RepoActionQueue> queue) : m_queue(std::move(queue)) {}
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> waiter);
        Turn await_resume() { return Turn(m_queue); }

    private:
        std::shared_ptr<RepoActionQueue> m_queue;
    };

    // Held by a pull from the turn that hands its fetch on until its merge has ended. A push asked
    // for meanwhile publishes what that merge makes: it waits for it (afterPulls), though local
    // actions never wait for the pull's remote.
    class PullHold
    {
    public:
        PullHold() = default;
        PullHold(std::shared_ptr<RepoActionQueue> queue, quint64 number) : m_queue(std::move(queue)), m_number(number) {}
        PullHold(PullHold &&other) noexcept : m_queue(std::move(other.m_queue)), m_number(other.m_number) {}
        PullHold &operator=(PullHold &&) = delete;
        PullHold(const PullHold &) = delete;
        PullHold &operator=(const PullHold &) = delete;
        ~PullHold() { release(); }

        void release();

    private:
        std::shared_ptr<RepoActionQueue> m_queue;
        quint64 m_number = 0;
    };

    // The queue of the repository at the path (as RepoEntry::path gives it), made on first use
    // and shared while anyone holds it.
    static std::shared_ptr<RepoActionQueue> of(const QString &repoPath);

    // co_await turn() resumes with the turn once every turn asked for before has been released:
    // at once when none is held or waiting.
    TurnAwaiter turn() { return TurnAwaiter(shared_from_this()); }

    // An action of one step: `start` is called in its turn, and the turn ends with the step. The
    // step is taken whether or not its asker is still there; it was asked for.
    QCoro::Task<std::optional<OperationFailure>> runStep(std::function<QFuture<void>()> start);

    PullHold holdForPull();
    // Resumes once every pull held before this call has released its hold: at once when none.
    QCoro::Task<> afterPulls();

    // A turn is held, or asked for.
    bool isBusy() const { return m_held; }
    qsizetype waitingCount() const { return qsizetype(m_waiting.size()); }

    RepoActionQueue() = default;
    RepoActionQueue(const RepoActionQueue &) = delete;
    RepoActionQueue &operator=(const RepoActionQueue &) = delete;

private:
    void pass();
    bool pullsOpenBefore(quint64 number) const;

    class PullsAwaiter
    {
    public:
        explicit PullsAwaiter(RepoActionQueue &queue) : m_queue(queue) {}
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { m_queue.m_pullWaiters.push_back(waiter); }
        void await_resume() const {}

    private:
        RepoActionQueue &m_queue;
    };

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    quint64 m_nextPull = 0;
    std::set<quint64> m_openPulls;
    std::vector<std::coroutine_handle<>> m_pullWaiters;
};
