/*
 * Runs the service's stash, conflict and abort operations with real git in temporary repositories
 * and checks what they leave in the files, the index and the stash list. A shared fixture holds
 * the service and one repository; a test builds a state with the repository's own helpers, calls
 * the service and then reads the state back, often through git itself. The parameterized suites
 * derive from that fixture and run one scenario over a table of cases. Operations return futures,
 * so each has to be waited for before the repository is read or changed again.
 */
#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Models/NothingStashedError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/DivergedBranches.h"
#include "support/RefPrinters.h"
#include "support/Submodules.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Waits for a future that has to fail and hands back its GitServiceError. A success is recorded as
// a test failure but does not stop the test, so an invalidInput error is returned for the caller
// to go on with. An exception of another type passes through.
template <class T>
GitServiceError failure(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return GitServiceError::invalidInput(QString());
}

// The files of a result that has to be a conflict. Another outcome fails the test with its
// description and gives an empty list, so callers must assert the size before they take the first
// entry.
QList<ConflictEntry> conflictsOf(const OperationResult &result)
{
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&result.base()))
        return conflict->files;
    ADD_FAILURE() << result.description().toStdString();
    return {};
}

class StashAndConflictsWithGit : public testing::Test
{
protected:
    // Unmerged paths, as "ls-files -u" names them.
    QString unmerged() const { return repo.git({u"ls-files"_s, u"-u"_s}); }
    // Paths whose index entry differs from HEAD. It is empty when a conflict is resolved to
    // exactly our side.
    QString staged() const { return repo.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}); }

    // A merge of "other" into main that stops on `path`, with base, ours and theirs as given.
    void mergeConflict(const QString &path, const QByteArray &base, const QByteArray &ours, const QByteArray &theirs)
    {
        repo.write(path, base);
        repo.commitAll(u"base"_s);
        // The branch starts at the base commit, before ours is committed, so both sides change the
        // path from the same ancestor and the merge cannot choose between them.
        repo.branch(u"other"_s);
        repo.write(path, ours);
        repo.commitAll(u"ours"_s);
        repo.checkout(u"other"_s);
        repo.write(path, theirs);
        repo.commitAll(u"theirs"_s);
        repo.checkout(u"main"_s);
        // A merge that went through would leave the test without a conflict to resolve. These
        // assertions return from this helper only, not from the test that called it.
        ASSERT_NE(repo.gitResult({u"merge"_s, u"-q"_s, u"other"_s}).exitCode, 0);
        ASSERT_FALSE(unmerged().isEmpty());
    }

    // Hash of one side of a conflicted path: ":1:f" is the base, ":2:f" ours and ":3:f" theirs. It
    // is trimmed because rev-parse ends its output with a newline, which is no part of the hash.
    QString stageBlob(int stage, const QString &path) const
    {
        return repo.git({u"rev-parse"_s, u":"_s + QString::number(stage) + u':' + path}).trimmed();
    }

    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo repo;
};

} // namespace

TEST_F(StashAndConflictsWithGit, APopThatConflictsIsResolvedByTakingTheStashedSide)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f"_s, "stash\n");
    git.stashSave(repo.entry(), u"s"_s, false).waitForFinished();
    EXPECT_EQ(repo.read(u"f"_s), "base\n");
    // The stash turns base into stash while this commit turns the same line into other, so the pop
    // has to merge two edits of one line.
    repo.write(u"f"_s, "other\n");
    repo.commitAll(u"other"_s);

    // A conflicting pop finishes normally with a Conflict result; it does not throw.
    const QList<ConflictEntry> files = conflictsOf(git.stashPop(repo.entry()).result());

    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().path, u"f"_s);
    const QList<StashEntry> stashes = git.stashList(repo.entry()).result();
    // git keeps the entry when a pop conflicts, so the stashed work is still listed.
    ASSERT_EQ(stashes.size(), 1);
    // git puts "On main: " before the message it was given.
    EXPECT_EQ(stashes.first().message, u"On main: s"_s);
    ASSERT_TRUE(files.first().baseHash);
    EXPECT_EQ(git.readBlob(repo.entry(), *files.first().baseHash).result(), u"base\n"_s);

    // After a pop, theirs is the stashed side and ours is what the branch had, here "other".
    git.resolveConflictUsingTheirs(repo.entry(), u"f"_s).waitForFinished();

    EXPECT_EQ(repo.read(u"f"_s), "stash\n");
    EXPECT_EQ(unmerged(), QString());
    // The resolution "stash" differs from HEAD's "other", so it shows up as a staged change.
    EXPECT_EQ(staged(), u"f\n"_s);
}

