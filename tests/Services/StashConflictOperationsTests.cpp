/*
 * Drives NativeGitService against a fake executor and checks which git commands it runs for
 * stashes, conflict sides, aborts, blob reads and resolved files, and what it returns, throws and
 * logs. A test scripts the fake's replies, keyed by the complete argument list, before it makes
 * the call; it then waits for the future and compares the recorded calls. Commands without a
 * script succeed, so rows script just what matters to them. Tables carry the plain cases, and the
 * tests about order hold one command at a gate while a second operation is queued behind it.
 */
#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Parsing/RefListParser.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/FakeGitServiceFixture.h"
#include "support/Gate.h"
#include "support/RecordingLogSink.h"
#include "support/RefPrinters.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Read after a failed pop or apply, to tell a stop on conflicts from any other failure.
const QStringList conflictStatusArgs{u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s};
// stashFile reads this first to decide whether the push needs --include-untracked. The blank in
// the path shows that it travels as one argument and is not split.
const QStringList fileStatusArgs{u"status"_s, u"--porcelain=v1"_s, u"--"_s, u"a b"_s};
const QStringList oursArgs{u"checkout"_s, u"--ours"_s, u"--"_s, u"f.txt"_s};
// Asked before a side is taken. The stages listed decide what follows: none means the path is
// refused, a missing stage for the chosen side means removal, otherwise the side is checked out.
QStringList stagesArgs(const QString &path)
{
    return {u"ls-files"_s, u"-u"_s, u"-z"_s, u"--"_s, path};
}
// The path is unmerged with the three stages.
void answerAllStages(FakeGitExecutor &fake, const QString &path)
{
    QString listing;
    // Builds one record per stage, each closed by NUL as -z prints them. The stage digit repeated
    // 40 times stands in as the hash, so stage 2 reads "100644 2222… 2", a tab, then the path.
    for (const QChar stage : {u'1', u'2', u'3'})
        listing += u"100644 "_s + QString(40, stage) + u' ' + stage + u'\t' + path + QChar(0);
    fake.answer(stagesArgs(path), listing);
}
// Names no stash, unlike a pop by index, so no stash check runs before it.
const QStringList popArgs{u"stash"_s, u"pop"_s};
// Read before a command that can stop on conflicts, so earlier unmerged paths are not its own.
const QStringList unmergedIndexArgs{u"ls-files"_s, u"--unmerged"_s, u"-z"_s};
// The hash the tests pass as the stash the caller saw. An operation by index goes on only if
// rev-parse answers this same value.
const QString stashHash = QString(40, u'5');
// Prints one line per stash. The service runs it before a push and, once the push has succeeded,
// again after it.
const QStringList stashCountArgs{u"stash"_s, u"list"_s, u"--format=%H"_s};

// The stash list holds no entry before the push and one after it.
void makeOneEntry(FakeGitExecutor &fake)
{
    // Both answers belong to the same argument list and are used in the order they were added, so
    // swapping these two lines would make the list seem to shrink.
    fake.answer(stashCountArgs, QString());
    fake.answer(stashCountArgs, stashHash + u'\n');
}

// Resolves the stash at an index to its hash, such as "stash@{2}" for 2. A negative index is
// passed on as it stands, giving "stash@{-1}", and it is left to git to refuse it.
QStringList stashCheckArgs(int index)
{
    return {u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"stash@{"_s + QString::number(index) + u'}'};
}

// The stash at index is still the one the caller saw.
void keepStashAt(FakeGitExecutor &fake, int index)
{
    fake.answer(stashCheckArgs(index), stashHash + u'\n');
}

// One unmerged entry in the form that conflictStatusArgs asks for, with a mode for each stage and
// one for the working tree, then the three stage hashes. The closing NUL lets records simply be
// added together to describe several files.
QString unmergedRecord(const QString &path)
{
    return u"u UU N... 100644 100644 100644 100644 "_s + QString(40, u'1') + u' ' + QString(40, u'2')
        + u' ' + QString(40, u'3') + u' ' + path + QChar(0);
}

using Fixture = FakeGitServiceFixture;

// Waits for the future and turns a GitServiceError into its text; a future that ends without an
// error gives nullopt. Other exception types pass through, so a launch failure is not mistaken for
// git's own error. The future is taken by value, but copies of a QFuture share one state, so the
// caller's handle sees the same outcome.
template <class T>
std::optional<QString> errorOf(QFuture<T> future)
{
    // Waiting rethrows on this thread the exception that was stored in the future.
    try {
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

// --- One table: the call, what git is asked, the log lines

using Call = std::function<std::optional<QString>(NativeGitService &, const RepoEntry &)>;
using Setup = std::function<void(FakeGitExecutor &)>;

// One row of the table. The rows are filled by position, so a row that needs a setup but expects
// no error must write std::nullopt in between.
struct RunCase
{
    const char *label;
    Call call;
    // The argument lists git gets, after "-C /r"; empty when nothing runs.
    QList<QStringList> runs;
    // The "ops" lines, with private values shown.
    QStringList logLines;
    // The complete error text expected; absent means that the call must succeed.
    std::optional<QString> error = std::nullopt;
    Setup setup = {};
};

// GoogleTest finds this through the row's namespace and uses it to name the row in a failure;
// without it the row would be printed as raw bytes.
void PrintTo(const RunCase &row, std::ostream *os)
{
    *os << row.label;
}

class StashConflictArguments : public testing::TestWithParam<RunCase>
{
};

// Wraps a service call with any future type as a Call, so calls giving nothing, a text, a list or
// a result fit one table. The result itself is dropped and just the error is kept. The operation
// is copied into the closure because the row outlives the expression that builds it.
template <class Op>
Call waitFor(Op op)
{
    return [op](NativeGitService &git, const RepoEntry &repo) { return errorOf(op(git, repo)); };
}

// Builds a row for stashFile, where status scripts the reply to the status read and untracked says
// whether the push must carry the flag for it. With true, the push expected is: stash push
// --include-untracked -- "a b".
RunCase stashFileRow(const char *label, Setup status, bool untracked)
{
    QStringList push{u"stash"_s, u"push"_s};
    if (untracked)
        push.append(u"--include-untracked"_s);
    // The flag must come before the "--", because git takes whatever follows that as a path.
    push.append({u"--"_s, u"a b"_s});
    return RunCase{label,
                   waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashFile(repo, u"a b"_s); }),
                   {fileStatusArgs, stashCountArgs, push, stashCountArgs},
                   {u"stashFile: a b in /r"_s},
                   std::nullopt,
                   [status](FakeGitExecutor &fake) {
                       // The script is captured by value, since it runs long after the function
                       // that built the row has returned.
                       status(fake);
                       makeOneEntry(fake);
                   }};
}

// Builds a row for one of the aborts, which differ just in the service method and the git command.
// The label is also the name expected in the log: "abortMerge" with "merge" expects the run "merge
// --abort" and the line "abortMerge: /r". It must therefore match what the service logs.
RunCase abortRow(const char *label, QFuture<void> (NativeGitService::*abort)(const RepoEntry &),
                 const QString &command)
{
    return RunCase{label,
                   waitFor([abort](NativeGitService &git, const RepoEntry &repo) { return (git.*abort)(repo); }),
                   {{command, u"--abort"_s}},
                   {QString::fromLatin1(label) + u": /r"_s}};
}

} // namespace

TEST_P(StashConflictArguments, RunsExactlyTheseCommands)
{
    // Lives for the whole test, because the expected log lines spell out paths and messages.
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const RunCase &row = GetParam();
    // Calling an empty std::function throws, so rows without a setup skip this step.
    if (row.setup)
        row.setup(*f.fake);

    // The call waits for its future, so the runs and log lines read below are complete. Comparing
    // optionals catches both an unexpected error and a missing one.
    EXPECT_EQ(row.call(f.git, repoAt(u"/r"_s)), row.error);

    // Compares the whole list, so an extra, missing or reordered command fails the row.
    EXPECT_EQ(f.fake->argumentLists(), row.runs);
    for (const FakeGitExecutor::Call &call : f.fake->calls())
        EXPECT_EQ(call.repoPath, u"/r"_s);
    EXPECT_EQ(sink.lines(u"ops"_s), row.logLines);
    // A call refused before queueing never reaches the runner.
    if (row.runs.isEmpty()) {
        EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    }
}

