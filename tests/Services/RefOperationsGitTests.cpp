/*
 * Runs a NativeGitService against real git repositories in temporary directories and checks what
 * its branch, tag, push and checkout operations return and leave on disk. Each test builds its
 * history with TempRepo's direct git calls, starts a service operation that returns a future, then
 * compares the result with an independent git command or with the working tree. One fixture
 * supplies just the service; the other adds a bare upstream, a seed that moves it forward and a
 * clone that the service works on. Operations expected to fail go through a helper that turns the
 * thrown error into a value. A future has to be waited on before its repository is inspected,
 * because the result is not settled until then.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/RefPrinters.h"
#include "support/TempRepo.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Takes any future type, so both void operations and reads that return a list can be checked for
// failure. An exception of another type is not caught here and ends the test as an unexpected
// throw.
template <class T>
GitServiceError failure(QFuture<T> future)
{
    try {
        // QFuture rethrows a stored exception from this wait, which is what makes the catch below
        // work.
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error;
    }
    // ADD_FAILURE marks the test failed without returning, so it can be used in a function that
    // returns a value. The error returned afterwards merely lets the caller carry on.
    ADD_FAILURE() << "the operation succeeded";
    return GitServiceError::invalidInput(QString());
}

// Matches on the full ref name because short names can collide: refs/heads/origin/main and
// refs/remotes/origin/main are both named origin/main. The pointer refers into the caller's list,
// so the list must be kept in a variable for as long as the entry is used. Returns null when
// nothing matches.
const BranchEntry *find(const QList<BranchEntry> &branches, const QString &fullRefName)
{
    for (const BranchEntry &branch : branches)
        if (branch.fullRefName == fullRefName)
            return &branch;
    return nullptr;
}

bool hasRef(const TempRepo &repo, const QString &ref)
{
    // With --verify, rev-parse exits non-zero for a missing ref, so absence becomes false. Callers
    // pass full names such as refs/tags/v1, which keeps a branch of the same name from answering
    // for a tag.
    return repo.gitResult({u"rev-parse"_s, u"-q"_s, u"--verify"_s, ref}).exitCode == 0;
}

class RefsRealGit : public testing::Test
{
protected:
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

// A bare upstream with one commit on main, and a clone of it (origin/HEAD recorded).
class RefsWithUpstream : public RefsRealGit
{
protected:
    // The order matters: the seed needs a commit before it can push main, and the upstream needs
    // main before it is cloned, or the clone would have neither origin/main nor origin/HEAD.
    void SetUp() override
    {
        seed.commitAll(u"base"_s);
        seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
        clone.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
    }

    // Bare, so that pushes to main are accepted; git by default refuses a push to the branch
    // checked out in a non-bare repository.
    TempRepo upstream{TempRepo::Init::bare};
    TempRepo seed;
    // Left without a repository because git refuses to clone into a directory that is not empty.
    TempRepo clone{TempRepo::Init::none};
};

} // namespace

TEST_F(RefsWithUpstream, BranchesShowTrackingGoneUpstreamsAndOriginHead)
{
    // One commit each way: the upstream moves on, the clone commits its own.
    seed.write(u"up.txt"_s, "1\n");
    seed.commitAll(u"upstream work"_s);
    seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
    // Fetch moves origin/main but not the local main, which leaves the clone one commit behind
    // before it adds its own.
    clone.git({u"fetch"_s, u"-q"_s});
    clone.write(u"local.txt"_s, "1\n");
    const QString localHead = clone.commitAll(u"local work"_s);
    // A branch whose upstream was deleted on the remote.
    clone.git({u"push"_s, u"-q"_s, u"origin"_s, u"main:old"_s});
    // The push above also created origin/old in the clone, which --track needs in order to set the
    // upstream.
    clone.git({u"branch"_s, u"-q"_s, u"--track"_s, u"old"_s, u"origin/old"_s});
    // Deleting through push also drops the clone's origin/old, while the tracking configuration of
    // the local branch stays. That mismatch is what a gone upstream looks like.
    clone.git({u"push"_s, u"-q"_s, u"origin"_s, u"--delete"_s, u"old"_s});

    const QList<BranchEntry> branches = git.branches(clone.entry()).result();

    const BranchEntry *main = find(branches, u"refs/heads/main"_s);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name, u"main"_s);
    EXPECT_TRUE(main->isCurrent);
    EXPECT_FALSE(main->isRemote);
    EXPECT_EQ(main->hash, localHead);
    // Both sides have one commit beyond "base", hence 1 and 1. The false that follows becomes true
    // below for the branch whose upstream is gone.
    EXPECT_EQ(main->upstream, (UpstreamInfo{u"origin/main"_s, u"origin"_s, 1, 1, false, std::nullopt}));
    // The canonical path is compared because a temporary directory may be reached through a
    // symbolic link, while the service is expected to report the resolved path.
    EXPECT_EQ(main->worktreePath, QFileInfo(clone.path()).canonicalFilePath());
    EXPECT_EQ(main->lastCommitSubject, u"local work"_s);
    EXPECT_EQ(main->lastCommitDate, QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));

    const BranchEntry *old = find(branches, u"refs/heads/old"_s);
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->isCurrent);
    // The upstream's name and remote are still reported when its ref is gone; with nothing to
    // compare against, both counts are 0.
    EXPECT_EQ(old->upstream, (UpstreamInfo{u"origin/old"_s, u"origin"_s, 0, 0, true, std::nullopt}));
    EXPECT_EQ(old->worktreePath, std::nullopt);

    const BranchEntry *originHead = find(branches, u"refs/remotes/origin/HEAD"_s);
    ASSERT_NE(originHead, nullptr);
    EXPECT_TRUE(originHead->isRemote);
    EXPECT_EQ(originHead->upstream, std::nullopt);
    const BranchEntry *originMain = find(branches, u"refs/remotes/origin/main"_s);
    ASSERT_NE(originMain, nullptr);
    EXPECT_TRUE(originMain->isRemote);
    EXPECT_EQ(originMain->name, u"origin/main"_s);
    // The four are main, old, origin/HEAD and origin/main. A leftover origin/old would make five.
    EXPECT_EQ(branches.size(), 4);
}

TEST_F(RefsRealGit, AnUnmergedBranchIsDeletedOnlyWhenForced)
{
    TempRepo repo;
    repo.commitAll(u"base"_s);
    repo.branch(u"topic"_s);
    repo.checkout(u"topic"_s);
    repo.write(u"t.txt"_s, "1\n");
    repo.commitAll(u"topic work"_s);
    // Topic must not be the current branch, since git refuses to delete that one for a different
    // reason. Being on main also makes main the history that topic is found unmerged against.
    repo.checkout(u"main"_s);

    const GitServiceError error = failure(git.deleteBranch(repo.entry(), u"topic"_s, false));
    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
    EXPECT_TRUE(error.errorDescription().startsWith(u"git branch failed: "_s)) << error.errorDescription().toStdString();
    EXPECT_TRUE(error.errorDescription().contains(u"not fully merged"_s));
    // The refusal must leave the ref in place, otherwise the forced deletion below would prove
    // nothing.
    EXPECT_TRUE(hasRef(repo, u"refs/heads/topic"_s));

    git.deleteBranch(repo.entry(), u"topic"_s, true).waitForFinished();
    EXPECT_FALSE(hasRef(repo, u"refs/heads/topic"_s));
}

TEST_F(RefsRealGit, CreatesRenamesAndChecksOutBranches)
{
    TempRepo repo;
    const QString first = repo.commitAll(u"first"_s);
    repo.write(u"a.txt"_s, "1\n");
    const QString second = repo.commitAll(u"second"_s);
    const RepoEntry entry = repo.entry();

    // Without a start point the branch begins at HEAD, which is the second commit; the next call
    // names the first commit explicitly.
    git.createBranch(entry, u"at-head"_s).waitForFinished();
    git.createBranch(entry, u"topic"_s, first).waitForFinished();
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"at-head"_s}).trimmed(), second);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"topic"_s}).trimmed(), first);
    // Creating a branch leaves HEAD where it was.
    EXPECT_EQ(git.currentBranch(entry).result(), u"main"_s);

    git.renameBranch(entry, u"topic"_s, u"feature/x"_s).waitForFinished();
    EXPECT_FALSE(hasRef(repo, u"refs/heads/topic"_s));
    git.checkoutBranch(entry, u"feature/x"_s).waitForFinished();
    EXPECT_EQ(git.currentBranch(entry).result(), u"feature/x"_s);
    // a.txt arrived with the second commit and feature/x points at the first, so its absence shows
    // that the working tree was switched along with HEAD.
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"a.txt"_s)));

    // HEAD is on the first commit here, so ending at the second shows that the given start point
    // was used rather than HEAD.
    git.checkoutNewBranch(entry, u"from-main"_s, u"main"_s).waitForFinished();
    EXPECT_EQ(git.currentBranch(entry).result(), u"from-main"_s);
    EXPECT_EQ(repo.head(), second);
}

// A stale name that is no branch or tag but a tracked, edited file: checkout must fail rather
// than restore the file from the index.
TEST_F(RefsRealGit, CheckoutOfANameThatIsOnlyAPathKeepsTheEdits)
{
    TempRepo repo;
    repo.write(u"feature"_s, "committed\n");
    // This path matches the shortened form tags/v9 of a tag ref, so a tag checkout could mistake
    // it for a file just as a branch checkout could mistake "feature".
    repo.write(u"tags/v9"_s, "committed\n");
    repo.commitAll(u"base"_s);
    repo.write(u"feature"_s, "edited\n");
    repo.write(u"tags/v9"_s, "edited\n");

    struct Row
    {
        const char *label;
        // Holding the call in a function delays it until the loop reaches its row, so the
        // operations run one after another and each is inspected before the next starts.
        std::function<QFuture<void>()> call;
        QString description;
    };
    const RepoEntry entry = repo.entry();
    const QList<Row> rows{
        {"checkoutBranch", [&] { return git.checkoutBranch(entry, u"feature"_s); },
         u"git checkout failed: fatal: invalid reference: feature"_s},
        {"checkoutNewBranch", [&] { return git.checkoutNewBranch(entry, u"new"_s, u"feature"_s); },
         u"git checkout failed: fatal: invalid reference: feature"_s},
        {"checkoutTag", [&] { return git.checkoutTag(entry, u"v9"_s); },
         u"git checkout failed: fatal: invalid reference: refs/tags/v9"_s},
    };
    for (const Row &row : rows) {
        const GitServiceError error = failure(row.call());
        // Just the start is compared, so text that follows git's first message does not matter.
        // For the tag row the message carries the full refs/tags/v9, the name git was asked for.
        EXPECT_TRUE(error.errorDescription().startsWith(row.description))
            << row.label << ": " << error.errorDescription().toStdString();
        // Had git taken the name as a path, the content would be back to "committed". Both files
        // are checked after every row.
        EXPECT_EQ(repo.read(u"feature"_s), "edited\n") << row.label;
        EXPECT_EQ(repo.read(u"tags/v9"_s), "edited\n") << row.label;
    }
    EXPECT_EQ(git.currentBranch(entry).result(), u"main"_s);
}

TEST_F(RefsRealGit, ACheckoutGitRefusesForLocalChangesStashesNothing)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.branch(u"topic"_s);
    repo.checkout(u"topic"_s);
    repo.write(u"a.txt"_s, "topic\n");
    repo.commitAll(u"topic"_s);
    repo.checkout(u"main"_s);
    // The uncommitted edit is to a file that differs between main and topic. Git would carry an
    // edit to an identical file across the switch and not refuse.
    repo.write(u"a.txt"_s, "mine\n");

    const GitServiceError error = failure(git.checkoutBranch(repo.entry(), u"topic"_s));

    EXPECT_TRUE(error.errorDescription().startsWith(u"git checkout failed: error: Your local changes"_s))
        << error.errorDescription().toStdString();
    EXPECT_EQ(repo.read(u"a.txt"_s), "mine\n");
    // An empty stash list together with the untouched file shows that the edit was not set aside
    // on the way to the failure.
    EXPECT_EQ(repo.git({u"stash"_s, u"list"_s}), QString());
    EXPECT_EQ(git.currentBranch(repo.entry()).result(), u"main"_s);
}

TEST_F(RefsRealGit, CurrentBranchIsAbsentWhenDetachedAndNamedWhenUnborn)
{
    TempRepo unborn;
    // HEAD already names main before the first commit, so the branch has a name although its ref
    // does not exist yet.
    EXPECT_EQ(git.currentBranch(unborn.entry()).result(), u"main"_s);

    TempRepo repo;
    repo.commitAll(u"base"_s);
    repo.git({u"checkout"_s, u"-q"_s, u"--detach"_s});
    EXPECT_EQ(git.currentBranch(repo.entry()).result(), std::nullopt);

    TempRepo notARepository(TempRepo::Init::none);
    RepoEntry nowhere;
    nowhere.path = notARepository.path();
    // A directory without a repository yields no branch instead of an error; a failed future would
    // throw from result().
    EXPECT_EQ(git.currentBranch(nowhere).result(), std::nullopt);
}

// --- Tags

TEST_F(RefsRealGit, CreatesListsShowsChecksOutAndDeletesTags)
{
    TempRepo repo;
    const QString first = repo.commitAll(u"first"_s);
    repo.write(u"a.txt"_s, "1\n");
    const QString second = repo.commitAll(u"second"_s);
    // Escape codes must not reach the tag sheet.
    repo.git({u"config"_s, u"color.ui"_s, u"always"_s});
    const RepoEntry entry = repo.entry();

    EXPECT_TRUE(git.listTags(entry).result().isEmpty());

    // No target means HEAD and no message means a lightweight tag. The next call gives both and so
    // makes an annotated one.
    git.createTag(entry, u"light"_s, std::nullopt, std::nullopt).waitForFinished();
    git.createTag(entry, u"ann"_s, first, u"First release\n\nNotes"_s).waitForFinished();

    const QList<TagEntry> tags = git.listTags(entry).result();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0].name, u"ann"_s);
    // An annotated tag's ref holds a tag object, so its hash differs from the commit, which is
    // reported as the target. The checks by index rely on ann being listed before light, although
    // light was created first.
    EXPECT_EQ(tags[0].hash, repo.git({u"rev-parse"_s, u"refs/tags/ann"_s}).trimmed());
    EXPECT_NE(tags[0].hash, first);
    EXPECT_EQ(tags[0].targetHash, first);
    EXPECT_EQ(tags[1].name, u"light"_s);
    EXPECT_EQ(tags[1].hash, second);
    // A lightweight tag points straight at the commit, so there is no separate target to report.
    EXPECT_EQ(tags[1].targetHash, std::nullopt);
    EXPECT_EQ(repo.git({u"cat-file"_s, u"-t"_s, u"ann"_s}), u"tag\n"_s);
    // Git ends the stored message with one newline and the format output adds another, hence the
    // two at the end.
    EXPECT_EQ(repo.git({u"tag"_s, u"-l"_s, u"--format=%(contents)"_s, u"ann"_s}),
              u"First release\n\nNotes\n\n"_s);

    const QString detail = git.tagDetail(entry, u"ann"_s).result();
    EXPECT_TRUE(detail.startsWith(u"tag ann\n"_s)) << detail.toStdString();
    EXPECT_TRUE(detail.contains(u"commit "_s + first));
    // 0x1B is the escape character that starts a terminal colour code.
    EXPECT_FALSE(detail.contains(QChar(0x1B)));
    EXPECT_TRUE(detail.endsWith(u'\n'));
    EXPECT_FALSE(detail.contains(u"diff --git"_s));

    // The tag resolves through its tag object to the first commit, and HEAD is left detached, so
    // no current branch is reported.
    git.checkoutTag(entry, u"ann"_s).waitForFinished();
    EXPECT_EQ(repo.head(), first);
    EXPECT_EQ(git.currentBranch(entry).result(), std::nullopt);

    git.deleteTag(entry, u"light"_s).waitForFinished();
    EXPECT_FALSE(hasRef(repo, u"refs/tags/light"_s));
    // The second deletion has nothing to remove. The expected text is complete and includes the
    // newline that ends git's message.
    EXPECT_EQ(failure(git.deleteTag(entry, u"light"_s)).errorDescription(),
              u"git tag failed: error: tag 'light' not found.\n"_s);
}

// A tag pushed by its bare name would be read as a refspec.
TEST_F(RefsWithUpstream, PushTagPushesTheTagAndNeverABranch)
{
    const QString base = clone.head();
    // A tag and a branch of the same name.
    clone.git({u"tag"_s, u"v1"_s});
    clone.branch(u"v1"_s);
    // With a branch and a tag both called v1, the bare name would be ambiguous to git push; just
    // the tag may arrive upstream.
    git.pushTag(clone.entry(), u"v1"_s, u"origin"_s).waitForFinished();
    EXPECT_TRUE(hasRef(upstream, u"refs/tags/v1"_s));
    EXPECT_FALSE(hasRef(upstream, u"refs/heads/v1"_s));

    // "+main" as a refspec would force the upstream's main back to this old commit.
    seed.write(u"up.txt"_s, "1\n");
    // Upstream main is now one commit past base, so a forced push of the old commit would be
    // visible as main falling back to base.
    const QString upstreamMain = seed.commitAll(u"upstream work"_s);
    seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
    clone.git({u"tag"_s, u"+main"_s, base});
    git.pushTag(clone.entry(), u"+main"_s, u"origin"_s).waitForFinished();
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"refs/heads/main"_s}).trimmed(), upstreamMain);
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"refs/tags/+main"_s}).trimmed(), base);
}

// git's short names add "heads/" or "tags/" to a name that a tag and a branch share. Each list
// gives the bare name, and each operation reaches its own ref, never the namesake.
TEST_F(RefsWithUpstream, ATagAndABranchOfOneNameAreListedAndReachedEachByItself)
{
    const QString base = clone.head();
    clone.git({u"tag"_s, u"-a"_s, u"-m"_s, u"release"_s, u"v2"_s});
    clone.write(u"b.txt"_s, "1\n");
    // The tag stays at base while the branches created next start here, so the commit reached
    // tells which of the two v2 refs an operation used.
    const QString ahead = clone.commitAll(u"ahead"_s);
    clone.branch(u"v2"_s);
    // A branch named like the tag's short name, and one named like a remote-tracking branch.
    clone.branch(u"tags/v2"_s);
    clone.branch(u"origin/main"_s);
    const RepoEntry entry = clone.entry();

    const QList<BranchEntry> branches = git.branches(entry).result();
    ASSERT_NE(find(branches, u"refs/heads/v2"_s), nullptr);
    EXPECT_EQ(find(branches, u"refs/heads/v2"_s)->name, u"v2"_s);
    // Here "tags/" is part of the branch's real name, so it must survive; what is removed is the
    // leading refs/heads/.
    EXPECT_EQ(find(branches, u"refs/heads/tags/v2"_s)->name, u"tags/v2"_s);
    EXPECT_EQ(find(branches, u"refs/heads/origin/main"_s)->name, u"origin/main"_s);
    EXPECT_EQ(find(branches, u"refs/remotes/origin/main"_s)->name, u"origin/main"_s);
    // The upstream keeps its plain name even though a local branch is also called origin/main.
    EXPECT_EQ(find(branches, u"refs/heads/main"_s)->upstream->name, u"origin/main"_s);

    const QList<TagEntry> tags = git.listTags(entry).result();
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].name, u"v2"_s);
    EXPECT_EQ(tags[0].targetHash, base);

    EXPECT_TRUE(git.tagDetail(entry, u"v2"_s).result().startsWith(u"tag v2\n"_s));
    git.checkoutTag(entry, u"v2"_s).waitForFinished();
    EXPECT_EQ(clone.head(), base);
    EXPECT_EQ(git.currentBranch(entry).result(), std::nullopt);

    git.checkoutBranch(entry, u"v2"_s).waitForFinished();
    EXPECT_EQ(clone.head(), ahead);
    EXPECT_EQ(git.currentBranch(entry).result(), u"v2"_s);
    EXPECT_EQ(git.open(clone.path()).result().currentBranch, u"v2"_s);
    // All three branches sit on the same commit as branch v2, which is itself left out. Had v2
    // resolved to the tag at base, none of them would count as merged. The origin/main in this
    // list is the local branch of that name.
    EXPECT_EQ(git.mergedBranches(entry, u"v2"_s).result(), (QStringList{u"main"_s, u"origin/main"_s, u"tags/v2"_s}));

    git.pushTag(entry, u"v2"_s, u"origin"_s).waitForFinished();
    git.pushBranch(entry, u"v2"_s, u"origin"_s).waitForFinished();
    // The ^{} suffix follows the annotated tag to its commit; without it rev-parse would print the
    // hash of the tag object.
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"refs/tags/v2^{}"_s}).trimmed(), base);
    EXPECT_EQ(upstream.git({u"rev-parse"_s, u"refs/heads/v2"_s}).trimmed(), ahead);

    git.deleteRemoteBranch(entry, u"origin"_s, u"v2"_s).waitForFinished();
    EXPECT_FALSE(hasRef(upstream, u"refs/heads/v2"_s));
    EXPECT_TRUE(hasRef(upstream, u"refs/tags/v2"_s));
}

// With a tag "main" beside the branch and no recorded default on the remote, the branch is found.
TEST_F(RefsRealGit, TheDefaultBranchIsFoundBesideATagOfItsName)
{
    TempRepo repo;
    repo.commitAll(u"base"_s);
    // A second branch keeps main from being the only candidate.
    repo.git({u"branch"_s, u"topic"_s});
    repo.git({u"tag"_s, u"main"_s});
    EXPECT_EQ(git.defaultBranch(repo.entry()).result(), u"main"_s);
}

TEST_F(RefsWithUpstream, DeleteRemoteBranchRemovesItUpstream)
{
    // Pushing main:topic creates the branch upstream without a local topic, so the deletion cannot
    // depend on one.
    clone.git({u"push"_s, u"-q"_s, u"origin"_s, u"main:topic"_s});
    git.deleteRemoteBranch(clone.entry(), u"origin"_s, u"topic"_s).waitForFinished();
    EXPECT_FALSE(hasRef(upstream, u"refs/heads/topic"_s));
    EXPECT_TRUE(hasRef(upstream, u"refs/heads/main"_s));

    // A remote that does not exist is git's own error.
    const GitServiceError error = failure(git.deleteRemoteBranch(clone.entry(), u"nowhere"_s, u"main"_s));
    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
    EXPECT_TRUE(error.errorDescription().startsWith(u"git push failed: "_s));
}

// --- Default and merged branches

TEST_F(RefsWithUpstream, DefaultBranchIsOriginsHeadWholeEvenWithASlash)
{
    EXPECT_EQ(git.defaultBranch(clone.entry()).result(), u"main"_s);

    // The remote's default is release/2.0; no local branch of that name is needed.
    clone.git({u"push"_s, u"-q"_s, u"origin"_s, u"main:release/2.0"_s});
    clone.git({u"fetch"_s, u"-q"_s});
    // The clone's own record of the remote's default is changed directly, as this is what
    // defaultBranch follows. The result must be everything after refs/remotes/origin/, so
    // "release/2.0" and not "2.0".
    clone.git({u"symbolic-ref"_s, u"refs/remotes/origin/HEAD"_s, u"refs/remotes/origin/release/2.0"_s});
    EXPECT_EQ(git.defaultBranch(clone.entry()).result(), u"release/2.0"_s);

    // Once the clone has that branch, the merged-branch read that follows works with the whole
    // name; the last part alone names nothing.
    clone.git({u"branch"_s, u"-q"_s, u"--track"_s, u"release/2.0"_s, u"origin/release/2.0"_s});
    EXPECT_EQ(git.mergedBranches(clone.entry(), u"release/2.0"_s).result(), QStringList{u"main"_s});
    EXPECT_EQ(failure(git.mergedBranches(clone.entry(), u"2.0"_s)).kind(),
              GitServiceError::Kind::commandFailed);
}

TEST_F(RefsRealGit, DefaultBranchWithoutARemoteChoosesAmongLocalBranches)
{
    struct Row
    {
        QStringList branches; // the first is checked out
        std::optional<QString> expected;
    };
    // The rows show the preference: master wins over a checked-out develop, main wins over a
    // checked-out master, and with neither present bugfix is taken, which comes first by name
    // although feature is checked out.
    const QList<Row> rows{{{u"develop"_s, u"master"_s}, u"master"_s},
                          {{u"master"_s, u"main"_s}, u"main"_s},
                          {{u"feature"_s, u"bugfix"_s}, u"bugfix"_s}};
    for (const Row &row : rows) {
        TempRepo repo;
        // Done before the first commit, this renames the unborn branch, so no main is left to
        // interfere with rows that do not list it.
        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, row.branches.first()});
        repo.commitAll(u"base"_s);
        for (const QString &name : row.branches.mid(1))
            repo.branch(name);
        EXPECT_EQ(git.defaultBranch(repo.entry()).result(), row.expected) << row.branches.join(u',').toStdString();
    }

    TempRepo empty;
    // Without a commit there is no local branch to choose from, so the answer is absent and not an
    // error.
    EXPECT_EQ(git.defaultBranch(empty.entry()).result(), std::nullopt);
}

TEST_F(RefsRealGit, MergedBranchesListsTheMergedLocalBranchesButTheTarget)
{
    TempRepo repo;
    repo.commitAll(u"base"_s);
    // Topic stays at base and so is contained in main, while wip gains a commit that main lacks.
    repo.branch(u"topic"_s);
    repo.branch(u"wip"_s);
    repo.checkout(u"wip"_s);
    repo.write(u"w.txt"_s, "1\n");
    repo.commitAll(u"wip"_s);
    const RepoEntry entry = repo.entry();

    // The repository is still on wip, so the missing wip and the omitted main show that the
    // comparison follows the named target and not the current branch.
    EXPECT_EQ(git.mergedBranches(entry, u"main"_s).result(), QStringList{u"topic"_s});
    // The target written another way is not recognised, so main stays in the list.
    EXPECT_EQ(git.mergedBranches(entry, u"refs/heads/main"_s).result(),
              (QStringList{u"main"_s, u"topic"_s}));
    // A target that names nothing must surface as git's error, not as an empty list that would
    // read as nothing merged.
    const GitServiceError error = failure(git.mergedBranches(entry, u"2.0"_s));
    EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
    EXPECT_TRUE(error.errorDescription().startsWith(u"git branch failed: "_s));
}