TEST_F(StashAndConflictsWithGit, ApplyKeepsTheStashAndDropRemovesIt)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f"_s, "one\n");
    // Without a message git writes its own, which the check for "WIP on main: " relies on at the
    // end.
    git.stashSave(repo.entry(), std::nullopt, false).waitForFinished();
    repo.write(u"f"_s, "two\n");
    git.stashSave(repo.entry(), u"second"_s, false).waitForFinished();

    const QList<StashEntry> listed = git.stashList(repo.entry()).result();
    ASSERT_EQ(listed.size(), 2);

    // The list is newest first, so index 1 is the unnamed stash that holds "one". Index and hash
    // are passed together and must name the same entry.
    const OperationResult applied = git.stashApply(repo.entry(), 1, listed.at(1).hash).result();

    EXPECT_EQ(applied.description(), u"success(commitHash: nil)"_s);
    EXPECT_EQ(repo.read(u"f"_s), "one\n");
    ASSERT_EQ(git.stashList(repo.entry()).result().size(), 2);
    // The hashes read before the apply still fit, since applying removes no entry and moves none.
    git.stashDrop(repo.entry(), 0, listed.at(0).hash).waitForFinished();
    const QList<StashEntry> left = git.stashList(repo.entry()).result();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().message.startsWith(u"WIP on main: "_s)) << left.first().message.toStdString();
    // Only one entry is left, so index 5 is out of range. The refusal is reported as an error of
    // the stash command.
    EXPECT_EQ(failure(git.stashDrop(repo.entry(), 5, listed.at(1).hash)).command(), u"stash"_s);
}

// --- A stash chosen from the list is the one acted on

struct ChosenStashCase
{
    const char *label;
    // One signature for drop, apply and pop, so the test body can call whichever the row holds.
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &, int index, const QString &hash)> act;
    // What acting on the chosen stash (made of f "chosen") leaves in f, and whether it stays listed.
    QByteArray fileAfter;
    // False for drop and pop, which remove the entry, and true for apply.
    bool chosenStaysListed;
};

void PrintTo(const ChosenStashCase &row, std::ostream *os)
{
    *os << row.label;
}

class ChosenStash : public StashAndConflictsWithGit, public testing::WithParamInterface<ChosenStashCase>
{
protected:
    // Reads the list through the service anew at each call, newest first, so two results can be
    // compared for both content and order.
    QStringList listedHashes()
    {
        QStringList hashes;
        for (const StashEntry &entry : git.stashList(repo.entry()).result())
            hashes.append(entry.hash);
        return hashes;
    }
};

