#pragma once

#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

// A one-shot gate that blocks hold threads on until the test opens it. It opens itself when it
// goes away, so a failing test never leaves a pool thread blocked for good.
class Gate
{
public:
    Gate() : m_promise(std::make_shared<std::promise<void>>()), m_future(m_promise->get_future().share()) {}
    ~Gate() { open(); }
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    void open()
    {
        std::call_once(m_opened, [this] { m_promise->set_value(); });
    }

    void wait() const { m_future.wait(); }

    // What a block captures (by value) and waits on.
    std::shared_future<void> waiter() const { return m_future; }

    // Guards a test against a hang: false when the gate stayed shut. Never a measure of speed.
    bool waitOpened(std::chrono::seconds limit = std::chrono::seconds(30)) const
    {
        return m_future.wait_for(limit) == std::future_status::ready;
    }

private:
    std::shared_ptr<std::promise<void>> m_promise;
    std::shared_future<void> m_future;
    std::once_flag m_opened;
};

// Whether a future settles (with a value or an error); a guard against a hang, never a measure
// of speed. It waits through a watcher in a local event loop, not a continuation: Qt 6.4 can run
// a continuation twice when the future finishes on another thread while it is being attached.
template <class T>
bool settles(QFuture<T> future, std::chrono::seconds limit = std::chrono::seconds(30))
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A future that finishes after this check still posts its finished event to the watcher.
    if (!future.isFinished())
        loop.exec();
    return future.isFinished();
}
