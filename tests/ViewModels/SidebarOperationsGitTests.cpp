/*
 * Runs the sidebar view model's checkout, pull, merge, rebase, tag, stash and delete operations
 * against real git repositories, and checks both the toast shown and the refs left behind. Each
 * test shapes the repository with plain git first, then calls load() so that the model reads that
 * state, and then waits for the coroutine under test. Some tests change the repository again
 * between the request and its completion, to pin down what the operation is bound to. Others give
 * a tag, a local branch or a remote branch names that collide, so that a short name handed to git
 * would reach the wrong ref. Toasts gather in one manager for the length of a test, so later
 * checks in a test look at the last one.
 */
#include "ViewModels/SidebarViewModel.h"

#include "ViewModels/BranchRowMenu.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/LateRemote.h"
#include "support/SidebarGitFixture.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"
#include "support/WaitForResult.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The sidebar's row of a remote-tracking branch.
BranchEntry remoteRow(const QString &name, const QString &fullRefName)
{
    // Built by hand rather than taken from the model's list, so just these three fields are set
    // and the others keep their defaults. The operations under test have to manage with the name,
    // the full ref and the remote flag.
    BranchEntry row;
    row.name = name;
    row.fullRefName = fullRefName;
    row.isRemote = true;
    return row;
}

// A clone of a bare upstream that holds main and feature/x.
class SidebarOperationsGit : public SidebarGitFixture
{
protected:
    SidebarOperationsGit()
    {
        // Pushing HEAD straight to the upstream ref creates feature/x there without a local branch
        // of that name, which leaves the name free for the checkout tests. It starts at the same
        // commit as main. The fetch then makes sure refs/remotes/origin/feature/x exists.
        repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD:refs/heads/feature/x"_s});
        repo.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    }
};

TEST_F(SidebarOperationsGit, CheckingOutARemoteBranchCreatesALocalOneTrackingIt)
{
    load();
    const BranchEntry remote = remoteRow(u"origin/feature/x"_s, u"refs/remotes/origin/feature/x"_s);
    QCoro::waitFor(model.checkoutRemoteBranch(remote, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Created and switched to 'feature/x' tracking 'origin/feature/x'"_s});
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"feature/x"_s);
    // @{upstream} resolves through the branch's tracking configuration, so this fails if the
    // branch was created at the right commit but without tracking.
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"feature/x@{upstream}"_s}).trimmed(),
              u"origin/feature/x"_s);
}

// "team/upstream/feature/x" is the branch feature/x of the remote "team/upstream".
TEST_F(SidebarOperationsGit, CheckingOutABranchOfARemoteWithASlashInItsNameUsesTheWholeRemoteName)
{
    // Both remotes point at the same upstream, so feature/x exists under origin and under
    // team/upstream. Splitting the row's name at its first slash would give remote "team" and
    // branch "upstream/feature/x"; the checks below expect feature/x, tracking the second remote.
    repo.git({u"remote"_s, u"add"_s, u"team/upstream"_s, upstream.path()});
    repo.git({u"fetch"_s, u"-q"_s, u"team/upstream"_s});
    load();
    const BranchEntry remote = remoteRow(u"team/upstream/feature/x"_s, u"refs/remotes/team/upstream/feature/x"_s);

    QCoro::waitFor(model.checkoutRemoteBranch(remote, &toasts));

    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"feature/x"_s);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"feature/x@{upstream}"_s}).trimmed(),
              u"team/upstream/feature/x"_s);
}

// The toast says why git refused: here local changes, not diverged branches.
TEST_F(SidebarOperationsGit, AFailedFastForwardShowsGitsReason)
{
    // By history the fast-forward is possible, since ahead is main plus one commit. What blocks it
    // is the uncommitted edit to a.txt, a file that the commit on ahead changes as well.
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"ahead"_s});
    repo.write(u"a.txt"_s, "2\n");
    repo.commitAll(u"ahead"_s);
    repo.git({u"checkout"_s, u"-q"_s, mainBranch});
    repo.write(u"a.txt"_s, "mine\n");
    load();
    BranchEntry ahead;
    ahead.name = u"ahead"_s;
    ahead.fullRefName = u"refs/heads/ahead"_s;

    QCoro::waitFor(model.fastForward(ahead, &toasts));

    const QStringList shown = toastMessages(toasts);
    ASSERT_EQ(shown.size(), 1);
    // The prefix is the application's and the fragment is git's. The rest of git's message is left
    // unchecked.
    EXPECT_TRUE(shown.first().startsWith(u"Cannot fast-forward: "_s)) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(u"would be overwritten"_s)) << shown.first().toStdString();
    // The refused fast-forward must leave the uncommitted edit in place.
    EXPECT_EQ(repo.read(u"a.txt"_s), "mine\n");
}

