#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/ModelPrinters.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

template <class T>
QString failureText(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error.errorDescription();
    }
    ADD_FAILURE() << "the operation succeeded";
    return QString();
}

// main: a.txt and b.txt, changed once after `clash` branched off. `clash` changes a.txt, then
// b.txt, against main's own change; `ahead` is one commit ahead of main (a.txt); `side` leaves
// the first commit touching c.txt only. No editor can start: core.editor is "false".
class MergeFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.git({u"config"_s, u"core.editor"_s, u"false"_s});
        repo.write(u"a.txt"_s, "a\n");
        repo.write(u"b.txt"_s, "b\n");
        base = repo.commitAll(u"base"_s);

        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"clash"_s});
        repo.write(u"a.txt"_s, "clash a\n");
        clashA = repo.commitAll(u"clash a"_s);
        repo.write(u"b.txt"_s, "clash b\n");
        repo.commitAll(u"clash b"_s);

        repo.checkout(u"main"_s);
        repo.write(u"a.txt"_s, "main a\n");
        repo.write(u"b.txt"_s, "main b\n");
        mainTip = repo.commitAll(u"main change"_s);

        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"ahead"_s});
        repo.write(u"a.txt"_s, "ahead a\n");
        aheadTip = repo.commitAll(u"ahead"_s);

        repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"side"_s, base});
        repo.write(u"c.txt"_s, "c\n");
        sideTip = repo.commitAll(u"side"_s);

        repo.checkout(u"main"_s);
    }

    RepositoryState reopenedState() { return git.open(repo.path()).result().state; }

    QStringList parents(const QString &commit) const
    {
        QStringList words = repo.git({u"rev-list"_s, u"--parents"_s, u"-n"_s, u"1"_s, commit})
                                .trimmed()
                                .split(u' ');
        words.removeFirst();
        return words;
    }

    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo repo;
    QString base;
    QString clashA;
    QString mainTip;
    QString aheadTip;
    QString sideTip;
};

void expectBothModified(const QList<ConflictEntry> &files, const QStringList &paths)
{
    QStringList seen;
    for (const ConflictEntry &entry : files) {
        seen.append(entry.path);
        EXPECT_EQ(entry.conflictType, ConflictType::bothModified) << entry.path.toStdString();
        EXPECT_TRUE(entry.baseHash && entry.oursHash && entry.theirsHash) << entry.path.toStdString();
    }
    EXPECT_EQ(seen, paths);
}

// --- merge

enum class Expect { fastForward, merged, conflict, upToDate };

struct MergeCase
{
    const char *label;
    QString ref; // empty: the commit main branched from
    Expect expect;
};

void PrintTo(const MergeCase &row, std::ostream *os)
{
    *os << row.label;
}

class MergeWithGit : public MergeFixture, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeWithGit, ReportsWhatGitDid)
{
    const MergeCase &row = GetParam();
    const QString ref = row.ref.isEmpty() ? base : row.ref;

    const MergeResult result = git.merge(repo.entry(), ref).result();

