#include "Services/FileSystemWatcher.h"

#include "Services/Debouncer.h"
#include "Support/Log.h"

#include <QtCore/QFile>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM
    | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool isDirectory(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A git directory holds HEAD and an object store (or, for a linked worktree, the pointer to the
// shared one).
bool isGitDirectory(const std::string &path)
{
    return lastComponent(path) == ".git"
        || (isFile(path + "/HEAD") && (isDirectory(path + "/objects") || isFile(path + "/commondir")));
}

std::string childPath(const std::string &parent, std::string_view name)
{
    std::string path = parent;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace

// The state of the watcher's thread; nothing else touches it.
struct FileSystemWatcher::Worker
{
    struct Watch
    {
        std::string path;
        bool inGitDirectory = false;
        bool isRoot = false;
        dev_t device = 0;
        ino_t inode = 0;
    };

    int inotifyFd = -1;
    const std::atomic<bool> *stopRequested = nullptr;
    std::atomic<long> *watchCount = nullptr;
    std::vector<std::string> roots;
    std::unordered_map<int, Watch> watches;
    Debouncer debouncer{Debouncer::Clock::duration::zero()};
    bool limitReached = false;

    void watchRoots()
    {
        for (const std::string &root : roots) {
            if (*stopRequested || limitReached)
                break;
            watchTree(root, isGitDirectory(root), true);
        }
    }

    // Watches a directory and every directory below it. The directory is watched before it is
    // listed, so an entry made while the walk runs is either listed or reported.
    void watchTree(const std::string &top, bool inGitDirectory, bool isRoot)
    {
        std::vector<std::pair<std::string, bool>> pending{{top, isRoot}};
        while (!pending.empty() && !limitReached && !*stopRequested) {
            auto [path, root] = std::move(pending.back());
            pending.pop_back();
            if (!addWatch(path, inGitDirectory, root))
                continue;
            DIR *dir = ::opendir(path.c_str());
            if (dir == nullptr)
                continue;
            while (const dirent *entry = ::readdir(dir)) {
                const std::string_view name(entry->d_name);
                if (name == "." || name == "..")
                    continue;
                bool directory = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat info {};
                    directory = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                        && S_ISDIR(info.st_mode);
                }
                if (directory && !isExcluded(name, inGitDirectory, root))
                    pending.emplace_back(childPath(path, name), false);
            }
            ::closedir(dir);
        }
    }

    // Object writes always come with a change of the index or a ref, which is watched; a nested
    // ".git" belongs to a git directory that is watched as its own path.
    static bool isExcluded(std::string_view name, bool inGitDirectory, bool parentIsRoot)
    {
        return inGitDirectory ? parentIsRoot && name == "objects" : name == ".git";
    }

    bool addWatch(const std::string &path, bool inGitDirectory, bool isRoot)
    {
        // Below the roots a symbolic link is never followed: it could lead out of the tree or
        // round in a circle.
        const uint32_t mask = isRoot ? watchMask : watchMask | IN_DONT_FOLLOW;
        const int wd = ::inotify_add_watch(inotifyFd, path.c_str(), mask);
        if (wd < 0) {
            if (errno == ENOSPC && !limitReached) {
                limitReached = true;
                Log::watcher().debug("startWatching: watch limit reached after %ld directories",
                                     long(watches.size()));
            }
            return false;
        }
        struct stat info {};
        ::stat(path.c_str(), &info);
        // The same directory reached again (renamed inside the tree) keeps its descriptor.
        watches[wd] = Watch{path, inGitDirectory, isRoot, info.st_dev, info.st_ino};
        *watchCount = long(watches.size());
        return true;
    }

    void forget(int wd)
    {
        if (watches.erase(wd) > 0)
            *watchCount = long(watches.size());
    }

    // A directory moved out of the tree keeps its watches; they no longer belong to it.
    void dropIfMovedAway(int wd)
    {
        const auto found = watches.find(wd);
        if (found == watches.end() || found->second.isRoot)
            return;
        struct stat info {};
        if (::lstat(found->second.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
            && info.st_dev == found->second.device && info.st_ino == found->second.inode)
            return;
        const std::string prefix = found->second.path + '/';
        for (auto it = watches.begin(); it != watches.end();) {
            if (it->first == wd || it->second.path.starts_with(prefix)) {
                ::inotify_rm_watch(inotifyFd, it->first);
                it = watches.erase(it);
            } else {
                ++it;
            }
        }
        *watchCount = long(watches.size());
    }

    // Reads every event queued now; true when one of them is a change.
    bool readEvents()
    {
        bool changed = false;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
            if (length <= 0) {
                if (length < 0 && errno == EINTR)
                    continue;
                break;
            }
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                changed = handle(*event) || changed;
            }
        }
        return changed;
    }

    bool handle(const inotify_event &event)
    {
        // Events were lost: something changed.
        if (event.mask & IN_Q_OVERFLOW)
            return true;
        if (event.mask & IN_IGNORED) {
            forget(event.wd);
            return false;
        }
        const auto found = watches.find(event.wd);
        if (found == watches.end())
            return false;
        const Watch watch = found->second;
        const std::string_view name = event.len > 0 ? std::string_view(event.name) : std::string_view();
        if (watch.inGitDirectory && name.ends_with(".lock"))
            return false;
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))
            && !isExcluded(name, watch.inGitDirectory, watch.isRoot))
            watchTree(childPath(watch.path, name), watch.inGitDirectory, false);
        if (event.mask & IN_MOVE_SELF)
            dropIfMovedAway(event.wd);
        return true;
    }
};