TEST_P(ChosenStash, IsRefusedOnceAnotherStashTookItsPlaceAndFoundAtItsNewOne)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f"_s, "chosen\n");
    git.stashSave(repo.entry(), u"chosen"_s, false).waitForFinished();
    const QList<StashEntry> seen = git.stashList(repo.entry()).result();
    ASSERT_EQ(seen.size(), 1);
    // The hash identifies the stash; the index only says where it sat when the list was read.
    const QString chosen = seen.first().hash;
    // A stash made in a terminal after the list was read takes index 0.
    repo.write(u"f"_s, "newer\n");
    repo.git({u"stash"_s, u"-q"_s});
    const QStringList before = listedHashes();
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(before.at(1), chosen);

    // Index 0 now holds the newer stash while the hash still names the chosen one. The mismatch
    // has to be refused, or the action would hit a stash nobody picked.
    const GitServiceError refused = failure(GetParam().act(git, repo.entry(), 0, chosen));

    EXPECT_EQ(refused.command(), u"stash"_s);
    EXPECT_TRUE(refused.errorDescription().contains(u"stash list has changed"_s))
        << refused.errorDescription().toStdString();
    EXPECT_EQ(listedHashes(), before);
    // The newer stash took its edit out of f, so "base" shows that the refused call applied
    // nothing.
    EXPECT_EQ(repo.read(u"f"_s), "base\n");

    // The same hash with its present index, 1, is accepted.
    GetParam().act(git, repo.entry(), 1, chosen).waitForFinished();

    EXPECT_EQ(repo.read(u"f"_s), GetParam().fileAfter);
    // Where the chosen entry goes, only the newer one at index 0 remains; otherwise the list is
    // the same as before.
    EXPECT_EQ(listedHashes(), GetParam().chosenStaysListed ? before : QStringList{before.at(0)});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChosenStash,
    testing::Values(ChosenStashCase{"drop",
                                    [](NativeGitService &git, const RepoEntry &repo, int index, const QString &hash) {
                                        return git.stashDrop(repo, index, hash);
                                    },
                                    "base\n", false},
                    ChosenStashCase{"apply",
                                    [](NativeGitService &git, const RepoEntry &repo, int index, const QString &hash) {
                                        // Converting to QFuture<void> drops the result value but
                                        // still carries an exception, so a refusal reaches the
                                        // caller the same way as for drop.
                                        return QFuture<void>(git.stashApply(repo, index, hash));
                                    },
                                    "chosen\n", true},
                    ChosenStashCase{"pop",
                                    [](NativeGitService &git, const RepoEntry &repo, int index, const QString &hash) {
                                        return QFuture<void>(git.stashPop(repo, index, hash));
                                    },
                                    "chosen\n", false}),
    [](const testing::TestParamInfo<ChosenStashCase> &info) { return std::string(info.param.label); });

// git stash gives up without a word while another process holds the index.
TEST_F(StashAndConflictsWithGit, ASilentFailureNamesTheHeldIndexLock)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f"_s, "changed\n");
    // An empty file is enough: git locks the index by creating this very file and gives up when it
    // already exists.
    repo.write(u".git/index.lock"_s, QByteArray());

    const GitServiceError error = failure(git.stashSave(repo.entry(), std::nullopt, false));

    // git gave no reason of its own, so the one in the description has to come from the service.
    EXPECT_EQ(error.standardError(), QString());
    const QString text = error.errorDescription();
    EXPECT_TRUE(text.startsWith(u"git stash failed: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::cleanPath(repo.filePath(u".git/index.lock"_s)))) << text.toStdString();
    // The stash failed before it touched the file, so the edit is still there.
    EXPECT_EQ(repo.read(u"f"_s), "changed\n");
}

// git commit says "nothing to commit" on standard output only.
TEST_F(StashAndConflictsWithGit, ASilentFailureSaysWhatGitPrintedOnStandardOutput)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);

    // Nothing has changed since the first commit, so git refuses this one with a non-zero exit
    // code.
    const QString text = failure(git.commit(repo.entry(), u"again"_s)).errorDescription();

    EXPECT_TRUE(text.startsWith(u"git commit failed: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"nothing to commit"_s)) << text.toStdString();
}

TEST_F(StashAndConflictsWithGit, APopByHashTakesThatEntryWhereverItSits)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f"_s, "mine\n");
    git.stashSave(repo.entry(), u"mine"_s, false).waitForFinished();
    const QString mine = git.stashList(repo.entry()).result().first().hash;
    // Another stash lands on top of it, as from a terminal.
    repo.write(u"g"_s, "elsewhere\n");
    // g was never added, so --include-untracked is needed. Without it git would find nothing to
    // stash and "mine" would stay on top, leaving the search by hash untested.
    repo.git({u"stash"_s, u"push"_s, u"--include-untracked"_s, u"-m"_s, u"elsewhere"_s});

    // Only the hash is given; the entry now sits at index 1, and popping the top one would bring
    // back g instead.
    const OperationResult popped = git.stashPopByHash(repo.entry(), mine).result();

    EXPECT_EQ(popped.description(), u"success(commitHash: nil)"_s);
    EXPECT_EQ(repo.read(u"f"_s), "mine\n");
    EXPECT_FALSE(QFile::exists(repo.path() + u"/g"_s)) << "the other entry stays stashed";
    const QList<StashEntry> left = git.stashList(repo.entry()).result();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().message.endsWith(u": elsewhere"_s)) << left.first().message.toStdString();
}