    switch (row.expect) {
    case Expect::fastForward: {
        const auto *moved = std::get_if<MergeResult::FastForward>(&result);
        ASSERT_NE(moved, nullptr) << result.description().toStdString();
        EXPECT_EQ(moved->newHead, aheadTip);
        EXPECT_EQ(repo.head(), aheadTip);
        break;
    }
    case Expect::merged: {
        const auto *merged = std::get_if<MergeResult::Merged>(&result);
        ASSERT_NE(merged, nullptr) << result.description().toStdString();
        EXPECT_EQ(merged->commitHash, repo.head());
        EXPECT_EQ(parents(merged->commitHash), (QStringList{mainTip, sideTip}));
        break;
    }
    case Expect::conflict: {
        const auto *conflict = std::get_if<MergeResult::Conflict>(&result);
        ASSERT_NE(conflict, nullptr) << result.description().toStdString();
        expectBothModified(conflict->files, {u"a.txt"_s, u"b.txt"_s});
        EXPECT_EQ(reopenedState(), RepositoryState::merging);
        break;
    }
    case Expect::upToDate:
        EXPECT_TRUE(std::holds_alternative<MergeResult::AlreadyUpToDate>(result)) << result.description().toStdString();
        EXPECT_EQ(repo.head(), mainTip);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeWithGit,
                         testing::Values(MergeCase{"one commit ahead", u"ahead"_s, Expect::fastForward},
                                         MergeCase{"diverged, no overlap", u"side"_s, Expect::merged},
                                         MergeCase{"both sides changed two files", u"clash"_s, Expect::conflict},
                                         MergeCase{"an ancestor", QString(), Expect::upToDate}));

TEST_F(MergeFixture, ARefusalForLocalChangesIsTheMergeFailureAndKeepsThem)
{
    repo.write(u"a.txt"_s, "my edit\n");

    const QString text = failureText(git.merge(repo.entry(), u"ahead"_s));

    EXPECT_TRUE(text.startsWith(u"git merge failed: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"a.txt"_s)) << text.toStdString();
    EXPECT_EQ(repo.read(u"a.txt"_s), "my edit\n");
    EXPECT_EQ(repo.head(), mainTip);
}

// --- a command that git refuses while earlier unmerged paths remain

struct RefusalCase
{
    const char *label;
    const char *failurePrefix;
    // Starts the command on a repository that a merge of `clash` left stopped on a.txt and b.txt,
    // with one stash (of an edit of c.txt) in its list; gives the outcome's description.
    std::function<QString(NativeGitService &, const RepoEntry &, const QString &stashHash)> run;
};

void PrintTo(const RefusalCase &row, std::ostream *os)
{
    *os << row.label;
}

template <class T>
QString outcomeOf(QFuture<T> future)
{
    try {
        return future.result().description();
    } catch (const GitServiceError &error) {
        return error.errorDescription();
    }
}

class RefusedWhileUnmerged : public MergeFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedWhileUnmerged, IsGitsRefusalNotTheEarlierConflict)
{
    repo.write(u"c.txt"_s, "stashed\n");
    repo.git({u"add"_s, u"c.txt"_s});
    repo.git({u"stash"_s, u"-q"_s});
    const QString stashHash = repo.git({u"rev-parse"_s, u"stash@{0}"_s}).trimmed();
    repo.git({u"remote"_s, u"add"_s, u"origin"_s, repo.path()});
    ASSERT_TRUE(std::holds_alternative<MergeResult::Conflict>(git.merge(repo.entry(), u"clash"_s).result()));
    const QString unmergedBefore = repo.git({u"ls-files"_s, u"-u"_s});
    const QString headBefore = repo.head();

    const QString outcome = GetParam().run(git, repo.entry(), stashHash);

    EXPECT_TRUE(outcome.startsWith(QString::fromLatin1(GetParam().failurePrefix))) << outcome.toStdString();
    // git's own words, not a conflict made of the paths the earlier merge left.
    EXPECT_FALSE(outcome.contains(u"conflict("_s)) << outcome.toStdString();
    EXPECT_GT(outcome.size(), qsizetype(qstrlen(GetParam().failurePrefix))) << outcome.toStdString();
    EXPECT_EQ(repo.git({u"ls-files"_s, u"-u"_s}), unmergedBefore);
    EXPECT_EQ(repo.head(), headBefore);
    EXPECT_EQ(repo.git({u"rev-parse"_s, u"stash@{0}"_s}).trimmed(), stashHash);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedWhileUnmerged,
    testing::Values(
        RefusalCase{"merge", "git merge failed: ",
                    [](NativeGitService &git, const RepoEntry &repo, const QString &) {
                        return outcomeOf(git.merge(repo, u"side"_s));
                    }},
        RefusalCase{"cherryPick", "git cherry-pick failed: ",
                    [](NativeGitService &git, const RepoEntry &repo, const QString &) {
                        return outcomeOf(git.cherryPick(repo, u"side"_s));
                    }},
        RefusalCase{"revert", "git revert failed: ",
                    [](NativeGitService &git, const RepoEntry &repo, const QString &) {
                        return outcomeOf(git.revert(repo, u"HEAD"_s));
                    }},
        RefusalCase{"pull", "git pull failed: ",
                    [](NativeGitService &git, const RepoEntry &repo, const QString &) {
                        return outcomeOf(git.pull(repo, u"origin"_s, PullStrategy::merge));
                    }},
        RefusalCase{"stashApply", "git stash failed: ",
                    [](NativeGitService &git, const RepoEntry &repo, const QString &hash) {
                        return outcomeOf(git.stashApply(repo, 0, hash));
                    }},
        RefusalCase{"stashPop", "git stash failed: ",
                    [](NativeGitService &git, const RepoEntry &repo, const QString &) {
                        return outcomeOf(git.stashPop(repo));
                    }}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.label); });

TEST_F(MergeFixture, MergeInALongHashRepositoryGivesTheWholeHead)
{
    TempRepo sha256(TempRepo::Init::none);
    sha256.git({u"init"_s, u"-q"_s, u"--object-format=sha256"_s, u"-b"_s, u"main"_s});
    sha256.write(u"a.txt"_s, "a\n");
    sha256.commitAll(u"base"_s);
    sha256.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"next"_s});
    sha256.write(u"a.txt"_s, "b\n");
    const QString tip = sha256.commitAll(u"next"_s);
    sha256.checkout(u"main"_s);

    const MergeResult result = git.merge(sha256.entry(), u"next"_s).result();

    const auto *moved = std::get_if<MergeResult::FastForward>(&result);
    ASSERT_NE(moved, nullptr) << result.description().toStdString();
    EXPECT_EQ(moved->newHead.size(), 64);
    EXPECT_EQ(moved->newHead, tip);
}