// Operations by index first check that the index still holds the hash the caller saw, and stop
// there if it does not. Pop and apply then read the unmerged paths before they run; drop goes
// straight on after the check.
INSTANTIATE_TEST_SUITE_P(
    Stash, StashConflictArguments,
    testing::Values(
        RunCase{"save without a message",
                waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    // A message of nullopt leaves -m out and is logged as nil, while an empty
                    // message in the next row still passes -m with an empty argument.
                    return git.stashSave(repo, std::nullopt, false);
                }),
                {stashCountArgs, {u"stash"_s, u"push"_s}, stashCountArgs},
                {u"stashSave: message=nil includeUntracked=false in /r"_s},
                std::nullopt,
                makeOneEntry},
        RunCase{"save with an empty message and untracked files",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashSave(repo, u""_s, true); }),
                {stashCountArgs, {u"stash"_s, u"push"_s, u"--include-untracked"_s, u"-m"_s, u""_s}, stashCountArgs},
                {u"stashSave: message= includeUntracked=true in /r"_s},
                std::nullopt,
                makeOneEntry},
        RunCase{"save, short form",
                waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    // Leaves out the last argument, and the push expected here shows that
                    // untracked files are then included. The message begins with a dash, but as
                    // the argument after -m it is not read as an option.
                    return git.stashSave(repo, std::optional(u"-x wip"_s));
                }),
                {stashCountArgs, {u"stash"_s, u"push"_s, u"--include-untracked"_s, u"-m"_s, u"-x wip"_s},
                 stashCountArgs},
                {u"stashSave: message=-x wip includeUntracked=true in /r"_s},
                std::nullopt,
                makeOneEntry},
        RunCase{"pop",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashPop(repo); }),
                {unmergedIndexArgs, popArgs},
                {u"stashPop: /r"_s, u"stashPop result: success(commitHash: nil)"_s}},
        RunCase{"pop of a chosen stash",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashPop(repo, 2, stashHash); }),
                {stashCheckArgs(2), unmergedIndexArgs, {u"stash"_s, u"pop"_s, u"stash@{2}"_s}},
                {u"stashPop: index=2 in /r"_s, u"stashPop result: success(commitHash: nil)"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) { keepStashAt(fake, 2); }},
        RunCase{"apply",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashApply(repo, 12, stashHash); }),
                {stashCheckArgs(12), unmergedIndexArgs, {u"stash"_s, u"apply"_s, u"stash@{12}"_s}},
                {u"stashApply: index=12 in /r"_s, u"stashApply result: success(commitHash: nil)"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) { keepStashAt(fake, 12); }},
        RunCase{"drop",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashDrop(repo, 0, stashHash); }),
                {stashCheckArgs(0), {u"stash"_s, u"drop"_s, u"stash@{0}"_s}},
                {u"stashDrop: index=0 in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) { keepStashAt(fake, 0); }},
        // An index git cannot read is no longer the stash the caller saw; nothing more runs.
        RunCase{"drop of a negative index",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashDrop(repo, -1, stashHash); }),
                {stashCheckArgs(-1)},
                {u"stashDrop: index=-1 in /r"_s},
                u"git stash failed: the stash list has changed since it was shown: stash@{-1} is no longer the "
                "chosen stash. Refresh the list and try again."_s,
                [](FakeGitExecutor &fake) {
                    // Exit code 1 with no error text. The caller gets the same "list has changed"
                    // message as for a stash that moved, not an error about rev-parse.
                    fake.fail(stashCheckArgs(-1), GitServiceError::commandFailed(u"rev-parse"_s, QString(), 1));
                }},
        // Another stash now stands at the index: refused, whatever it is.
        RunCase{"apply of a stash that moved",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashApply(repo, 0, stashHash); }),
                {stashCheckArgs(0)},
                {u"stashApply: index=0 in /r"_s},
                u"git stash failed: the stash list has changed since it was shown: stash@{0} is no longer the "
                "chosen stash. Refresh the list and try again."_s,
                [](FakeGitExecutor &fake) { fake.answer(stashCheckArgs(0), QString(40, u'6') + u'\n'); }},
        RunCase{"list", waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashList(repo); }),
                {{u"stash"_s, u"list"_s, u"--format=%gd%x00%H%x00%P%x00%gs%x00%aI"_s}},
                {u"stashList: /r"_s}},
        stashFileRow("stash an untracked file", [](FakeGitExecutor &fake) { fake.answer(fileStatusArgs, u"?? a b\n"_s); },
                     true),
        stashFileRow("stash an untracked file, status indented",
                     [](FakeGitExecutor &fake) { fake.answer(fileStatusArgs, u" \t?? a b\n"_s); }, true),
        stashFileRow("stash a modified file", [](FakeGitExecutor &fake) { fake.answer(fileStatusArgs, u" M a b\n"_s); },
                     false),
        stashFileRow("stash a file whose status fails",
                     [](FakeGitExecutor &fake) {
                         // A failed status read does not stop the operation: the file counts as
                         // not untracked, the push runs without the flag and the call succeeds.
                         fake.fail(fileStatusArgs, GitServiceError::commandFailed(u"status"_s, u"fatal: oops\n"_s));
                     },
                     false),
        RunCase{"stash a file, the stash fails",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.stashFile(repo, u"a b"_s); }),
                {fileStatusArgs, stashCountArgs, {u"stash"_s, u"push"_s, u"--"_s, u"a b"_s}},
                {u"stashFile: a b in /r"_s},
                u"git stash failed: error: pathspec 'a b' did not match\n"_s,
                [](FakeGitExecutor &fake) {
                    // Scripted for the push itself, so the run list ends there: the stash list is
                    // read before the push but not a second time.
                    fake.fail({u"stash"_s, u"push"_s, u"--"_s, u"a b"_s},
                              GitServiceError::commandFailed(u"stash"_s, u"error: pathspec 'a b' did not match\n"_s));
                }}));