TEST_F(StashAndConflictsWithGit, APopByAHashThatIsGoneChangesNothing)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"f"_s, "kept\n");
    git.stashSave(repo.entry(), u"kept"_s, false).waitForFinished();
    const QString head = repo.git({u"rev-parse"_s, u"HEAD"_s}).trimmed();

    // Three hashes that are not in the stash list: a real commit that is no stash, an empty one,
    // and a well-formed one that names no entry.
    for (const QString &hash : {head, QString(), u"0123456789abcdef0123456789abcdef01234567"_s}) {
        const GitServiceError error = failure(git.stashPopByHash(repo.entry(), hash));
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed) << hash.toStdString();
        // Still "base", so nothing was applied, and the one entry must remain after each attempt.
        EXPECT_EQ(repo.read(u"f"_s), "base\n") << hash.toStdString();
        EXPECT_EQ(git.stashList(repo.entry()).result().size(), 1) << hash.toStdString();
    }
}

TEST_F(StashAndConflictsWithGit, NothingToPopOrAbortIsGitsRefusal)
{
    repo.commitAll(u"base"_s);
    EXPECT_TRUE(failure(git.stashPop(repo.entry())).errorDescription().startsWith(u"git stash failed: "_s));
    // An empty stash list is an ordinary empty result, unlike the pop above, which fails.
    EXPECT_EQ(git.stashList(repo.entry()).result(), QList<StashEntry>{});

    const struct
    {
        // A pointer to member lets one loop call all four aborts. No operation is in progress, so
        // each has to fail and name its own git command.
        QFuture<void> (NativeGitService::*abort)(const RepoEntry &);
        QString command;
    } aborts[] = {{&NativeGitService::abortMerge, u"merge"_s},
                  {&NativeGitService::abortRebase, u"rebase"_s},
                  {&NativeGitService::abortCherryPick, u"cherry-pick"_s},
                  {&NativeGitService::abortRevert, u"revert"_s}};
    for (const auto &row : aborts) {
        const GitServiceError error = failure((git.*row.abort)(repo.entry()));
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), row.command);
    }
}

TEST_F(StashAndConflictsWithGit, AStashWithUntrackedFilesSaysSo)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"new.txt"_s, "new\n");
    // The third argument is left to its default, which takes untracked files along, as the checks
    // below show.
    git.stashSave(repo.entry(), u"with new"_s).waitForFinished();

    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"new.txt"_s)));
    const QList<StashEntry> stashes = git.stashList(repo.entry()).result();
    ASSERT_EQ(stashes.size(), 1);
    EXPECT_TRUE(stashes.first().includesUntracked);
    EXPECT_EQ(stashes.first().branchName, u"main"_s);

    // Stashed away, so the pop can bring it back.
    EXPECT_EQ(git.stashPop(repo.entry()).result().description(), u"success(commitHash: nil)"_s);
    EXPECT_EQ(repo.read(u"new.txt"_s), "new\n");
    EXPECT_EQ(git.stashList(repo.entry()).result(), QList<StashEntry>{});
}

TEST_F(StashAndConflictsWithGit, StashingOneFileLeavesTheOthers)
{
    repo.write(u"a b"_s, "base\n");
    repo.write(u"c"_s, "base\n");
    repo.commitAll(u"base"_s);
    repo.write(u"a b"_s, "changed\n");
    repo.write(u"c"_s, "changed\n");
    repo.write(u"new file"_s, "new\n");

    // The name holds a space, so it has to reach git as one path; split in two it would match
    // neither "a" nor "b".
    git.stashFile(repo.entry(), u"a b"_s).waitForFinished();
    EXPECT_EQ(repo.read(u"a b"_s), "base\n");
    EXPECT_EQ(repo.read(u"c"_s), "changed\n");
    EXPECT_TRUE(QFileInfo::exists(repo.filePath(u"new file"_s)));

    // An untracked file is stashed too, and only it.
    git.stashFile(repo.entry(), u"new file"_s).waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"new file"_s)));
    EXPECT_EQ(repo.read(u"c"_s), "changed\n");

    const QList<StashEntry> stashes = git.stashList(repo.entry()).result();
    // Newest first: index 0 is the stash of "new file", index 1 the one of "a b", so only the
    // first includes an untracked file.
    ASSERT_EQ(stashes.size(), 2);
    EXPECT_TRUE(stashes.at(0).includesUntracked);
    EXPECT_FALSE(stashes.at(1).includesUntracked);
}

// A side is taken only of a path still in conflict: one resolved and edited since keeps both its
// staged resolution and the edit, whichever side is asked for.
TEST_F(StashAndConflictsWithGit, TakingASideOfAPathResolvedSinceChangesNothing)
{
    mergeConflict(u"f"_s, "base\n", "ours\n", "theirs\n");
    repo.write(u"f"_s, "resolved\n");
    // Adding the path replaces its three conflict stages with one entry, which ends the conflict.
    // The next write then makes the file differ from the index, so a loss of either version would
    // show.
    repo.git({u"add"_s, u"f"_s});
    repo.write(u"f"_s, "resolved, then edited\n");

    // Both sides run on the same repository: the first refusal must leave everything in place for
    // the second to meet the same state.
    for (const bool ours : {true, false}) {
        const GitServiceError error = failure(ours ? git.resolveConflictUsingOurs(repo.entry(), u"f"_s)
                                                   : git.resolveConflictUsingTheirs(repo.entry(), u"f"_s));
        EXPECT_EQ(error.errorDescription(), u"git checkout failed: “f” is no longer in conflict; nothing was changed"_s);
        EXPECT_EQ(repo.read(u"f"_s), "resolved, then edited\n");
        // ":f" names the version in the index, which must still be the resolution without the
        // later edit.
        EXPECT_EQ(repo.git({u"show"_s, u":f"_s}), u"resolved\n"_s);
    }
}

TEST_F(StashAndConflictsWithGit, TakingOurSideWritesItsExactBytesAndStagesIt)
{
    // Only our side ends its line with CRLF, so a change of line endings on the way to the file
    // would show in the comparison below.
    mergeConflict(u"f"_s, "base\n", "ours\r\n", "theirs\n");

    git.resolveConflictUsingOurs(repo.entry(), u"f"_s).waitForFinished();

    EXPECT_EQ(repo.read(u"f"_s), "ours\r\n");
    EXPECT_EQ(unmerged(), QString());
    // Ours is HEAD's version: resolved, nothing differs from it.
    EXPECT_EQ(staged(), QString());
}

struct DeleteModifyCase
{
    const char *name;
    // Our branch deletes the file (DU) instead of their branch (UD).
    bool weDelete;
    // Together with weDelete this gives four cases: either side may be the one that deleted, and
    // either may be the one taken.
    bool takeTheirs;
    // The file afterwards; none when it is gone.
    std::optional<QByteArray> kept;
};

void PrintTo(const DeleteModifyCase &row, std::ostream *os)
{
    *os << row.name;
}

class DeleteModifyWithGit : public StashAndConflictsWithGit, public testing::WithParamInterface<DeleteModifyCase>
{
};

// Taking the side that deleted the file removes it, as "git rm" does; taking the side that kept it
// keeps that side's text. Either way the path is resolved.
TEST_P(DeleteModifyWithGit, TakingEitherSideResolvesThePath)
{
    const DeleteModifyCase &row = GetParam();
    // The values after the path are base, ours and theirs, and std::nullopt stands for a deleted
    // file. With weDelete ours is absent and theirs holds "theirs\n"; otherwise ours holds
    // "ours\n" and theirs is absent.
    divergeBranches(repo, {{u"f"_s, "base\n", row.weDelete ? std::nullopt : std::optional<QByteArray>("ours\n"),
                            row.weDelete ? std::optional<QByteArray>("theirs\n") : std::nullopt}});
    ASSERT_NE(repo.gitResult({u"merge"_s, u"-q"_s, u"other"_s}).exitCode, 0);
    ASSERT_FALSE(unmerged().isEmpty());

    if (row.takeTheirs)
        git.resolveConflictUsingTheirs(repo.entry(), u"f"_s).waitForFinished();
    else
        git.resolveConflictUsingOurs(repo.entry(), u"f"_s).waitForFinished();

    EXPECT_EQ(unmerged(), QString());
    EXPECT_EQ(QFileInfo::exists(repo.filePath(u"f"_s)), row.kept.has_value());
    if (row.kept) {
        EXPECT_EQ(repo.read(u"f"_s), *row.kept);
    }
    // The index has to agree with the disk: a file that is gone must be gone from ls-files as
    // well, not just from the folder.
    EXPECT_EQ(repo.git({u"ls-files"_s, u"--"_s, u"f"_s}).isEmpty(), !row.kept.has_value());
    // git commits a merge only when no path is unmerged, so this proves the resolution is
    // complete. It works even where the tree equals HEAD, because a merge in progress may be
    // committed without changes.
    EXPECT_EQ(repo.gitResult({u"commit"_s, u"-q"_s, u"--no-edit"_s}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, DeleteModifyWithGit,
    testing::Values(DeleteModifyCase{"TheyDeletedTakeTheirs", false, true, std::nullopt},
                    DeleteModifyCase{"TheyDeletedTakeOurs", false, false, QByteArray("ours\n")},
                    DeleteModifyCase{"WeDeletedTakeOurs", true, false, std::nullopt},
                    DeleteModifyCase{"WeDeletedTakeTheirs", true, true, QByteArray("theirs\n")}),
    [](const testing::TestParamInfo<DeleteModifyCase> &info) { return std::string(info.param.name); });

// Bytes that are not UTF-8 never pass through text: the editor cannot load them, and taking a
// side keeps them exactly.
TEST_F(StashAndConflictsWithGit, ALatin1ConflictIsRefusedAsTextAndResolvedOnBytes)
{
    // The byte E9 is a letter in Latin-1, but in UTF-8 it opens a three-byte sequence, and the
    // newline or space after it cannot continue one. So decoding fails on all three versions.
    mergeConflict(u"f"_s, "caf\xE9\n", "caf\xE9 ours\n", "caf\xE9 theirs\n");

    // Base, ours and theirs in turn; a single stage that decoded would mean the bytes had been
    // altered or replaced.
    for (int stage : {1, 2, 3}) {
        const GitServiceError error = failure(git.readBlob(repo.entry(), stageBlob(stage, u"f"_s)));
        EXPECT_EQ(error.errorDescription(), u"Failed to parse git cat-file blob: blob is not UTF-8 text"_s);
    }

    git.resolveConflictUsingOurs(repo.entry(), u"f"_s).waitForFinished();
    EXPECT_EQ(repo.read(u"f"_s), "caf\xE9 ours\n");
    EXPECT_EQ(unmerged(), QString());
}

TEST_F(StashAndConflictsWithGit, AResolvedFileInASubfolderIsWrittenAndStaged)
{
    mergeConflict(u"sub/f.txt"_s, "base\n", "ours\n", "theirs\n");
    EXPECT_EQ(git.readBlob(repo.entry(), stageBlob(3, u"sub/f.txt"_s)).result(), u"theirs\n"_s);

    // The text equals none of the three sides, so the checks below cannot pass on a version that
    // was left over from the merge.
    git.writeResolvedFile(repo.entry(), u"sub/f.txt"_s, u"x\n"_s).waitForFinished();

    EXPECT_EQ(repo.read(u"sub/f.txt"_s), "x\n");
    EXPECT_EQ(unmerged(), QString());
    EXPECT_EQ(staged(), u"sub/f.txt\n"_s);
    // The index holds the written text itself, not merely an entry that is no longer in conflict.
    EXPECT_EQ(repo.git({u"show"_s, u":sub/f.txt"_s}), u"x\n"_s);
}

TEST_F(StashAndConflictsWithGit, AWriteOntoAFolderFailsAndStagesNothing)
{
    mergeConflict(u"sub/f.txt"_s, "base\n", "ours\n", "theirs\n");
    // Taken before the write, so the comparison at the end covers the stages and hashes of the
    // conflict, not only its path.
    const QString before = unmerged();

    // "sub" is the folder that holds the conflicted file, so it cannot be replaced by a file. The
    // call itself returns; the failure arrives through the future as a FileSystemError, which
    // failure() would not catch.
    QFuture<void> write = git.writeResolvedFile(repo.entry(), u"sub"_s, u"x\n"_s);

    EXPECT_THROW(write.waitForFinished(), FileSystemError);
    EXPECT_TRUE(QFileInfo(repo.filePath(u"sub"_s)).isDir());
    // The failed write has to end the operation before anything is staged, or the conflict would
    // be marked resolved without its text.
    EXPECT_EQ(unmerged(), before);
}

TEST_F(StashAndConflictsWithGit, AbortingAMergeRestoresTheBranch)
{
    mergeConflict(u"f"_s, "base\n", "ours\n", "theirs\n");
    // The stopped merge made no commit, so this is still main's "ours" commit, and the abort has
    // to leave HEAD there.
    const QString head = repo.head();

    git.abortMerge(repo.entry()).waitForFinished();

    EXPECT_EQ(repo.head(), head);
    EXPECT_EQ(repo.read(u"f"_s), "ours\n");
    EXPECT_EQ(unmerged(), QString());
    // git keeps MERGE_HEAD while a merge is in progress; once it is gone, a later commit is an
    // ordinary one.
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u".git/MERGE_HEAD"_s)));
}

