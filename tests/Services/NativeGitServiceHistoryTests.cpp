/*
 * Checks which git commands the service runs, in what order, and what it makes of the answers,
 * with a fake executor in place of git. A commit is three steps: read the signing setting, commit
 * with the message on standard input, and read the new commit back. A graph load runs the log
 * beside a read of the remote names, which are then stored per repository and decide whether a ref
 * counts as remote. Gates hold single steps to show how calls queue, overlap, and carry on after
 * the service is destroyed.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Parsing/CommitParser.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/Gate.h"
#include "support/LogRecords.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;
using GitOutputParser::commitLogFormat;
using GitOutputParser::graphLogFormat;

namespace {

const QString hashA = u"0123456789abcdef0123456789abcdef01234567"_s;
const QString hashB = u"89abcdef0123456789abcdef0123456789abcdef"_s;
// These lists both script the fake and pick out calls in hooks, so they must equal the service's
// arguments exactly. The read-back uses the parser's own format constant and so follows any change
// to it.
const QStringList signingArgs{u"config"_s, u"commit.gpgsign"_s};
const QStringList readBackArgs{u"log"_s, u"-1"_s, commitLogFormat};
const QStringList remoteArgs{u"remote"_s};

// Turns private texts on for one scope. The destructor also runs when an assertion leaves the test
// early, so the setting does not leak into later tests. It sets false and does not restore an
// earlier value, so these objects should not be nested.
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

// One commit as "log" prints it in the commit log format.
QString historyRecord(const QString &hash, const QString &subject)
{
    // The fields must keep the number and order that the commit parser expects: a missing or moved
    // one would shift those after it. The third is the parent, so each record made here has hashB
    // as its only parent.
    const QStringList fields{hash,       hash.left(7),       hashB,     u"Ann"_s, u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s,      u"Ann"_s,  u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s,      subject,   QString(),
                             u"HEAD -> main"_s,              u"N"_s,    QString()};
    return logRecord(fields);
}

// One commit as the graph log prints it.
QString graphRecord(const QString &hash, const QString &decorations)
{
    // The graph's record is shorter than the history's. Its third field, the parents, is empty, so
    // each commit made here is a root; the decorations come last.
    const QStringList fields{hash,      hash.left(7), QString(), u"Ann"_s, u"ann@x"_s,
                             u"2024-05-01T12:00:00Z"_s, u"s"_s,    QString(), decorations};
    return logRecord(fields);
}

QStringList graphArgs(int limit)
{
    // Git applies an --exclude to the --all that follows it, so the order of these two matters:
    // the other way round, refs/stash would be listed after all.
    return {u"log"_s, u"--exclude=refs/stash"_s, u"--all"_s, u"--decorate=full"_s, u"-n"_s, QString::number(limit),
            graphLogFormat};
}

// Each call as its first argument and repository, sorted: the remote names are read beside the
// log, so the two may reach git in either order.
QStringList runsOf(const FakeGitExecutor &fake)
{
    // A log in "/a" becomes "log /a". Repeats are kept, so the list also shows how often each
    // command ran.
    QStringList runs;
    for (const auto &call : fake.calls())
        runs.append(call.args.first() + u' ' + call.repoPath);
    runs.sort();
    return runs;
}

QList<QStringList> sorted(QList<QStringList> lists)
{
    // Sorts by the joined arguments, only to get the same order on both sides of a comparison. The
    // list is taken by value, so the caller's copy keeps its order.
    std::sort(lists.begin(), lists.end(), [](const QStringList &a, const QStringList &b) {
        return a.join(u'\n') < b.join(u'\n');
    });
    return lists;
}

class Fixture
{
public:
    std::shared_ptr<FakeGitExecutor> fake = std::make_shared<FakeGitExecutor>();
    NativeGitService git{fake, Preferences::shared()};
};

template <class T>
GitServiceError failure(QFuture<T> future)
{
    // Only a GitServiceError is caught; anything else leaves the function and fails the test as an
    // unexpected exception. On success the failure is recorded and a filler error is returned, as
    // the function has to return something.
    try {
        future.waitForFinished();
    } catch (const GitServiceError &error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return GitServiceError::invalidInput(QString());
}

// --- Commit and amend

struct CommitCase
{
    bool amend;
    std::optional<QString> signingValue; // absent: the key is unset and "config" fails
    // The arguments of the commit itself, which runs between the signing read and the read-back.
    QStringList firstRun;
};

void PrintTo(const CommitCase &row, std::ostream *os)
{
    *os << (row.amend ? "amend" : "commit") << " with commit.gpgsign "
        << (row.signingValue ? row.signingValue->toStdString() : std::string("unset"));
}

// Ends with a line break and holds a blank line and a line that starts with a dash, so trimming or
// reflowing on the way to git would show in the comparison.
const QString message = u"Subject\n\n- body line\n"_s;

class CommitArguments : public testing::TestWithParam<CommitCase>
{
};

} // namespace

TEST_P(CommitArguments, ReadsSigningThenCommitsAndReadsBack)
{
    Fixture f;
    if (GetParam().signingValue)
        f.fake->answer(signingArgs, *GetParam().signingValue);
    else
        f.fake->fail(signingArgs, GitServiceError::commandFailed(u"config"_s, QString()));
    f.fake->answer(readBackArgs, historyRecord(hashA, u"Subject"_s));

    const RepoEntry repo = repoAt(u"/r"_s);
    const CommitEntry entry = (GetParam().amend ? f.git.amendCommit(repo, message)
                                                : f.git.commit(repo, message))
                                  .result();

    // The whole list is compared, order included: the signing read has to come first because its
    // answer decides the commit's arguments, and no further command may run.
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{signingArgs, GetParam().firstRun, readBackArgs}));
    // The message goes on standard input, byte for byte.
    EXPECT_EQ(f.fake->calls().at(1).input, message.toUtf8());
    for (const auto &call : f.fake->calls())
        EXPECT_EQ(call.repoPath, u"/r"_s);
    EXPECT_EQ(entry.hash, hashA);
    EXPECT_EQ(entry.subject, u"Subject"_s);
}

// Signing is asked for only when the setting reads "true" once it is trimmed and its case ignored:
// " TRUE\n" adds -S, while "yes", "false" and an unset key do not. The flag goes after --amend and
// before "-F -", which tells git to read the message from standard input.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommitArguments,
    testing::Values(
        CommitCase{false, std::nullopt, {u"commit"_s, u"-F"_s, u"-"_s}},
        CommitCase{false, u"false\n"_s, {u"commit"_s, u"-F"_s, u"-"_s}},
        CommitCase{false, u"yes\n"_s, {u"commit"_s, u"-F"_s, u"-"_s}},
        CommitCase{false, u" TRUE\n"_s, {u"commit"_s, u"-S"_s, u"-F"_s, u"-"_s}},
        CommitCase{true, std::nullopt, {u"commit"_s, u"--amend"_s, u"-F"_s, u"-"_s}},
        CommitCase{true, u"True"_s, {u"commit"_s, u"--amend"_s, u"-S"_s, u"-F"_s, u"-"_s}}));

TEST(NativeGitServiceCommit, ReadBackWithoutACommitIsAParseError)
{
    for (const bool amend : {false, true}) {
        Fixture f;
        // The commit succeeds but the log prints nothing, so there is no record to parse. The
        // error names the command that was run, with --amend where it applies, and says that the
        // commit exists.
        f.fake->answer(readBackArgs, QString());
        const RepoEntry repo = repoAt(u"/r"_s);
        const GitServiceError error =
            failure(amend ? f.git.amendCommit(repo, u"m"_s) : f.git.commit(repo, u"m"_s));
        EXPECT_EQ(error.kind(), GitServiceError::Kind::parseFailed);
        EXPECT_EQ(error.errorDescription(),
                  amend ? u"Failed to parse git commit --amend: commit created, but no commit returned from log -1"_s
                        : u"Failed to parse git commit: commit created, but no commit returned from log -1"_s);
    }
}

// The commit exists once git has made it: a failed read-back says so, with git's error, so that
// the caller reloads rather than commits again.
TEST(NativeGitServiceCommit, AFailedReadBackSaysTheCommitWasCreated)
{
    // The last row is a launch failure and not an error from git, yet it must reach the caller as
    // the same kind, commandFailed, with its own text after the fixed prefix.
    const std::vector<std::pair<std::exception_ptr, QString>> rows{
        {std::make_exception_ptr(GitServiceError::commandFailed(u"log"_s, u"fatal: bad object HEAD\n"_s, 128)),
         u"git log failed: commit created, but reading it back failed: fatal: bad object HEAD\n"_s},
        {std::make_exception_ptr(GitServiceError::commandFailed(u"log"_s, u"killed by signal 9"_s)),
         u"git log failed: commit created, but reading it back failed: killed by signal 9"_s},
        {std::make_exception_ptr(ProcessLaunchError(u"No such file or directory"_s)),
         u"git log failed: commit created, but reading it back failed: "_s
             + ProcessLaunchError(u"No such file or directory"_s).errorDescription()}};
    for (const auto &[readBackError, description] : rows) {
        for (const bool amend : {false, true}) {
            Fixture f;
            // Throws for the read-back alone, so the signing read and the commit before it go
            // through.
            f.fake->setOnCall([readBackError](const FakeGitExecutor::Call &call) {
                if (call.args == readBackArgs)
                    std::rethrow_exception(readBackError);
            });
            const RepoEntry repo = repoAt(u"/r"_s);
            const GitServiceError error =
                failure(amend ? f.git.amendCommit(repo, u"m"_s) : f.git.commit(repo, u"m"_s));
            EXPECT_EQ(error.kind(), GitServiceError::Kind::commandFailed);
            EXPECT_EQ(error.errorDescription(), description);
            // Three runs mean that the failed read-back was not tried again and, above all, that
            // the commit was not made twice.
            EXPECT_EQ(f.fake->argumentLists().size(), 3);
        }
    }
}

TEST(NativeGitServiceCommit, AFailedCommitIsNotReadBack)
{
    RecordingLogSink sink;
    Fixture f;
    const QStringList commitArgs{u"commit"_s, u"-F"_s, u"-"_s};
    f.fake->fail(commitArgs, GitServiceError::commandFailed(
                                 u"commit"_s, u"Aborting commit due to empty commit message.\n"_s));

    const GitServiceError error = failure(f.git.commit(repoAt(u"/r"_s), QString()));

    EXPECT_EQ(error.errorDescription(),
              u"git commit failed: Aborting commit due to empty commit message.\n"_s);
    // The empty message was still handed to git, which refused it. The list ends with the commit,
    // so no read-back follows that could return the previous HEAD as if it were new.
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{signingArgs, commitArgs}));
    // Only the entry line: the runner's end line reports the failure.
    EXPECT_EQ(sink.lines(u"staging"_s), (QStringList{u"commit: <private> in <private>"_s}));
}

TEST(NativeGitServiceCommit, LogsTheMessageAndPathAsPrivateTexts)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    f.fake->answer(readBackArgs, historyRecord(hashA, u"s"_s));
    f.git.commit(repoAt(u"/r"_s), u"fix it"_s).waitForFinished();
    f.git.amendCommit(repoAt(u"/r"_s), u"fix it again"_s).waitForFinished();
    EXPECT_EQ(sink.lines(u"staging"_s, Log::Level::debug),
              (QStringList{u"commit: fix it in /r"_s, u"amendCommit: fix it again in /r"_s}));
}

// The commit takes its place in the queue when it is called, signing read included: a stage
// called while the read is still running waits for the commit and its read-back.
TEST(NativeGitServiceCommit, TakesItsTurnWhenCalled)
{
    for (const bool amend : {false, true}) {
        SCOPED_TRACE(amend ? "amend" : "commit");
        Fixture f;
        // Shared pointers let the hook keep the gate it opens alive for as long as the executor
        // holds the hook.
        auto reached = std::make_shared<Gate>();
        auto release = std::make_shared<Gate>();
        f.fake->setOnCall([reached, waiter = release->waiter()](const FakeGitExecutor::Call &call) {
            // Holds the very first step, so the commit proper has not run when the stage is
            // called. That is the moment at which a stage could get in ahead of it.
            if (call.args == signingArgs) {
                reached->open();
                waiter.wait();
            }
        });
        f.fake->answer(readBackArgs, historyRecord(hashA, u"s"_s));

        const RepoEntry repo = repoAt(u"/r"_s);
        QFuture<CommitEntry> commit = amend ? f.git.amendCommit(repo, u"m"_s) : f.git.commit(repo, u"m"_s);
        ASSERT_TRUE(reached->waitOpened());
        QFuture<void> stage = f.git.stage(repo, u"b.txt"_s);
        release->open();
        // The stage was queued last, so once it has settled the commit and its read-back are over
        // too.
        ASSERT_TRUE(settles(stage));
        EXPECT_EQ(commit.result().hash, hashA);

        const QStringList commitArgs = amend ? QStringList{u"commit"_s, u"--amend"_s, u"-F"_s, u"-"_s}
                                             : QStringList{u"commit"_s, u"-F"_s, u"-"_s};
        // The add must come fourth. A queue that covered only the commit command would let it in
        // directly after the signing read, and the file would end up in the commit.
        EXPECT_EQ(f.fake->argumentLists(),
                  (QList<QStringList>{signingArgs, commitArgs, readBackArgs,
                                      {u"add"_s, u"--"_s, u"b.txt"_s}}));
    }
}

// --- History

TEST(NativeGitServiceHistory, RunsLogWithTheLimitAndParses)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const QStringList args{u"log"_s, u"-n"_s, u"50"_s, commitLogFormat};
    // Two records back to back, as the log prints them; they must come out as two entries in the
    // same order.
    f.fake->answer(args, historyRecord(hashA, u"one"_s) + historyRecord(hashB, u"two"_s));

    const QList<CommitEntry> entries = f.git.commitHistory(repoAt(u"/r"_s), 50).result();

    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{args});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].subject, u"one"_s);
    EXPECT_EQ(entries[1].subject, u"two"_s);
    EXPECT_EQ(sink.lines(u"staging"_s), QStringList{u"commitHistory: limit=50 in /r"_s});
}

// --- Graph

TEST(NativeGitServiceGraph, ReadsRemoteNamesOncePerRepository)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    // Answers go out in turn: "/a" reads first, then "/b".
    f.fake->answer(remoteArgs, u"origin\n"_s);
    // "/b" answers with no remotes, which is a valid result and must be stored as an empty set,
    // not treated as still unknown.
    f.fake->answer(remoteArgs, QString());
    f.fake->answer(graphArgs(100), graphRecord(hashA, u"origin/main"_s));

    const QList<GraphCommit> a = f.git.commitGraph(repoAt(u"/a"_s), 100).result();
    const QList<GraphCommit> b = f.git.commitGraph(repoAt(u"/b"_s), 100).result();
    const QList<GraphCommit> aAgain = f.git.commitGraph(repoAt(u"/a"_s), 100).result();
    const QList<GraphCommit> bAgain = f.git.commitGraph(repoAt(u"/b"_s), 100).result();

    // The same decoration, "origin/main", is classified in two ways: where "origin" is a known
    // remote it is a remote branch, and where no remote is known it is a local branch with a slash
    // in its name.
    const GraphRef remote{u"origin/main"_s, GraphRefType::remoteBranch, false};
    const GraphRef local{u"origin/main"_s, GraphRefType::localBranch, false};
    EXPECT_EQ(a.value(0).refs, QList<GraphRef>{remote});
    EXPECT_EQ(b.value(0).refs, QList<GraphRef>{local});
    EXPECT_EQ(aAgain.value(0).refs, QList<GraphRef>{remote});
    EXPECT_EQ(bAgain.value(0).refs, QList<GraphRef>{local});

    // Four loads give four logs but only two remote reads. The single "remote /b" shows that an
    // empty set of names is remembered as well.
    EXPECT_EQ(runsOf(*f.fake), (QStringList{u"log /a"_s, u"log /a"_s, u"log /b"_s, u"log /b"_s,
                                            u"remote /a"_s, u"remote /b"_s}));
    EXPECT_TRUE(f.fake->argumentLists().contains(graphArgs(100)));
    EXPECT_EQ(f.git.cachedRemoteNames(u"/a"_s), std::optional(QSet<QString>{u"origin"_s}));
    EXPECT_EQ(f.git.cachedRemoteNames(u"/b"_s), std::optional(QSet<QString>{}));
    EXPECT_EQ(sink.lines(u"staging"_s).value(0), u"commitGraph: limit=100 in /a"_s);
}

TEST(NativeGitServiceGraph, CleansTheRemoteNames)
{
    Fixture f;
    f.fake->answer(remoteArgs, u"  origin\t\r\n\n \nup stream \u00A0\n"_s);
    f.fake->answer(graphArgs(5), graphRecord(hashA, QString()));
    f.git.commitGraph(repoAt(u"/r"_s), 5).waitForFinished();
    EXPECT_EQ(f.git.cachedRemoteNames(u"/r"_s),
              std::optional(QSet<QString>{u"origin"_s, u"up stream"_s}));
}

TEST(NativeGitServiceGraph, AFailedRemoteReadFailsTheLoadAndStoresNothing)
{
    Fixture f;
    // Replies to the same arguments are used in turn, so the first read fails and the second one
    // succeeds.
    f.fake->fail(remoteArgs, GitServiceError::commandFailed(u"remote"_s, u"fatal: not a git repository\n"_s));
    f.fake->answer(remoteArgs, u"origin\n"_s);
    f.fake->answer(graphArgs(10), graphRecord(hashA, u"origin/main"_s));

    const GitServiceError error = failure(f.git.commitGraph(repoAt(u"/r"_s), 10));
    EXPECT_EQ(error.errorDescription(), u"git remote failed: fatal: not a git repository\n"_s);
    // Must be nullopt and not an empty set. An empty set would count as already read, and
    // origin/main would be taken for a local branch on the next load.
    EXPECT_FALSE(f.git.cachedRemoteNames(u"/r"_s).has_value());

    // The next load tries again.
    f.fake->clearCalls();
    const QList<GraphCommit> commits = f.git.commitGraph(repoAt(u"/r"_s), 10).result();
    // Compared in sorted order, as the two commands run side by side and may be recorded either
    // way round.
    EXPECT_EQ(sorted(f.fake->argumentLists()), sorted({remoteArgs, graphArgs(10)}));
    EXPECT_EQ(commits.value(0).refs.value(0).type, GraphRefType::remoteBranch);
    EXPECT_EQ(f.git.cachedRemoteNames(u"/r"_s), std::optional(QSet<QString>{u"origin"_s}));
}

// Both fail: the names' error is the one given, as when the log is never run.
TEST(NativeGitServiceGraph, AFailedRemoteReadIsReportedOverAFailedLog)
{
    Fixture f;
    f.fake->fail(remoteArgs, GitServiceError::commandFailed(u"remote"_s, u"fatal: bad config\n"_s));
    f.fake->fail(graphArgs(10), GitServiceError::commandFailed(u"log"_s, u"fatal: bad\n"_s));
    EXPECT_EQ(failure(f.git.commitGraph(repoAt(u"/r"_s), 10)).errorDescription(),
              u"git remote failed: fatal: bad config\n"_s);
    EXPECT_FALSE(f.git.cachedRemoteNames(u"/r"_s).has_value());
}

// The first graph of a repository waits for git's log alone: the names are read beside it.
TEST(NativeGitServiceGraph, TheLogRunsWhileTheRemoteNamesAreRead)
{
    Fixture f;
    f.fake->answer(remoteArgs, u"origin\n"_s);
    f.fake->answer(graphArgs(10), graphRecord(hashA, u"origin/main"_s));
    auto logStarted = std::make_shared<Gate>();
    // The remote read waits, for at most 10 seconds, until the log has started. If the service ran
    // the two one after the other, names first, the log could not start before those 10 seconds
    // were up. The test expects it within 5, so it would fail instead of hanging.
    f.fake->setOnCall([logStarted, started = logStarted->waiter()](const FakeGitExecutor::Call &call) {
        if (call.args == graphArgs(10))
            logStarted->open();
        else if (call.args == remoteArgs)
            started.wait_for(std::chrono::seconds(10));
    });

    const QFuture<QList<GraphCommit>> graph = f.git.commitGraph(repoAt(u"/r"_s), 10);
    EXPECT_TRUE(logStarted->waitOpened(std::chrono::seconds(5)));
    ASSERT_TRUE(settles(graph));
    // The names arrive after the log has started and are still applied to its refs, so the load
    // has to wait for both before it classifies anything.
    EXPECT_EQ(graph.result().value(0).refs.value(0).type, GraphRefType::remoteBranch);
}

TEST(NativeGitServiceGraph, AFailedLogKeepsTheStoredNames)
{
    Fixture f;
    f.fake->answer(remoteArgs, u"origin\n"_s);
    f.fake->fail(graphArgs(10), GitServiceError::commandFailed(u"log"_s, u"fatal: bad\n"_s));
    EXPECT_EQ(failure(f.git.commitGraph(repoAt(u"/r"_s), 10)).errorDescription(),
              u"git log failed: fatal: bad\n"_s);
    // The two outcomes are kept apart: names that were read successfully are stored even though
    // the load as a whole fails.
    EXPECT_EQ(f.git.cachedRemoteNames(u"/r"_s), std::optional(QSet<QString>{u"origin"_s}));
}

// Whatever times git "on the program's own query" takes the arguments from these functions: they
// are exactly what the graph's and the changes' loads run, in git's default order.
TEST(NativeGitServiceQueries, TheNamedQueriesAreTheOnesTheLoadsRun)
{
    // Two limits far apart show that the number is passed on as given and that nothing else in the
    // arguments depends on it.
    for (const int limit : {1, 2000}) {
        SCOPED_TRACE(limit);
        Fixture f;
        f.git.commitGraph(repoAt(u"/r"_s), limit).waitForFinished();
        f.git.status(repoAt(u"/r"_s)).waitForFinished();

        const QStringList graph = NativeGitService::commitGraphArguments(limit);
        const QStringList status = NativeGitService::statusArguments();
        // One graph load and one status load add up to three commands: the two named queries and
        // the read of the remote names.
        EXPECT_EQ(sorted(f.fake->argumentLists()), sorted({graph, status, remoteArgs}));
        EXPECT_EQ(graph, graphArgs(limit));
        EXPECT_FALSE(graph.contains(u"--topo-order"_s));
    }
}

TEST(NativeGitServiceGraph, ForgettingOneRepositoryReadsItsNamesAgain)
{
    Fixture f;
    f.fake->answer(remoteArgs, u"origin\n"_s);
    f.git.commitGraph(repoAt(u"/a"_s), 10).waitForFinished();
    f.git.commitGraph(repoAt(u"/b"_s), 10).waitForFinished();
    // Forgets the calls of the first loads, so the check below counts only what happens after the
    // names were dropped.
    f.fake->clearCalls();

    f.git.forgetRemoteNames(u"/a"_s);
    f.git.commitGraph(repoAt(u"/a"_s), 10).waitForFinished();
    f.git.commitGraph(repoAt(u"/b"_s), 10).waitForFinished();

    // Only "/a" reads its names again; "/b" still uses the stored ones, so forgetting works for
    // one path at a time.
    EXPECT_EQ(runsOf(*f.fake), (QStringList{u"log /a"_s, u"log /b"_s, u"remote /a"_s}));
}

// --- Operations of several steps outlive the service

namespace {

struct OutlivingCase
{
    const char *name;
    // The read that is held while the service is destroyed.
    QStringList heldArgs;
    // Starts the operation; what it returns waits for the outcome and describes it.
    std::function<std::function<QString()>(NativeGitService &)> start;
    // The result as text, so that rows whose operations return different types can share one test
    // body.
    QString outcome;
    QList<QStringList> runs;
    // The steps run one after another; else some run side by side, in either order.
    bool inOrder = true;
};

void PrintTo(const OutlivingCase &row, std::ostream *os)
{
    *os << row.name;
}

template <class T>
std::function<QString()> describedBy(QFuture<T> future, std::function<QString(const T &)> describe)
{
    // The future is captured by value and shares its state with the original, so the closure stays
    // usable after the service and the row's start function are gone. Checking settles first turns
    // an operation that never ends into "still running" instead of a blocked test.
    return [future, describe] {
        if (!settles(future))
            return u"still running"_s;
        try {
            return describe(future.result());
        } catch (const QException &) {
            return u"failed"_s;
        }
    };
}

class OutlivingTheService : public testing::TestWithParam<OutlivingCase> {};

} // namespace

// The first step is held, the service destroyed, then the step released: the later steps run on
// what they captured and the caller gets the operation's value.
TEST_P(OutlivingTheService, LaterStepsRunAndTheCallerGetsTheValue)
{
    const OutlivingCase &row = GetParam();
    auto fake = std::make_shared<FakeGitExecutor>();
    // Answers for all the rows are scripted here; each row uses only those that its operation asks
    // for.
    fake->answer(remoteArgs, u"origin\n"_s);
    fake->answer(graphArgs(10), graphRecord(hashA, u"origin/main"_s));
    fake->answer(readBackArgs, historyRecord(hashA, u"s"_s));
    auto reached = std::make_shared<Gate>();
    auto release = std::make_shared<Gate>();
    fake->setOnCall([reached, waiter = release->waiter(), held = row.heldArgs](const FakeGitExecutor::Call &call) {
        if (call.args == held) {
            reached->open();
            waiter.wait();
        }
    });

    // Held by pointer so that the test can destroy it at a chosen moment.
    auto service = std::make_unique<NativeGitService>(fake, Preferences::shared());
    const std::function<QString()> outcome = row.start(*service);
    ASSERT_TRUE(reached->waitOpened());
    // The order matters: the step is known to have started, the service goes, and only then is the
    // step released. The later steps thus begin with no service left. A destructor that waited for
    // running operations would block here.
    service.reset();
    release->open();

    // Waits for the operation to end, so it has to come before the recorded calls are read.
    EXPECT_EQ(outcome(), row.outcome);
    if (row.inOrder)
        EXPECT_EQ(fake->argumentLists(), row.runs);
    else
        EXPECT_EQ(sorted(fake->argumentLists()), sorted(row.runs));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OutlivingTheService,
    testing::Values(
        OutlivingCase{"commit", signingArgs,
                      [](NativeGitService &git) {
                          // The type is spelled out because a lambda does not let the compiler
                          // deduce the argument of a std::function parameter.
                          return describedBy<CommitEntry>(git.commit(repoAt(u"/r"_s), u"m"_s),
                                                          [](const CommitEntry &e) { return e.hash; });
                      },
                      hashA,
                      {signingArgs, {u"commit"_s, u"-F"_s, u"-"_s}, readBackArgs}},
        OutlivingCase{"amendCommit", signingArgs,
                      [](NativeGitService &git) {
                          return describedBy<CommitEntry>(git.amendCommit(repoAt(u"/r"_s), u"m"_s),
                                                          [](const CommitEntry &e) { return e.hash; });
                      },
                      hashA,
                      {signingArgs, {u"commit"_s, u"--amend"_s, u"-F"_s, u"-"_s}, readBackArgs}},
        OutlivingCase{"commitGraph", remoteArgs,
                      [](NativeGitService &git) {
                          return describedBy<QList<GraphCommit>>(
                              git.commitGraph(repoAt(u"/r"_s), 10), [](const QList<GraphCommit> &c) {
                                  // value(0) gives a default element for an empty list, so a graph
                                  // without commits or refs shows up as a wrong outcome text and
                                  // not as an access out of range.
                                  const GraphRef ref = c.value(0).refs.value(0);
                                  // Expecting "remote" shows that names read after the service was
                                  // destroyed still take part in classifying the refs.
                                  return ref.name + (ref.type == GraphRefType::remoteBranch
                                                         ? u" remote"_s
                                                         : u" local"_s);
                              });
                      },
                      u"origin/main remote"_s,
                      {remoteArgs, graphArgs(10)},
                      false}),
    [](const testing::TestParamInfo<OutlivingCase> &info) { return std::string(info.param.name); });
