/*
 * Drives the Git double through its failures from one table, where a row holds a call, what makes
 * it fail and the error text expected. One parameterised test runs each row and compares snapshots
 * of the double's state to show that a failed call leaves nothing behind. A second takes the rows
 * that list neighbours and shows that the same switch does not stop those. The closing test sets
 * all the table's switches together and runs the operations that must still answer. Snapshots are
 * taken after a row's setup, so the setup itself never counts as a change.
 */
#include "MockGitServiceFixture.h"

#include "support/WaitForResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

const RepoEntry repo = repoAt(u"/r"_s);

using FailingCall = std::function<GitServiceError(MockGitService &)>;
using Step = std::function<void(MockGitService &)>;

// Operations return futures of different types. Waiting for the error inside the wrapper gives
// them all one signature, which is what lets them share a table. The callable is copied into the
// closure, so a temporary lambda may be passed.
template <class Call>
FailingCall failing(Call call)
{
    return [call](MockGitService &git) { return waitForGitError(call(git)); };
}

// Rows are filled by position, so one that needs only a later member must write {} for those it
// skips, as the stage row does for arm and recordedFirst. An empty std::function tests false, and
// that is how the tests tell a step is absent.
struct FailureRow
{
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    // The switch that makes the call fail; null where something missing does.
    bool MockGitService::*failureSwitch;
    // Runs twice in the failure test, so it must fail the same way when repeated on the same
    // double.
    FailingCall call;
    QString description;
    // Makes the call fail where no switch does.
    Step arm = {};
    // The one recording that happens before the failure: checked, then undone.
    Step recordedFirst = {};
    // Neighbours that the switch must leave alone: they succeed and record.
    Step neighbours = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct. It has to stay in the namespace of FailureRow for that.
void PrintTo(const FailureRow &row, std::ostream *os)
{
    *os << row.name;
}

// Each call makes a new id, so the two runs of a row pass different hunks. That does no harm, as
// the expected texts mention only the action and not the hunk.
DiffHunk hunk()
{
    return DiffHunk{QUuid::createUuid(), 1, 1, 1, 2, std::nullopt, {}};
}

// A description reads "git", the command, "failed:" and then the error output. For stage the
// output is "Stage failed" and the command is given as "unknown", which makes "git unknown failed:
// Stage failed". Several rows may share a switch: stage and stageFiles do, and so do the four diff
// rows. A row without a switch fails because of its argument or its arm step, as readBlob does for
// a hash the double does not know.
const std::vector<FailureRow> failureRows = {
    {"open", &MockGitService::shouldThrowOnOpen, failing([](MockGitService &g) { return g.open(u"/r"_s); }),
     u"git open failed: repository not found"_s},
    {"stage", &MockGitService::shouldThrowOnStage, failing([](MockGitService &g) { return g.stage(repo, u"a.txt"_s); }),
     u"git unknown failed: Stage failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.stageAll(repo)); }},
    {"stageFiles", &MockGitService::shouldThrowOnStage,
     failing([](MockGitService &g) { return g.stageFiles(repo, {u"a.txt"_s, u"b.txt"_s}); }),
     u"git unknown failed: Stage failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.stageAll(repo)); }},
    {"stageHunk", &MockGitService::shouldThrowOnHunkAction,
     failing([](MockGitService &g) { return g.stageHunk(repo, u"a.txt"_s, std::nullopt, hunk()); }),
     u"git apply failed: Stage hunk failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.discardChanges(repo, u"a.txt"_s)); }},
    {"unstageHunk", &MockGitService::shouldThrowOnHunkAction,
     failing([](MockGitService &g) { return g.unstageHunk(repo, u"a.txt"_s, std::nullopt, hunk()); }),
     u"git apply failed: Unstage hunk failed"_s,
     [](MockGitService &g) { g.stagedFiles = {u"a.txt"_s}; }, {},
     [](MockGitService &g) { waitForResult(g.discardChanges(repo, u"a.txt"_s, true)); }},
    {"discardHunk", &MockGitService::shouldThrowOnHunkAction,
     failing([](MockGitService &g) { return g.discardHunk(repo, u"a.txt"_s, std::nullopt, hunk()); }),
     u"git apply failed: Discard hunk failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.discardChanges(repo, u"a.txt"_s)); }},
    {"commit", &MockGitService::shouldThrowOnCommit, failing([](MockGitService &g) { return g.commit(repo, u"m"_s); }),
     u"git unknown failed: Commit failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.amendCommit(repo, u"amended"_s)); }},
    {"amendCommitWithNothingToAmend", nullptr,
     failing([](MockGitService &g) { return g.amendCommit(repo, u"new message"_s); }),
     u"git commit --amend failed: nothing to amend"_s, [](MockGitService &g) { g.commitEntries.clear(); },
     [](MockGitService &g) {
         // The message is recorded before the amend finds no commit to work on. Clearing it puts
         // the double back to what the snapshot saw; without that the state comparison would fail.
         EXPECT_EQ(g.lastCommitMessage, u"new message"_s);
         g.lastCommitMessage.reset();
     }},
    {"diff", &MockGitService::shouldThrowOnDiff,
     failing([](MockGitService &g) { return g.diff(repo, DiffContext::unstaged()); }),
     u"git diff failed: Diff failed"_s},
    {"stagedLineStat", &MockGitService::shouldThrowOnDiff,
     failing([](MockGitService &g) { return g.stagedLineStat(repo); }), u"git diff failed: Diff failed"_s},
    {"commitDiff", &MockGitService::shouldThrowOnDiff,
     failing([](MockGitService &g) { return g.commitDiff(repo, u"c0ffee0"_s, 3); }),
     u"git diff failed: Diff failed"_s},
    {"commitFileChanges", &MockGitService::shouldThrowOnDiff,
     failing([](MockGitService &g) { return g.commitFileChanges(repo, u"c0ffee0"_s); }),
     u"git diff failed: Diff failed"_s, {},
     [](MockGitService &g) {
         // The hash is noted even though the diff switch refuses the call. Exactly one entry is
         // expected, because this step runs between the first call and the second.
         EXPECT_EQ(g.commitFileChangesCalls, QStringList{u"c0ffee0"_s});
         g.commitFileChangesCalls.clear();
     }},
    {"readBlobOfAnUnknownHash", nullptr, failing([](MockGitService &g) { return g.readBlob(repo, u"x"_s); }),
     u"git cat-file blob failed: unknown hash: x"_s},
    {"readBlobOfAnEmptyHash", nullptr, failing([](MockGitService &g) { return g.readBlob(repo, QString()); }),
     u"git cat-file blob failed: unknown hash: "_s},
    {"searchCommits", &MockGitService::shouldThrowOnSearch,
     failing([](MockGitService &g) { return g.searchCommits(repo, u"q"_s, CommitSearchType::message, 10); }),
     u"git log --grep failed: Search failed"_s},
    {"createBranch", &MockGitService::shouldThrowOnCreateBranch,
     failing([](MockGitService &g) { return g.createBranch(repo, u"x"_s); }),
     u"git branch failed: simulated createBranch failure"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.checkoutNewBranch(repo, u"y"_s, u"main"_s)); }},
    {"checkoutBranch", &MockGitService::shouldThrowOnCheckoutBranch,
     failing([](MockGitService &g) { return g.checkoutBranch(repo, u"main"_s); }),
     u"git checkout failed: simulated checkoutBranch failure"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.checkoutNewBranch(repo, u"y"_s, u"main"_s)); }},
    {"deleteBranch", &MockGitService::shouldThrowOnDelete,
     failing([](MockGitService &g) { return g.deleteBranch(repo, u"main"_s, true); }),
     u"git branch failed: Cannot delete"_s, {}, {},
     [](MockGitService &g) {
         // The delete switch covers local branches only, so removing a remote branch or a tag
         // still succeeds.
         waitForResult(g.deleteRemoteBranch(repo, u"origin"_s, u"main"_s));
         waitForResult(g.deleteTag(repo, u"v1"_s));
     }},
    {"merge", &MockGitService::shouldThrowOnMerge, failing([](MockGitService &g) { return g.merge(repo, u"f"_s); }),
     u"git merge failed: Merge failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.fastForwardMerge(repo, u"f"_s)); }},
    {"rebase", &MockGitService::shouldThrowOnRebase, failing([](MockGitService &g) { return g.rebase(repo, u"main"_s); }),
     u"git rebase failed: Rebase failed"_s, {}, {},
     [](MockGitService &g) {
         // Only starting a plain rebase is refused. The interactive form, continue and skip ignore
         // the switch.
         waitForResult(g.interactiveRebase(repo, RebasePlan{}));
         waitForResult(g.rebaseContinue(repo));
         waitForResult(g.rebaseSkip(repo));
     }},
    {"cherryPick", &MockGitService::shouldThrowOnCherryPick,
     failing([](MockGitService &g) { return g.cherryPick(repo, u"c0ffee0"_s); }),
     u"git cherry-pick failed: Cherry-pick failed"_s},
    {"revert", &MockGitService::shouldThrowOnRevert, failing([](MockGitService &g) { return g.revert(repo, u"c0ffee0"_s); }),
     u"git revert failed: Revert failed"_s},
    {"pushBranch", &MockGitService::shouldThrowOnPush,
     failing([](MockGitService &g) { return g.pushBranch(repo, u"main"_s, u"origin"_s); }),
     u"git push failed: Push failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.forcePush(repo, u"origin"_s)); }},
    {"push", &MockGitService::shouldThrowOnPush, failing([](MockGitService &g) { return g.push(repo, u"origin"_s); }),
     u"git unknown failed: Push failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.forcePush(repo, u"origin"_s)); }},
    {"stashDrop", &MockGitService::shouldThrowOnStashDrop, failing([](MockGitService &g) { return g.stashDrop(repo, 0, u"h"_s); }),
     u"git stash drop failed: Drop failed"_s},
    {"abortMerge", &MockGitService::shouldThrowOnAbortMerge, failing([](MockGitService &g) { return g.abortMerge(repo); }),
     u"git merge --abort failed: Abort failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.abortCherryPick(repo)); }},
    {"abortRebase", &MockGitService::shouldThrowOnAbortRebase,
     failing([](MockGitService &g) { return g.abortRebase(repo); }), u"git rebase --abort failed: Abort failed"_s, {}, {},
     [](MockGitService &g) { waitForResult(g.abortRevert(repo)); }},
    {"cloneRepository", &MockGitService::shouldThrowOnClone,
     failing([](MockGitService &g) { return g.cloneRepository(u"https://example.com/r.git"_s, u"/d"_s); }),
     u"git clone failed: Clone failed"_s},
    {"initRepository", &MockGitService::shouldThrowOnInit,
     failing([](MockGitService &g) { return g.initRepository(u"/n"_s, std::nullopt); }),
     u"git init failed: Init failed"_s},
};

// Keeps the rows that have something to run in the neighbour test, since calling an empty
// std::function throws. Each row kept must also have a switch, because that test dereferences it
// unchecked. The rows with a null switch list no neighbours and drop out here.
std::vector<FailureRow> rowsWithNeighbours()
{
    std::vector<FailureRow> rows;
    std::copy_if(failureRows.begin(), failureRows.end(), std::back_inserter(rows),
                 [](const FailureRow &row) { return bool(row.neighbours); });
    return rows;
}

std::string rowName(const testing::TestParamInfo<FailureRow> &info)
{
    return info.param.name;
}

// Two fixtures with the same parameter type, so that each can be instantiated with its own list of
// rows: the whole table for one, the filtered one for the other.
class MockGitServiceFailure : public testing::TestWithParam<FailureRow> {};
class MockGitServiceSwitch : public testing::TestWithParam<FailureRow> {};

} // namespace

// The order matters: switch and arm first, then the snapshot, the call, the undoing of
// recordedFirst, and only then the comparison. An operation that records something before it fails
// needs a recordedFirst step that checks and removes it.
TEST_P(MockGitServiceFailure, FailsWithTheGitErrorAndChangesNothing)
{
    const FailureRow &row = GetParam();
    auto git = populatedMockGitService();
    if (row.failureSwitch)
        (*git).*row.failureSwitch = true;
    // Not only for rows without a switch: unstageHunk uses both, and arm puts a.txt among the
    // staged files first. Running before the snapshot makes such changes part of the baseline.
    if (row.arm)
        row.arm(*git);
    const QString before = mockGitServiceState(*git);

    const GitServiceError error = row.call(*git);

    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
    EXPECT_EQ(error.errorDescription(), row.description);
    if (row.recordedFirst)
        row.recordedFirst(*git);
    EXPECT_EQ(mockGitServiceState(*git), before);
    if (row.failureSwitch) {
        EXPECT_TRUE((*git).*row.failureSwitch) << "the switch stays set";
    }

    // A second call fails alike: nothing was cleared by the first.
    EXPECT_EQ(row.call(*git).errorDescription(), row.description);
}

// Does not run arm, so neighbours start from the populated double with nothing but the switch
// changed.
TEST_P(MockGitServiceSwitch, LeavesItsNeighboursAlone)
{
    const FailureRow &row = GetParam();
    auto git = populatedMockGitService();
    (*git).*row.failureSwitch = true;
    // Taken after the switch is set, so that a difference later can come only from the neighbours.
    const QString before = mockGitServiceState(*git);

    row.neighbours(*git);

    // One difference anywhere in the snapshot is enough, also for rows such as rebase that run
    // three neighbours.
    EXPECT_NE(mockGitServiceState(*git), before);
}

// The row name ends the test name, so the stage row can be picked with a filter ending in
// "/stage".
INSTANTIATE_TEST_SUITE_P(Rows, MockGitServiceFailure, testing::ValuesIn(failureRows), rowName);
INSTANTIATE_TEST_SUITE_P(Rows, MockGitServiceSwitch, testing::ValuesIn(rowsWithNeighbours()), rowName);

// Every switch set at once: the operations without a failure of their own still answer.
TEST(MockGitServiceFailure, OperationsWithoutASwitchNeverFail)
{
    auto git = populatedMockGitService();
    // The table serves as the list of switches, so a new one is covered here once a row uses it.
    // Setting a shared switch again changes nothing.
    for (const FailureRow &row : failureRows) {
        if (row.failureSwitch)
            (*git).*row.failureSwitch = true;
    }
    waitForResult(git->status(repo));
    waitForResult(git->stageAll(repo));
    waitForResult(git->unstage(repo, u"a.txt"_s));
    waitForResult(git->unstageFiles(repo, {u"a.txt"_s}));
    waitForResult(git->unstageAll(repo));
    waitForResult(git->discardChanges(repo, u"a.txt"_s, true));
    // Succeeds because the arm steps are not run here and the populated double still has a commit
    // to amend. The table's amend row fails only after emptying commitEntries.
    waitForResult(git->amendCommit(repo, u"m"_s));
    waitForResult(git->commitHistory(repo, 5));
    waitForResult(git->commitGraph(repo, 5));
    waitForResult(git->blame(repo, u"a.txt"_s));
    waitForResult(git->inspectFile(repo, u"a.txt"_s));
    waitForResult(git->writeResolvedFile(repo, u"a.txt"_s, u"x"_s));
    waitForResult(git->fileHistory(repo, u"a.txt"_s, 5));
    waitForResult(git->branches(repo));
    waitForResult(git->checkoutNewBranch(repo, u"n"_s, u"main"_s));
    waitForResult(git->renameBranch(repo, u"main"_s, u"trunk"_s));
    waitForResult(git->deleteRemoteBranch(repo, u"origin"_s, u"x"_s));
    waitForResult(git->fastForwardMerge(repo, u"f"_s));
    // The branch main was renamed to trunk above, yet calls that name it are still expected to
    // answer.
    waitForResult(git->rebaseTodoList(repo, u"main"_s));
    waitForResult(git->interactiveRebase(repo, RebasePlan{}));
    waitForResult(git->rebaseContinue(repo));
    waitForResult(git->rebaseSkip(repo));
    // The arrow matters: this is the repository operation on the double, while git.reset() would
    // release the double itself.
    waitForResult(git->reset(repo, u"c0ffee0"_s, ResetMode::hard));
    waitForResult(git->defaultBranch(repo));
    waitForResult(git->mergedBranches(repo, u"main"_s));
    waitForResult(git->currentBranch(repo));
    waitForResult(git->listRemotes(repo));
    waitForResult(git->addRemote(repo, u"up"_s, u"u"_s));
    waitForResult(git->removeRemote(repo, u"up"_s));
    waitForResult(git->fetch(repo, u"origin"_s));
    waitForResult(git->pull(repo, u"origin"_s, PullStrategy::rebase));
    waitForResult(git->forcePush(repo, u"origin"_s));
    waitForResult(git->tagDetail(repo, u"v1"_s));
    waitForResult(git->listTags(repo));
    waitForResult(git->createTag(repo, u"v2"_s, std::nullopt, std::nullopt));
    waitForResult(git->pushTag(repo, u"v2"_s, u"origin"_s));
    waitForResult(git->deleteTag(repo, u"v2"_s));
    // The tag v2 was deleted one line earlier, so checking it out must answer without the tag
    // being there.
    waitForResult(git->checkoutTag(repo, u"v2"_s));
    waitForResult(git->stashSave(repo, std::nullopt));
    waitForResult(git->stashPop(repo));
    waitForResult(git->stashApply(repo, 0, u"h"_s));
    waitForResult(git->stashList(repo));
    waitForResult(git->stashFile(repo, u"a.txt"_s));
    waitForResult(git->resolveConflictUsingOurs(repo, u"a.txt"_s));
    waitForResult(git->resolveConflictUsingTheirs(repo, u"a.txt"_s));
    waitForResult(git->abortCherryPick(repo));
    waitForResult(git->abortRevert(repo));
    // Neither abortMerge nor abortRebase is called in this test, and their switches are set. The
    // counts expected here belong to the cherry-pick and revert aborts just above, which the table
    // lists as neighbours of those two.
    EXPECT_EQ(git->abortMergeCalls, 1);
    EXPECT_EQ(git->abortRebaseCalls, 1);
}
