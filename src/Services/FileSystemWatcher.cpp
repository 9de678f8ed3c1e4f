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

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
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

bool sameDirectory(const std::string &a, const std::string &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// The file's first line without its line end; empty when it cannot be read.
std::string readFirstLine(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line))
        return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

} // namespace

// The state of the watcher's thread; nothing else touches it.
struct FileSystemWatcher::Worker
{
    // What a watched directory belongs to, which decides the folders watched below it and the
    // changes that count.
    enum class Area {
        workTree,
        gitDirectory,
        // The common git directory of a linked worktree, shared with the other worktrees: only its
        // refs, packed refs, configuration and the other worktrees' HEADs concern this one.
        sharedGitDirectory,
        sharedLogs,
        sharedWorktrees,
        otherWorktree,
    };

    struct Watch
    {
        std::string path;
        Area area = Area::workTree;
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
            watchTree(root, isGitDirectory(root) ? Area::gitDirectory : Area::workTree, true);
        }
        // A linked worktree's branches, tags and stash live in the common git directory: a ref
        // made in any worktree must reach this one too.
        for (const std::string &shared : sharedGitDirectories()) {
            if (*stopRequested || limitReached)
                break;
            watchTree(shared, Area::sharedGitDirectory, true);
        }
    }

    // The common git directories that the watched git directories name in their "commondir"
    // file, as git resolves them, less any that is watched as a root already.
    std::vector<std::string> sharedGitDirectories() const
    {
        std::vector<std::string> shared;
        for (const std::string &root : roots) {
            if (!isGitDirectory(root))
                continue;
            std::string named = readFirstLine(childPath(root, "commondir"));
            if (named.empty())
                continue;
            if (named.front() != '/')
                named = childPath(root, named);
            const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(named.c_str(), nullptr), &std::free);
            if (!resolved || !isDirectory(resolved.get()))
                continue;
            const std::string common(resolved.get());
            const bool known = std::any_of(roots.cbegin(), roots.cend(), [&](const std::string &other) {
                return sameDirectory(other, common);
            }) || std::any_of(shared.cbegin(), shared.cend(), [&](const std::string &other) {
                return sameDirectory(other, common);
            });
            if (!known)
                shared.push_back(common);
        }
        return shared;
    }

    // Watches a directory and the directories below it that its area takes in. A directory is
    // watched before it is listed, so an entry made while the walk runs is either listed or
    // reported.
    void watchTree(const std::string &top, Area area, bool isRoot)
    {
        struct Pending
        {
            std::string path;
            Area area;
            bool isRoot;
        };
        std::vector<Pending> pending{{top, area, isRoot}};
        while (!pending.empty() && !limitReached && !*stopRequested) {
            Pending next = std::move(pending.back());
            pending.pop_back();
            if (!addWatch(next.path, next.area, next.isRoot))
                continue;
            DIR *dir = ::opendir(next.path.c_str());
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
                if (!directory)
                    continue;
                if (const std::optional<Area> child = childArea(next.area, next.isRoot, name))
                    pending.push_back({childPath(next.path, name), *child, false});
            }
            ::closedir(dir);
        }
    }

    // The area of a folder below one of `parent`, or none when it is not watched. Object writes
    // always come with a change of the index or a ref, which is watched; a nested ".git" belongs
    // to a git directory that is watched as its own path. Of a shared git directory only the refs,
    // their logs (a dropped stash entry changes only its log) and the other worktrees' folders
    // are watched: the rest (objects, the main worktree's index) is other worktrees' business.
    static std::optional<Area> childArea(Area parent, bool parentIsRoot, std::string_view name)
    {
        switch (parent) {
        case Area::workTree:
            return name == ".git" ? std::nullopt : std::optional(Area::workTree);
        case Area::gitDirectory:
            return parentIsRoot && name == "objects" ? std::nullopt : std::optional(Area::gitDirectory);
        case Area::sharedGitDirectory:
            if (name == "refs")
                return Area::gitDirectory;
            if (name == "logs")
                return Area::sharedLogs;
            if (name == "worktrees")
                return Area::sharedWorktrees;
            return std::nullopt;
        case Area::sharedLogs:
            return name == "refs" ? std::optional(Area::gitDirectory) : std::nullopt;
        case Area::sharedWorktrees:
            return Area::otherWorktree;
        case Area::otherWorktree:
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Whether a change of the entry `name` in a directory of the area is one the owner hears of
    // (an empty name is the directory itself). In a shared git directory that is the main
    // worktree's HEAD, the packed refs and the configuration (remotes, upstreams); in another
    // worktree's folder its HEAD, which the history shows: never an index.
    static bool counts(Area area, std::string_view name)
    {
        switch (area) {
        case Area::workTree:
            return true;
        case Area::gitDirectory:
            return !name.ends_with(".lock");
        case Area::sharedGitDirectory:
            return name.empty() || name == "HEAD" || name == "packed-refs" || name == "config";
        case Area::sharedLogs:
        case Area::sharedWorktrees:
            return false;
        case Area::otherWorktree:
            return name == "HEAD";
        }
        return true;
    }

    bool addWatch(const std::string &path, Area area, bool isRoot)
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
        // A linked worktree's own git directory, met again inside the shared one, stays watched
        // as the root it is.
        if (const auto known = watches.find(wd); !isRoot && known != watches.end() && known->second.isRoot)
            return false;
        struct stat info {};
        ::stat(path.c_str(), &info);
        // The same directory reached again (renamed inside the tree) keeps its descriptor.
        watches[wd] = Watch{path, area, isRoot, info.st_dev, info.st_ino};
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
        if (watch.area == Area::gitDirectory && name.ends_with(".lock"))
            return false;
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
            if (const std::optional<Area> child = childArea(watch.area, watch.isRoot, name))
                watchTree(childPath(watch.path, name), *child, false);
        }
        if (event.mask & IN_MOVE_SELF)
            dropIfMovedAway(event.wd);
        return counts(watch.area, name);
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
