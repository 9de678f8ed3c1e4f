/*
 * Drives the sidebar model against a fake git service and a hand-moved clock, so a test decides
 * when a read answers and in which order. A branch load first fetches the list, splits it, builds
 * the trees and tells its listeners; then it reads the default branch, tags and stashes, and with
 * the default branch known, the merged names. Held calls are numbered per operation in the order
 * they were made, and tests answer them by that number. After an answer, ManualScheduler::settle()
 * has to run before the model is checked, so that the model's work following the answer is done.
 */
#include "ViewModels/SidebarViewModel.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The default hash is shared, so two entries made with it differ in name and ref alone. Tests
// about moved commits or checkouts pass a hash of their own.
BranchEntry local(const QString &name, const QString &hash = u"1111111111111111111111111111111111111111"_s,
                  bool current = false)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = u"refs/heads/"_s + name;
    entry.hash = hash;
    entry.isCurrent = current;
    return entry;
}

// The flag and the refs/remotes/ prefix mark the entry as remote. The name does not have to:
// firstList holds a remote entry without a slash.
BranchEntry remote(const QString &name, const QString &hash = u"2222222222222222222222222222222222222222"_s)
{
    BranchEntry entry;
    entry.name = name;
    entry.fullRefName = u"refs/remotes/"_s + name;
    entry.hash = hash;
    entry.isRemote = true;
    return entry;
}

// Keeps the order of the entries, so comparing the result checks membership and order together
// while ignoring hashes and flags.
QStringList names(const QList<BranchEntry> &branches)
{
    QStringList out;
    for (const BranchEntry &branch : branches)
        out.append(branch.name);
    return out;
}

RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

TagEntry tag(const QString &name) { return TagEntry{name, u"3333333333333333333333333333333333333333"_s, std::nullopt}; }

// Two local and four remote entries, in the order the service reports them. Tests pick entries by
// index (0 is main, 1 is feature/x, 5 is stray), so inserting or moving one changes what they
// check. The last entry names no remote and covers the fallback to the origin group.
const QList<BranchEntry> firstList{local(u"main"_s, u"1111111111111111111111111111111111111111"_s, true),
                                   local(u"feature/x"_s),
                                   remote(u"origin/main"_s),
                                   remote(u"origin/feature/x"_s),
                                   remote(u"upstream/main"_s),
                                   remote(u"stray"_s)};

class SidebarViewModelTest : public testing::Test
{
protected:
    // The model is built from the service and the scheduler, so both are declared before it;
    // members are initialised in the order of declaration. The log sink also comes first and is in
    // place when the model is built.
    SidebarViewModelTest() : git(std::make_shared<FakeGitService>()), model(git, scheduler) {}
    // A load still waiting on a held call holds the double: end it.
    void TearDown() override
    {
        // Failing the held calls lets the waiting loads end, and settling runs their last steps
        // while the model and the double still exist.
        git->failPending();
        ManualScheduler::settle();
    }

    // Every read the load makes waits for the test.
    void holdEverything()
    {
        // A held call stays unanswered until the test finishes or fails it by its index, which is
        // what makes the states in between observable.
        for (const QString &operation :
             {u"branches"_s, u"defaultBranch"_s, u"listTags"_s, u"stashList"_s, u"mergedBranches"_s})
            git->hold(operation);
    }

    // Answers the three reads that wait side by side. The index counts held calls per operation,
    // so 0 means the first load that got as far as its details, which need not be the first load
    // started. The merged names are left out because they are not asked for until the default
    // branch has been taken in.
    void answerDetails(qsizetype index, const std::optional<QString> &defaultBranch, const QList<TagEntry> &tags,
                       const QList<StashEntry> &stashes)
    {
        git->finish(u"defaultBranch"_s, index, defaultBranch);
        git->finish(u"listTags"_s, index, tags);
        git->finish(u"stashList"_s, index, stashes);
        ManualScheduler::settle();
    }

    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    RecordingLogSink log;
    SidebarViewModel model;
    const RepoEntry repo = repoAt(u"/r"_s);
};

} // namespace

