/*
 * Pins down when the futures of the Git double finish and what they depend on. A call does its
 * work and settles its outcome at once, but the future it returns stays unfinished until the event
 * loop runs. Answers then arrive in call order, a suspended coroutine resumes, and letting go of
 * the double in between loses nothing. The last test calls operations with short argument lists
 * through the protocol base and checks the values recorded for what was left out.
 */
#include "MockGitServiceFixture.h"

#include "support/WaitForResult.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const RepoEntry repo = repoAt(u"/r"_s);

// Takes the shared pointer by value, so the coroutine frame keeps the double alive while it is
// suspended. The flag is a raw pointer and has to outlive the task.
QCoro::Task<> stageThenMark(std::shared_ptr<MockGitService> git, bool *resumed)
{
    co_await git->stage(repo, u"a.txt"_s);
    *resumed = true;
}

} // namespace

TEST(MockGitServiceCompletion, FinishesOnTheNextTurnOfTheEventLoop)
{
    auto git = std::make_shared<MockGitService>();
    QFuture<void> staged = git->stage(repo, u"a.txt"_s);
    QFuture<void> failed = git->abortMerge(repo);
    // Set after the first stage call, so only the second is refused: a.txt is staged and b.txt
    // never reaches stagedFiles.
    git->shouldThrowOnStage = true;
    QFuture<void> refused = git->stage(repo, u"b.txt"_s);

    EXPECT_FALSE(staged.isFinished());
    EXPECT_FALSE(refused.isFinished());
    EXPECT_TRUE(staged.isStarted());
    // The work itself is done at the call.
    EXPECT_EQ(git->stagedFiles, QStringList{u"a.txt"_s});
    EXPECT_EQ(git->abortMergeCalls, 1);

    QCoreApplication::processEvents();

    EXPECT_TRUE(staged.isFinished());
    EXPECT_TRUE(failed.isFinished());
    EXPECT_TRUE(refused.isFinished());
    EXPECT_FALSE(staged.isCanceled());
    EXPECT_EQ(waitForGitError(refused).standardError(), u"Stage failed"_s);
}

// A marker queued between two calls runs after the first has finished and before the second.
TEST(MockGitServiceCompletion, FinishesInCallOrder)
{
    auto git = populatedMockGitService();
    QFuture<StatusResult> first = git->status(repo);
    // Captured by reference below and assigned after the marker is queued. The marker sees the
    // commit's future because no events run before that assignment.
    QFuture<CommitEntry> second;
    bool markerRan = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            markerRan = true;
            EXPECT_TRUE(first.isFinished());
            EXPECT_FALSE(second.isFinished());
        },
        Qt::QueuedConnection);
    second = git->commit(repo, u"m"_s);
    git->shouldThrowOnSearch = true;
    QFuture<QList<CommitEntry>> third = git->searchCommits(repo, u"q"_s, CommitSearchType::all, 5);

    QList<int> finished;
    QFutureWatcher<StatusResult> firstWatcher;
    QFutureWatcher<CommitEntry> secondWatcher;
    QFutureWatcher<QList<CommitEntry>> thirdWatcher;
    QObject::connect(&firstWatcher, &QFutureWatcherBase::finished, [&] { finished.append(1); });
    QObject::connect(&secondWatcher, &QFutureWatcherBase::finished, [&] { finished.append(2); });
    QObject::connect(&thirdWatcher, &QFutureWatcherBase::finished, [&] { finished.append(3); });
    // The watchers are connected before they get their futures, so no finished signal can be
    // missed.
    firstWatcher.setFuture(first);
    secondWatcher.setFuture(second);
    thirdWatcher.setFuture(third);

    waitForGitError(third);
    // Watchers are notified through posted events, so one more turn lets those still queued arrive
    // before the list is compared.
    QCoreApplication::processEvents();

    EXPECT_TRUE(markerRan);
    EXPECT_EQ(finished, (QList<int>{1, 2, 3}));
    EXPECT_EQ(waitForResult(second).subject, u"m"_s);
}

TEST(MockGitServiceCompletion, AnAwaitingCoroutineIsSuspendedUntilTheNextTurn)
{
    auto git = std::make_shared<MockGitService>();
    bool resumed = false;

    // QCoro tasks start eagerly: the body runs up to its co_await before this returns, so a.txt is
    // staged while the flag is still false.
    QCoro::Task<> task = stageThenMark(git, &resumed);

    EXPECT_FALSE(resumed);
    EXPECT_EQ(git->stagedFiles, QStringList{u"a.txt"_s});
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(resumed);
}

// The queued answers hold the outcome only: the double may go before they run.
TEST(MockGitServiceCompletion, TheDoubleMayGoWhileAnswersAreQueued)
{
    auto git = populatedMockGitService();
    QFuture<StatusResult> status = git->status(repo);
    QFuture<CommitEntry> commit = git->commit(repo, u"m"_s);
    QFuture<QString> blob = git->readBlob(repo, u"missing"_s);
    QFuture<QList<GraphCommit>> graph = git->commitGraph(repo, 3);
    // Drops the only reference this test holds, with four answers still queued.
    git.reset();

    EXPECT_EQ(waitForResult(status).files.size(), 2);
    EXPECT_EQ(waitForResult(commit).subject, u"m"_s);
    EXPECT_EQ(waitForGitError(blob).standardError(), u"unknown hash: missing"_s);
    waitForResult(graph);
}

TEST(MockGitServiceCompletion, TheShortFormsReachTheOperations)
{
    auto git = std::make_shared<MockGitService>();
    // Name lookup follows the static type, so the short calls below resolve against the
    // declarations in GitServiceProtocol.
    GitServiceProtocol &service = *git;
    git->fileChanges = populatedMockGitService()->fileChanges;

    waitForResult(service.createBranch(repo, u"x"_s));
    waitForResult(service.discardChanges(repo, u"a.txt"_s));
    waitForResult(service.fetch(repo, u"o"_s));
    waitForResult(service.stashSave(repo, std::nullopt));
    git->fileDiffs.insert(u"k"_s, FileDiff{});
    EXPECT_EQ(waitForResult(service.diff(repo, DiffContext::staged())).files.size(), 1);

    ASSERT_EQ(git->branchEntries.size(), 1);
    EXPECT_EQ(git->branchEntries[0].hash, u"0000000"_s);
    ASSERT_EQ(git->fileChanges.size(), 1);
    EXPECT_EQ(git->fileChanges[0].path, u"b.txt"_s);
    EXPECT_EQ(git->fetchCalls, (QList<MockGitService::FetchCall>{{u"o"_s, false}}));
    EXPECT_EQ(git->stashSaveCalls, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_TRUE(git->lastStashIncludeUntracked);
}
