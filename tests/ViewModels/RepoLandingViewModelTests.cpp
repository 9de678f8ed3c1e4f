/*
 * Drives a landing model against a fake git service that holds its commitHistory and branches
 * calls until a test ends them. A test starts a load, waits until both calls are held, finishes or
 * fails them by index in a chosen order, then serves events until the model has reacted. The index
 * counts calls across loads, so the first load is answered at 0 and a second one at 1. The checks
 * compare the model's lists and error with what the log sink recorded under "ui".
 */
#include "ViewModels/RepoLandingViewModel.h"

#include "Models/GitServiceError.h"
#include "Support/ErrorDescription.h"

#include "support/EventLoop.h"
#include "support/BranchSamples.h"
#include "support/ManualScheduler.h"
#include "support/FakeGitService.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hashes are the prefix plus a counter from 0, so commits("c", 3) gives c0, c1, c2. A shorter list
// with the same prefix is therefore the front part of a longer one.
QList<CommitEntry> commits(const QString &prefix, int count)
{
    QList<CommitEntry> list;
    for (int i = 0; i < count; ++i) {
        CommitEntry commit;
        commit.hash = prefix + QString::number(i);
        list.append(commit);
    }
    return list;
}

QStringList hashes(const QList<CommitEntry> &list)
{
    QStringList out;
    for (const CommitEntry &commit : list)
        out.append(commit.hash);
    return out;
}

QStringList names(const QList<BranchEntry> &list)
{
    QStringList out;
    for (const BranchEntry &branch : list)
        out.append(branch.name);
    return out;
}

// A leaked token must reach the user's message but never the log.
GitServiceError listingError()
{
    return GitServiceError::commandFailed(u"branch"_s, u"fatal: unable to access 'https://alice:s3cret@h/r.git/'"_s);
}

class RepoLandingViewModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        git.hold(u"commitHistory"_s);
        git.hold(u"branches"_s);
        repo.path = u"/srv/landing"_s;
    }

    // A test may end with calls still held, as ANewLoadClearsTheLastError does. Failing them and
    // settling lets the load run out while the model and the service still exist.
    void TearDown() override
    {
        git.failPending();
        ManualScheduler::settle();
    }

    // Starts a load and waits for both calls to be held.
    void startLoad(qsizetype calls = 1)
    {
        // The counts include calls that have already ended, so a test's second load waits for 2 of
        // each.
        model.load(repo);
        ASSERT_TRUE(serveEventsUntil([&] {
            return git.heldCount(u"commitHistory"_s) == calls && git.heldCount(u"branches"_s) == calls;
        }));
    }

    // A first load that ends well, so that a later failure has something to keep.
    void loadPrevious()
    {
        startLoad();
        git.finish(u"commitHistory"_s, 0, commits(u"old"_s, 2));
        git.finish(u"branches"_s, 0, localBranches({u"old-a"_s, u"old-b"_s}));
        ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading(); }));
        // Drops the first load's count line, so that later checks see only what the second load
        // logs.
        sink.clear();
    }

    RecordingLogSink sink;
    // Declared before the reference and the model, because both are initialised from it.
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoLandingViewModel model{gitService};
    RepoEntry repo;
};

// How many commits the service answers with, and how many the model must still hold afterwards.
struct KeptCase
{
    int given;
    int kept;
};