TEST_F(SidebarViewModelTest, TheFirstLoadSplitsTheListBuildsTheTreesAndTellsBeforeItEnds)
{
    holdEverything();
    // Optional, so that a signal that never came is told apart from one that came with the flag
    // already lowered.
    std::optional<bool> loadingWhenTold;
    QList<BranchEntry> told;
    QObject::connect(&model, &SidebarViewModel::branchesLoaded, [&](const QList<BranchEntry> &branches) {
        loadingWhenTold = model.isLoading();
        told = branches;
    });
    model.loadBranches(repo);
    EXPECT_EQ(model.loadBranchesGeneration(), 1u);
    EXPECT_TRUE(model.isLoading());
    // The branch list is requested before loadBranches returns, so no settling is needed before it
    // can be answered.
    ASSERT_EQ(git->heldCount(u"branches"_s), 1);
    git->finish(u"branches"_s, 0, firstList);
    ManualScheduler::settle();

    EXPECT_EQ(names(model.localBranches()), (QStringList{u"main"_s, u"feature/x"_s}));
    EXPECT_EQ(names(model.remoteBranches()),
              (QStringList{u"origin/main"_s, u"origin/feature/x"_s, u"upstream/main"_s, u"stray"_s}));
    // Listeners are told while isLoading is still true; the flag drops after the signal.
    EXPECT_EQ(loadingWhenTold, true);
    // The signal carries the local branches, not the whole list.
    EXPECT_EQ(names(told), names(model.localBranches()));
    EXPECT_FALSE(model.isLoading());
    EXPECT_TRUE(model.isLoadingDetails());

    // Four remote entries make two groups: the part before the first slash names the remote, and
    // the entry without a slash joins origin.
    ASSERT_EQ(model.remoteGroupedTree().size(), 2);
    EXPECT_EQ(model.remoteGroupedTree().at(0).remote, u"origin"_s);
    EXPECT_EQ(names(model.remoteGroupedTree().at(0).branches),
              (QStringList{u"origin/main"_s, u"origin/feature/x"_s, u"stray"_s}));
    EXPECT_EQ(model.remoteGroupedTree().at(1).remote, u"upstream"_s);
    // Three branches give three nodes here: the folder feature, then main, then stray. A leaf's
    // branch loses the remote's prefix (feature/x), while the flat group above keeps the full name
    // (origin/feature/x).
    const QList<BranchTreeNode> &origin = model.remoteGroupedTreeNodes().at(0).nodes;
    ASSERT_EQ(origin.size(), 3);
    EXPECT_EQ(origin.at(0).id, u"origin/feature"_s) << "folders first";
    ASSERT_EQ(origin.at(0).children.size(), 1);
    EXPECT_EQ(origin.at(0).children.at(0).name, u"x"_s);
    EXPECT_EQ(origin.at(0).children.at(0).branch->name, u"feature/x"_s);
    EXPECT_EQ(origin.at(2).branch->name, u"stray"_s);
    // The folder comes before main although main is first in the list, and its id begins with
    // local/ where a remote folder's id begins with the remote's name.
    ASSERT_EQ(model.localTree().size(), 2);
    EXPECT_EQ(model.localTree().at(0).id, u"local/feature"_s);

    // The details: merged branches asked only after the default branch is known.
    EXPECT_EQ(git->heldCount(u"mergedBranches"_s), 0);
    answerDetails(0, u"main"_s, {tag(u"v1"_s), tag(u"v2"_s)}, {});
    ASSERT_EQ(git->heldCount(u"mergedBranches"_s), 1);
    // The arguments are the repository path and the default branch just read, which is why this
    // call cannot start alongside the other detail reads.
    EXPECT_EQ(git->heldCall(u"mergedBranches"_s, 0).arguments, (QStringList{u"/r"_s, u"main"_s}));
    git->finish(u"mergedBranches"_s, 0, QStringList{u"feature/x"_s});
    ManualScheduler::settle();
    EXPECT_EQ(model.mainBranchName(), u"main"_s);
    EXPECT_EQ(model.mergedBranchNames(), QSet<QString>{u"feature/x"_s});
    EXPECT_EQ(model.localTags().size(), 2);
    EXPECT_FALSE(model.isLoadingDetails());
    // One line as the load starts, one with the counts once the list is split, and one when the
    // details are in.
    EXPECT_EQ(log.lines(u"ui"_s), (QStringList{u"op=branches.load"_s, u"op=branches.load localCount=2 remoteCount=4"_s,
                                               u"op=branches.loadDetails tagCount=2"_s}));
}

