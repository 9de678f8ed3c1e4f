/*
 * Runs a real FileSystemWatcher against temporary folders and git repositories and checks which
 * changes reach its callback, which it ignores and how it starts and stops. Most tests set up a
 * tree, build the watcher, wait until it has started, make a change and wait on a counter that the
 * watcher's thread raises. Silence is shown without sleeping: a second watcher, started after the
 * changes, has to report a change of its own first. Folder counts and recorded log lines cover
 * what the callback alone can't show. The last test runs in a child process because it takes away
 * the process's file descriptors.
 */
#include "Services/FileSystemWatcher.h"

#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Debounce in seconds, the unit the start line logs it in. It is kept short because a callback
// comes only after this wait.
constexpr double interval = 0.05;
// Only keeps a broken test from hanging; nothing here measures time.
constexpr auto limit = std::chrono::milliseconds(30s);

// Counts the callbacks of a watcher, which come on its own thread.
class Calls
{
public:
    // The returned function holds a bare pointer to this object, so a Calls must outlive its
    // watcher. The tests declare it first, which makes the watcher go first.
    std::function<void()> callback()
    {
        return [this] {
            std::lock_guard lock(m_mutex);
            ++m_count;
            m_changed.notify_all();
        };
    }
    int count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool waitFor(int count) const
    {
        std::unique_lock lock(m_mutex);
        // The count runs from construction, not from this call, so a callback that came before the
        // wait still satisfies it. False means the limit ran out.
        return m_changed.wait_for(lock, limit, [&] { return m_count >= count; });
    }

private:
    // Mutable, as the const readers must lock and wait too.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_count = 0;
};

// Checks a condition that another thread makes true, until the guard runs out.
bool eventually(const std::function<bool()> &condition)
{
    // The condition is tested before the deadline, so one that already holds returns true without
    // a sleep.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Returns void because ASSERT_TRUE needs it. A failed open ends only this helper, and the calling
// test goes on. The file is closed on return, so the bytes have been handed to the system by then.
void writeFile(const QString &path, const QByteArray &bytes = "x\n")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// The git directory is passed as a root of its own although it lies inside the first one.
QStringList watchedPaths(const TempRepo &repo)
{
    return {repo.path(), repo.path() + u"/.git"_s};
}

// The folder and every folder below it, less the one named child of the top.
int folderCount(const QString &top, const QString &leftOut = {})
{
    // Starts at 1 for the top itself, so an empty folder gives 1.
    int count = 1;
    // Hidden is needed to count folders whose names begin with a dot. The left-out name isn't
    // passed down, so a folder of that name deeper in the tree still counts.
    for (const QString &name : QDir(top).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name != leftOut)
            count += folderCount(top + u'/' + name);
    }
    return count;
}

// One change made while the watcher runs; each must reach the callback.
struct ChangeCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    // May be empty. It runs before the watcher exists, so what it does can't be mistaken for the
    // change under test.
    std::function<void(const TempRepo &)> prepare;
    std::function<void(const TempRepo &)> change;
};

class WatcherChanges : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(WatcherChanges, ReachTheCallback)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.write(u"sub/deep/b.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    if (GetParam().prepare)
        GetParam().prepare(repo);
    Calls calls;
    FileSystemWatcher watcher(watchedPaths(repo), interval, calls.callback());
    // A change made before the watches are in place could go unseen, so the change has to wait for
    // this.
    ASSERT_TRUE(watcher.waitUntilStarted(limit));

    GetParam().change(repo);
    EXPECT_TRUE(calls.waitFor(1));
}

// The first five cases touch the working tree, the last two act through git. For stageInTerminal
// the edit to a.txt is made in the preparation, which leaves only git's own writes under .git to
// be noticed.
INSTANTIATE_TEST_SUITE_P(
    Table, WatcherChanges,
    testing::Values(
        ChangeCase{"writeAtTop", {}, [](const TempRepo &r) { r.write(u"a.txt"_s, "2\n"); }},
        ChangeCase{"createInSubfolder", {}, [](const TempRepo &r) { r.write(u"sub/deep/new.txt"_s, "n\n"); }},
        ChangeCase{"delete", {}, [](const TempRepo &r) { r.remove(u"sub/deep/b.txt"_s); }},
        ChangeCase{"rename", {},
                   [](const TempRepo &r) { QDir(r.path()).rename(u"a.txt"_s, u"sub/moved.txt"_s); }},
        ChangeCase{"attributes", {},
                   [](const TempRepo &r) {
                       // Alters the mode alone: no content is written and no name changes.
                       QFile::setPermissions(r.filePath(u"a.txt"_s), QFileDevice::ReadOwner);
                   }},
        ChangeCase{"branchInGitDirectory", {},
                   [](const TempRepo &r) { r.git({u"update-ref"_s, u"refs/heads/topic"_s, u"HEAD"_s}); }},
        ChangeCase{"stageInTerminal", {[](const TempRepo &r) { r.write(u"a.txt"_s, "2\n"); }},
                   [](const TempRepo &r) { r.git({u"add"_s, u"a.txt"_s}); }}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return info.param.name; });