TEST_F(SidebarOperationsGit, APushedTagReachesTheUpstream)
{
    // A lightweight tag has no object of its own, so rev-parse on the upstream gives the commit
    // itself and can be compared with HEAD directly.
    repo.git({u"tag"_s, u"v1"_s});
    load();
    QCoro::waitFor(model.pushTag(TagEntry{u"v1"_s, repo.head(), std::nullopt}, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Pushed tag 'v1' to origin"_s});
    EXPECT_EQ(upstreamGit({u"rev-parse"_s, u"refs/tags/v1"_s}), repo.head());
}

TEST_F(SidebarOperationsGit, AnInteractiveRebaseStopsAtItsEditStep)
{
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"work"_s});
    for (const QString &name : {u"one"_s, u"two"_s, u"three"_s}) {
        repo.write(name + u".txt"_s, name.toUtf8());
        repo.commitAll(name);
    }
    load();
    QList<RebaseTodoEntry> todo = QCoro::waitFor(model.loadRebaseTodo(mainBranch, &toasts)).entries;
    ASSERT_EQ(todo.size(), 3);
    // Index 1 is the second of three entries, which is where "step 2/3" in the toast comes from.
    todo[1].action = RebaseAction::edit;
    QCoro::waitFor(model.runInteractiveRebase(RebasePlan{mainBranch, todo}, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Rebase paused at step 2/3 \u2014 amend and continue"_s});
    // The rebase is still paused here; aborting takes the repository out of that state.
    repo.git({u"rebase"_s, u"--abort"_s});
}

TEST_F(SidebarOperationsGit, PullingARemoteBranchMergesThatBranchNotTheUpstream)
{
    // The current branch tracks origin/feature/x; origin's main moves on.
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature/x"_s, u"--track"_s, u"origin/feature/x"_s});
    {
        TempRepo other(TempRepo::Init::none);
        TempRepo::runGit({u"clone"_s, u"-q"_s, upstream.path(), other.path()}, other.path());
        other.write(u"b.txt"_s, "2\n");
        other.commitAll(u"on main"_s);
        other.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD"_s});
    }
    // Read from the upstream, because this repository has not fetched the new commit yet. The
    // ancestor check at the end can pass only if the pull itself fetched it.
    const QString newMain = upstreamGit({u"rev-parse"_s, mainBranch});
    load();
    const BranchEntry remote = remoteRow(mainBranch, u"refs/remotes/origin/"_s + mainBranch);
    QCoro::waitFor(model.pullBranch(remote, &toasts));
    // feature/x has no commits of its own, so taking in origin's main is a fast-forward. Pulling
    // the tracked origin/feature/x would have brought nothing, as it has not moved.
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Pulled 'origin/"_s + mainBranch + u"' (fast-forward)"_s});
    EXPECT_EQ(repo.gitResult({u"merge-base"_s, u"--is-ancestor"_s, newMain, u"HEAD"_s}).exitCode, 0);
}

// A remote row's pull merges into the branch that was current when it was asked for. Another
// branch checked out while its fetch waits for the remote gets nothing merged into it: the pull
// is refused with the reason, and no branch moves.
TEST_F(SidebarOperationsGit, APullWhoseFetchWaitsMergesIntoNoBranchCheckedOutMeanwhile)
{
    {
        TempRepo other(TempRepo::Init::none);
        TempRepo::runGit({u"clone"_s, u"-q"_s, upstream.path(), other.path()}, other.path());
        // feature/x has to move on the upstream, or the pull would have nothing to merge and the
        // unchanged tips below would prove nothing.
        other.git({u"checkout"_s, u"-q"_s, u"feature/x"_s});
        other.write(u"b.txt"_s, "2\n");
        other.commitAll(u"on feature"_s);
        other.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD"_s});
    }
    // topic starts at main's commit, so one tip serves to check both branches afterwards.
    repo.git({u"branch"_s, u"topic"_s});
    const QString tip = repo.head();
    const LateRemoteProgram uploadPack(u"upload-pack"_s);
    // remote.origin.uploadpack names the program git runs on the remote's side of a fetch, so the
    // pull's fetch will talk to the delayed one. It is set after the set-up's own fetch, which
    // must not wait.
    repo.git({u"config"_s, u"remote.origin.uploadpack"_s, uploadPack.path()});
    load();

    // The task starts running at the call and is kept instead of awaited, so that the test can act
    // while the fetch is held up.
    QCoro::Task<> pulling =
        model.pullBranch(remoteRow(u"origin/feature/x"_s, u"refs/remotes/origin/feature/x"_s), &toasts);
    // The checkout must come after the fetch has begun. Made earlier, it could be taken for the
    // branch that was current when the pull was asked for.
    ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }));
    waitForResult(git->checkoutBranch(repo.entry(), u"topic"_s));
    // Lets the fetch finish. This has to come before the wait on the pull, which would otherwise
    // wait for a remote that is still holding back its answer.
    uploadPack.answer();
    QCoro::waitFor(std::move(pulling));

    EXPECT_EQ(toastMessages(toasts),
              QStringList{u"Nothing was merged: “"_s + mainBranch + u"” is no longer checked out"_s});
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"refs/heads/topic"_s}).trimmed(), tip);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"refs/heads/"_s + mainBranch}).trimmed(), tip);
}