TEST_F(SidebarViewModelTest, TheSameRefsInAnotherOrderKeepTheTreesButStillReloadTheDetails)
{
    // Nothing is held here, so the double answers from branchEntries and one settle takes the load
    // through to the end of its details.
    git->branchEntries = firstList;
    model.loadBranches(repo);
    ManualScheduler::settle();
    ASSERT_FALSE(model.isLoadingDetails());

    int told = 0;
    QObject::connect(&model, &SidebarViewModel::branchesLoaded, [&](const QList<BranchEntry> &) { ++told; });
    QSignalSpy trees(&model, &SidebarViewModel::treesChanged);
    bool detailsRaised = false;
    // Sampled at each change, since a flag raised and lowered within one settle would look
    // untouched afterwards.
    QObject::connect(&model, &SidebarViewModel::loadingChanged, [&] { detailsRaised |= model.isLoadingDetails(); });
    // The same six entries shuffled. The local ones now come as feature/x, main, which is how the
    // last check tells that the flat list was replaced while the trees were kept.
    git->branchEntries = {firstList.at(5), firstList.at(1), firstList.at(3), firstList.at(0), firstList.at(4),
                          firstList.at(2)};
    const qint64 tagReads = git->listTagsCalls;
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(trees.count(), 0);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(detailsRaised);
    EXPECT_EQ(git->listTagsCalls, tagReads + 1) << "the details are read again";
    EXPECT_EQ(names(model.localBranches()), (QStringList{u"feature/x"_s, u"main"_s})) << "the service's order";

    // A moved branch rebuilds them.
    git->branchEntries[1].hash = u"9999999999999999999999999999999999999999"_s;
    // Entry 1 of the shuffled list is feature/x. Its new hash is the one difference from the
    // previous load, and that is enough for a rebuild.
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(trees.count(), 1);
}

TEST_F(SidebarViewModelTest, ACheckoutOfABranchAtTheSameCommitRebuildsTheTrees)
{
    // Both branches share one commit, so after the checkout names and hashes are the same as
    // before and just isCurrent differs. Without that flag in the comparison the trees would go on
    // marking main as current.
    const QString head = u"4444444444444444444444444444444444444444"_s;
    git->branchEntries = {local(u"main"_s, head, true), local(u"topic"_s, head, false)};
    model.loadBranches(repo);
    ManualScheduler::settle();
    QSignalSpy trees(&model, &SidebarViewModel::treesChanged);
    git->branchEntries = {local(u"main"_s, head, false), local(u"topic"_s, head, true)};
    model.loadBranches(repo);
    ManualScheduler::settle();
    ASSERT_EQ(trees.count(), 1);
    // Neither name has a folder, so both nodes are leaves: main at 0, topic at 1.
    ASSERT_EQ(model.localTree().size(), 2);
    EXPECT_FALSE(model.localTree().at(0).branch->isCurrent);
    EXPECT_TRUE(model.localTree().at(1).branch->isCurrent);
    EXPECT_EQ(model.currentBranch()->name, u"topic"_s);
}

TEST_F(SidebarViewModelTest, AnotherRepositoryRecordCountsAsAFirstLoad)
{
    git->branchEntries = firstList;
    model.loadBranches(repo);
    ManualScheduler::settle();
    QSignalSpy trees(&model, &SidebarViewModel::treesChanged);
    bool detailsRaised = false;
    QObject::connect(&model, &SidebarViewModel::loadingChanged, [&] { detailsRaised |= model.isLoadingDetails(); });
    RepoEntry moved = repo;
    // The path and the refs stay the same and just the head hash of the record differs. The trees
    // are announced again and the details flag goes up, neither of which happens when the same
    // record is loaded twice.
    moved.headHash = u"5555555555555555555555555555555555555555"_s;
    model.loadBranches(moved);
    ManualScheduler::settle();
    EXPECT_EQ(trees.count(), 1);
    EXPECT_TRUE(detailsRaised);
}