class RepoLandingKept : public RepoLandingViewModelTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(RepoLandingKept, KeepsTheNewestFiveAndLogsTheirCount)
{
    startLoad();
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.repo()->path, repo.path);
    // The model asks for five, but the fake may answer with more, so the row with 8 shows that the
    // model cuts the list itself.
    EXPECT_EQ(git.heldCall(u"commitHistory"_s, 0).arguments, (QStringList{repo.path, u"5"_s}));
    EXPECT_EQ(git.heldCall(u"branches"_s, 0).arguments, QStringList{repo.path});

    // Branches answered first: the commits are still applied first.
    git.finish(u"branches"_s, 0, localBranches({u"main"_s, u"dev"_s, u"x"_s}));
    // Gives the model the chance to apply the branches too early; the list must stay empty while
    // the commits are awaited.
    ManualScheduler::settle();
    EXPECT_TRUE(model.branches().isEmpty());
    git.finish(u"commitHistory"_s, 0, commits(u"c"_s, GetParam().given));
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading(); }));

    // With 8 given, c0 to c7 arrive and c0 to c4 must remain, in that order.
    EXPECT_EQ(hashes(model.recentCommits()), hashes(commits(u"c"_s, GetParam().kept)));
    EXPECT_EQ(names(model.branches()), (QStringList{u"main"_s, u"dev"_s, u"x"_s}));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.readmeContent(), std::nullopt);
    // The number of commits kept, never the branches'.
    EXPECT_EQ(sink.lines(u"ui"_s, Log::Level::info),
              QStringList{u"op=welcome.recent.selected count="_s + QString::number(GetParam().kept)});
    EXPECT_TRUE(sink.lines(u"ui"_s, Log::Level::error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RepoLandingKept,
                         testing::Values(KeptCase{8, 5}, KeptCase{5, 5}, KeptCase{3, 3}, KeptCase{0, 0}));

TEST_F(RepoLandingViewModelTest, AFailedBranchListingKeepsTheNewCommitsAndTheOldBranches)
{
    loadPrevious();
    // Two calls of each kind have now been held; index 1 below is this load's.
    startLoad(2);
    git.finish(u"commitHistory"_s, 1, commits(u"new"_s, 3));
    git.fail(u"branches"_s, 1, listingError());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading(); }));

    EXPECT_EQ(hashes(model.recentCommits()), hashes(commits(u"new"_s, 3)));
    EXPECT_EQ(names(model.branches()), (QStringList{u"old-a"_s, u"old-b"_s}));
    EXPECT_EQ(model.errorMessage(), errorDescription(listingError()));
    EXPECT_TRUE(model.errorMessage()->contains(u"s3cret"_s));
    const QStringList errors = sink.lines(u"ui"_s, Log::Level::error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"op=welcome.recent.loadFailed reason="_s));
    EXPECT_FALSE(errors.first().contains(u"s3cret"_s));
    // The new commits were applied, yet the count line is not written when the branch listing
    // fails.
    EXPECT_TRUE(sink.lines(u"ui"_s, Log::Level::info).isEmpty());
    EXPECT_EQ(model.readmeContent(), std::nullopt);
}

TEST_F(RepoLandingViewModelTest, FailedCommitsKeepEverythingAndStillAwaitTheBranches)
{
    loadPrevious();
    startLoad(2);
    git.fail(u"commitHistory"_s, 1, listingError());
    ASSERT_TRUE(serveEventsUntil([&] { return model.errorMessage().has_value(); }));
    // Failed, but still loading until the other call has ended.
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(sink.lines(u"ui"_s, Log::Level::error).size(), 1);

    // This answer succeeds, but the failed commits have already decided the load, so "dropped"
    // must not replace the old branches.
    git.finish(u"branches"_s, 1, localBranches({u"dropped"_s}));
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(hashes(model.recentCommits()), hashes(commits(u"old"_s, 2)));
    EXPECT_EQ(names(model.branches()), (QStringList{u"old-a"_s, u"old-b"_s}));
    EXPECT_EQ(model.errorMessage(), errorDescription(listingError()));
}

TEST_F(RepoLandingViewModelTest, ANewLoadClearsTheLastError)
{
    startLoad();
    git.fail(u"commitHistory"_s, 0, listingError());
    // The branches have to end as well, or the model would go on loading after the failure.
    git.finish(u"branches"_s, 0, localBranches({}));
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading(); }));
    ASSERT_TRUE(model.errorMessage().has_value());

    // Both new calls are still unanswered here, so the error must have gone when the load began,
    // not when it ended.
    startLoad(2);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_TRUE(model.isLoading());
}

} // namespace
