#include "ViewModels/WorkspaceTabState.h"

#include "Services/FileSystemWatcher.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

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
    const SidebarViewModel &sidebar = *tab.sidebarViewModel();
    return !tab.repoGraphPaneViewModel()->commits().isEmpty() && !sidebar.isLoading() && !sidebar.isLoadingDetails()
        && tab.currentBranchName() == u"main"_s;
}

} // namespace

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
    ASSERT_TRUE(tab.fileWatcher()->waitUntilStarted(std::chrono::seconds(30)));
    ASSERT_TRUE(serveEventsUntil([&] { return settled(tab); }));
    const auto watcherLines = [&] {
        return log.lines(u"ui"_s, Log::Level::info).count(u"op=sidebar.refreshRequested reason=watcher"_s);
    };
    const qsizetype before = watcherLines();

    repo.write(u"new.txt"_s, "new\n");
    ASSERT_TRUE(serveEventsUntil([&] { return lists(tab.changesPaneViewModel()->unstagedFiles(), u"new.txt"_s); }));
    EXPECT_GT(watcherLines(), before);
    const QStringList info = log.lines(u"ui"_s, Log::Level::info);
    const qsizetype echo = info.lastIndexOf(u"op=sidebar.refreshRequested reason=watcher"_s);
    ASSERT_GE(echo, 0);
    EXPECT_EQ(info.value(echo + 1), u"op=sidebar.refreshRequested reason=user"_s);

    // The refresh's own git runs must not wake the watcher again.
    ASSERT_TRUE(serveEventsUntil([&] { return settled(tab); }));
    const qsizetype afterRefresh = watcherLines();
    QElapsedTimer quiet;
    quiet.start();
    const qint64 threeIntervals = qint64(3 * WorkspaceTabState::watchDebounceInterval * 1000);
    serveEventsUntil([&] { return quiet.elapsed() > threeIntervals; });
    EXPECT_EQ(watcherLines(), afterRefresh);
}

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
    Q_EMIT tab.sidebarViewModel()->checkoutCompleted();
    ASSERT_TRUE(serveEventsUntil([&] { return workspace.branchAdditions() == 0; }));
    EXPECT_EQ(workspace.branchDeletions(), 0);
    ASSERT_TRUE(serveEventsUntil([&] { return tab.currentBranchName() == u"main"_s; }));
}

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
    repo.git({u"checkout"_s, u"--orphan"_s, u"other"_s});
    repo.write(u"b.txt"_s, "1\n2\n");
    repo.commitAll(u"unrelated"_s);
    RecordingLogSink log;
    ManualScheduler scheduler;
    WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
    tab.loadBranchDiffStat();
    ASSERT_TRUE(serveEventsUntil([&] { return !log.lines(u"ui"_s, Log::Level::error).isEmpty(); }));
    EXPECT_EQ(tab.workspaceViewModel()->branchAdditions(), 0);
    EXPECT_EQ(tab.workspaceViewModel()->branchDeletions(), 0);
}

// On a working tree with many changes the status can take longer than the log: the open asks for
// the history first, as git's own trace of the run shows.
TEST(WorkspaceTabStateGit, AnOpenRunsTheLogBeforeTheStatusOfAManyChangedTree)
{
    TempRepo repo;
    for (int i = 0; i < 300; ++i)
        repo.write(u"tracked/f"_s + QString::number(i) + u".txt"_s, "1\n");
    repo.commitAll(u"first"_s);
    for (int i = 0; i < 300; ++i) {
        repo.write(u"tracked/f"_s + QString::number(i) + u".txt"_s, "2\n");
        repo.write(u"untracked/n"_s + QString::number(i) + u".txt"_s, "new\n");
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString tracePath = scratch.filePath(u"trace2.json"_s);
    qputenv("GIT_TRACE2_EVENT", tracePath.toLocal8Bit());
    ManualScheduler scheduler;
    {
        WorkspaceTabState tab(repo.entry(), realGit(), scheduler);
        tab.loadData();
        const bool done = serveEventsUntil([&] {
            return settled(tab) && tab.changesPaneViewModel()->unstagedFiles().size() >= 600;
        });
        qunsetenv("GIT_TRACE2_EVENT");
        ASSERT_TRUE(done);
        EXPECT_EQ(tab.repoGraphPaneViewModel()->wipUnstagedCount(), 600);
    }

    QFile trace(tracePath);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    QStringList commands;
    for (const QByteArray &line : trace.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(u"event"_s).toString() == u"cmd_name"_s)
            commands.append(event.value(u"name"_s).toString());
    }
    const qsizetype log = commands.indexOf(u"log"_s);
    const qsizetype status = commands.indexOf(u"status"_s);
    ASSERT_GE(log, 0) << commands.join(u' ').toStdString();
    ASSERT_GE(status, 0) << commands.join(u' ').toStdString();
    EXPECT_LT(log, status) << commands.join(u' ').toStdString();
}