TEST_F(SidebarViewModelTest, AnEmptyRepositoryKeepsEmptyTreesAndStillRaisesTheDetails)
{
    QSignalSpy trees(&model, &SidebarViewModel::treesChanged);
    bool detailsRaised = false;
    QObject::connect(&model, &SidebarViewModel::loadingChanged, [&] { detailsRaised |= model.isLoadingDetails(); });
    // The list is empty before and after, so there is no tree change to announce, yet as a first
    // load it still shows the details as loading until they arrive.
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(trees.count(), 0);
    EXPECT_TRUE(detailsRaised);
    EXPECT_FALSE(model.isLoadingDetails());
}

namespace {

// The pair holds the number of local branches and the number of merged queries expected for it.
class MergedLimit : public SidebarViewModelTest, public testing::WithParamInterface<std::pair<int, int>>
{
};

} // namespace

TEST_P(MergedLimit, TheMergedQueryRunsOnlyUpToTwoHundredLocalBranches)
{
    const auto [count, queries] = GetParam();
    for (int i = 0; i < count; ++i)
        git->branchEntries.append(local(u"b"_s + QString::number(i)));
    // The other reads are answered by the double, so the load runs on by itself up to the merged
    // query and stops there if it makes one.
    git->hold(u"mergedBranches"_s);
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(git->heldCount(u"mergedBranches"_s), queries);
    // Skipping the query must not leave the load unfinished: the default branch is still set, the
    // merged names stay empty and the flag comes down.
    if (queries == 0) {
        EXPECT_TRUE(model.mergedBranchNames().isEmpty());
        EXPECT_EQ(model.mainBranchName(), u"main"_s);
        EXPECT_FALSE(model.isLoadingDetails());
    }
}

// The two sides of the limit: 200 branches still ask, 201 do not.
INSTANTIATE_TEST_SUITE_P(Counts, MergedLimit, testing::Values(std::pair{200, 1}, std::pair{201, 0}));

TEST_F(SidebarViewModelTest, FailedDetailReadsDegradeWhileTheOthersApply)
{
    holdEverything();
    // The branch list has to arrive by itself here, or the load would not reach the detail reads
    // under test.
    git->stopHolding(u"branches"_s);
    git->branchEntries = firstList;
    model.loadBranches(repo);
    ManualScheduler::settle();
    StashEntry stash;
    stash.hash = u"6666666666666666666666666666666666666666"_s;
    stash.message = u"On main: wip"_s;
    // The default branch has to succeed, because without it the merged query would not be made and
    // could not be failed below.
    git->finish(u"defaultBranch"_s, 0, std::optional<QString>(u"main"_s));
    git->fail(u"listTags"_s, 0, GitServiceError::commandFailed(u"git tag"_s, u"boom"_s));
    git->finish(u"stashList"_s, 0, QList<StashEntry>{stash});
    ManualScheduler::settle();
    // This call exists only after the settle above, which handed the default branch to the load.
    git->fail(u"mergedBranches"_s, 0, GitServiceError::commandFailed(u"git branch --merged"_s, u"boom"_s));
    ManualScheduler::settle();
    EXPECT_EQ(model.mainBranchName(), u"main"_s);
    EXPECT_TRUE(model.localTags().isEmpty());
    EXPECT_EQ(model.stashEntries().size(), 1);
    EXPECT_TRUE(model.mergedBranchNames().isEmpty());
    EXPECT_FALSE(model.isLoadingDetails());
    // A failed detail read leaves its own value empty and writes no error line, and loadError
    // plays no part in it.
    EXPECT_TRUE(log.lines(u"ui"_s, Log::Level::error).isEmpty());

    // No default branch: absent, and no merged query.
    git->stopHolding(u"mergedBranches"_s);
    git->hold(u"mergedBranches"_s);
    model.loadBranches(repo);
    ManualScheduler::settle();
    // Index 1 is the second load's call, since the first load's answered calls keep index 0. The
    // empty answer replaces the main known from the first load.
    git->finish(u"defaultBranch"_s, 1, std::optional<QString>());
    git->finish(u"listTags"_s, 1, QList<TagEntry>{});
    git->finish(u"stashList"_s, 1, QList<StashEntry>{});
    ManualScheduler::settle();
    EXPECT_EQ(model.mainBranchName(), std::nullopt);
    EXPECT_EQ(git->heldCount(u"mergedBranches"_s), 1) << "only the first load's query";
}