FileSystemWatcher::FileSystemWatcher(const QStringList &paths, double debounceInterval,
                                     std::function<void()> callback)
{
    m_callback = std::move(callback);
    Log::watcher().debug("init: watching %ld paths, debounce=%fs", paths.size(), debounceInterval);

    m_inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotifyFd < 0) {
        markStarted(false);
        return;
    }
    m_stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_stopFd < 0) {
        ::close(m_inotifyFd);
        m_inotifyFd = -1;
        markStarted(false);
        return;
    }

    m_worker = std::make_unique<Worker>();
    m_worker->inotifyFd = m_inotifyFd;
    m_worker->stopRequested = &m_stopRequested;
    m_worker->watchCount = &m_watchCount;
    m_worker->debouncer = Debouncer(std::chrono::duration_cast<Debouncer::Clock::duration>(
        std::chrono::duration<double>(debounceInterval)));
    for (const QString &path : paths)
        m_worker->roots.push_back(QFile::encodeName(path).toStdString());
    m_thread = std::thread([this] { run(); });
}

FileSystemWatcher::FileSystemWatcher()
{
    m_ended = true;
}

FileSystemWatcher::~FileSystemWatcher()
{
    stop();
}

void FileSystemWatcher::stop()
{
    Log::watcher().debug("stop: tearing down watcher");
    std::lock_guard lock(m_stopMutex);
    if (m_thread.joinable()) {
        m_stopRequested = true;
        const uint64_t one = 1;
        // The thread waits in poll() on this descriptor; a full counter still reads as ready.
        [[maybe_unused]] const auto written = ::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_inotifyFd >= 0) {
        ::close(m_inotifyFd); // drops every watch at once
        m_inotifyFd = -1;
    }
    if (m_stopFd >= 0) {
        ::close(m_stopFd);
        m_stopFd = -1;
    }
    m_watchCount = 0;
    markStarted(false);
}

bool FileSystemWatcher::waitUntilStarted(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_stateMutex);
    m_stateChanged.wait_for(lock, limit, [this] { return m_started || m_ended; });
    return m_started && !m_ended;
}

void FileSystemWatcher::markStarted(bool started)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (started)
            m_started = true;
        else
            m_ended = true;
    }
    m_stateChanged.notify_all();
}

void FileSystemWatcher::run()
{
    Worker &worker = *m_worker;
    worker.watchRoots();
    if (m_stopRequested)
        return;
    Log::watcher().debug("startWatching: inotify started");
    markStarted(true);

    for (;;) {
        int timeout = -1;
        if (const auto left = worker.debouncer.timeLeft(Debouncer::Clock::now()))
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(*left).count());
        pollfd descriptors[2] = {{m_inotifyFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int ready = ::poll(descriptors, 2, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (m_stopRequested || (descriptors[1].revents & POLLIN))
            return;
        if ((descriptors[0].revents & POLLIN) && worker.readEvents()) {
            Log::watcher().debug("handleEvent: file change detected, debouncing");
            worker.debouncer.event(Debouncer::Clock::now());
        }
        if (worker.debouncer.fire(Debouncer::Clock::now())) {
            Log::watcher().debug("handleEvent: debounce fired, invoking callback");
            m_callback();
        }
    }
}