TEST_F(SidebarOperationsGit, ARemoteBranchNamedLikeARemoteRefIsTheOneDeleted)
{
    // The second branch is really called refs/remotes/x, so its full ref on the upstream is
    // refs/heads/refs/remotes/x. Its sibling x is there to show a delete that strips too much from
    // the name.
    repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD:refs/heads/x"_s, u"HEAD:refs/heads/refs/remotes/x"_s});
    repo.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    load();
    const BranchEntry remote = remoteRow(u"origin/refs/remotes/x"_s, u"refs/remotes/origin/refs/remotes/x"_s);
    // The confirmation takes no branch; it deletes the one set as pending here.
    model.setPendingRemoteDeleteBranch(remote);
    QCoro::waitFor(model.confirmDeleteRemoteBranch(&toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Deleted remote branch 'origin/refs/remotes/x'"_s});
    // for-each-ref prints just the refs that exist, so a single line with x shows that the other
    // was deleted and x was kept.
    EXPECT_EQ(upstreamGit({u"for-each-ref"_s, u"--format=%(refname)"_s, u"refs/heads/x"_s,
                           u"refs/heads/refs/remotes/x"_s}),
              u"refs/heads/x"_s);
}

TEST_F(SidebarOperationsGit, AConfirmedDropDropsTheStashTheUserChose)
{
    repo.write(u"a.txt"_s, "A\n");
    repo.git({u"stash"_s, u"push"_s, u"-q"_s, u"-m"_s, u"A"_s});
    load();
    ASSERT_EQ(model.stashEntries().size(), 1);
    // The choice is made while A is stash@{0}. After the next push that position belongs to B, so
    // a drop by remembered position would delete the wrong stash.
    model.requestDropStash(model.stashEntries().at(0), &toasts);

    // Another stash is made meanwhile, in a terminal: A moves to stash@{1}.
    repo.write(u"a.txt"_s, "B\n");
    repo.git({u"stash"_s, u"push"_s, u"-q"_s, u"-m"_s, u"B"_s});
    QCoro::waitFor(model.confirmDropStash(&toasts));
    EXPECT_EQ(repo.git({u"stash"_s, u"list"_s, u"--format=%s"_s}).trimmed(), u"On "_s + mainBranch + u": B"_s);
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Dropped stash: On "_s + mainBranch + u": A"_s});
}

// A tag and a branch called alike: each section shows the bare name, the tag's push reaches the
// remote and its "local" mark goes, and the branch's fast-forward moves to the branch, not the tag.
TEST_F(SidebarOperationsGit, ATagAndABranchOfOneNameAreEachShownAndReachedByItself)
{
    // The annotated tag stays at base while the branch v2 gets one commit more. Git prefers the
    // tag for a bare "v2", and merging base into main changes nothing, so an operation that
    // reached the tag would leave HEAD at base.
    repo.git({u"tag"_s, u"-a"_s, u"-m"_s, u"release"_s, u"v2"_s});
    const QString base = repo.head();
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"v2"_s});
    repo.write(u"b.txt"_s, "2\n");
    const QString ahead = repo.commitAll(u"ahead"_s);
    repo.git({u"checkout"_s, u"-q"_s, mainBranch});
    load();
    SidebarTreeModel tree(model);
    QFuture<void> read = model.readRemoteTagNames(repo.entry(), u"origin"_s);
    // git's answer ends the call on a worker; the model takes it a turn of the event loop later.
    ASSERT_TRUE(serveEventsUntil([&] { return read.isFinished() && model.areRemoteTagNamesKnown(); }));

    ASSERT_EQ(model.localTags().size(), 1);
    const TagEntry tag = model.localTags().at(0);
    EXPECT_EQ(tag.name, u"v2"_s);
    const QModelIndex tagRow = tree.indexOfId(u"tag."_s + tag.id());
    EXPECT_EQ(tagRow.data(Qt::DisplayRole).toString(), u"v2"_s);
    // The tag has not been pushed, so it is absent from the names read from origin.
    EXPECT_TRUE(tagRow.data(SidebarTreeModel::IsLocalOnlyRole).toBool());
    const auto found = std::find_if(model.localBranches().cbegin(), model.localBranches().cend(),
                                    [](const BranchEntry &entry) { return entry.fullRefName == u"refs/heads/v2"_s; });
    ASSERT_NE(found, model.localBranches().cend());
    // A copy: the operations below read the list anew.
    const BranchEntry v2 = *found;
    const BranchEntry *branch = &v2;
    EXPECT_EQ(branch->name, u"v2"_s);

    QCoro::waitFor(model.pushTag(tag, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Pushed tag 'v2' to origin"_s});
    // ^{} peels the annotated tag to its commit; without it rev-parse would give the id of the tag
    // object, which differs from base.
    EXPECT_EQ(upstreamGit({u"rev-parse"_s, u"refs/tags/v2^{}"_s}), base);
    // Read through the index taken before the push, so the mark has to change on the row that is
    // already there.
    EXPECT_FALSE(tagRow.data(SidebarTreeModel::IsLocalOnlyRole).toBool());

    QCoro::waitFor(model.fastForward(*branch, &toasts));
    EXPECT_EQ(repo.head(), ahead);

    // The row's merge and rebase reach the branch too, and name it as the row does.
    repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, base});
    QCoro::waitFor(model.merge(BranchRowMenu::refArgument(*branch, true), &toasts));
    EXPECT_EQ(repo.head(), ahead);
    EXPECT_EQ(toastMessages(toasts).last(), u"Fast-forward merged 'v2'"_s);
    repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, base});
    // main is back at base with no commits of its own, so there is nothing to replay and the
    // rebase ends exactly at the branch's tip.
    QCoro::waitFor(model.rebase(BranchRowMenu::refArgument(*branch, true), &toasts));
    EXPECT_EQ(repo.head(), ahead);
    EXPECT_EQ(toastMessages(toasts).last(), u"Rebased onto 'v2'"_s);
}