TEST_F(SidebarViewModelTest, OfTwoLoadsOnlyTheNewerApplies)
{
    holdEverything();
    model.loadBranches(repo);
    model.loadBranches(repo);
    // Index 1 is the newer load. It is answered first, so the older answer arrives last and would
    // win if answers were applied in the order they come.
    git->finish(u"branches"_s, 1, QList<BranchEntry>{local(u"second"_s, u"7777777777777777777777777777777777777777"_s, true)});
    ManualScheduler::settle();
    git->finish(u"branches"_s, 0, QList<BranchEntry>{local(u"first"_s)});
    ManualScheduler::settle();
    EXPECT_EQ(names(model.localBranches()), QStringList{u"second"_s});
    EXPECT_FALSE(model.isLoading());
    ASSERT_EQ(git->heldCount(u"defaultBranch"_s), 1) << "the older load never reads details";
    // Index 0 belongs to the newer load, because the older one stopped before asking for details.
    answerDetails(0, u"second"_s, {tag(u"t"_s)}, {});
    git->finish(u"mergedBranches"_s, 0, QStringList{});
    ManualScheduler::settle();
    EXPECT_EQ(model.mainBranchName(), u"second"_s);
    EXPECT_FALSE(model.isLoadingDetails());
}

TEST_F(SidebarViewModelTest, AnOlderLoadThatRaisedTheDetailsFlagStillLowersIt)
{
    holdEverything();
    model.loadBranches(repo);
    git->finish(u"branches"_s, 0, firstList);
    ManualScheduler::settle();
    ASSERT_TRUE(model.isLoadingDetails());
    // The newer load waits for its branch list and has not reached its details, so the older load
    // is the one that can lower the flag. It has to do so even though its results no longer count.
    model.loadBranches(repo);
    answerDetails(0, u"main"_s, {tag(u"old"_s)}, {});
    git->finish(u"mergedBranches"_s, 0, QStringList{});
    ManualScheduler::settle();
    EXPECT_FALSE(model.isLoadingDetails());
    EXPECT_TRUE(model.localTags().isEmpty()) << "the older details are dropped";
}

TEST_F(SidebarViewModelTest, AFailedLoadKeepsTheListsAndTheNextLoadClearsTheError)
{
    git->branchEntries = firstList;
    model.loadBranches(repo);
    ManualScheduler::settle();
    git->hold(u"branches"_s);
    // The first load's list was not held, so this load's request is held call 0.
    model.loadBranches(repo);
    git->fail(u"branches"_s, 0,
              GitServiceError::commandFailed(u"git branch"_s, u"fatal: https://alice:tok@h/r.git gone"_s));
    ManualScheduler::settle();
    ASSERT_TRUE(model.loadError().has_value());
    // The message git gave holds a URL with credentials, and they must be gone from the text shown
    // to the user.
    EXPECT_FALSE(model.loadError()->contains(u"tok@"_s));
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.localBranches().size(), 2);
    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::error).size(), 1);
    EXPECT_TRUE(log.lines(u"ui"_s, Log::Level::error).first().startsWith(u"op=branches.load reason="_s));

    // The list is still held, so this load cannot have finished: the error went away before
    // loadBranches returned.
    model.loadBranches(repo);
    EXPECT_FALSE(model.loadError().has_value()) << "cleared as the load starts";
}