// git answers a stash of changes it does not stash (a submodule's) with success and no entry.
TEST_F(StashAndConflictsWithGit, AStashThatMakesNoEntrySaysSo)
{
    repo.write(u"f"_s, "base\n");
    repo.commitAll(u"base"_s);
    TempRepo source;
    Submodules::addCloned(repo, source, u"sub"_s);
    // Checked first, since the test needs a repository that is not clean and whose only change is
    // the submodule's.
    ASSERT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), u" M sub\n"_s);

    // Callables instead of futures, so each stash starts when the loop reaches it and they do not
    // compete for the index lock.
    const std::function<QFuture<void>()> stashes[] = {
        [&] { return git.stashSave(repo.entry(), u"only sub"_s); },
        [&] { return git.stashSave(repo.entry(), std::nullopt, false); },
        [&] { return git.stashFile(repo.entry(), u"sub"_s); },
    };
    for (const auto &stash : stashes) {
        try {
            stash().waitForFinished();
            ADD_FAILURE() << "the stash said it made an entry";
        } catch (const NothingStashedError &error) {
            // An exception type of its own lets a caller tell "nothing to save" from a git command
            // that failed.
            EXPECT_EQ(error.errorDescription(), u"No local changes to save"_s);
        }
    }
    // Asked of git directly, so the answer does not depend on the service's reading of the list.
    EXPECT_EQ(repo.git({u"stash"_s, u"list"_s}), QString());

    // A change git stashes still makes its entry, the submodule's left where it is.
    repo.write(u"f"_s, "changed\n");
    git.stashSave(repo.entry(), u"with f"_s).waitForFinished();
    EXPECT_EQ(git.stashList(repo.entry()).result().size(), 1);
    // Only the submodule is still modified: f went into the stash, and the submodule's change was
    // neither stashed nor reset.
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), u" M sub\n"_s);
}