// --- fastForwardMerge

TEST_F(MergeFixture, FastForwardMovesOnlyForward)
{
    const MergeResult forward = git.fastForwardMerge(repo.entry(), u"ahead"_s).result();
    const auto *moved = std::get_if<MergeResult::FastForward>(&forward);
    ASSERT_NE(moved, nullptr) << forward.description().toStdString();
    EXPECT_EQ(moved->newHead, aheadTip);

    EXPECT_TRUE(std::holds_alternative<MergeResult::AlreadyUpToDate>(
        git.fastForwardMerge(repo.entry(), u"main"_s).result()));
}

TEST_F(MergeFixture, FastForwardOfADivergedBranchFailsAndChangesNothing)
{
    const QString text = failureText(git.fastForwardMerge(repo.entry(), u"side"_s));

    EXPECT_TRUE(text.startsWith(u"git merge failed: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"fast-forward"_s)) << text.toStdString();
    EXPECT_EQ(repo.head(), mainTip);
    EXPECT_TRUE(repo.git({u"status"_s, u"--porcelain"_s}).isEmpty());
    EXPECT_EQ(reopenedState(), RepositoryState::clean);
}

// --- cherry-pick and revert

TEST_F(MergeFixture, CleanCherryPickAndRevertMakeACommitWithoutAnEditor)
{
    const OperationResult picked = git.cherryPick(repo.entry(), sideTip).result();
    const auto *success = std::get_if<OperationResult::Success>(&picked);
    ASSERT_NE(success, nullptr) << picked.description().toStdString();
    EXPECT_EQ(success->commitHash, std::nullopt);
    EXPECT_EQ(parents(repo.head()), QStringList{mainTip});
    EXPECT_EQ(repo.read(u"c.txt"_s), "c\n");

    const QString pickedHead = repo.head();
    const OperationResult reverted = git.revert(repo.entry(), pickedHead).result();
    ASSERT_TRUE(std::holds_alternative<OperationResult::Success>(reverted)) << reverted.description().toStdString();
    EXPECT_EQ(parents(repo.head()), QStringList{pickedHead});
    EXPECT_FALSE(QFile::exists(repo.filePath(u"c.txt"_s)));
}

TEST_F(MergeFixture, ConflictingCherryPickStopsWithOneFile)
{
    const OperationResult result = git.cherryPick(repo.entry(), clashA).result();

    const auto *conflict = std::get_if<OperationResult::Conflict>(&result);
    ASSERT_NE(conflict, nullptr) << result.description().toStdString();
    expectBothModified(conflict->files, {u"a.txt"_s});
    EXPECT_EQ(reopenedState(), RepositoryState::cherryPicking);
}

TEST_F(MergeFixture, ConflictingRevertStopsWithOneFile)
{
    // ahead changed a.txt again after main's change; undoing main's change clashes there only.
    repo.checkout(u"ahead"_s);

    const OperationResult result = git.revert(repo.entry(), mainTip).result();

    const auto *conflict = std::get_if<OperationResult::Conflict>(&result);
    ASSERT_NE(conflict, nullptr) << result.description().toStdString();
    expectBothModified(conflict->files, {u"a.txt"_s});
    EXPECT_EQ(reopenedState(), RepositoryState::reverting);
}

TEST_F(MergeFixture, AMergeCommitOrAnUnknownHashIsRefusedNotAConflict)
{
    repo.git({u"merge"_s, u"-q"_s, u"--no-ff"_s, u"--no-edit"_s, u"side"_s});
    const QString mergeCommit = repo.head();
    repo.checkout(u"ahead"_s);

    const QString picked = failureText(git.cherryPick(repo.entry(), mergeCommit));
    EXPECT_TRUE(picked.startsWith(u"git cherry-pick failed: "_s)) << picked.toStdString();
    EXPECT_TRUE(picked.contains(u"is a merge"_s)) << picked.toStdString();

    const QString reverted = failureText(git.revert(repo.entry(), mergeCommit));
    EXPECT_TRUE(reverted.startsWith(u"git revert failed: "_s)) << reverted.toStdString();

    const QString unknown = failureText(git.cherryPick(repo.entry(), u"nope"_s));
    EXPECT_TRUE(unknown.startsWith(u"git cherry-pick failed: "_s)) << unknown.toStdString();

    EXPECT_EQ(repo.head(), aheadTip);
    EXPECT_EQ(reopenedState(), RepositoryState::clean);
}

// --- reset

struct ResetCase
{
    ResetMode mode;
    // `git status --porcelain` afterwards, with b.txt edited in the working tree first.
    QString status;
};

void PrintTo(const ResetCase &row, std::ostream *os)
{
    *os << rawValue(row.mode).toStdString();
}

class ResetWithGit : public MergeFixture, public testing::WithParamInterface<ResetCase> {};

TEST_P(ResetWithGit, MovesTheBranchAndKeepsWhatTheModeKeeps)
{
    repo.checkout(u"ahead"_s);
    repo.write(u"b.txt"_s, "my edit\n");

    git.reset(repo.entry(), u"main"_s, GetParam().mode).waitForFinished();

    EXPECT_EQ(repo.head(), mainTip);
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResetWithGit,
                         testing::Values(ResetCase{ResetMode::soft, u"M  a.txt\n M b.txt\n"_s},
                                         ResetCase{ResetMode::mixed, u" M a.txt\n M b.txt\n"_s},
                                         ResetCase{ResetMode::hard, QString()},
                                         ResetCase{ResetMode::merge, u" M b.txt\n"_s},
                                         ResetCase{ResetMode::keep, u" M b.txt\n"_s}));

TEST_F(MergeFixture, ResetToAnUnknownHashFailsWithGitsText)
{
    const QString text = failureText(git.reset(repo.entry(), u"0000000"_s, ResetMode::hard));

    EXPECT_TRUE(text.startsWith(u"git reset failed: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"0000000"_s)) << text.toStdString();
    EXPECT_EQ(repo.head(), mainTip);
}

} // namespace
