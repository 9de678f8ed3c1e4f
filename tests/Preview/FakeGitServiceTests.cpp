/*
 * Checks a git service double whose calls can be kept running until the test settles them. After
 * hold() names an operation, its calls return unfinished futures and are recorded by name and by
 * index in call order. finish() and fail() settle one such call and failPending() the remaining
 * ones, while operations not held run as in the plain double.
 */
#include "support/FakeGitService.h"

#include "support/FakeGitServiceFixture.h"
#include "support/WaitForResult.h"

#include "Models/OperationCancelledError.h"
#include "Models/ProcessLaunchError.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const RepoEntry repo = repoAt(u"/r"_s);

} // namespace

TEST(FakeGitService, HeldCallsStayRunningAndSettleInAnyOrder)
{
    FakeGitService git;
    git.hold(u"commitGraph"_s);
    QFuture<QList<GraphCommit>> first = git.commitGraph(repo, 10);
    QFuture<QList<GraphCommit>> second = git.commitGraph(repo, 20);

    // Gives queued events a chance to run, so that an unfinished future really means the call is
    // held.
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.isFinished());
    ASSERT_EQ(git.heldCount(u"commitGraph"_s), 2);
    EXPECT_EQ(git.heldCall(u"commitGraph"_s, 1).arguments, (QStringList{u"/r"_s, u"20"_s}));
    EXPECT_EQ(git.pendingCount(), 2);

    GraphCommit commit;
    commit.hash = u"abc"_s;
    // Settles the later call first; the earlier one must not be affected.
    git.finish(u"commitGraph"_s, 1, QList<GraphCommit>{commit});
    EXPECT_EQ(waitForResult(second).value(0).hash, u"abc"_s);
    EXPECT_FALSE(first.isFinished());

    // Indexes do not shift when a call settles: 0 is still the first call, and it remains readable
    // below with its settled flag set.
    git.fail(u"commitGraph"_s, 0, GitServiceError::commandFailed(u"git log"_s, u"boom"_s));
    EXPECT_EQ(waitForGitError(first).standardError(), u"boom"_s);
    EXPECT_EQ(git.pendingCount(), 0);
    EXPECT_TRUE(git.heldCall(u"commitGraph"_s, 0).settled);
}

TEST(FakeGitService, OperationsNotHeldBehaveAsTheDouble)
{
    FakeGitService git;
    git.hold(u"open"_s);
    waitForResult(git.stage(repo, u"a.txt"_s));
    EXPECT_EQ(git.stagedFiles, QStringList{u"a.txt"_s});
    EXPECT_EQ(git.heldCount(u"stage"_s), 0);

    git.stopHolding(u"open"_s);
    EXPECT_EQ(waitForResult(git.open(u"/r"_s)).path, u"/r"_s);
}

TEST(FakeGitService, VoidCallsFinishAndAnyErrorTypeFails)
{
    FakeGitService git;
    git.hold(u"fetch"_s);
    git.hold(u"open"_s);
    QFuture<void> fetched = git.fetch(repo, u"origin"_s, true);
    QFuture<RepoEntry> opened = git.open(u"/r"_s);
    // A held call does not reach the double's own list of fetches.
    EXPECT_TRUE(git.fetchCalls.isEmpty());

    git.finish(u"fetch"_s, 0);
    EXPECT_NO_THROW(waitForResult(fetched));
    git.fail(u"open"_s, 0, ProcessLaunchError(u"no git"_s));
    EXPECT_THROW(waitForResult(opened), ProcessLaunchError);
}

TEST(FakeGitService, MisuseThrows)
{
    FakeGitService git;
    // An unknown operation name is refused at once, so a typo cannot silently hold nothing.
    EXPECT_THROW(git.hold(u"comitGraph"_s), std::invalid_argument);
    git.hold(u"status"_s);
    QFuture<StatusResult> status = git.status(repo);
    EXPECT_THROW(git.finish(u"status"_s, 1, StatusResult{}), std::out_of_range);
    // The value must fit the operation's result type, and leaving it out is refused too. Neither
    // attempt uses up the call, as the correct finish() below still succeeds; only a second one
    // after that throws.
    EXPECT_THROW(git.finish(u"status"_s, 0, 5), std::logic_error);
    EXPECT_THROW(git.finish(u"status"_s, 0), std::logic_error);
    git.finish(u"status"_s, 0, StatusResult{});
    EXPECT_THROW(git.finish(u"status"_s, 0, StatusResult{}), std::logic_error);
    waitForResult(status);
}

TEST(FakeGitService, CallsStillHeldAreCancelledWithTheDouble)
{
    // Declared outside the block so that it outlives the double and shows how its destruction
    // leaves the future.
    QFuture<void> fetched;
    {
        FakeGitService git;
        git.hold(u"fetch"_s);
        fetched = git.fetch(repo, u"origin"_s, false);
    }
    EXPECT_TRUE(fetched.isFinished());
    EXPECT_TRUE(fetched.isCanceled());
}

TEST(FakeGitService, FailPendingEndsEveryCallStillHeld)
{
    FakeGitService git;
    git.hold(u"branches"_s);
    git.hold(u"fetch"_s);
    QFuture<QList<BranchEntry>> listed = git.branches(repo);
    QFuture<void> fetched = git.fetch(repo, u"origin"_s, false);
    // Settled before failPending(), so its normal result must survive.
    git.finish(u"fetch"_s, 0);
    git.failPending();
    EXPECT_EQ(git.pendingCount(), 0);
    EXPECT_THROW(waitForResult(listed), OperationCancelledError);
    EXPECT_NO_THROW(waitForResult(fetched));
}