TEST_F(SidebarViewModelTest, ASelectionWaitsTwoSecondsForTheGraph)
{
    QStringList told;
    QObject::connect(&model, &SidebarViewModel::branchSelected, [&](const BranchEntry &branch) {
        // The listener runs inside selectBranch, so the waiting flag must be raised before the
        // signal goes out.
        told.append(branch.name);
        EXPECT_TRUE(model.isNavigatingToCommit()) << "told last";
    });
    model.selectBranch(local(u"main"_s));
    EXPECT_EQ(model.selectedBranchName(), u"main"_s);
    EXPECT_EQ(model.selectedBranchHash(), u"1111111111111111111111111111111111111111"_s);
    EXPECT_EQ(told, QStringList{u"main"_s});
    scheduler.advance(1500);
    model.selectBranch(local(u"topic"_s));
    // This makes 3499 ms since the first selection, past its own two seconds, but 1999 ms since
    // the second. One more millisecond completes the second wait.
    scheduler.advance(1999);
    EXPECT_TRUE(model.isNavigatingToCommit()) << "the second selection restarted the wait";
    scheduler.advance(1);
    EXPECT_FALSE(model.isNavigatingToCommit());

    model.selectBranch(local(u"main"_s));
    // Acknowledging ends the wait at once, without the clock moving.
    model.acknowledgeNavigation();
    EXPECT_FALSE(model.isNavigatingToCommit());
    model.selectBranch(local(u"main"_s));
    scheduler.advance(1000);
    EXPECT_TRUE(model.isNavigatingToCommit()) << "an earlier acknowledged wait does not end a newer one";
    // One line per selection: main, topic, main, main.
    EXPECT_EQ(log.lines(u"ui"_s).count(u"op=branch.selected"_s), 4);
}

TEST_F(SidebarViewModelTest, TheCurrentUpstreamIsThatOfTheFirstCurrentLocalBranch)
{
    EXPECT_EQ(model.currentUpstream(), std::nullopt);
    BranchEntry tracking = local(u"main"_s, u"1111111111111111111111111111111111111111"_s, true);
    UpstreamInfo upstream;
    upstream.name = u"origin/main"_s;
    upstream.ahead = 2;
    tracking.upstream = upstream;
    // The first entry is not current, so the lookup has to pass over it instead of taking the head
    // of the list.
    git->branchEntries = {local(u"other"_s), tracking};
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(model.currentUpstream(), upstream);
    // The same branch without an upstream: the value follows the reload and does not keep the
    // earlier one.
    git->branchEntries = {local(u"main"_s, u"1111111111111111111111111111111111111111"_s, true)};
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(model.currentUpstream(), std::nullopt);
}

TEST_F(SidebarViewModelTest, OfOverlappingStashLoadsOnlyTheLastApplies)
{
    git->hold(u"stashList"_s);
    model.loadStashes(repo);
    model.loadStashes(repo);
    StashEntry newer;
    newer.message = u"On main: newer"_s;
    // The newer load succeeds and the older one fails before either is processed. The older result
    // must change neither the list nor the log.
    git->finish(u"stashList"_s, 1, QList<StashEntry>{newer});
    git->fail(u"stashList"_s, 0, GitServiceError::commandFailed(u"git stash list"_s, u"boom"_s));
    ManualScheduler::settle();
    ASSERT_EQ(model.stashEntries().size(), 1);
    EXPECT_TRUE(log.lines(u"staging"_s, Log::Level::error).isEmpty()) << "a stale failure is dropped";
}

// Loading a repository's branches never contacts its remote: the remote's tags stay unknown,
// and no tag row shows a push state, until a fetch, pull or push has read them.
TEST_F(SidebarViewModelTest, BranchLoadsNeverAskTheRemoteForItsTags)
{
    git->branchEntries = {local(u"main"_s, u"1111111111111111111111111111111111111111"_s, true)};
    // Held, so that a request to the remote would show up in the count. Two loads cover both the
    // first load and the reload of an unchanged repository.
    git->hold(u"remoteTagNames"_s);

    model.loadBranches(repo);
    ManualScheduler::settle();
    model.loadBranches(repo);
    ManualScheduler::settle();

    EXPECT_EQ(git->heldCount(u"remoteTagNames"_s), 0);
    EXPECT_FALSE(model.areRemoteTagNamesKnown());
}