TEST(FileSystemWatcher, LogsItsStartAndEachRun)
{
    // Built before the watcher so that it catches the init line.
    RecordingLogSink log;
    QTemporaryDir dir;
    Calls calls;
    FileSystemWatcher watcher({dir.path(), dir.path() + u"/missing"_s}, interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));
    // The init line counts the paths it was given, so the missing one is among its 2, while the
    // directory count below is 1.
    EXPECT_EQ(log.lines(u"watcher"_s, Log::Level::debug),
              (QStringList{u"init: watching 2 paths, debounce=0.050000s"_s, u"startWatching: inotify started"_s}));
    EXPECT_EQ(watcher.watchedDirectoryCount(), 1) << "a missing path is skipped";

    writeFile(dir.filePath(u"a.txt"_s));
    ASSERT_TRUE(calls.waitFor(1));
    const QStringList lines = log.lines(u"watcher"_s);
    // The two start lines hold indexes 0 and 1, so the first detection must sit at 2. A line that
    // isn't found would give -1 and fail as well.
    const qsizetype detected = lines.indexOf(u"handleEvent: file change detected, debouncing"_s);
    ASSERT_EQ(detected, 2);
    EXPECT_GT(lines.indexOf(u"handleEvent: debounce fired, invoking callback"_s), detected);
}

TEST(FileSystemWatcher, WatchesAFolderCreatedAfterTheStart)
{
    QTemporaryDir dir;
    Calls calls;
    FileSystemWatcher watcher({dir.path()}, interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));

    ASSERT_TRUE(QDir(dir.path()).mkpath(u"later/inner"_s));
    // Three stands for the top, later and later/inner. The inner folder may exist before later is
    // being watched, so the watcher can't rely on an event for it. Writing the file before the
    // count is reached could go unnoticed.
    ASSERT_TRUE(eventually([&] { return watcher.watchedDirectoryCount() == 3; }));
    ASSERT_TRUE(calls.waitFor(1));
    writeFile(dir.filePath(u"later/inner/file.txt"_s));
    EXPECT_TRUE(calls.waitFor(calls.count() + 1));
}

// The expected total is exact, so it catches folders watched in excess as well as missed ones.
// Were the nested .git and its refs watched, the working tree would give 5 instead of 3.
TEST(FileSystemWatcher, LeavesOutObjectsAndNestedGitFolders)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    // A nested repository's git directory inside the working tree.
    ASSERT_TRUE(QDir(repo.path()).mkpath(u"vendor/lib/.git/refs"_s));
    const int workingTreeFolders = 3; // top, vendor, vendor/lib
    // Only the repository's own git directory is counted here, with objects and all below it left
    // out.
    const int gitFolders = folderCount(repo.path() + u"/.git"_s, u"objects"_s);
    Calls calls;
    FileSystemWatcher watcher(watchedPaths(repo), interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));
    EXPECT_EQ(watcher.watchedDirectoryCount(), workingTreeFolders + gitFolders);
}

// A second watcher on another folder is the witness: when its own change has come through, a
// callback the first watcher owed for an earlier change would have come through as well.
struct Witness
{
    // The order of the members matters: the watcher's initializer uses the folder and the counter,
    // and it is destroyed before either of them.
    QTemporaryDir dir;
    Calls calls;
    FileSystemWatcher watcher{{dir.path()}, interval, calls.callback()};

    bool passes()
    {
        if (!watcher.waitUntilStarted(limit))
            return false;
        QFile file(dir.filePath(u"w.txt"_s));
        // The byte may sit in the file's buffer until close, so the comma expression closes first
        // and only then waits. A failed open or write gives false without waiting.
        return file.open(QIODevice::WriteOnly) && file.write("w") == 1 && (file.close(), calls.waitFor(1));
    }
};

TEST(FileSystemWatcher, IgnoresLocksInTheGitDirectory)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    Calls calls;
    FileSystemWatcher watcher(watchedPaths(repo), interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));

    // Each lock file is created and removed again, so both kinds of event have to be ignored, at
    // the top of the git directory and in a folder below it.
    writeFile(repo.filePath(u".git/index.lock"_s));
    repo.remove(u".git/index.lock"_s);
    writeFile(repo.filePath(u".git/refs/heads/main.lock"_s));
    repo.remove(u".git/refs/heads/main.lock"_s);

    // Built after the lock files are gone and with the same interval, so its callback falls due
    // later than one owed for them.
    Witness witness;
    ASSERT_TRUE(witness.passes());
    EXPECT_EQ(calls.count(), 0);
}

// A repository with a linked worktree "wt" on its own branch, beside the main worktree: the
// watcher watches the linked one, as its tab does, over its folder and its own git directory.
class LinkedWorktree
{
public:
    LinkedWorktree()
    {
        // The commit must come first, since the new worktree's branch starts from it.
        main.write(u"a.txt"_s, "1\n");
        main.commitAll(u"base"_s);
        main.git({u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"wt-branch"_s, path()});
    }

    // The folder doesn't exist until git worktree add creates it.
    QString path() const { return outside.filePath(u"wt"_s); }
    // git run inside the linked worktree.
    QString git(const QStringList &args) const { return main.git(QStringList{u"-C"_s, path()} + args); }
    QStringList watchedPaths() const
    {
        // In a linked worktree .git is a file, so git is asked for the real directory, which lies
        // under worktrees in the main repository's .git. The shared refs, logs and config are
        // outside both paths returned here, and the watcher has to find them itself. Trimming
        // removes the newline git prints.
        return {path(), git({u"rev-parse"_s, u"--absolute-git-dir"_s}).trimmed()};
    }

    TempRepo main;
    QTemporaryDir outside;
};

// Like ChangeCase, but its steps get both worktrees, so a change can be made in one and awaited by
// the watcher of the other.
struct WorktreeChangeCase
{
    std::string name;
    std::function<void(const LinkedWorktree &)> prepare;
    std::function<void(const LinkedWorktree &)> change;
};

// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const WorktreeChangeCase &c, std::ostream *os) { *os << c.name; }

class WorktreeChanges : public testing::TestWithParam<WorktreeChangeCase>
{
};

TEST_P(WorktreeChanges, ReachTheLinkedWorktreesWatcher)
{
    LinkedWorktree repo;
    if (GetParam().prepare)
        GetParam().prepare(repo);
    Calls calls;
    FileSystemWatcher watcher(repo.watchedPaths(), interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));

    GetParam().change(repo);
    EXPECT_TRUE(calls.waitFor(1));
}

// The content must differ from the committed "1\n", or there would be nothing to stash. Stashing
// puts a.txt back, so calls can follow one another.
void stashInMain(const TempRepo &main, const QByteArray &content)
{
    main.write(u"a.txt"_s, content);
    main.git({u"stash"_s, u"-q"_s});
}

// Most cases change something the linked worktree shares with the main one, which is why its
// watcher must hear of it. For refsPacked a loose branch is made beforehand, so that packing has a
// ref to move.
INSTANTIATE_TEST_SUITE_P(
    Table, WorktreeChanges,
    testing::Values(
        WorktreeChangeCase{"branchInWorktree", {}, [](const LinkedWorktree &r) { r.git({u"branch"_s, u"s1"_s}); }},
        WorktreeChangeCase{"tagInWorktree", {}, [](const LinkedWorktree &r) { r.git({u"tag"_s, u"t1"_s}); }},
        WorktreeChangeCase{"commitInMainWorktree", {},
                           [](const LinkedWorktree &r) {
                               r.main.write(u"a.txt"_s, "2\n");
                               r.main.commitAll(u"on main"_s);
                           }},
        WorktreeChangeCase{"detachedCommitInMainWorktree",
                           [](const LinkedWorktree &r) { r.main.git({u"checkout"_s, u"-q"_s, u"--detach"_s}); },
                           [](const LinkedWorktree &r) {
                               // HEAD was detached in the preparation, so this commit moves the
                               // main worktree's HEAD and no branch.
                               r.main.write(u"a.txt"_s, "2\n");
                               r.main.commitAll(u"detached"_s);
                           }},
        WorktreeChangeCase{"stashInMainWorktree", {}, [](const LinkedWorktree &r) { stashInMain(r.main, "2\n"); }},
        // Only the stash's log changes: the newest entry stays where it was.
        WorktreeChangeCase{"olderStashDropped",
                           [](const LinkedWorktree &r) {
                               // After both calls stash@{0} holds "3\n" and stash@{1} holds "2\n".
                               // Dropping the latter leaves refs/stash pointing where it did.
                               stashInMain(r.main, "2\n");
                               stashInMain(r.main, "3\n");
                           },
                           [](const LinkedWorktree &r) { r.main.git({u"stash"_s, u"drop"_s, u"-q"_s, u"stash@{1}"_s}); }},
        WorktreeChangeCase{"refsPacked", [](const LinkedWorktree &r) { r.main.branch(u"loose"_s); },
                           [](const LinkedWorktree &r) { r.main.git({u"pack-refs"_s, u"--all"_s}); }},
        WorktreeChangeCase{"remoteAdded", {},
                           [](const LinkedWorktree &r) {
                               // Only writes to the shared config; git doesn't contact the address
                               // here.
                               r.main.git({u"remote"_s, u"add"_s, u"origin"_s, u"https://example.org/r.git"_s});
                           }},
        WorktreeChangeCase{"anotherWorktreesHeadMoves",
                           [](const LinkedWorktree &r) {
                               r.main.git({u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s,
                                           r.outside.filePath(u"third"_s)});
                           },
                           [](const LinkedWorktree &r) {
                               // An empty commit needs no edited file, and on a detached HEAD it
                               // moves just that worktree's own HEAD.
                               r.main.git({u"-C"_s, r.outside.filePath(u"third"_s), u"commit"_s, u"-q"_s,
                                           u"--allow-empty"_s, u"-m"_s, u"third"_s});
                           }}),
    [](const testing::TestParamInfo<WorktreeChangeCase> &info) { return info.param.name; });

// What other worktrees do to their own index and what any git command writes to the shared
// object store concerns the linked worktree's window in nothing.
TEST(FileSystemWatcher, ALinkedWorktreeIgnoresObjectsAndOtherWorktreesIndexes)
{
    LinkedWorktree repo;
    const QString third = repo.outside.filePath(u"third"_s);
    // Added before the watcher starts, because a new worktree would itself be a change in the
    // shared git directory.
    repo.main.git({u"worktree"_s, u"add"_s, u"-q"_s, u"--detach"_s, third});
    Calls calls;
    FileSystemWatcher watcher(repo.watchedPaths(), interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));

    repo.main.write(u"a.txt"_s, "staged in main\n");
    repo.main.git({u"add"_s, u"a.txt"_s});
    repo.main.git({u"hash-object"_s, u"-w"_s, u"a.txt"_s});
    QFile file(third + u"/a.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("staged in third\n");
    file.close();
    // This index lies in the same folder as the HEAD that anotherWorktreesHeadMoves expects to be
    // reported, so the watcher must tell the two apart by file, not by folder.
    repo.main.git({u"-C"_s, third, u"add"_s, u"a.txt"_s});

    Witness witness;
    ASSERT_TRUE(witness.passes());
    EXPECT_EQ(calls.count(), 0);
}

TEST(FileSystemWatcher, FollowsFoldersMovedInsideAndDropsThoseMovedOut)
{
    QTemporaryDir outside;
    // The watched tree is one level below the temporary folder, which leaves room beside it to
    // move a folder out of the watcher's reach.
    const QString top = outside.filePath(u"tree"_s);
    ASSERT_TRUE(QDir().mkpath(top + u"/a/inner"_s));
    ASSERT_TRUE(QDir().mkpath(top + u"/b/inner"_s));
    Calls calls;
    FileSystemWatcher watcher({top}, interval, calls.callback());
    ASSERT_TRUE(watcher.waitUntilStarted(limit));
    // Five are tree, a, a/inner, b and b/inner.
    ASSERT_EQ(watcher.watchedDirectoryCount(), 5);

    ASSERT_TRUE(QDir().rename(top + u"/a"_s, top + u"/a2"_s));
    // An inotify watch stays with the directory and not with its path, so b would go on being
    // reported from its new place unless its watches were removed.
    ASSERT_TRUE(QDir().rename(top + u"/b"_s, outside.filePath(u"gone"_s)));
    // top, a2 and a2/inner stay watched; b and b/inner, now outside, are let go.
    EXPECT_TRUE(eventually([&] { return watcher.watchedDirectoryCount() == 3; }));
    EXPECT_TRUE(calls.waitFor(1));
}

TEST(FileSystemWatcher, NothingAfterStopReturns)
{
    RecordingLogSink log;
    QTemporaryDir dir;
    std::atomic<bool> stopped = false;
    std::atomic<int> late = 0;
    const auto stopLines = [&] { return log.lines(u"watcher"_s).count(u"stop: tearing down watcher"_s); };
    qsizetype before = 0;
    {
        // Counts only runs that begin after stop() has returned; one that finishes earlier is
        // allowed. The flag and the counter are atomic because the callback comes on the watcher's
        // thread.
        FileSystemWatcher watcher({dir.path()}, interval, [&] {
            if (stopped)
                ++late;
        });
        ASSERT_TRUE(watcher.waitUntilStarted(limit));
        // A change just before the stop: its run is pending when the watcher goes.
        writeFile(dir.filePath(u"before.txt"_s));
        watcher.stop();
        // Set only once stop() is back, since that return is the moment from which silence is
        // promised.
        stopped = true;
        writeFile(dir.filePath(u"after.txt"_s));
        {
            // The inner block ends the witness before the stop lines are counted, as its own
            // watcher logs one when destroyed. Otherwise that line would upset the comparisons
            // below.
            Witness witness;
            ASSERT_TRUE(witness.passes());
        }
        EXPECT_EQ(late, 0);
        before = stopLines();
        watcher.stop();
        EXPECT_EQ(stopLines(), before + 1) << "a second stop only logs";
    }
    EXPECT_EQ(stopLines(), before + 2) << "the destructor stops once more";
}

TEST(FileSystemWatcher, StopsWhileAChangeBurstGoesOn)
{
    QTemporaryDir dir;
    Calls calls;
    // With a quiet interval of 600 seconds no run can fall due during the test. The pointer lets
    // the test choose when the watcher is destroyed.
    auto watcher = std::make_unique<FileSystemWatcher>(QStringList{dir.path()}, 600.0, calls.callback());
    ASSERT_TRUE(watcher->waitUntilStarted(limit));
    for (int i = 0; i < 50; ++i)
        writeFile(dir.filePath(u"f%1.txt"_s.arg(i)));
    watcher.reset(); // must not wait out the quiet interval
    // The pending run is dropped and not made up for on the way out.
    EXPECT_EQ(calls.count(), 0);
}

// Runs in a child process: exits 0 when the watcher stayed inert and silent after its first line.
[[noreturn]] void startWithoutDescriptors()
{
    {
        // The sanitizers check an object's type with a pipe the first time they meet it; without
        // descriptors that check would fail, so they meet the type here first.
        FileSystemWatcher first({}, interval, [] {});
    }
    // Created after the first watcher is gone, so that watcher's lines don't count towards the
    // single one expected below.
    RecordingLogSink log;
    // No descriptor left to give: inotify cannot start.
    const rlimit none{3, 3};
    // The limit is one above the highest descriptor allowed, so 3 leaves just 0, 1 and 2, and any
    // new one is refused. It holds for the whole process, hence the child.
    setrlimit(RLIMIT_NOFILE, &none);
    std::atomic<int> calls = 0;
    FileSystemWatcher watcher({QDir::tempPath()}, interval, [&] { ++calls; });
    const bool started = watcher.waitUntilStarted(limit);
    const QStringList lines = log.lines(u"watcher"_s);
    // The size is checked before lines[0] is read, so an empty log gives false.
    const bool inert = !started && calls == 0 && lines.size() == 1 && lines[0].startsWith(u"init:"_s);
    // Ends the process at once, without running destructors or exit handlers; the exit code is all
    // the parent learns.
    std::_Exit(inert ? 0 : 1);
}

TEST(FileSystemWatcher, StaysInertWhenInotifyCannotStart)
{
    // This style starts the test program afresh for the child instead of only forking, which
    // matters in a program that has run threads. The empty pattern below accepts whatever the
    // child prints.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startWithoutDescriptors(), testing::ExitedWithCode(0), "");
}

} // namespace
