#pragma once

#include <QtCore/QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Watches directories and everything below them with inotify, and calls back once per burst of
// changes, after the changes have been quiet for the debounce interval. The callback runs on the
// watcher's own thread: its owner hops to the GUI thread itself.
//
// The walk that places the watches runs on that thread too, so constructing a watcher over a
// large tree never blocks the caller. In a git directory (one holding HEAD, or named ".git") the
// "objects" folder is not watched and names ending in ".lock" are ignored: every git command that
// locks something creates and removes them, and the rename that ends a lock still counts. In any
// other tree a directory named ".git" is left out; its git directory is watched as its own path.
// A linked worktree's git directory (one holding "commondir") brings in the common git directory
// it names, where the branches, tags and stash of every worktree live; of that one only the refs,
// their logs, the packed refs, the configuration and the HEADs of the worktrees count, never an
// object or another worktree's index.
class FileSystemWatcher
{
public:
    // Starts watching at once. A watcher that cannot start (no inotify) stays inert and never
    // calls back.
    FileSystemWatcher(const QStringList &paths, double debounceInterval, std::function<void()> callback);
    // Stops the watcher.
    virtual ~FileSystemWatcher();
    FileSystemWatcher(const FileSystemWatcher &) = delete;
    FileSystemWatcher &operator=(const FileSystemWatcher &) = delete;

    // Returns once the watcher's thread has ended: no callback runs then and none follows. Never
    // call it from the callback (it would wait for itself). A second call only logs again.
    virtual void stop();

    // Waits until the watches are in place (true), or until the limit passes or the watcher is
    // known never to start (false). The limit only guards against a hang.
    bool waitUntilStarted(std::chrono::milliseconds limit) const;

    // The number of directories watched now.
    long watchedDirectoryCount() const { return m_watchCount.load(); }

protected:
    // An inert watcher that watches nothing, for doubles.
    FileSystemWatcher();

private:
    struct Worker;
    void run();
    void markStarted(bool started);

    std::function<void()> m_callback;
    int m_inotifyFd = -1;
    int m_stopFd = -1;
    std::unique_ptr<Worker> m_worker;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<long> m_watchCount{0};

    mutable std::mutex m_stateMutex;
    mutable std::condition_variable m_stateChanged;
    bool m_started = false;
    bool m_ended = false;

    std::mutex m_stopMutex;
    std::thread m_thread;
};
