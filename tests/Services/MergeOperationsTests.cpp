/*
 * Checks how NativeGitService merges, fast-forwards, cherry-picks, reverts and resets, with a
 * FakeGitExecutor standing in for git. A test first scripts an answer or failure for an exact
 * argument list, then starts the operation, waits for its future and compares both the outcome and
 * the recorded argument lists. Those lists are compared in order, so an extra, absent or reordered
 * command fails a test even when the outcome is right. The later tests cover what follows a failed
 * command: a status read can turn the failure into a conflict, and that read must finish before
 * the next queued operation starts.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/Gate.h"
#include "support/QtPrinters.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Object names of 40 and 64 hex digits, the lengths git uses for SHA-1 and SHA-256 repositories. A
// hash reader that assumes 40 digits fails on the second.
const QString head40 = u"0123456789abcdef0123456789abcdef01234567"_s;
const QString head64 = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;
// The scripted answers are keyed by the whole argument list, so this has to match the service's
// status call word for word. With -z each record ends in a NUL and paths are not quoted.
const QStringList statusArgs{u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s};
const QStringList revParseArgs{u"rev-parse"_s, u"HEAD"_s};
const QStringList mergeArgs{u"merge"_s, u"topic"_s};
const QStringList ffMergeArgs{u"merge"_s, u"--ff-only"_s, u"topic"_s};
// Read before a command that can stop on conflicts, so earlier unmerged paths are not its own.
const QStringList unmergedIndexArgs{u"ls-files"_s, u"--unmerged"_s, u"-z"_s};
// The text ends in the refused value itself, so the rows that expect it have to pass exactly -x.
const QString optionLike = u"Invalid input: name must not begin with '-': -x"_s;

// Builds one unmerged entry of porcelain v2: the UU state, the submodule field, four modes (three
// stages and the working tree), three object names and the path. The closing NUL lets records be
// joined with + to give a status of several files.
QString unmergedRecord(const QString &path)
{
    return u"u UU N... 100644 100644 100644 100644 "_s + QString(40, u'1') + u' ' + QString(40, u'2') + u' '
        + QString(40, u'3') + u' ' + path + QChar(0);
}

// Keeps private values readable in the log for one scope, because the expected entry lines contain
// the ref and the path. The destructor sets the flag to false instead of restoring an earlier
// value, so two of these must not be nested.
struct ShowPrivateData
{
    ShowPrivateData() { Log::setShowsPrivateData(true); }
    ~ShowPrivateData() { Log::setShowsPrivateData(false); }
};

RepoEntry repoAt(const QString &path)
{
    RepoEntry repo;
    repo.path = path;
    return repo;
}

// The members are initialised in the order they are declared: fake has to stay above git, which is
// constructed from it. Sharing the pointer lets a test script the executor and read its calls
// while the service uses it.
class Fixture
{
public:
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
    RepoEntry repo = repoAt(u"/r"_s);
};

// The description of the error a future failed with, or nothing when it succeeded.
template <class T>
std::optional<QString> errorOf(QFuture<T> future)
{
    // Waiting on the future rethrows the exception stored in it. Only a LocalizedError becomes
    // text; another type leaves this function and fails the calling test.
    try {
        future.waitForFinished();
    } catch (const LocalizedError &error) {
        return error.errorDescription();
    }
    return std::nullopt;
}

QString describe(const MergeResult &result)
{
    return result.description();
}

// --- What each operation asks of git, and its entry line

using Operation = std::function<std::optional<QString>(NativeGitService &, const RepoEntry &)>;

// One operation with what it must leave behind. An empty runs list means that no command may reach
// the executor, and an empty error means that the operation must succeed.
struct CommandCase
{
    const char *label;
    Operation call;
    QList<QStringList> runs;
    QString logLine;
    std::optional<QString> error;
};

// GoogleTest finds this overload through the argument's type and shows the label when a row fails,
// instead of the bytes of the struct.
void PrintTo(const CommandCase &row, std::ostream *os)
{
    *os << row.label;
}

class MergeCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(MergeCommands, RunExactlyTheseCommands)
{
    // Has to be in place before the operation starts, since the entry line is compared with its
    // values in clear.
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    // Only the two merges read HEAD. The other rows leave this answer unused, and their own
    // commands have no script, so they count on the fake letting an unscripted command succeed.
    f.fake->answer(revParseArgs, head40 + u'\n');
    const CommandCase &row = GetParam();

    // The call blocks until its future has finished, so the recorded commands and log lines below
    // are complete when they are read.
    EXPECT_EQ(row.call(f.git, f.repo), row.error);
    EXPECT_EQ(f.fake->argumentLists(), row.runs);
    for (const auto &call : f.fake->calls()) {
        EXPECT_EQ(call.repoPath, u"/r"_s);
        EXPECT_TRUE(call.environment.empty());
    }
    // Exactly one entry line is expected even for a refused value, so the operation has to log
    // before it gives up on the name.
    EXPECT_EQ(sink.lines(u"ops"_s), QStringList{row.logLine});
    // A refused value never reaches the queue: the runner writes no line for it.
    if (row.error) {
        EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    }
}

CommandCase ran(const char *label, Operation call, QList<QStringList> runs, const QString &logLine)
{
    return CommandCase{label, std::move(call), std::move(runs), logLine, std::nullopt};
}

// A refused row expects no commands at all and the shared error text, which makes the check on the
// name come before even the read of earlier unmerged paths.
CommandCase refused(const char *label, Operation call, const QString &logLine)
{
    return CommandCase{label, std::move(call), {}, logLine, optionLike};
}

Operation mergeOf(const QString &ref)
{
    // The ref is captured by value because the lambda is kept in the test's parameter and called
    // long after this function has returned.
    return [ref](NativeGitService &git, const RepoEntry &repo) { return errorOf(git.merge(repo, ref)); };
}

Operation fastForwardOf(const QString &ref)
{
    return [ref](NativeGitService &git, const RepoEntry &repo) {
        return errorOf(git.fastForwardMerge(repo, ref));
    };
}

Operation cherryPickOf(const QString &hash)
{
    return [hash](NativeGitService &git, const RepoEntry &repo) { return errorOf(git.cherryPick(repo, hash)); };
}

Operation revertOf(const QString &hash)
{
    return [hash](NativeGitService &git, const RepoEntry &repo) { return errorOf(git.revert(repo, hash)); };
}

Operation resetOf(const QString &hash, ResetMode mode)
{
    // Both the hash and the mode are copied into the lambda, for the same reason as in mergeOf.
    return [hash, mode](NativeGitService &git, const RepoEntry &repo) {
        return errorOf(git.reset(repo, hash, mode));
    };
}

// The rows differ in what surrounds the main command. A merge runs three commands: ls-files,
// merge, rev-parse. A fast-forward leaves out ls-files, cherry-pick and revert leave out
// rev-parse, and a reset is a single command in each mode. Revert also needs --no-edit, without
// which git may open an editor for the message.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeCommands,
    testing::Values(
        ran("merge", mergeOf(u"topic"_s), {unmergedIndexArgs, mergeArgs, revParseArgs}, u"merge: topic in /r"_s),
        ran("fastForwardMerge", fastForwardOf(u"topic"_s), {ffMergeArgs, revParseArgs},
            u"fastForwardMerge: topic in /r"_s),
        ran("cherryPick", cherryPickOf(u"abc123"_s), {unmergedIndexArgs, {u"cherry-pick"_s, u"abc123"_s}},
            u"cherryPick: abc123 in /r"_s),
        ran("revert", revertOf(u"abc123"_s), {unmergedIndexArgs, {u"revert"_s, u"--no-edit"_s, u"abc123"_s}},
            u"revert: abc123 in /r"_s),
        ran("reset soft", resetOf(u"abc123"_s, ResetMode::soft), {{u"reset"_s, u"--soft"_s, u"abc123"_s}},
            u"reset: abc123 mode=soft in /r"_s),
        ran("reset mixed", resetOf(u"abc123"_s, ResetMode::mixed), {{u"reset"_s, u"--mixed"_s, u"abc123"_s}},
            u"reset: abc123 mode=mixed in /r"_s),
        ran("reset hard", resetOf(u"HEAD~1"_s, ResetMode::hard), {{u"reset"_s, u"--hard"_s, u"HEAD~1"_s}},
            u"reset: HEAD~1 mode=hard in /r"_s),
        ran("reset merge", resetOf(u"abc123"_s, ResetMode::merge), {{u"reset"_s, u"--merge"_s, u"abc123"_s}},
            u"reset: abc123 mode=merge in /r"_s),
        ran("reset keep", resetOf(u"abc123"_s, ResetMode::keep), {{u"reset"_s, u"--keep"_s, u"abc123"_s}},
            u"reset: abc123 mode=keep in /r"_s),
        refused("merge -x", mergeOf(u"-x"_s), u"merge: -x in /r"_s),
        refused("fastForwardMerge -x", fastForwardOf(u"-x"_s), u"fastForwardMerge: -x in /r"_s),
        refused("cherryPick -x", cherryPickOf(u"-x"_s), u"cherryPick: -x in /r"_s),
        refused("revert -x", revertOf(u"-x"_s), u"revert: -x in /r"_s),
        refused("reset -x", resetOf(u"-x"_s, ResetMode::hard), u"reset: -x mode=hard in /r"_s)));

// --- Reading a successful merge's output

struct MergeOutputCase
{
    const char *label;
    // Chooses both the method called and the argument list that is scripted, so the two cannot
    // disagree.
    bool fastForwardOnly;
    QString output;
    // What git prints for HEAD, before trimming; rows add spaces and line breaks on purpose.
    QString revParse;
    QString expected;
    // False when the output already says that nothing changed, as the result then carries no new
    // hash to look up.
    bool revParseRuns;
};

void PrintTo(const MergeOutputCase &row, std::ostream *os)
{
    *os << row.label;
}

class MergeOutput : public testing::TestWithParam<MergeOutputCase> {};

TEST_P(MergeOutput, TellsTheOutcomeByGitsExactTexts)
{
    Fixture f;
    const MergeOutputCase &row = GetParam();
    const QStringList args = row.fastForwardOnly ? ffMergeArgs : mergeArgs;
    f.fake->answer(args, row.output);
    // Rev-parse is answered even in rows where it must not run. An unwanted read of HEAD then
    // shows up as a difference in the list of commands, not as an unrelated error.
    f.fake->answer(revParseArgs, row.revParse);

    const MergeResult result = (row.fastForwardOnly ? f.git.fastForwardMerge(f.repo, u"topic"_s)
                                                    : f.git.merge(f.repo, u"topic"_s))
                                   .result();

    EXPECT_EQ(describe(result), row.expected);
    // Puts the expected commands together from the row. An up-to-date plain merge gives ls-files
    // and merge; a fast-forward-only merge that moves gives merge --ff-only and rev-parse.
    QList<QStringList> runs;
    if (!row.fastForwardOnly)
        runs.append(unmergedIndexArgs);
    runs.append(args);
    if (row.revParseRuns)
        runs.append(revParseArgs);
    EXPECT_EQ(f.fake->argumentLists(), runs);
}

const QString upToDate = MergeResult::alreadyUpToDate().description();
// The line "Fast-forward" is what tells this output from a merge commit; the hashes in the first
// line are not used for the result, which takes its hash from rev-parse.
const QString ffOutput = u"Updating 1111111..2222222\nFast-forward\n a.txt | 2 +-\n"_s;

// Text that is not recognised is read differently by the two methods. After a plain merge "Already
// up-to-date." counts as a merge commit, but with --ff-only it counts as a fast-forward, because
// git creates no merge commit in that mode. The long-hash row wraps 64 digits in two spaces and
// two line breaks and expects the bare hash back.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeOutput,
    testing::Values(
        MergeOutputCase{"up to date wins over fast-forward", false,
                        u"Fast-forward\nAlready up to date.\n"_s, head40, upToDate, false},
        MergeOutputCase{"fast-forward", false, ffOutput, head40 + u"\n"_s,
                        MergeResult::fastForward(head40).description(), true},
        MergeOutputCase{"merge commit, long hash trimmed", false,
                        u"Merge made by the 'ort' strategy.\n c.txt | 1 +\n"_s, u"  "_s + head64 + u"\n\n"_s,
                        MergeResult::merged(head64).description(), true},
        // Other spellings of the same news are not git's current text: HEAD is read again.
        MergeOutputCase{"hyphenated up to date", false, u"Already up-to-date.\n"_s, head40,
                        MergeResult::merged(head40).description(), true},
        MergeOutputCase{"other letter case", false, u"already up to date\nfast-forward\n"_s, head40,
                        MergeResult::merged(head40).description(), true},
        MergeOutputCase{"ff-only up to date", true, u"Already up to date.\n"_s, head40, upToDate, false},
        MergeOutputCase{"ff-only moves forward", true, ffOutput, head40 + u"\n"_s,
                        MergeResult::fastForward(head40).description(), true},
        MergeOutputCase{"ff-only says nothing known", true, u"Already up-to-date.\n"_s, head40,
                        MergeResult::fastForward(head40).description(), true}));

// --- Failures: explained by unmerged paths, or passed on

enum class Fails { mergeCommand, revParse };
// What the status read after the failure finds: two conflicting files, a clean answer, or an error
// of its own.
enum class Status { twoUnmerged, none, fails };

struct MergeFailureCase
{
    const char *label;
    // Which command breaks: the merge itself, or the read of HEAD after a merge that reported
    // success.
    Fails where;
    Status status;
    // The description of the outcome: the conflict's paths, or the error.
    QString expected;
};

void PrintTo(const MergeFailureCase &row, std::ostream *os)
{
    *os << row.label;
}

class MergeFailure : public testing::TestWithParam<MergeFailureCase> {};

TEST_P(MergeFailure, IsAConflictOnlyWhenUnmergedPathsRemain)
{
    Fixture f;
    const MergeFailureCase &row = GetParam();
    if (row.where == Fails::mergeCommand) {
        f.fake->fail(mergeArgs, GitServiceError::commandFailed(u"merge"_s, u"error: refused\n"_s));
    } else {
        // The merge has to succeed here, otherwise the service would never get as far as the
        // failing rev-parse.
        f.fake->answer(mergeArgs, u"Merge made by the 'ort' strategy.\n"_s);
        f.fake->fail(revParseArgs, GitServiceError::commandFailed(u"rev-parse"_s, u"fatal: bad HEAD\n"_s));
    }
    switch (row.status) {
    case Status::twoUnmerged:
        f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s) + unmergedRecord(u"b.txt"_s));
        break;
    case Status::none:
        f.fake->answer(statusArgs, QString());
        break;
    case Status::fails:
        // This second error must not replace the first: the row that uses it still expects the
        // merge's message.
        f.fake->fail(statusArgs, GitServiceError::commandFailed(u"status"_s, u"fatal: index\n"_s));
        break;
    }

    // Both endings are folded into one string, so a row needs a single expected value. A conflict
    // gives each path followed by a space, as in "a.txt b.txt ", and an error gives its
    // description.
    QString outcome;
    try {
        const MergeResult result = f.git.merge(f.repo, u"topic"_s).result();
        // The pointer is null when the result holds another alternative, and the assertion then
        // ends the test before the files are read.
        const auto *conflict = std::get_if<MergeResult::Conflict>(&result);
        ASSERT_NE(conflict, nullptr) << describe(result).toStdString();
        for (const ConflictEntry &entry : conflict->files)
            outcome += entry.path + u' ';
    } catch (const GitServiceError &error) {
        outcome = error.errorDescription();
    }
    EXPECT_EQ(outcome, row.expected);
    // Status has to come last in each row, which shows that the service looked for conflicts
    // before it settled on an outcome.
    EXPECT_EQ(f.fake->argumentLists().last(), statusArgs);
}

// The same failure gives different outcomes depending on status alone: with two unmerged files it
// is a conflict, with none or with a failing status it stays the first error. The rev-parse rows
// apply the same rule to a failure that comes after the merge command.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeFailure,
    testing::Values(
        MergeFailureCase{"merge stops with two paths", Fails::mergeCommand, Status::twoUnmerged, u"a.txt b.txt "_s},
        MergeFailureCase{"merge refused, nothing unmerged", Fails::mergeCommand, Status::none,
                         u"git merge failed: error: refused\n"_s},
        MergeFailureCase{"merge refused, status fails too", Fails::mergeCommand, Status::fails,
                         u"git merge failed: error: refused\n"_s},
        MergeFailureCase{"rev-parse fails with paths unmerged", Fails::revParse, Status::twoUnmerged,
                         u"a.txt b.txt "_s},
        MergeFailureCase{"rev-parse fails, nothing unmerged", Fails::revParse, Status::none,
                         u"git rev-parse failed: fatal: bad HEAD\n"_s}));

// When git cannot be started there is nothing to ask it, so the launch error has to come out with
// its own type and not as a conflict.
TEST(MergeFailure, ALaunchFailurePassesOnWithoutReadingStatus)
{
    // The operations return futures of different result types. Converting each to QFuture<void>
    // lets one list hold them while still passing on the exception.
    const QList<std::pair<const char *, std::function<QFuture<void>(Fixture &)>>> operations{
        {"merge", [](Fixture &f) { return QFuture<void>(f.git.merge(f.repo, u"topic"_s)); }},
        {"cherryPick", [](Fixture &f) { return QFuture<void>(f.git.cherryPick(f.repo, u"abc"_s)); }},
        {"revert", [](Fixture &f) { return QFuture<void>(f.git.revert(f.repo, u"abc"_s)); }}};
    for (const auto &[label, start] : operations) {
        SCOPED_TRACE(label);
        Fixture f;
        f.fake->setDefaultFailure(ProcessLaunchError(u"No such file or directory"_s));
        // Status is scripted with a conflict although it must not be read: if the service did read
        // it, the launch error would be hidden and the next check would fail.
        f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));
        EXPECT_THROW(start(f).waitForFinished(), ProcessLaunchError);
        // The read of earlier unmerged paths fails too and counts as none; no status follows.
        ASSERT_EQ(f.fake->argumentLists().size(), 2);
        EXPECT_EQ(f.fake->argumentLists().first(), unmergedIndexArgs);
        EXPECT_NE(f.fake->argumentLists().last(), statusArgs);
    }
}

TEST(MergeFailure, FastForwardFailureIsTheRefusalAndReadsNoStatus)
{
    Fixture f;
    f.fake->fail(ffMergeArgs, GitServiceError::commandFailed(u"merge"_s, u"fatal: Not possible to fast-forward, aborting.\n"_s));
    // An unmerged path is on offer here too, so a service that asked for status after a refused
    // fast-forward would report a conflict instead of git's refusal.
    f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));

    EXPECT_EQ(errorOf(f.git.fastForwardMerge(f.repo, u"topic"_s)),
              u"git merge failed: fatal: Not possible to fast-forward, aborting.\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{ffMergeArgs});

    // A failing rev-parse after the fast-forward is thrown as it is.
    Fixture g;
    // The fast-forward succeeds this time, so the error can only come from reading HEAD. A second
    // fixture keeps its commands apart from those of the first.
    g.fake->answer(ffMergeArgs, ffOutput);
    g.fake->fail(revParseArgs, GitServiceError::commandFailed(u"rev-parse"_s, u"fatal: x\n"_s));
    g.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));
    EXPECT_EQ(errorOf(g.git.fastForwardMerge(g.repo, u"topic"_s)), u"git rev-parse failed: fatal: x\n"_s);
    EXPECT_EQ(g.fake->argumentLists(), (QList<QStringList>{ffMergeArgs, revParseArgs}));
}

// --- Cherry-pick and revert

struct StoppableCase
{
    const char *label;
    // The exact arguments; the first one is also the name that appears in the error, as in "git
    // cherry-pick failed: ...".
    QStringList args;
    std::function<QFuture<OperationResult>(Fixture &)> start;
};

void PrintTo(const StoppableCase &row, std::ostream *os)
{
    *os << row.label;
}

class StoppableCommand : public testing::TestWithParam<StoppableCase> {};

// Runs three endings of the same command: success, a stop on conflicts, and a plain failure. Each
// block has its own fixture, so scripts and recorded commands do not carry over.
TEST_P(StoppableCommand, SucceedsWithoutAHashOrStopsWithTheUnmergedPaths)
{
    const StoppableCase &row = GetParam();
    {
        Fixture f;
        // The output names a short hash, yet the result must leave commitHash empty: it is neither
        // parsed from this text nor looked up with rev-parse.
        f.fake->answer(row.args, u"[main 1234567] Picked\n"_s);
        const OperationResult result = row.start(f).result();
        const auto *success = std::get_if<OperationResult::Success>(&result);
        ASSERT_NE(success, nullptr);
        EXPECT_EQ(success->commitHash, std::nullopt);
        EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, row.args}));
    }
    {
        Fixture f;
        f.fake->fail(row.args, GitServiceError::commandFailed(row.args.first(), u"error: could not apply\n"_s));
        f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));
        const OperationResult result = row.start(f).result();
        const auto *conflict = std::get_if<OperationResult::Conflict>(&result);
        ASSERT_NE(conflict, nullptr);
        ASSERT_EQ(conflict->files.size(), 1);
        EXPECT_EQ(conflict->files.first().path, u"a.txt"_s);
        EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, row.args, statusArgs}));
    }
    {
        Fixture f;
        f.fake->fail(row.args, GitServiceError::commandFailed(row.args.first(), u"error: is a merge\n"_s));
        // Empty status output means no unmerged paths, so the command's own error has to be thrown
        // instead of returning a conflict without files.
        f.fake->answer(statusArgs, QString());
        EXPECT_EQ(errorOf(row.start(f)), u"git "_s + row.args.first() + u" failed: error: is a merge\n"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoppableCommand,
    testing::Values(StoppableCase{"cherryPick",
                                  {u"cherry-pick"_s, u"abc"_s},
                                  [](Fixture &f) { return f.git.cherryPick(f.repo, u"abc"_s); }},
                    StoppableCase{"revert",
                                  {u"revert"_s, u"--no-edit"_s, u"abc"_s},
                                  [](Fixture &f) { return f.git.revert(f.repo, u"abc"_s); }}));

// Reset does not take part in the conflict check. Status offers an unmerged path, but the single
// recorded command shows that it is not consulted.
TEST(Reset, AFailureIsResetsOwnError)
{
    Fixture f;
    const QStringList args{u"reset"_s, u"--hard"_s, u"nope"_s};
    f.fake->fail(args, GitServiceError::commandFailed(u"reset"_s, u"fatal: ambiguous argument 'nope'\n"_s));
    f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));
    EXPECT_EQ(errorOf(f.git.reset(f.repo, u"nope"_s, ResetMode::hard)),
              u"git reset failed: fatal: ambiguous argument 'nope'\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{args});
}

// --- The conflict read belongs to the merge's own turn

TEST(MergeQueue, ALaterOperationStartsOnlyAfterTheConflictRead)
{
    Fixture f;
    Gate mergeRuns;
    Gate releaseMerge;
    // Holds the merge inside its command: the callback reports that the merge has begun and then
    // blocks until the test lets it go. Other commands pass straight through.
    f.fake->setOnCall([&](const FakeGitExecutor::Call &call) {
        if (call.args == mergeArgs) {
            mergeRuns.open();
            releaseMerge.wait();
        }
    });
    f.fake->fail(mergeArgs, GitServiceError::commandFailed(u"merge"_s, u"CONFLICT\n"_s));
    f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));

    QFuture<MergeResult> merge = f.git.merge(f.repo, u"topic"_s);
    // Without this wait the reset could be requested before the merge command had begun, and the
    // test would not show what happens to an operation that arrives midway.
    ASSERT_TRUE(mergeRuns.waitOpened());
    QFuture<void> reset = f.git.reset(f.repo, u"HEAD"_s, ResetMode::merge);
    releaseMerge.open();
    // The reset is queued behind the merge, so once it has finished the merge and its status read
    // are done as well.
    reset.waitForFinished();

    EXPECT_TRUE(std::holds_alternative<MergeResult::Conflict>(merge.result()));
    // Status has to sit between merge and reset. A reset --merge that ran first would clear the
    // unmerged entries, and the merge would then be reported as a plain failure.
    EXPECT_EQ(f.fake->argumentLists(),
              (QList<QStringList>{unmergedIndexArgs, mergeArgs, statusArgs, {u"reset"_s, u"--merge"_s, u"HEAD"_s}}));
}

} // namespace