// The remote named is the one asked; the answer is known as soon as it comes.
TEST_F(SidebarViewModelTest, AReadAsksTheNamedRemoteAndKnowsItsAnswer)
{
    git->hold(u"remoteTagNames"_s);
    QSignalSpy changed(&model, &SidebarViewModel::remoteTagNamesChanged);

    QFuture<void> read = model.readRemoteTagNames(repo, u"fork"_s);
    ASSERT_EQ(git->heldCount(u"remoteTagNames"_s), 1);
    EXPECT_EQ(git->heldCall(u"remoteTagNames"_s, 0).arguments, (QStringList{u"/r"_s, u"fork"_s}));
    // Asking alone does not make the names known; an unanswered read has to look different from a
    // remote without tags.
    EXPECT_FALSE(model.areRemoteTagNamesKnown());

    git->finish(u"remoteTagNames"_s, 0, QStringList{u"v1"_s, u"v2"_s});
    ManualScheduler::settle();
    EXPECT_TRUE(read.isFinished());
    EXPECT_TRUE(model.areRemoteTagNamesKnown());
    EXPECT_EQ(model.remoteTagNames(), (QSet<QString>{u"v1"_s, u"v2"_s}));
    EXPECT_GE(changed.count(), 1);
}

// The user's cancel of the operation the read belongs to is no failure.
TEST_F(SidebarViewModelTest, ACancelledReadKeepsWhatWasKnownAndLogsNoError)
{
    git->hold(u"remoteTagNames"_s);
    QFuture<void> read = model.readRemoteTagNames(repo, u"origin"_s);
    // Cancelling the future does not answer the held call, so the double then ends it with the
    // error a cancelled command gives.
    read.cancel();
    git->fail(u"remoteTagNames"_s, 0, OperationCancelledError());
    ManualScheduler::settle();

    // Nothing was known before, so the cancelled read must not turn that into a known, empty set.
    EXPECT_FALSE(model.areRemoteTagNamesKnown());
    EXPECT_TRUE(log.lines(u"ui"_s, Log::Level::error).isEmpty());
}

// After a fetch or a push: a new answer replaces the names, a failure keeps them, and a newer
// question cancels one still waiting.
TEST_F(SidebarViewModelTest, ANewAnswerReplacesTheNamesAndAFailureKeepsThem)
{
    git->hold(u"remoteTagNames"_s);
    model.readRemoteTagNames(repo, u"origin"_s);
    git->finish(u"remoteTagNames"_s, 0, QStringList{u"v1"_s});
    ManualScheduler::settle();

    model.readRemoteTagNames(repo, u"origin"_s);
    // The second read has index 1. Its failure leaves v1 in place and still counted as known.
    git->fail(u"remoteTagNames"_s, 1, GitServiceError::commandFailed(u"ls-remote"_s, u"fatal: offline"_s));
    ManualScheduler::settle();
    EXPECT_TRUE(model.areRemoteTagNamesKnown());
    EXPECT_EQ(model.remoteTagNames(), QSet<QString>{u"v1"_s});

    model.readRemoteTagNames(repo, u"origin"_s);
    model.readRemoteTagNames(repo, u"origin"_s);
    // The reads so far are numbered 0 to 3. Starting the fourth cancels the third, index 2, before
    // any settling.
    EXPECT_TRUE(git->isCancelled(u"remoteTagNames"_s, 2));
    git->fail(u"remoteTagNames"_s, 2, OperationCancelledError());
    git->finish(u"remoteTagNames"_s, 3, QStringList{u"v2"_s});
    ManualScheduler::settle();
    EXPECT_EQ(model.remoteTagNames(), QSet<QString>{u"v2"_s});
}
