/*
 * Checks how NativeGitService explains a failed command by conflicts, reads where a rebase stopped
 * and finds a repository's git directory, through static functions that take what they need as
 * arguments. Commands are scripted in a FakeGitExecutor by their exact argument list, and the fake
 * records the calls, so the tests compare the order of commands as well as the result. The
 * conflict rule weighs the unmerged paths in the index before a command against those in the
 * status after it fails. The rebase tests add real step files in a temporary git directory.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Models/ProcessLaunchError.h"
#include "support/FakeGitExecutor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList statusArgs{u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s};
// The rule sees only a callable, so this stands for whatever command it wraps. The fake matches
// whole argument lists, so the scripted failure and the callable must both use this list.
const QStringList mainArgs{u"stash"_s, u"pop"_s};
const QStringList unmergedIndexArgs{u"ls-files"_s, u"--unmerged"_s, u"-z"_s};
// What "ls-files --unmerged -z" prints for an unmerged path: one record per stage.
QString indexRecords(const QString &path)
{
    // Each stage gives its own NUL-terminated record with an object id made of the stage digit.
    // Stage 2 of both.txt becomes "100644 ", forty 2s, " 2", a tab, "both.txt" and NUL. One path
    // therefore appears three times and must still count as one path.
    QString out;
    for (int stage = 1; stage <= 3; ++stage)
        out += u"100644 "_s + QString(40, QChar(u'0' + stage)) + u' ' + QString::number(stage) + u'\t' + path
            + QChar(0);
    return out;
}

// A porcelain v2 unmerged entry: "u", the state UU (both sides modified), the submodule field, the
// modes of the three stages and of the work tree, then the three stage ids and the path. The NUL
// is there because -z ends records with it.
const QString unmergedRecord = u"u UU N... 100644 100644 100644 100644 "_s + QString(40, u'1') + u' '
    + QString(40, u'2') + u' ' + QString(40, u'3') + u" both.txt"_s + QChar(0);
// An ordinary entry, changed in the work tree only, so the HEAD id and the index id are the same.
// It must never count as a conflict.
const QString changedRecord =
    u"1 .M N... 100644 100644 100644 "_s + QString(40, u'4') + u' ' + QString(40, u'4') + u" a.txt"_s + QChar(0);

RepoEntry repoAt(const QString &path, std::optional<QString> gitDirPath = std::nullopt)
{
    RepoEntry repo;
    repo.path = path;
    repo.gitDirPath = std::move(gitDirPath);
    return repo;
}

// --- The conflict rule

enum class StatusAnswer { unmergedPath, noUnmergedPath, fails };
// The paths the index held unmerged before the command ran.
enum class Before { none, samePath, otherPath, readFails };

struct RuleCase
{
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    std::string name;
    StatusAnswer status;
    bool conflict; // otherwise the command's own error comes back
    Before before = Before::none;
};

class ConflictRule : public testing::TestWithParam<RuleCase> {};

TEST_P(ConflictRule, ExplainsAGitFailureOnlyByUnmergedPaths)
{
    FakeGitExecutor executor;
    const GitServiceError commandError = GitServiceError::commandFailed(u"stash"_s, u"error: boom\n"_s);
    // The command fails in each row. What varies is whether the two reads around it turn that
    // failure into a conflict.
    executor.fail(mainArgs, commandError);
    switch (GetParam().status) {
    case StatusAnswer::unmergedPath:
        // The ordinary record comes first, so the parser has to step over it to reach the unmerged
        // one.
        executor.answer(statusArgs, changedRecord + unmergedRecord);
        break;
    case StatusAnswer::noUnmergedPath:
        executor.answer(statusArgs, changedRecord);
        break;
    case StatusAnswer::fails:
        executor.fail(statusArgs, GitServiceError::commandFailed(u"status"_s, u"fatal: index\n"_s));
        break;
    }
    switch (GetParam().before) {
    case Before::none:
        break;
    case Before::samePath:
        executor.answer(unmergedIndexArgs, indexRecords(u"both.txt"_s));
        break;
    case Before::otherPath:
        executor.answer(unmergedIndexArgs, indexRecords(u"other.txt"_s));
        break;
    case Before::readFails:
        executor.fail(unmergedIndexArgs, GitServiceError::commandFailed(u"ls-files"_s, u"fatal: index\n"_s));
        break;
    }
    const RepoEntry repo = repoAt(u"/r"_s);

    std::optional<QList<ConflictEntry>> files;
    try {
        // Returning at all means the rule called it a conflict. In the rethrow rows this line
        // throws, and the assertion after it is not reached.
        files = NativeGitService::runWithConflictRule(executor, repo, [&] { executor.run(mainArgs, repo.path); });
        ASSERT_TRUE(GetParam().conflict) << "no error";
    } catch (const GitServiceError &error) {
        ASSERT_FALSE(GetParam().conflict) << error.what();
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        // In the failed-status row both errors have the kind commandFailed. Only the description
        // shows that the stash error came back and not the one from reading the status.
        EXPECT_EQ(error.errorDescription(), commandError.errorDescription());
    }
    if (GetParam().conflict) {
        ASSERT_TRUE(files.has_value());
        // Exactly one file: a.txt is changed but not unmerged, and other.txt was unmerged earlier
        // but is not in the later status.
        ASSERT_EQ(files->size(), 1);
        EXPECT_EQ(files->first().path, u"both.txt"_s);
    }

    // The index is read before the command and the status right after it, on the executor, in
    // the same repository.
    const QList<FakeGitExecutor::Call> calls = executor.calls();
    // The count is three even when the first read fails or the status fails, so neither failure
    // cuts the sequence short. It is an assertion because the lines below index into the list.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.at(0).args, unmergedIndexArgs);
    EXPECT_EQ(calls.at(1).args, mainArgs);
    EXPECT_EQ(calls.at(2).args, statusArgs);
    for (const FakeGitExecutor::Call &call : calls)
        EXPECT_EQ(call.repoPath, u"/r"_s);
}

// What counts is a path that is new since the first read. With both.txt unmerged before and after,
// nothing is new and the error is rethrown; with other.txt before and both.txt after, both.txt is
// new and gives a conflict.
INSTANTIATE_TEST_SUITE_P(Rows, ConflictRule,
                         testing::Values(RuleCase{"unmergedPathGivesConflict", StatusAnswer::unmergedPath, true},
                                         RuleCase{"noUnmergedPathRethrows", StatusAnswer::noUnmergedPath, false},
                                         RuleCase{"failedStatusRethrows", StatusAnswer::fails, false},
                                         // git refused to start: the paths are an earlier stop's.
                                         RuleCase{"onlyEarlierUnmergedPathsRethrow", StatusAnswer::unmergedPath,
                                                  false, Before::samePath},
                                         RuleCase{"aNewUnmergedPathGivesConflict", StatusAnswer::unmergedPath, true,
                                                  Before::otherPath},
                                         RuleCase{"aFailedEarlierReadCountsAsNone", StatusAnswer::unmergedPath, true,
                                                  Before::readFails}),
                         [](const testing::TestParamInfo<RuleCase> &info) { return info.param.name; });

// A failure that is not git's own (git missing, a cancelled operation) is no conflict.
template <class E>
void expectPassedOnWithoutStatus(const E &error)
{
    FakeGitExecutor executor;
    executor.fail(mainArgs, error);
    // An unmerged path is on offer, so a rule that read the status here would report a conflict
    // and the expected exception would not arrive.
    executor.answer(statusArgs, unmergedRecord);
    const RepoEntry repo = repoAt(u"/r"_s);

    EXPECT_THROW(NativeGitService::runWithConflictRule(executor, repo, [&] { executor.run(mainArgs, repo.path); }),
                 E);
    EXPECT_EQ(executor.argumentLists(), (QList<QStringList>{unmergedIndexArgs, mainArgs}));
}

// Shares its suite name with the parameterised tests without a clash, since those are registered
// as "Rows/ConflictRule".
TEST(ConflictRule, PassesOtherFailuresOnWithoutReadingStatus)
{
    expectPassedOnWithoutStatus(ProcessLaunchError(u"No such file or directory"_s));
    expectPassedOnWithoutStatus(OperationCancelledError());
}

TEST(ConflictRule, ASucceedingCommandReadsNoStatus)
{
    FakeGitExecutor executor;
    executor.answer(statusArgs, unmergedRecord);
    const RepoEntry repo = repoAt(u"/r"_s);

    // No value means that the command succeeded, which differs from a list of files. The scripted
    // unmerged path must not change that.
    EXPECT_EQ(NativeGitService::runWithConflictRule(executor, repo, [&] { executor.run(mainArgs, repo.path); }),
              std::nullopt);
    EXPECT_EQ(executor.argumentLists(), (QList<QStringList>{unmergedIndexArgs, mainArgs}));
}

TEST(ConflictedPaths, AFailedStatusFailsWithItsOwnError)
{
    FakeGitExecutor executor;
    // Called directly, conflictedPaths has no earlier command error to fall back on, so the status
    // failure itself must come out. Inside the conflict rule the same failure gives way to the
    // command's error.
    executor.fail(statusArgs, GitServiceError::commandFailed(u"status"_s, u"fatal: x\n"_s));
    try {
        NativeGitService::conflictedPaths(executor, repoAt(u"/r"_s));
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.errorDescription(), u"git status failed: fatal: x\n"_s);
    }
}

// --- The rebase stop state, over a git directory of our own

class RebaseStopState : public testing::Test
{
protected:
    void writeStepFile(const QString &name, const QByteArray &bytes)
    {
        // Only this call creates rebase-merge, so a test that writes no step file also has no
        // folder. mkpath succeeds on an existing folder, which lets a test write several files.
        QDir(gitDir.path()).mkpath(u"rebase-merge"_s);
        QFile file(gitDir.filePath(u"rebase-merge/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The work tree and the git directory are unrelated paths here: commands must run in /r, while
    // the step files must be read from the temporary directory.
    InteractiveRebaseResult read() { return NativeGitService::rebaseStopState(executor, repoAt(u"/r"_s, gitDir.path())); }

    QTemporaryDir gitDir;
    FakeGitExecutor executor;
};

TEST_F(RebaseStopState, WithoutRebaseMergeFolderFailsEvenWhenRebaseApplyExists)
{
    QDir(gitDir.path()).mkpath(u"rebase-apply"_s);
    // Scripted although it must not be used: without the rebase-merge folder the read fails before
    // running any command, as the empty call list shows.
    executor.answer(statusArgs, unmergedRecord);
    try {
        read();
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.errorDescription(), u"git rebase failed: Rebase failed unexpectedly"_s);
    }
    EXPECT_TRUE(executor.calls().isEmpty());
}

TEST_F(RebaseStopState, ReadsTrimmedStepsAndHashAsEditStopWithoutUnmergedPaths)
{
    // The white space differs from file to file, so all three reads have to trim: "3\n" gives 3, "
    // 7 " gives 7 and " c0ffee\n" gives c0ffee.
    writeStepFile(u"msgnum"_s, "3\n");
    writeStepFile(u"end"_s, " 7 ");
    writeStepFile(u"stopped-sha"_s, " c0ffee\n");
    executor.answer(statusArgs, changedRecord);

    const InteractiveRebaseResult result = read();
    ASSERT_TRUE(std::holds_alternative<InteractiveRebaseResult::EditStop>(result)) << result.description().toStdString();
    const auto &stop = std::get<InteractiveRebaseResult::EditStop>(result);
    EXPECT_EQ(stop.hash, u"c0ffee"_s);
    EXPECT_EQ(stop.currentStep, 3);
    EXPECT_EQ(stop.totalSteps, 7);
    EXPECT_EQ(executor.calls().at(0).repoPath, u"/r"_s);
}

TEST_F(RebaseStopState, UnmergedPathsGiveConflict)
{
    writeStepFile(u"msgnum"_s, "2\n");
    writeStepFile(u"end"_s, "4\n");
    writeStepFile(u"stopped-sha"_s, "beef\n");
    executor.answer(statusArgs, unmergedRecord);

    const InteractiveRebaseResult result = read();
    // Checked before std::get, which would throw on the other alternative. The step files have the
    // same shape as for an edit stop; the unmerged path in the status makes this a conflict.
    ASSERT_TRUE(std::holds_alternative<InteractiveRebaseResult::Conflict>(result)) << result.description().toStdString();
    const auto &conflict = std::get<InteractiveRebaseResult::Conflict>(result);
    EXPECT_EQ(conflict.stoppedAtHash, u"beef"_s);
    EXPECT_EQ(conflict.currentStep, 2);
    EXPECT_EQ(conflict.totalSteps, 4);
    ASSERT_EQ(conflict.files.size(), 1);
    EXPECT_EQ(conflict.files.first().path, u"both.txt"_s);
}

TEST_F(RebaseStopState, MissingOrGarbledFilesAndAFailedStatusGiveAnEmptyEditStop)
{
    // One file is enough to create the folder, so the read gets past its first check. "three" is
    // no number and reads as 0, as does the missing end file; the missing stopped-sha gives an
    // empty hash, and the failed status counts as no conflict.
    writeStepFile(u"msgnum"_s, "three");
    executor.fail(statusArgs, GitServiceError::commandFailed(u"status"_s, u"fatal\n"_s));

    const InteractiveRebaseResult result = read();
    EXPECT_EQ(result.description(), u"editStop(hash: \"\", currentStep: 0, totalSteps: 0)"_s);
}

TEST_F(RebaseStopState, NegativeStepsReadAsZero)
{
    writeStepFile(u"msgnum"_s, "-2\n");
    // The smallest 64-bit signed value, whose negation does not fit in 64 bits. Negative steps
    // must become 0, not their magnitude.
    writeStepFile(u"end"_s, "-9223372036854775808");
    executor.answer(statusArgs, changedRecord);

    const InteractiveRebaseResult result = read();
    EXPECT_EQ(result.description(), u"editStop(hash: \"\", currentStep: 0, totalSteps: 0)"_s);
}

// --- The git directory

struct GitDirCase
{
    QString path;
    // When set, this replaces the path derived from the repository folder, and ".git" is not
    // appended to it.
    std::optional<QString> gitDirPath;
    QString expected;
};

class GitDirectoryPath : public testing::TestWithParam<GitDirCase> {};

TEST_P(GitDirectoryPath, AlwaysEndsInASlash)
{
    EXPECT_EQ(NativeGitService::gitDirectoryPath(repoAt(GetParam().path, GetParam().gitDirPath)),
              GetParam().expected);
}

// Each pair covers a path with and without its final slash. The slash is added when missing and
// not doubled when present, so callers can append a file name directly.
INSTANTIATE_TEST_SUITE_P(Rows, GitDirectoryPath,
                         testing::Values(GitDirCase{u"/r"_s, std::nullopt, u"/r/.git/"_s},
                                         GitDirCase{u"/r/"_s, std::nullopt, u"/r/.git/"_s},
                                         GitDirCase{u"/r"_s, u"/g/"_s, u"/g/"_s},
                                         GitDirCase{u"/r"_s, u"/g"_s, u"/g/"_s}));

} // namespace
