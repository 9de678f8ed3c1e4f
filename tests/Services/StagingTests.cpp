/*
 * Runs the service's staging, unstaging and status operations on a fake executor and compares the
 * exact git argument lists, log lines and error texts, so no repository is needed on disk. Table
 * rows hold an operation as a callable; a parameterized test calls it on a fresh Fixture, waits
 * for its future and then looks at what the fake recorded. Unstaging is the branching case: the
 * service first asks whether HEAD resolves, and the answer picks between resetting to HEAD and
 * taking the paths out of the index. The log sink has to exist before the operation runs, or its
 * lines are missed.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "support/StatusPrinters.h"
#include "support/FakeGitExecutor.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString repoPath = u"/tovik-none/repo"_s;
// Used both to script the fake's answer and to recognize the call, and compared as a whole list,
// so it must match the service's arguments word for word and in order.
const QStringList verifyHead{u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"HEAD"_s};

RepoEntry repoEntry()
{
    RepoEntry repo;
    repo.path = repoPath;
    return repo;
}

// Turns on private data in the log for one scope. The setting is global, so the destructor turns
// it off again even when an assertion leaves the test early. It sets false, not the earlier value,
// so nested scopes would end the outer one too soon.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

// The description of the error a future ended with, if any.
std::optional<QString> failureOf(QFuture<void> future)
{
    try {
        // Rethrows the exception stored in the future. Only GitServiceError is caught here;
        // another type passes through and fails the test instead of counting as success.
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

// A service on a fake git whose "rev-parse -q --verify HEAD" succeeds, or fails as on an unborn
// branch (git 2.39: exit 1, nothing on standard error).
struct Fixture
{
    explicit Fixture(bool hasHead = true)
    {
        if (!hasHead)
            fake->fail(verifyHead, GitServiceError::commandFailed(u"rev-parse"_s, QString(), 1));
    }

    // Declared before git, because members are initialized in declaration order and git's
    // initializer uses this pointer. Tests keep it to script answers and to read the calls back.
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
};

using Operation = std::function<QFuture<void>(NativeGitService &, const RepoEntry &)>;

// One operation with everything it should leave behind: the complete list of commands in order and
// the single debug line. hasHead decides how the fake answers the HEAD check.
struct CommandRow
{
    const char *name;
    Operation operation;
    bool hasHead;
    QList<QStringList> commands;
    QString entryLine;

    // GoogleTest finds this by argument-dependent lookup and shows the row's name in failures
    // instead of the bytes of the struct.
    friend void PrintTo(const CommandRow &row, std::ostream *os) { *os << row.name; }
};

} // namespace

class StagingCommands : public testing::TestWithParam<CommandRow> {};

TEST_P(StagingCommands, RunTheirArgumentListsInTheRepository)
{
    const CommandRow &row = GetParam();
    // Must be set before the operation logs, since the expected entry lines spell out the paths.
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f(row.hasHead);
    // Output that staging must not read.
    f.fake->setDefaultOutput(u"noise\n"_s);

    EXPECT_EQ(failureOf(row.operation(f.git, repoEntry())), std::nullopt);

    // The whole list is compared, so an extra command or a changed order fails the row just as a
    // missing one does.
    EXPECT_EQ(f.fake->argumentLists(), row.commands);
    // Each command, the HEAD check included, has to run in the repository the entry names.
    for (const auto &call : f.fake->calls())
        EXPECT_EQ(call.repoPath, repoPath);
    EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::debug), QStringList{row.entryLine});
}

// The last argument turns a row's name into the test's suffix, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, StagingCommands,
    testing::Values(
        CommandRow{"stageTakesADashPathAsAPath",
                   [](NativeGitService &git, const RepoEntry &repo) { return git.stage(repo, u"-x"_s); },
                   true,
                   {{u"add"_s, u"--"_s, u"-x"_s}},
                   u"stage: -x in "_s + repoPath},
        CommandRow{"stageFilesInOneCommand",
                   [](NativeGitService &git, const RepoEntry &repo) {
                       // A path with a space, one that starts with a dash and one inside a folder
                       // all go after "--" in a single add.
                       return git.stageFiles(repo, {u"b b.txt"_s, u"-a"_s, u"c/d"_s});
                   },
                   true,
                   // None of the paths is on disk here, and the fake's answers let add pass.
                   {{u"ls-files"_s, u"-z"_s},
                    {u"add"_s, u"--"_s, u"b b.txt"_s, u"-a"_s, u"c/d"_s},
                    {u"ls-files"_s, u"-z"_s, u"--others"_s, u"--ignored"_s, u"--exclude-standard"_s,
                     u"--directory"_s},
                    {u"update-index"_s, u"--add"_s, u"--remove"_s, u"-z"_s, u"--stdin"_s}},
                   u"stageFiles: 3 files in "_s + repoPath},
        CommandRow{"stageAll",
                   [](NativeGitService &git, const RepoEntry &repo) { return git.stageAll(repo); },
                   true,
                   {{u"add"_s, u"-A"_s}},
                   u"stageAll: "_s + repoPath},
        CommandRow{"unstageResetsToHead",
                   [](NativeGitService &git, const RepoEntry &repo) { return git.unstage(repo, u"a.txt"_s); },
                   true,
                   {verifyHead, {u"reset"_s, u"HEAD"_s, u"--"_s, u"a.txt"_s}},
                   u"unstage: a.txt in "_s + repoPath},
        CommandRow{"unstageWithoutCommitsLeavesTheIndex",
                   [](NativeGitService &git, const RepoEntry &repo) { return git.unstage(repo, u"a.txt"_s); },
                   false,
                   {verifyHead, {u"rm"_s, u"--cached"_s, u"-f"_s, u"--"_s, u"a.txt"_s}},
                   u"unstage: a.txt in "_s + repoPath},
        CommandRow{"unstageFilesResetsToHead",
                   [](NativeGitService &git, const RepoEntry &repo) {
                       // With the fake's reply to diff-index the run ends there: both expected
                       // commands only read, and nothing writes to the index.
                       return git.unstageFiles(repo, {u"a.txt"_s, u"-b"_s});
                   },
                   true,
                   {verifyHead,
                    {u"diff-index"_s, u"--cached"_s, u"-z"_s, u"--no-renames"_s, u"--ignore-submodules=none"_s,
                     u"HEAD"_s}},
                   u"unstageFiles: 2 files in "_s + repoPath},
        CommandRow{"unstageFilesWithoutCommitsLeaveTheIndex",
                   [](NativeGitService &git, const RepoEntry &repo) {
                       // The paths are absent from the expected arguments because --stdin makes
                       // update-index read them from standard input, separated by NUL under -z. So
                       // "-b" cannot be taken for an option.
                       return git.unstageFiles(repo, {u"a.txt"_s, u"-b"_s});
                   },
                   false,
                   {verifyHead, {u"update-index"_s, u"-z"_s, u"--force-remove"_s, u"--stdin"_s}},
                   u"unstageFiles: 2 files in "_s + repoPath},
        CommandRow{"unstageAllResetsToHead",
                   [](NativeGitService &git, const RepoEntry &repo) { return git.unstageAll(repo); },
                   true,
                   {verifyHead, {u"reset"_s, u"HEAD"_s}},
                   u"unstageAll: "_s + repoPath},
        CommandRow{"unstageAllWithoutCommitsEmptiesTheIndex",
                   [](NativeGitService &git, const RepoEntry &repo) { return git.unstageAll(repo); },
                   false,
                   {verifyHead, {u"rm"_s, u"--cached"_s, u"-f"_s, u"-r"_s, u"."_s}},
                   u"unstageAll: "_s + repoPath}),
    [](const testing::TestParamInfo<CommandRow> &info) { return std::string(info.param.name); });

TEST(StagingStatus, ReadsPorcelainRecordsOfTheRepository)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const QStringList statusArgs{u"status"_s, u"--porcelain=v2"_s, u"--branch"_s,
                                 u"--show-stash"_s, u"-uall"_s, u"-z"_s};
    // The literal holds embedded NULs, as -z ends each record with one, and the _s suffix keeps
    // them because it takes the length from the literal. Two records come in, a branch header and
    // an untracked path, and one file change comes out.
    f.fake->answer(statusArgs, u"# branch.head main\0? new.txt\0"_s);

    const StatusResult result = f.git.status(repoEntry()).result();

    FileChange added;
    added.id = added.path = u"new.txt"_s;
    added.status = FileStatusKind::untracked();
    EXPECT_EQ(result.files, QList<FileChange>{added});
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{statusArgs});
    // value(0) gives a default call when the list is empty, so a missing call fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(f.fake->calls().value(0).repoPath, repoPath);
    EXPECT_EQ(sink.lines(u"staging"_s), QStringList{u"status: "_s + repoPath});
}

TEST(StagingEmptyLists, FinishAtOnceWithoutATrace)
{
    RecordingLogSink sink;
    Fixture f;
    const std::vector<QFuture<void>> futures = {f.git.stageFiles(repoEntry(), {}),
                                                f.git.unstageFiles(repoEntry(), {})};
    for (const QFuture<void> &future : futures) {
        // Asked before failureOf waits, so a future that is still running fails here.
        EXPECT_TRUE(future.isFinished());
        EXPECT_EQ(failureOf(future), std::nullopt);
    }
    EXPECT_TRUE(f.fake->calls().isEmpty());
    // Not even the runner's queueing line.
    EXPECT_TRUE(sink.records().isEmpty());
}

namespace {

// One unstage operation and the command that should follow the HEAD check in each case: the full
// arguments when HEAD resolves, only the first word on an unborn branch.
struct UnstageRow
{
    const char *name;
    Operation operation;
    // For unstageFiles this is the diff-index call that comes right after the check, not a "git
    // reset".
    QStringList reset;
    // The command that takes the paths out of the index on an unborn branch.
    QString removal = u"rm"_s;

    friend void PrintTo(const UnstageRow &row, std::ostream *os) { *os << row.name; }
};

// Kept in a variable because two suites use it: UnstageFailure by itself and UnstageHeadCheck
// combined with the ways the check can fail.
const auto unstageRows = testing::Values(
    UnstageRow{"unstage",
               [](NativeGitService &git, const RepoEntry &repo) { return git.unstage(repo, u"a.txt"_s); },
               {u"reset"_s, u"HEAD"_s, u"--"_s, u"a.txt"_s}},
    UnstageRow{"unstageFiles",
               [](NativeGitService &git, const RepoEntry &repo) {
                   return git.unstageFiles(repo, {u"a.txt"_s, u"b.txt"_s});
               },
               {u"diff-index"_s, u"--cached"_s, u"-z"_s, u"--no-renames"_s, u"--ignore-submodules=none"_s,
                u"HEAD"_s},
               u"update-index"_s},
    UnstageRow{"unstageAll",
               [](NativeGitService &git, const RepoEntry &repo) { return git.unstageAll(repo); },
               {u"reset"_s, u"HEAD"_s}});

} // namespace

class UnstageFailure : public testing::TestWithParam<UnstageRow> {};

// With a HEAD to reset to, "rm --cached" would stage deletions: the reset's error is the answer.
TEST_P(UnstageFailure, OfTheResetIsReportedWithoutRemovingAnything)
{
    Fixture f(true);
    // Only this row's exact command fails. The error says reset for unstageFiles too, where
    // diff-index ran, so the expected text shows that the error is passed on as it came.
    f.fake->fail(GetParam().reset, GitServiceError::commandFailed(
                                       u"reset"_s, u"fatal: Unable to create '.git/index.lock': File exists.\n"_s));

    EXPECT_EQ(failureOf(GetParam().operation(f.git, repoEntry())),
              u"git reset failed: fatal: Unable to create '.git/index.lock': File exists.\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{verifyHead, GetParam().reset}));
}

// Without commits the removal is the only step that can fail, and its error is the answer.
TEST_P(UnstageFailure, OfTheRemovalWithoutCommitsIsReported)
{
    Fixture f(false);
    // The fixture's own answer to the HEAD check still stands beside this default, so the check
    // reports an unborn branch and the next command is the one that fails with this text.
    f.fake->setDefaultFailure(GitServiceError::commandFailed(
        u"rm"_s, u"fatal: pathspec 'a.txt' did not match any files\n"_s));

    EXPECT_EQ(failureOf(GetParam().operation(f.git, repoEntry())),
              u"git rm failed: fatal: pathspec 'a.txt' did not match any files\n"_s);
    EXPECT_EQ(f.fake->argumentLists().size(), 2);
    // The first word is enough here, since StagingCommands compares the full arguments. value()
    // yields an empty string when the call is missing.
    EXPECT_EQ(f.fake->argumentLists().value(1).value(0), GetParam().removal);
}

INSTANTIATE_TEST_SUITE_P(Operations, UnstageFailure, unstageRows,
                         [](const testing::TestParamInfo<UnstageRow> &info) {
                             return std::string(info.param.name);
                         });

namespace {

// A failure of the HEAD check and the text it should surface with. The exception is held as an
// exception_ptr because the rows carry different types, and rethrowing it keeps the type.
struct HeadCheckRow
{
    const char *name;
    std::exception_ptr failure;
    QString description;

    friend void PrintTo(const HeadCheckRow &row, std::ostream *os) { *os << row.name; }
};

} // namespace

class UnstageHeadCheck
    : public testing::TestWithParam<std::tuple<UnstageRow, HeadCheckRow>>
{
};

// Only git's quiet "no such revision" means an unborn branch; any other failure of the check is
// the operation's error, and nothing leaves the index.
TEST_P(UnstageHeadCheck, FailureOtherThanUnbornIsTheError)
{
    const auto &[operation, check] = GetParam();
    Fixture f(true);
    // The init-capture holds its own copy of the pointer; a structured binding such as check
    // cannot be captured by name before C++20. Other commands pass the hook untouched.
    f.fake->setOnCall([failure = check.failure](const FakeGitExecutor::Call &call) {
        if (call.args == verifyHead)
            std::rethrow_exception(failure);
    });

    QFuture<void> future = operation.operation(f.git, repoEntry());
    try {
        future.waitForFinished();
        FAIL() << "the operation succeeded";
    } catch (const LocalizedError &error) {
        // Caught as LocalizedError so that one handler covers both the git failures and the failed
        // launch.
        EXPECT_EQ(error.errorDescription(), check.description);
    }
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{verifyHead});
}

// Three operations times five failures give 15 tests. Each git failure misses the unborn case in
// one respect: killedBySignal has no exit code, quietOtherExit has 128 instead of 1,
// exitOneWithAMessage has the 1 but also a message, and notARepository differs in both.
INSTANTIATE_TEST_SUITE_P(
    Failures, UnstageHeadCheck,
    testing::Combine(
        unstageRows,
        testing::Values(
            HeadCheckRow{"killedBySignal",
                         std::make_exception_ptr(GitServiceError::commandFailed(u"rev-parse"_s, QString())),
                         u"git rev-parse failed: "_s},
            HeadCheckRow{"exitOneWithAMessage",
                         std::make_exception_ptr(GitServiceError::commandFailed(
                             u"rev-parse"_s, u"error: HEAD is broken\n"_s, 1)),
                         u"git rev-parse failed: error: HEAD is broken\n"_s},
            HeadCheckRow{"notARepository",
                         std::make_exception_ptr(GitServiceError::commandFailed(
                             u"rev-parse"_s, u"fatal: not a git repository\n"_s, 128)),
                         u"git rev-parse failed: fatal: not a git repository\n"_s},
            HeadCheckRow{"quietOtherExit",
                         std::make_exception_ptr(GitServiceError::commandFailed(u"rev-parse"_s, QString(), 128)),
                         u"git rev-parse failed: "_s},
            HeadCheckRow{"gitCannotStart",
                         std::make_exception_ptr(ProcessLaunchError(u"No such file or directory"_s)),
                         ProcessLaunchError(u"No such file or directory"_s).errorDescription()})),
    [](const testing::TestParamInfo<std::tuple<UnstageRow, HeadCheckRow>> &info) {
        // Joins both names, so unstage with notARepository becomes unstage_notARepository and
        // stays unique.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });
