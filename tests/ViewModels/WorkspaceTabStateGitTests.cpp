/*
 * Runs WorkspaceTabState against real git repositories in temporary folders and checks what its
 * view models show. A typical test builds a history with TempRepo, constructs a tab on it, starts
 * its loads and then serves the event loop until a condition holds, because results from git and
 * the file watcher come in asynchronously. Where a change must be noticed unaided, the test first
 * waits until the watcher has started. Timed steps that go through the ManualScheduler run only
 * when a test advances it. The parameterized suites share one test body across several ways to
 * prepare, break or lay out a repository.
 */
#include "ViewModels/WorkspaceTabState.h"

#include "Services/FileSystemWatcher.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs git as real subprocesses, so nothing a tab asks for is there when the call returns and the
// tests have to serve events to see it. The executor and the service read the same shared
// preferences. Each call makes a separate service; a test that opens several tabs keeps one
// pointer and passes it to all of them.
std::shared_ptr<NativeGitService> realGit()
{
    return std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                              Preferences::shared());
}

bool lists(const QList<FileChange> &files, const QString &path)
{
    return std::any_of(files.cbegin(), files.cend(), [&](const FileChange &file) { return file.path == path; });
}

// Every load the tab started has been applied: graph, sidebar and branch.
bool settled(const WorkspaceTabState &tab)
{
    // Holds only for a repository that has a commit and has main checked out: with an empty
    // history or on another branch this stays false, and a wait on it would run out. Such tests
    // wait for a condition of their own.
    const SidebarViewModel &sidebar = *tab.sidebarViewModel();
    return !tab.repoGraphPaneViewModel()->commits().isEmpty() && !sidebar.isLoading() && !sidebar.isLoadingDetails()
        && tab.currentBranchName() == u"main"_s;
}

} // namespace

// Follows one file from the disk to the unstaged list, then checks that the refresh it caused
// stays a single event. Both halves count the log lines that name the watcher as the reason.
TEST(WorkspaceTabStateGit, AFileWrittenInTheWorkingTreeIsListedWithoutAnEchoOfTheRefresh)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"first"_s);
    RecordingLogSink log;
    ManualScheduler scheduler;
    WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
    tab.loadData();
    ASSERT_NE(tab.fileWatcher(), nullptr);
    // The file must be written after the watch is in place; a change made earlier could go
    // unreported and the wait for new.txt would have nothing to wake it.
    ASSERT_TRUE(tab.fileWatcher()->waitUntilStarted(std::chrono::seconds(30)));
    ASSERT_TRUE(serveEventsUntil([&] { return settled(tab); }));
    const auto watcherLines = [&] {
        return log.lines(u"ui"_s, Log::Level::info).count(u"op=sidebar.refreshRequested reason=watcher"_s);
    };
    // Loads at opening may already have logged watcher lines, so later counts are compared with
    // this one and not with zero.
    const qsizetype before = watcherLines();

    repo.write(u"new.txt"_s, "new\n");
    ASSERT_TRUE(serveEventsUntil([&] { return lists(tab.changesPaneViewModel()->unstagedFiles(), u"new.txt"_s); }));
    // Only growth is required, not exactly one more line, since a single write can reach the
    // watcher as several events.
    EXPECT_GT(watcherLines(), before);
    const QStringList info = log.lines(u"ui"_s, Log::Level::info);
    const qsizetype echo = info.lastIndexOf(u"op=sidebar.refreshRequested reason=watcher"_s);
    ASSERT_GE(echo, 0);
    // The line right after the last watcher line has to be the refresh itself. When the watcher
    // line is the last one, value() returns an empty string for the index past the end, so the
    // check fails cleanly instead of reading out of range.
    EXPECT_EQ(info.value(echo + 1), u"op=sidebar.refreshRequested reason=user"_s);

    // The refresh's own git runs must not wake the watcher again.
    ASSERT_TRUE(serveEventsUntil([&] { return settled(tab); }));
    const qsizetype afterRefresh = watcherLines();
    QElapsedTimer quiet;
    quiet.start();
    // The interval is in seconds and QElapsedTimer counts milliseconds, hence the factor 1000: an
    // interval of 0.5 would give 3 * 0.5 * 1000 = 1500 ms. Three intervals leave room for a late
    // event to be debounced and logged.
    const qint64 threeIntervals = qint64(3 * WorkspaceTabState::watchDebounceInterval * 1000);
    // The condition only lets time pass while events are still being delivered; a plain sleep
    // would hold back the very watcher events this looks for.
    serveEventsUntil([&] { return quiet.elapsed() > threeIntervals; });
    EXPECT_EQ(watcherLines(), afterRefresh);
}

// Feature adds b.txt with three lines on top of main, so the statistic starts at 3 added and 0
// deleted, and drops to 0 and 0 once main is compared with itself. loadData() is not called here;
// the statistic is loaded on its own.
TEST(WorkspaceTabStateGit, TheBranchStatisticFollowsACheckout)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"first"_s);
    repo.branch(u"feature"_s);
    repo.checkout(u"feature"_s);
    repo.write(u"b.txt"_s, "1\n2\n3\n");
    repo.commitAll(u"three lines"_s);
    ManualScheduler scheduler;
    WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
    const WorkspaceViewModel &workspace = *tab.workspaceViewModel();
    tab.loadBranchDiffStat();
    ASSERT_TRUE(serveEventsUntil([&] { return workspace.branchAdditions() == 3; }));
    EXPECT_EQ(workspace.branchDeletions(), 0);

    repo.checkout(u"main"_s);
    // The checkout was made directly in the repository and not through the sidebar, so the signal
    // the sidebar sends after a checkout is raised by hand. The tab has to reload both the
    // statistic and the branch name in answer to it.
    Q_EMIT tab.sidebarViewModel()->checkoutCompleted();
    ASSERT_TRUE(serveEventsUntil([&] { return workspace.branchAdditions() == 0; }));
    EXPECT_EQ(workspace.branchDeletions(), 0);
    ASSERT_TRUE(serveEventsUntil([&] { return tab.currentBranchName() == u"main"_s; }));
}

// The comparison starts at the commit where feature left main. From there feature gains the two
// lines of b.txt and loses "c" from a.txt, which gives 2 and 1. Compared with the tip of main
// instead, "b" in a.txt would count as added and the five lines of main.txt as deleted, which
// would give 3 and 5.
TEST(WorkspaceTabStateGit, TheBranchStatisticLeavesOutWhatTheDefaultBranchGainedSince)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\nb\nc\n");
    repo.commitAll(u"first"_s);
    repo.branch(u"feature"_s);
    repo.write(u"main.txt"_s, "1\n2\n3\n4\n5\n");
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"on main"_s);
    repo.checkout(u"feature"_s);
    repo.write(u"b.txt"_s, "1\n2\n");
    repo.write(u"a.txt"_s, "a\nb\n");
    repo.commitAll(u"on feature"_s);
    ManualScheduler scheduler;
    WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
    const WorkspaceViewModel &workspace = *tab.workspaceViewModel();
    tab.loadBranchDiffStat();
    ASSERT_TRUE(serveEventsUntil([&] { return workspace.branchAdditions() != 0; }));
    EXPECT_EQ(workspace.branchAdditions(), 2);
    EXPECT_EQ(workspace.branchDeletions(), 1);
}