// Taking a side reads the stages, checks the side out and then stages the file. Blob names are
// checked before git runs: an empty or blank one is refused without even a log line, one with a
// leading dash is logged and then refused, and " abc " reaches git with its blanks kept.
INSTANTIATE_TEST_SUITE_P(
    ConflictsAndAborts, StashConflictArguments,
    testing::Values(
        RunCase{"ours", waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    // The add comes last because it is what marks the path as resolved, and it
                    // must stage the content that the checkout has just written.
                    return git.resolveConflictUsingOurs(repo, u"f.txt"_s);
                }),
                {stagesArgs(u"f.txt"_s), oursArgs, {u"add"_s, u"--"_s, u"f.txt"_s}},
                {u"resolveConflictUsingOurs: f.txt in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) { answerAllStages(fake, u"f.txt"_s); }},
        // Resolved since it was shown: the file keeps what it holds now.
        RunCase{"ours of a path no longer unmerged", waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    // No setup here: the stage listing comes back without records, and that alone
                    // makes the service refuse before any checkout or add.
                    return git.resolveConflictUsingOurs(repo, u"f.txt"_s);
                }),
                {stagesArgs(u"f.txt"_s)},
                {u"resolveConflictUsingOurs: f.txt in /r"_s},
                u"git checkout failed: “f.txt” is no longer in conflict; nothing was changed"_s},
        RunCase{"theirs", waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    // The path begins with a dash, so the "--" in each of the three commands is
                    // what keeps git from reading it as an option.
                    return git.resolveConflictUsingTheirs(repo, u"-f.txt"_s);
                }),
                {stagesArgs(u"-f.txt"_s), {u"checkout"_s, u"--theirs"_s, u"--"_s, u"-f.txt"_s},
                 {u"add"_s, u"--"_s, u"-f.txt"_s}},
                {u"resolveConflictUsingTheirs: -f.txt in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) { answerAllStages(fake, u"-f.txt"_s); }},
        // They deleted it: their side is the file's removal.
        RunCase{"theirs deleted", waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    return git.resolveConflictUsingTheirs(repo, u"f.txt"_s);
                }),
                {stagesArgs(u"f.txt"_s), {u"rm"_s, u"-q"_s, u"--"_s, u"f.txt"_s}},
                {u"resolveConflictUsingTheirs: f.txt in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    // Stages 1 and 2 are listed but not 3, so there is nothing of theirs to check
                    // out. The service runs rm instead, and no add follows because rm already
                    // updates the index.
                    fake.answer(stagesArgs(u"f.txt"_s), u"100644 "_s + QString(40, u'1') + u" 1\tf.txt"_s + QChar(0)
                                                            + u"100644 "_s + QString(40, u'2') + u" 2\tf.txt"_s
                                                            + QChar(0));
                }},
        RunCase{"ours, the checkout fails",
                waitFor([](NativeGitService &git, const RepoEntry &repo) {
                    return git.resolveConflictUsingOurs(repo, u"f.txt"_s);
                }),
                {stagesArgs(u"f.txt"_s), oursArgs},
                {u"resolveConflictUsingOurs: f.txt in /r"_s},
                u"git checkout failed: error: path 'f.txt' does not have our version\n"_s,
                [](FakeGitExecutor &fake) {
                    // The stages must be there, or the call would be refused before it reached the
                    // checkout that is meant to fail.
                    answerAllStages(fake, u"f.txt"_s);
                    // After this failure the add must not run, as it would mark the path resolved
                    // with whatever the file holds.
                    fake.fail(oursArgs, GitServiceError::commandFailed(
                                            u"checkout"_s, u"error: path 'f.txt' does not have our version\n"_s));
                }},
        abortRow("abortMerge", &NativeGitService::abortMerge, u"merge"_s),
        abortRow("abortRebase", &NativeGitService::abortRebase, u"rebase"_s),
        abortRow("abortCherryPick", &NativeGitService::abortCherryPick, u"cherry-pick"_s),
        abortRow("abortRevert", &NativeGitService::abortRevert, u"revert"_s),
        RunCase{"read a blob",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.readBlob(repo, u"abc"_s); }),
                {{u"cat-file"_s, u"blob"_s, u"abc"_s}},
                {u"readBlob: abc in /r"_s}},
        RunCase{"read a blob named with blanks around it",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.readBlob(repo, u" abc "_s); }),
                {{u"cat-file"_s, u"blob"_s, u" abc "_s}},
                {u"readBlob:  abc  in /r"_s}},
        RunCase{"read a blob of no name",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.readBlob(repo, u""_s); }),
                {},
                {},
                u"git cat-file blob failed: empty hash"_s},
        RunCase{"read a blob of a blank name",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.readBlob(repo, u" \t"_s); }),
                {},
                {},
                u"git cat-file blob failed: empty hash"_s},
        RunCase{"read a blob of an option-like name",
                waitFor([](NativeGitService &git, const RepoEntry &repo) { return git.readBlob(repo, u"-x"_s); }),
                {},
                {u"readBlob: -x in /r"_s},
                u"Invalid input: name must not begin with '-': -x"_s}));