// The row's merge of a branch that shares its name with a tag makes the commit that
// "git merge v2" makes once the tag is gone: the branch merged, and git's message naming it.
TEST_F(SidebarOperationsGit, TheRowsMergeOfABranchMakesTheCommitAMergeOfItsNameMakes)
{
    const QString base = repo.head();
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"v2"_s});
    repo.write(u"b.txt"_s, "2\n");
    repo.commitAll(u"on v2"_s);
    repo.git({u"checkout"_s, u"-q"_s, mainBranch});
    repo.write(u"c.txt"_s, "3\n");
    const QString mainTip = repo.commitAll(u"on main"_s);
    // The tag sits on base, which main already contains. Merging the tag by mistake would
    // therefore find nothing to do and make no merge commit.
    repo.git({u"tag"_s, u"-a"_s, u"-m"_s, u"release"_s, u"v2"_s, base});
    load();
    const auto found = std::find_if(model.localBranches().cbegin(), model.localBranches().cend(),
                                    [](const BranchEntry &entry) { return entry.name == u"v2"_s; });
    ASSERT_NE(found, model.localBranches().cend());
    const BranchEntry v2 = *found;

    QCoro::waitFor(model.merge(BranchRowMenu::refArgument(v2, true), &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Merged 'v2'"_s});
    const QStringList message{u"log"_s, u"-1"_s, u"--format=%B"_s};
    const QString recorded = repo.git(message);
    const QString merged = repo.head();

    // Back to main's tip before the merge, and with the tag deleted, so that plain "v2" now means
    // the branch and git can make the reference commit.
    repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, mainTip});
    repo.git({u"tag"_s, u"-d"_s, u"v2"_s});
    repo.git({u"merge"_s, u"-q"_s, u"v2"_s});
    EXPECT_EQ(recorded, repo.git(message));
    // Equal ids mean that the tree, the parents and their order, the message, the author, the
    // committer and the recorded times all agree.
    EXPECT_EQ(merged, repo.head());
}

// A local branch called "origin/main" is not what the remote row's pull merges: the pull makes the
// commit that "git merge origin/main" makes once that branch is gone.
TEST_F(SidebarOperationsGit, PullingARemoteBranchMergesItWhenALocalBranchHasItsName)
{
    {
        TempRepo other(TempRepo::Init::none);
        TempRepo::runGit({u"clone"_s, u"-q"_s, upstream.path(), other.path()}, other.path());
        other.write(u"b.txt"_s, "upstream\n");
        other.commitAll(u"upstream moves on"_s);
        other.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD"_s});
    }
    const QString namesake = u"origin/"_s + mainBranch;
    // Creates refs/heads/origin/main beside refs/remotes/origin/main. Git looks among local
    // branches first, so the short name now means this one, and merging it would bring in d.txt
    // instead of the upstream's change.
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, namesake});
    repo.write(u"d.txt"_s, "local\n");
    repo.commitAll(u"a local branch named like the remote one"_s);
    repo.git({u"checkout"_s, u"-q"_s, mainBranch});
    repo.write(u"c.txt"_s, "mine\n");
    // With a commit of its own, main has diverged from the upstream, so the pull must make a merge
    // commit. That is why the toast lacks "(fast-forward)".
    const QString mine = repo.commitAll(u"mine"_s);
    load();
    const BranchEntry remote = remoteRow(mainBranch, u"refs/remotes/origin/"_s + mainBranch);

    QCoro::waitFor(model.pullBranch(remote, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Pulled '"_s + namesake + u"'"_s});
    const QStringList message{u"log"_s, u"-1"_s, u"--format=%B"_s};
    const QString recorded = repo.git(message);
    const QString merged = repo.head();

    repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, mine});
    repo.git({u"branch"_s, u"-q"_s, u"-D"_s, namesake});
    // With the local branch gone, the same short name resolves to the remote-tracking ref. No
    // fetch is run here, so that ref must already hold the new commit from the pull.
    repo.git({u"merge"_s, u"-q"_s, namesake});
    EXPECT_EQ(recorded, repo.git(message));
    EXPECT_EQ(merged, repo.head());
}

// A local branch named like a remote-tracking one ("origin/feature/x"): checking out the remote
// branch starts the new branch at the remote's, and it tracks it.
TEST_F(SidebarOperationsGit, CheckingOutARemoteBranchStartsAtItWhenALocalBranchHasItsName)
{
    repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD:refs/heads/feature/y"_s});
    repo.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    // Taken before the local namesake gets its extra commit, so the two possible starting points
    // differ.
    const QString remoteTip = repo.head();
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"origin/feature/y"_s});
    repo.write(u"b.txt"_s, "local\n");
    repo.commitAll(u"a local branch named like the remote one"_s);
    repo.git({u"checkout"_s, u"-q"_s, mainBranch});
    load();
    const BranchEntry remote = remoteRow(u"origin/feature/y"_s, u"refs/remotes/origin/feature/y"_s);

    QCoro::waitFor(model.checkoutRemoteBranch(remote, &toasts));

    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), u"feature/y"_s);
    EXPECT_EQ(repo.head(), remoteTip);
    // The full name is asked for because the short one could not tell
    // refs/remotes/origin/feature/y from the local refs/heads/origin/feature/y.
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"--symbolic-full-name"_s, u"feature/y@{upstream}"_s}).trimmed(),
              u"refs/remotes/origin/feature/y"_s);
}

TEST_F(SidebarOperationsGit, AnAnnotatedTagIsListedAfterItIsCreated)
{
    load();
    QCoro::waitFor(model.createTag(u"v2"_s, std::nullopt, u"Release two"_s, &toasts));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Created tag 'v2'"_s});
    // load() is not called again, so the new tag must get into the list through createTag itself.
    ASSERT_EQ(model.localTags().size(), 1);
    EXPECT_EQ(model.localTags().at(0).name, u"v2"_s);
    // cat-file gives "tag" for an annotated tag and "commit" for a lightweight one on a commit, so
    // this shows that the message made a tag object.
    EXPECT_EQ(repo.git({u"cat-file"_s, u"-t"_s, u"v2"_s}).trimmed(), u"tag"_s);
}

} // namespace