// git repeats the stash's message and HEAD's subject in what it prints: words of its own there
// never make a stash that was made count as not made.
struct WordsCase
{
    const char *name;
    QString headSubject;
    std::optional<QString> message; // stashSave's message; absent with stashFile
    bool oneFile = false;
};

void PrintTo(const WordsCase &row, std::ostream *os)
{
    *os << row.name;
}

class StashOfGitsWords : public StashAndConflictsWithGit, public testing::WithParamInterface<WordsCase> {};

TEST_P(StashOfGitsWords, IsMadeAndSaidToBeMade)
{
    const WordsCase &row = GetParam();
    repo.write(u"f"_s, "base\n");
    repo.commitAll(row.headSubject);
    repo.write(u"f"_s, "changed\n");

    QFuture<void> stash = row.oneFile ? git.stashFile(repo.entry(), u"f"_s) : git.stashSave(repo.entry(), row.message);
    // An exception here would mean that words from the message or the subject had been taken for
    // git's own answer.
    EXPECT_NO_THROW(stash.waitForFinished());

    // One hash per line, so counting newlines counts the entries whatever text their messages
    // hold.
    EXPECT_EQ(repo.git({u"stash"_s, u"list"_s, u"--format=%H"_s}).count(u'\n'), 1);
    EXPECT_EQ(repo.read(u"f"_s), "base\n");
    if (row.message) {
        // The whole message, a long one too, is the entry's.
        const QString body = repo.git({u"log"_s, u"-1"_s, u"--format=%B"_s, u"refs/stash"_s});
        // refs/stash is the commit of the newest entry, and %B prints its full message, so a cut
        // or reworded one would show. The final newline is the one git log prints after it.
        EXPECT_EQ(body, u"On main: "_s + *row.message + u'\n');
    }
}

// The same sentence that the test of a stash without an entry expects from NothingStashedError, so
// a search for it in git's output would match these rows.
const QString gitsWords = u"No local changes to save"_s;

// The words appear inside a subject, alone on a line just as git would print them, before a long
// body, and in HEAD's subject for both stashSave and stashFile. The long body adds 70 * 1024 =
// 71,680 characters, and the comparison of the whole message shows whether all of them arrived.
INSTANTIATE_TEST_SUITE_P(
    Rows, StashOfGitsWords,
    testing::Values(WordsCase{"namedWithTheWords", u"base"_s, u"fix: No local changes to save when empty"_s},
                    WordsCase{"namedWithTheWordsAsALine", u"base"_s, u"fix the empty stash\n\n"_s + gitsWords},
                    WordsCase{"aLongMessageWithTheWords", u"base"_s,
                              u"fix: No local changes to save when empty\n\n"_s + QString(70 * 1024, u'x')},
                    WordsCase{"headsSubjectHoldsTheWords", gitsWords, std::nullopt},
                    WordsCase{"oneFileUnderSuchASubject", u"fix: "_s + gitsWords, std::nullopt, true}),
    [](const testing::TestParamInfo<WordsCase> &info) { return std::string(info.param.name); });