// The table compares just the finished text; this checks the parts it is made of, so that code
// which reads the command or the detail separately can rely on them.
TEST(ReadBlob, AnEmptyNameFailsWithTheCommandAndDetail)
{
    Fixture f;
    try {
        f.git.readBlob(repoAt(u"/r"_s), u""_s).waitForFinished();
        // Without this line a call that does not throw would pass the test.
        FAIL() << "no error";
    } catch (const GitServiceError &error) {
        EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
        EXPECT_EQ(error.command(), u"cat-file blob"_s);
        EXPECT_EQ(error.standardError(), u"empty hash"_s);
    }
}

// Only a stash that takes untracked files and no path of the caller's turns literal pathspecs
// off: git cleans the stashed files with its own ":/" pathspec.
TEST(StashSave, RunsWithLiteralPathspecsOffOnlyWhenItTakesUntrackedFiles)
{
    Fixture f;
    // Each push adds an entry.
    for (const QString &list : {u""_s, u"1\n"_s, u"1\n"_s, u"1\n2\n"_s, u"1\n2\n"_s, u"1\n2\n3\n"_s})
        f.fake->answer(stashCountArgs, list);
    // The six answers are used in pairs, before and after each push: none and "1" here, "1" and "1
    // 2" for the second save, "1 2" and "1 2 3" for the file.
    f.git.stashSave(repoAt(u"/r"_s), std::nullopt, true).waitForFinished();
    f.git.stashSave(repoAt(u"/r"_s), u"m"_s, false).waitForFinished();
    // Reported as untracked, so the last push takes untracked files and names a path as well,
    // which is the case that must keep the environment empty.
    f.fake->answer(fileStatusArgs, u"?? a b\n"_s);
    f.git.stashFile(repoAt(u"/r"_s), u"a b"_s).waitForFinished();

    // Drops the reads of the stash list, whose second argument is "list". What stays is push,
    // push, status, push, so index 3 is the push of the file.
    QList<FakeGitExecutor::Call> calls;
    for (const FakeGitExecutor::Call &call : f.fake->calls())
        if (call.args.value(1) == u"push"_s || call.args.first() == u"status"_s)
            calls.append(call);
    // Stops the test here if the count differs, since at() below must not go past the end.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls.at(0).environment, (std::map<QString, QString>{{u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}}));
    EXPECT_TRUE(calls.at(1).environment.empty());
    EXPECT_TRUE(calls.at(3).environment.empty());
    EXPECT_EQ(calls.at(3).args,
              (QStringList{u"stash"_s, u"push"_s, u"--include-untracked"_s, u"--"_s, u"a b"_s}));
}

// --- Blob contents

namespace {

// A blob's bytes and the text they must decode to.
struct BlobCase
{
    const char *label;
    QByteArray bytes;
    // Absent: the blob is refused as not UTF-8 text.
    std::optional<QString> text;
};

void PrintTo(const BlobCase &row, std::ostream *os)
{
    *os << row.label;
}

class BlobContent : public testing::TestWithParam<BlobCase>
{
};

} // namespace

TEST_P(BlobContent, ComesBackUnchangedOrNotAtAll)
{
    Fixture f;
    // Scripted as bytes, not text, because several rows hold sequences that a QString could not
    // carry to the service unchanged.
    f.fake->answerRaw({u"cat-file"_s, u"blob"_s, u"abc"_s}, GetParam().bytes);

    QFuture<QString> read = f.git.readBlob(repoAt(u"/r"_s), u"abc"_s);
    if (GetParam().text) {
        EXPECT_EQ(read.result(), *GetParam().text);
        // Written back as it came: the same bytes.
        EXPECT_EQ(read.result().toUtf8(), GetParam().bytes);
    } else {
        EXPECT_EQ(errorOf(read), u"Failed to parse git cat-file blob: blob is not UTF-8 text"_s);
    }
    // One read, flagged raw: the service must get the undecoded output to be able to tell invalid
    // bytes from valid text.
    ASSERT_EQ(f.fake->calls().size(), 1);
    EXPECT_TRUE(f.fake->calls().first().raw);
}

// The refused rows are three ways to break UTF-8: E9 without the bytes it announces, C3 cut off
// before its second byte, and ED A0 80, which would encode the surrogate U+D800. The row with NUL
// gives its length of 3, because a QByteArray made from a plain C string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlobContent,
    testing::Values(BlobCase{"empty", QByteArray(), u""_s},
                    BlobCase{"CRLF and blanks kept", QByteArray("  a\r\nb \r\n\n"), u"  a\r\nb \r\n\n"_s},
                    BlobCase{"non-ASCII UTF-8", QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80\n"), u"café 😀\n"_s},
                    BlobCase{"byte-order mark kept", QByteArray("\xEF\xBB\xBFx\n"), u"\uFEFFx\n"_s},
                    BlobCase{"NUL kept", QByteArray("a\0b", 3), QString(u"a\0b"_s)},
                    BlobCase{"Latin-1", QByteArray("caf\xE9\n"), std::nullopt},
                    BlobCase{"a cut UTF-8 sequence at the end", QByteArray("caf\xC3"), std::nullopt},
                    BlobCase{"an encoded surrogate", QByteArray("\xED\xA0\x80"), std::nullopt}));

// --- Pop and apply results

namespace {

// Pop and apply must treat failures alike, so the tests below run for both, with the differences
// kept in these rows.
struct RestoreCase
{
    const char *label;
    std::function<QFuture<OperationResult>(NativeGitService &, const RepoEntry &)> call;
    // Serves both as the key for scripting the failure and as the run expected in the list.
    QStringList args;
};

void PrintTo(const RestoreCase &row, std::ostream *os)
{
    *os << row.label;
}

class StashRestore : public testing::TestWithParam<RestoreCase>
{
};

const RestoreCase popRow{"pop", [](NativeGitService &git, const RepoEntry &repo) { return git.stashPop(repo); },
                         popArgs};
// The index 3 is repeated in runsBefore and in each test's keepStashAt, so the three must change
// together.
const RestoreCase applyRow{"apply",
                           [](NativeGitService &git, const RepoEntry &repo) { return git.stashApply(repo, 3, stashHash); },
                           {u"stash"_s, u"apply"_s, u"stash@{3}"_s}};

// What runs around the command: the stash check (apply only), then the read of unmerged paths.
QList<QStringList> runsBefore(const RestoreCase &row)
{
    // Compares pointers, not text. This works because the rows under test are copies of popRow and
    // applyRow and keep their label pointers; a row written elsewhere with the label "pop" might
    // not match.
    if (row.label == popRow.label)
        return {unmergedIndexArgs};
    return {stashCheckArgs(3), unmergedIndexArgs};
}


} // namespace

// A failed stash command followed by a status with unmerged entries must end as a normal Conflict
// result, not as an exception.
TEST_P(StashRestore, UnmergedPathsAfterAFailureAreItsConflictResult)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    // Needed for apply alone; pop names no index and does not ask for it.
    keepStashAt(*f.fake, 3);
    f.fake->fail(GetParam().args, GitServiceError::commandFailed(u"stash"_s, u"CONFLICT (content)\n"_s));
    f.fake->answer(conflictStatusArgs, unmergedRecord(u"b.txt"_s) + unmergedRecord(u"a.txt"_s));

    const OperationResult result = GetParam().call(f.git, repoAt(u"/r"_s)).result();

    ASSERT_TRUE(std::holds_alternative<OperationResult::Conflict>(result.base()));
    const QList<ConflictEntry> files = std::get<OperationResult::Conflict>(result.base()).files;
    ASSERT_EQ(files.size(), 2);
    // In the order of the status output.
    EXPECT_EQ(files.at(0).path, u"b.txt"_s);
    EXPECT_EQ(files.at(1).path, u"a.txt"_s);
    // The status read comes after the failed command, since before it the new conflicts would not
    // be there to see.
    EXPECT_EQ(f.fake->argumentLists(), (runsBefore(GetParam()) + QList<QStringList>{GetParam().args, conflictStatusArgs}));
    const QStringList lines = sink.lines(u"ops"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), QString::fromLatin1(GetParam().label == popRow.label ? "stashPop" : "stashApply")
                               + u" result: conflict(files: 2)"_s);
}

// No status reply with unmerged entries is scripted, so the service finds no conflict and hands on
// the error of the stash command.
TEST_P(StashRestore, AFailureWithoutUnmergedPathsIsGitsError)
{
    RecordingLogSink sink;
    Fixture f;
    keepStashAt(*f.fake, 3);
    f.fake->fail(GetParam().args, GitServiceError::commandFailed(u"stash"_s, u"No stash entries found.\n"_s));

    EXPECT_EQ(errorOf(GetParam().call(f.git, repoAt(u"/r"_s))), u"git stash failed: No stash entries found.\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), (runsBefore(GetParam()) + QList<QStringList>{GetParam().args, conflictStatusArgs}));
    // No result line after a failure.
    EXPECT_EQ(sink.lines(u"ops"_s).size(), 1);
}

// Both commands fail. The caller must get the first error, "oops", because the failed status read
// says nothing about why the stash was not restored.
TEST_P(StashRestore, AFailedConflictReadGivesTheStashError)
{
    Fixture f;
    keepStashAt(*f.fake, 3);
    f.fake->fail(GetParam().args, GitServiceError::commandFailed(u"stash"_s, u"error: oops\n"_s));
    f.fake->fail(conflictStatusArgs, GitServiceError::commandFailed(u"status"_s, u"fatal: index\n"_s));

    EXPECT_EQ(errorOf(GetParam().call(f.git, repoAt(u"/r"_s))), u"git stash failed: error: oops\n"_s);
}

TEST_P(StashRestore, ALaunchFailurePassesUnchangedWithoutAStatusRead)
{
    Fixture f;
    keepStashAt(*f.fake, 3);
    f.fake->fail(GetParam().args, ProcessLaunchError(u"No such file or directory"_s));
    // Scripted as a trap: if the service did read the status after a launch failure, it would find
    // a.txt and return a conflict instead of throwing.
    f.fake->answer(conflictStatusArgs, unmergedRecord(u"a.txt"_s));

    EXPECT_THROW(GetParam().call(f.git, repoAt(u"/r"_s)).waitForFinished(), ProcessLaunchError);
    EXPECT_EQ(f.fake->argumentLists(), (runsBefore(GetParam()) + QList<QStringList>{GetParam().args}));
}

INSTANTIATE_TEST_SUITE_P(Rows, StashRestore, testing::Values(popRow, applyRow));

// --- Pairs of commands share one turn

namespace {

// An operation made of several commands, and the one at which the test holds it.
struct PairCase
{
    const char *label;
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &)> call;
    // First word of the command to hold. It need not be the very first that runs: taking a side
    // lists the stages before its checkout.
    QString first;
};

void PrintTo(const PairCase &row, std::ostream *os)
{
    *os << row.label;
}

class CommandPairs : public testing::TestWithParam<PairCase>
{
};

} // namespace

// An operation of the same repository submitted while the first command runs waits until the
// second has run too.
TEST_P(CommandPairs, RunInOneTurn)
{
    Fixture f;
    // Makes the pop stop on a conflict, so that its status read becomes the second command of that
    // pair. The replies for all rows are scripted together, and a row leaves those of the others
    // unused.
    f.fake->fail(popArgs, GitServiceError::commandFailed(u"stash"_s, u"CONFLICT\n"_s));
    f.fake->answer(conflictStatusArgs, unmergedRecord(u"a.txt"_s));
    // The side is taken only of a path still in conflict.
    answerAllStages(*f.fake, u"a"_s);
    makeOneEntry(*f.fake);
    Gate release;
    Gate reached;
    const QString held = GetParam().first;
    // Runs inside the fake's command call, so waiting here keeps that command, and with it the
    // repository's turn, in progress.
    f.fake->setOnCall([held, wait = release.waiter(), &reached](const FakeGitExecutor::Call &call) {
        if (call.args.first() == held) {
            reached.open();
            wait.wait();
        }
    });

    QFuture<void> pair = GetParam().call(f.git, repoAt(u"/r"_s));
    // Makes sure the pair is in the middle of its work before the drop is submitted; otherwise the
    // test would not show that the drop waits.
    ASSERT_TRUE(reached.waitOpened());
    keepStashAt(*f.fake, 0);
    QFuture<void> next = f.git.stashDrop(repoAt(u"/r"_s), 0, stashHash);
    // Must come before the waits below, or the held command and the drop queued behind it would
    // never end.
    release.open();
    pair.waitForFinished();
    next.waitForFinished();

    // Shortens each call to its first two arguments, such as "stash drop" or "rev-parse -q".
    QStringList order;
    for (const FakeGitExecutor::Call &call : f.fake->calls())
        order.append(call.args.at(0) + u' ' + call.args.at(1));
    // The drop's check and the drop itself come after everything the pair ran.
    ASSERT_GE(order.size(), 4);
    EXPECT_EQ(order.last(), u"stash drop"_s);
    EXPECT_EQ(order.at(order.size() - 2), u"rev-parse -q"_s);
    // The drop is the one operation here that checks a stash, so a single check in the
    // next-to-last place proves that no part of the drop slipped in between the pair's commands.
    EXPECT_EQ(order.count(u"rev-parse -q"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandPairs,
    testing::Values(
        PairCase{"stash a file",
                 [](NativeGitService &git, const RepoEntry &repo) { return git.stashFile(repo, u"a"_s); }, u"status"_s},
        PairCase{"take a side",
                 [](NativeGitService &git, const RepoEntry &repo) {
                     return git.resolveConflictUsingOurs(repo, u"a"_s);
                 },
                 u"checkout"_s},
        PairCase{"pop and its conflict read",
                 [](NativeGitService &git, const RepoEntry &repo) {
                     // The void future drops the result but follows the same operation, so waiting
                     // on it waits for the conflict read too.
                     QFuture<OperationResult> popped = git.stashPop(repo);
                     return QFuture<void>(popped);
                 },
                 u"stash"_s}));

// --- Writing a resolved file

TEST(WriteResolvedFile, AFailedWriteIsAFileSystemErrorAndStagesNothing)
{
    QTemporaryDir dir;
    // The target path is an existing folder, so opening it as a file to write must fail.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"folder"_s));
    RecordingLogSink sink;
    Fixture f;

    QFuture<void> write = f.git.writeResolvedFile(repoAt(dir.path()), u"folder"_s, u"x\n"_s);

    EXPECT_THROW(write.waitForFinished(), FileSystemError);
    // Nothing staged: no git command ran.
    EXPECT_TRUE(f.fake->calls().isEmpty());
    // The failed write must also leave the folder as it was, not replace it with a file.
    EXPECT_TRUE(QFileInfo(dir.path() + u"/folder"_s).isDir());
}

// The write waits for the repository's turn, like the staging after it: an abort or a checkout
// queued before the save ends before the file is touched.
TEST(WriteResolvedFile, WaitsForTheRepositorysTurnBeforeWriting)
{
    QTemporaryDir dir;
    Fixture f;
    Gate release;
    Gate reached;
    // Holds the fetch, which occupies the repository's turn until the gate opens.
    f.fake->setOnCall([wait = release.waiter(), &reached](const FakeGitExecutor::Call &call) {
        if (call.args.first() == u"fetch"_s) {
            reached.open();
            wait.wait();
        }
    });
    QFuture<void> fetching = f.git.fetch(repoAt(dir.path()), u"origin"_s);
    ASSERT_TRUE(reached.waitOpened());

    QFuture<void> write = f.git.writeResolvedFile(repoAt(dir.path()), u"a.txt"_s, u"caf\u00e9\n"_s);
    // Checked while the fetch is still held: a file already present here would mean that the write
    // had not waited.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/a.txt"_s));
    EXPECT_FALSE(write.isFinished());

    release.open();
    write.waitForFinished();
    fetching.waitForFinished();
    QFile file(dir.path() + u"/a.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text is written as UTF-8, so U+00E9 becomes the two bytes C3 A9, with the line end kept
    // as given.
    EXPECT_EQ(file.readAll(), QByteArray("caf\xC3\xA9\n"));
    // The add follows the fetch, and no other command runs.
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{{u"fetch"_s, u"origin"_s},
                                                            {u"add"_s, u"--"_s, u"a.txt"_s}}));
}