TEST(WorkspaceTabStateGit, TheBranchStatisticIsZeroWithoutACommonHistory)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"first"_s);
    // An orphan branch starts without a parent. The next commit therefore shares no ancestor with
    // main, and there is no merge base to count from.
    repo.git({u"checkout"_s, u"--orphan"_s, u"other"_s});
    repo.write(u"b.txt"_s, "1\n2\n");
    repo.commitAll(u"unrelated"_s);
    RecordingLogSink log;
    ManualScheduler scheduler;
    WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
    tab.loadBranchDiffStat();
    // Waits for the logged error because the counts can't serve as a signal: zero is also what
    // they show before anything has loaded, so a wait on them would end at once.
    ASSERT_TRUE(serveEventsUntil([&] { return !log.lines(u"ui"_s, Log::Level::error).isEmpty(); }));
    EXPECT_EQ(tab.workspaceViewModel()->branchAdditions(), 0);
    EXPECT_EQ(tab.workspaceViewModel()->branchDeletions(), 0);
}

// A repository without a commit has no history to show: its tab opens on the changes and the
// commit form, as after Init.
TEST(WorkspaceTabStateGit, ARepositoryWithoutCommitsOpensOnTheChanges)
{
    TempRepo fresh;
    TempRepo used;
    used.write(u"a.txt"_s, "a\n");
    used.commitAll(u"first"_s);
    const std::shared_ptr<NativeGitService> git = realGit();
    ManualScheduler scheduler;
    for (const TempRepo *repo : {&fresh, &used}) {
        // result() blocks until the open has finished. The entry comes from the service's own
        // open(), and the active tab is read straight after construction, with no load started and
        // no events served: the choice must already be made by then.
        const RepoEntry opened = git->open(repo->path()).result();
        WorkspaceTabState tab(opened, git, scheduler);
        EXPECT_EQ(tab.workspaceViewModel()->activeTab(),
                  repo == &fresh ? WorkspaceTab::changes : WorkspaceTab::repoHistory);
    }
}

namespace {

// The lines the diff pane shows as added, in order.
QStringList addedLines(const DiffPaneModel &pane)
{
    // Tracked files deliver their lines through the hunks of the shown diff. With neither a diff
    // nor untracked content the list stays empty, which lets a wait keep polling while the pane
    // loads.
    QStringList lines;
    if (const FileDiff *file = pane.shownFile()) {
        for (const DiffHunk &hunk : file->hunks)
            for (const DiffLine &line : hunk.lines)
                if (line.type == DiffLineType::addition)
                    lines.append(line.content);
    }
    // An untracked file has no earlier side, so its whole content counts as added. Skipping empty
    // parts drops the piece after the final newline: "two\nthree\n" gives two and three. Blank
    // lines inside the content are dropped as well.
    if (pane.untrackedContent())
        lines = pane.untrackedContent()->split(u'\n', Qt::SkipEmptyParts);
    return lines;
}

void append(const TempRepo &repo, const QString &path, const QByteArray &bytes)
{
    // Reads the file and writes it back whole, so the bytes already there must stay unchanged for
    // git to see just the new lines as added.
    repo.write(path, repo.read(path) + bytes);
}

// One side of the diff to follow. The test body relies on prepare leaving exactly "two" as the
// added lines of a.txt, and on change making that "two" and "three"; a new case has to keep to
// this.
struct FollowCase
{
    const char *name;
    // Brings the file into the state the pane shows it in.
    std::function<void(const TempRepo &)> prepare;
    // Selects both the list in which a.txt is awaited and the side of the diff that is opened.
    bool staged;
    // Changes it from outside, as an editor or a terminal would.
    std::function<void(const TempRepo &)> change;
};

// Lets gtest name the case in its messages; without it the parameter would be printed as raw
// bytes.
std::ostream &operator<<(std::ostream &os, const FollowCase &c)
{
    return os << c.name;
}

class WorkspaceTabDiffFollows : public testing::TestWithParam<FollowCase>
{
};

} // namespace

// The open diff follows its file through the tab's own watcher: no click, no other input.
TEST_P(WorkspaceTabDiffFollows, ThePaneShowsTheNewLinesInPlace)
{
    // The tab's loads may still run when the test ends: they end inside it.
    struct Settle
    {
        // Declared before everything else in the test and so destroyed last, after the tab and the
        // repository object. It also runs when an ASSERT or the early return further down leaves
        // the test.
        ~Settle() { settleGitWork(); }
    } settle;
    const FollowCase &c = GetParam();
    TempRepo repo;
    repo.write(u"a.txt"_s, "one\n");
    repo.commitAll(u"first"_s);
    c.prepare(repo);
    const std::shared_ptr<NativeGitService> git = realGit();
    ManualScheduler scheduler;
    WorkspaceTabState tab(git->open(repo.path()).result(), git, scheduler);
    DiffPaneModel pane(tab.workspaceViewModel(), tab.diffViewModel());
    tab.loadData();
    ASSERT_TRUE(tab.fileWatcher()->waitUntilStarted(std::chrono::seconds(30)));
    ChangesPaneViewModel &changes = *tab.changesPaneViewModel();
    // Asks the view model again at every call, so a wait on it sees the list that a refresh has
    // put in place.
    const auto &list = [&]() -> const QList<FileChange> & { return c.staged ? changes.stagedFiles() : changes.unstagedFiles(); };
    ASSERT_TRUE(serveEventsUntil([&] { return lists(list(), u"a.txt"_s); }));
    // As the changes pane opens it on a click in its list.
    const FileChange shown = *std::find_if(list().cbegin(), list().cend(), [](const FileChange &f) { return f.path == u"a.txt"_s; });
    tab.workspaceViewModel()->showDiff(shown, std::nullopt, false, c.staged);
    pane.activate();
    ASSERT_TRUE(serveEventsUntil([&] { return addedLines(pane) == QStringList{u"two"_s}; }));

    // Recording starts after the first view has been reached. The loading view of that first load
    // is thus not counted, only what the pane shows after the outside change.
    QList<DiffPaneModel::Content> shownSince;
    QObject::connect(&pane, &DiffPaneModel::loadResultChanged, [&] { shownSince.append(pane.content()); });
    c.change(repo);
    EXPECT_TRUE(serveEventsUntil([&] { return addedLines(pane) == (QStringList{u"two"_s, u"three"_s}); },
                                 std::chrono::seconds(20)))
        << addedLines(pane).join(u',').toStdString();
    EXPECT_EQ(tab.workspaceViewModel()->selectedDiffFile()->path, u"a.txt"_s);
    // Read again in place: the pane never went back to its loading view.
    EXPECT_FALSE(shownSince.contains(DiffPaneModel::Content::loading));

    // A staged hunk is already in the index, and an untracked file has no diff and no hunks, so
    // only the unstaged case goes on to stage one.
    if (c.staged || !pane.shownFile())
        return;
    // The fresh hunk is the one git has: staging it from the pane works.
    pane.stageHunk(pane.shownFile()->hunks.first());
    // Asks git for the index itself rather than the pane. A hunk kept from the first view would
    // hold only "two" as its added line, so "+three" proves that the pane staged the hunk it had
    // read again.
    EXPECT_TRUE(serveEventsUntil([&] { return repo.git({u"diff"_s, u"--cached"_s}).contains(u"+three"_s); },
                                 std::chrono::seconds(20)));
    EXPECT_FALSE(pane.hunkActionError().has_value());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sides, WorkspaceTabDiffFollows,
    testing::Values(
        FollowCase{"Unstaged", [](const TempRepo &r) { append(r, u"a.txt"_s, "two\n"); }, false,
                   [](const TempRepo &r) { append(r, u"a.txt"_s, "three\n"); }},
        FollowCase{"Staged",
                   [](const TempRepo &r) {
                       append(r, u"a.txt"_s, "two\n");
                       r.git({u"add"_s, u"a.txt"_s});
                   },
                   true,
                   [](const TempRepo &r) {
                       // The index changes only with the add; the write alone leaves the staged
                       // side at "two".
                       append(r, u"a.txt"_s, "three\n");
                       r.git({u"add"_s, u"a.txt"_s});
                   }},
        FollowCase{"Untracked",
                   [](const TempRepo &r) {
                       // Takes a.txt out of the folder, the index and the last commit before
                       // writing it anew. Without the commit, git would report a staged deletion
                       // next to the untracked file. The new content has no "one" line, since
                       // every line of an untracked file counts as added.
                       r.remove(u"a.txt"_s);
                       r.git({u"rm"_s, u"-q"_s, u"--cached"_s, u"a.txt"_s});
                       r.git({u"commit"_s, u"-q"_s, u"-m"_s, u"gone"_s});
                       r.write(u"a.txt"_s, "two\n");
                   },
                   false, [](const TempRepo &r) { append(r, u"a.txt"_s, "three\n"); }}),
    [](const testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

namespace {

// A way to make the repository unreadable together with the way back. The returned step runs after
// breakRepository has ended, so it has to hold copies of what it needs and no references to
// locals.
struct UnreadableCase
{
    const char *name;
    // Makes the repository unreadable; the returned step makes it readable again.
    std::function<std::function<void()>(const TempRepo &)> breakRepository;
    // A part of what git or the runner says about it.
    QString said;
};

void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }

class WorkspaceTabStateUnreadable : public testing::TestWithParam<UnreadableCase> {};

} // namespace

// A repository that goes away or breaks while its tab is open says so at once with git's words,
// and the tab comes back by itself, watching again, once the repository can be read.
TEST_P(WorkspaceTabStateUnreadable, SaysSoAtOnceAndComesBackWithTheRepository)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"first"_s);
    ManualScheduler scheduler;
    WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
    tab.loadData();
    ASSERT_TRUE(tab.fileWatcher()->waitUntilStarted(std::chrono::seconds(30)));
    ASSERT_TRUE(serveEventsUntil([&] { return settled(tab); }));
    RepoGraphPaneViewModel &graph = *tab.repoGraphPaneViewModel();
    EXPECT_FALSE(graph.loadFailure());

    const std::function<void()> mend = GetParam().breakRepository(repo);
    // No refresh is asked for: the watcher notices.
    ASSERT_TRUE(serveEventsUntil([&] { return graph.loadFailure().has_value(); }));
    EXPECT_TRUE(tab.isRepositoryUnreadable());
    EXPECT_TRUE(graph.loadFailure()->contains(GetParam().said)) << graph.loadFailure()->toStdString();
    EXPECT_TRUE(graph.commits().isEmpty());

    // Still unreadable: the next try fails the same way and the notice stays.
    scheduler.advance(WorkspaceTabState::unreadableRetryMilliseconds);
    // Lets the git runs of the retry finish first. Otherwise the check below could pass on the
    // earlier failure, before the retry has had its answer.
    settleGitWork();
    EXPECT_TRUE(graph.loadFailure().has_value());

    mend();
    // The retry waits on the manual scheduler, so its time passes only here. The repository has to
    // be mended first, or this try would fail like the one before.
    scheduler.advance(WorkspaceTabState::unreadableRetryMilliseconds);
    // Both conditions are needed: the notice has to go and the history has to be back, after the
    // failure had emptied it.
    ASSERT_TRUE(serveEventsUntil([&] { return !graph.loadFailure() && !graph.commits().isEmpty(); }));
    EXPECT_FALSE(tab.isRepositoryUnreadable());
    // Watched again: a new file shows up without anyone asking.
    ASSERT_TRUE(tab.fileWatcher()->waitUntilStarted(std::chrono::seconds(30)));
    repo.write(u"after.txt"_s, "after\n");
    EXPECT_TRUE(serveEventsUntil([&] { return lists(tab.changesPaneViewModel()->unstagedFiles(), u"after.txt"_s); }));
    // The reload that came back with the repository runs no git past the test.
    EXPECT_TRUE(serveEventsUntil([&] { return settled(tab); }));
    settleGitWork();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WorkspaceTabStateUnreadable,
    testing::Values(
        UnreadableCase{"FolderMoved",
                       [](const TempRepo &repo) -> std::function<void()> {
                           // The folder moves to a sibling name, so the path the tab holds no
                           // longer exists while the contents stay whole for the way back.
                           const QString away = repo.path() + u".moved"_s;
                           EXPECT_TRUE(QDir().rename(repo.path(), away));
                           return [path = repo.path(), away] { EXPECT_TRUE(QDir().rename(away, path)); };
                       },
                       u"No such file or directory"_s},
        UnreadableCase{"HeadDamaged",
                       [](const TempRepo &repo) -> std::function<void()> {
                           const QString head = repo.filePath(u".git/HEAD"_s);
                           QFile file(head);
                           EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                           // Keeps the exact bytes, so that mending restores the same branch.
                           const QByteArray kept = file.readAll();
                           // The file must be closed before it is opened again in another mode, as
                           // open() fails on a QFile that is already open.
                           file.close();
                           EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                           // Neither a symbolic ref nor a commit hash, so git no longer accepts
                           // the folder as a repository.
                           file.write("garbage\n");
                           file.close();
                           return [head, kept] {
                               QFile mended(head);
                               EXPECT_TRUE(mended.open(QIODevice::WriteOnly | QIODevice::Truncate));
                               // The file is closed and its buffer written out when it goes out of
                               // scope, before the step returns to the test.
                               mended.write(kept);
                           };
                       },
                       u"not a git repository"_s}),
    [](const testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.name); });

// On a working tree with many changes the status can take longer than the log: the open asks for
// the history first, as git's own trace of the run shows.
TEST(WorkspaceTabStateGit, AnOpenRunsTheLogBeforeTheStatusOfAManyChangedTree)
{
    TempRepo repo;
    for (int i = 0; i < 300; ++i)
        repo.write(u"tracked/f"_s + QString::number(i) + u".txt"_s, "1\n");
    repo.commitAll(u"first"_s);
    // Gives 300 modified and 300 untracked files, the 600 awaited below. The untracked ones have
    // to be listed one by one, not as a single folder.
    for (int i = 0; i < 300; ++i) {
        repo.write(u"tracked/f"_s + QString::number(i) + u".txt"_s, "2\n");
        repo.write(u"untracked/n"_s + QString::number(i) + u".txt"_s, "new\n");
    }
    // The trace lies outside the repository; inside it, it would count as an untracked file and
    // its growth could wake the watcher.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString tracePath = scratch.filePath(u"trace2.json"_s);
    // Set only once the repository is built, so the git runs of the setup stay out of the trace.
    // Git processes inherit the variable and append one JSON event per line to the file it names.
    qputenv("GIT_TRACE2_EVENT", tracePath.toLocal8Bit());
    ManualScheduler scheduler;
    {
        WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
        tab.loadData();
        const bool done = serveEventsUntil([&] {
            return settled(tab) && tab.changesPaneViewModel()->unstagedFiles().size() >= 600;
        });
        // Cleared before the result is asserted: a failed ASSERT leaves the test at once, and
        // later tests would go on tracing.
        qunsetenv("GIT_TRACE2_EVENT");
        ASSERT_TRUE(done);
        EXPECT_EQ(tab.repoGraphPaneViewModel()->wipUnstagedCount(), 600);
    }

    QFile trace(tracePath);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    QStringList commands;
    // The empty piece after the last newline parses to an empty object, which has no event name
    // and is passed over.
    for (const QByteArray &line : trace.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(u"event"_s).toString() == u"cmd_name"_s)
            commands.append(event.value(u"name"_s).toString());
    }
    // indexOf() finds the first run of each command and gives -1 for one that never ran. That is
    // why both are checked against 0 first: a missing log at -1 would otherwise count as earlier
    // than the status.
    const qsizetype log = commands.indexOf(u"log"_s);
    const qsizetype status = commands.indexOf(u"status"_s);
    ASSERT_GE(log, 0) << commands.join(u' ').toStdString();
    ASSERT_GE(status, 0) << commands.join(u' ').toStdString();
    EXPECT_LT(log, status) << commands.join(u' ').toStdString();
}

namespace {

// How the repository is laid out and opened: the folders its tabs open, where the refs are made
// from a shell, and where the commit is.
struct Layout
{
    QStringList opened;
    QString refsMadeIn;
    // Has to contain a tracked a.txt, because the test overwrites that file and commits it with
    // -a, which leaves untracked files out.
    QString committedIn;
};

struct OpenedAsCase
{
    const char *name;
    // Has to leave at least one commit behind, since the test first waits for a graph that isn't
    // empty in each tab. The second argument is a folder outside the repository for anything that
    // must not lie in its working tree.
    std::function<Layout(const TempRepo &, const QTemporaryDir &)> prepare;
    TempRepo::Init init = TempRepo::Init::normal;
};

void PrintTo(const OpenedAsCase &c, std::ostream *os) { *os << c.name; }

class WorkspaceTabStateRefsFromOutside : public testing::TestWithParam<OpenedAsCase> {};

// Looks through the refs of every commit in the graph. Name and type must both match, as a branch
// and a tag may carry the same name.
bool showsRef(const WorkspaceTabState &tab, const QString &name, GraphRefType type)
{
    const QHash<QString, GraphCommit> &commits = tab.repoGraphPaneViewModel()->commitsByHash();
    return std::any_of(commits.cbegin(), commits.cend(), [&](const GraphCommit &commit) {
        return std::any_of(commit.refs.cbegin(), commit.refs.cend(),
                           [&](const GraphRef &ref) { return ref.name == name && ref.type == type; });
    });
}

} // namespace

// A branch, a tag and a commit made in a shell reach every open tab of the repository through
// the tabs' own watchers, whichever worktree they were made in.
TEST_P(WorkspaceTabStateRefsFromOutside, ReachEveryTabOfTheRepository)
{
    TempRepo repo(GetParam().init);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const Layout layout = GetParam().prepare(repo, outside);
    const std::shared_ptr<NativeGitService> git = realGit();
    ManualScheduler scheduler;
    std::vector<std::unique_ptr<WorkspaceTabState>> tabs;
    for (const QString &path : layout.opened) {
        auto tab = std::make_unique<WorkspaceTabState>(git->open(path).result(), git, scheduler);
        tab->loadData();
        ASSERT_TRUE(tab->fileWatcher()->waitUntilStarted(std::chrono::seconds(30)));
        tabs.push_back(std::move(tab));
    }
    // True only when no sidebar is loading any more, whatever else is asked for; passing a
    // condition that is always true therefore waits for the sidebars alone.
    const auto allShow = [&](const std::function<bool(const WorkspaceTabState &)> &shown) {
        return std::all_of(tabs.cbegin(), tabs.cend(), [&](const auto &tab) {
            return shown(*tab) && !tab->sidebarViewModel()->isLoading();
        });
    };
    ASSERT_TRUE(serveEventsUntil([&] { return allShow([](const WorkspaceTabState &tab) { return !tab.repoGraphPaneViewModel()->commits().isEmpty(); }); }));

    const auto inShell = [&](const QString &folder, QStringList args) { repo.git(QStringList{u"-C"_s, folder} + args); };
    // Each tab gets its own wait, and a failure is recorded without ending the test, so the
    // message names the tab that missed the change and the others are still checked.
    const auto eachTabShows = [&](const std::function<bool(const WorkspaceTabState &)> &shown) {
        for (const auto &tab : tabs) {
            EXPECT_TRUE(serveEventsUntil([&] { return shown(*tab); }, std::chrono::seconds(30)))
                << "the tab of " << tab->repo().path.toStdString();
        }
    };

    // The branch, the tag and the commit are made one after the other, each awaited in all tabs
    // before the next. Made together, one refresh could show them all and hide that one kind of
    // change goes unnoticed.
    inShell(layout.refsMadeIn, {u"branch"_s, u"s1"_s});
    eachTabShows([](const WorkspaceTabState &tab) { return showsRef(tab, u"s1"_s, GraphRefType::localBranch); });

    inShell(layout.refsMadeIn, {u"tag"_s, u"t1"_s});
    eachTabShows([](const WorkspaceTabState &tab) { return showsRef(tab, u"t1"_s, GraphRefType::tag); });

    QFile file(layout.committedIn + u"/a.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("from the shell\n");
    file.close();
    inShell(layout.committedIn, {u"commit"_s, u"-q"_s, u"-am"_s, u"from the shell"_s});
    // rev-parse ends its output with a newline, which has to go before the hash can serve as a key
    // in the graph.
    const QString made = repo.git({u"-C"_s, layout.committedIn, u"rev-parse"_s, u"HEAD"_s}).trimmed();
    eachTabShows([&](const WorkspaceTabState &tab) { return tab.repoGraphPaneViewModel()->commitsByHash().contains(made); });

    // The loads the last change started end inside the test.
    ASSERT_TRUE(serveEventsUntil([&] { return allShow([](const WorkspaceTabState &) { return true; }); }));
    // The tabs go first, so that none of them can start another load while the remaining git work
    // is waited out.
    tabs.clear();
    settleGitWork();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WorkspaceTabStateRefsFromOutside,
    testing::Values(
        // The refs are made in the linked worktree, the commit in the main one; both are open.
        OpenedAsCase{"linkedWorktree",
                     [](const TempRepo &repo, const QTemporaryDir &outside) {
                         repo.write(u"a.txt"_s, "a\n");
                         repo.commitAll(u"first"_s);
                         const QString linked = outside.filePath(u"wt"_s);
                         // Git refuses to check out one branch in two worktrees, so the linked one
                         // gets its own. Its .git is a file pointing into the main repository,
                         // where branches and tags of both are kept. A ref made here is thus
                         // written outside the linked folder, and its tab has to notice it there.
                         repo.git({u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"wt-branch"_s, linked});
                         return Layout{{repo.path(), linked}, linked, repo.path()};
                     }},
        OpenedAsCase{"symbolicLink",
                     [](const TempRepo &repo, const QTemporaryDir &outside) {
                         repo.write(u"a.txt"_s, "a\n");
                         repo.commitAll(u"first"_s);
                         const QString link = outside.filePath(u"link"_s);
                         EXPECT_TRUE(QFile::link(repo.path(), link));
                         // The tab knows the repository by the link while the refs and the commit
                         // are made under the real path, so the two names have to lead to the same
                         // changes.
                         return Layout{{link}, repo.path(), repo.path()};
                     }},
        OpenedAsCase{"separateGitDirectory",
                     [](const TempRepo &repo, const QTemporaryDir &outside) {
                         // TempRepo leaves the folder uninitialised for this case, so this init is
                         // the one that places the git directory. The working tree then holds only
                         // a .git file, and refs and commits are written outside the folder the
                         // tab opens.
                         repo.git({u"init"_s, u"-q"_s, u"-b"_s, u"main"_s, u"--separate-git-dir"_s,
                                   outside.filePath(u"git"_s)});
                         repo.write(u"a.txt"_s, "a\n");
                         repo.commitAll(u"first"_s);
                         return Layout{{repo.path()}, repo.path(), repo.path()};
                     },
                     TempRepo::Init::none}),
    [](const testing::TestParamInfo<OpenedAsCase> &info) { return std::string(info.param.name); });
