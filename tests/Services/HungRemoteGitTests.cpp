/*
 * Starts git operations through NativeGitService against remotes that hang, then checks what
 * cancelling, queueing and shutting down do to them. HungRemotes gives each test a clone and a
 * script that sleeps in place of ssh or askpass, with a markers folder through which the sleepers
 * are counted, identified and killed. The usual path is to point a remote at the hanging address,
 * start an operation, wait until its sleeper is there, act, and then check futures, processes and
 * repository. Environment variables have to be set before git starts, because a child process
 * takes its environment at its start.
 */
#include "Services/NativeGitService.h"

#include "Models/OperationCancelledError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/EventLoop.h"
#include "support/PasswordRemote.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptFolder.h"
#include "support/Sleepers.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Remotes that never answer: an ssh that is started and then sleeps, and an HTTP remote that
// asks for a password while the askpass program never answers. The guards of the waits below
// only keep a broken run from hanging; the sleeping programs outlast them, and a test that fails
// kills them.

namespace {

// Tells a plain cancellation from a failure. Qt marks a future that holds an exception as
// cancelled too, so isCanceled() alone is not enough: waitForFinished() rethrows a stored
// exception, and that case gives false. The caller should wait for the future to finish first, as
// this call blocks on a cancelled one that is still running.
bool cancelled(QFuture<void> future)
{
    if (!future.isCanceled())
        return false;
    try {
        future.waitForFinished();
    } catch (...) {
        return false;
    }
    return true;
}

enum class Remote { ssh, askingForPassword };

struct HangCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    std::string name;
    Remote remote;
    // One signature serves all the operations: the fetch, pull and push rows ignore the last two
    // arguments, and the clone rows ignore the repository. Results are dropped by converting to
    // QFuture<void>, which still shares its state with the original, so cancelling it cancels the
    // operation.
    std::function<QFuture<void>(NativeGitService &, const TempRepo &mine, const QString &url,
                                const QString &cloneDestination)>
        start;
};

void PrintTo(const HangCase &row, std::ostream *os)
{
    *os << row.name;
}

// Derives from testing::Test and takes no parameter, so the TEST_F tests and the parameterized
// fixtures below can share the same setup.
class HungRemotes : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, though TearDown still does.
        ASSERT_TRUE(markers.isValid());
        ASSERT_TRUE(destinations.isValid());
        TempRepo seed;
        seed.write(u"base.txt"_s, "base\n");
        seed.commitAll(u"base"_s);
        // The seed repository exists only to give upstream one commit on main; after the clone
        // below, upstream and mine agree on it.
        seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
        mine.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
        scripts.write(u"sleeper"_s, sleeperBody(markers.path()));
    }

    // Runs after a failed ASSERT as well, and before the members are destroyed, so the markers
    // folder is still there to find the sleepers by.
    void TearDown() override { killSleepers(markers.path()); }

    QTemporaryDir markers;
    QTemporaryDir destinations;
    ScriptFolder scripts;
    // Bare, because git refuses a push to the branch that is checked out in a repository with a
    // work tree.
    TempRepo upstream{TempRepo::Init::bare};
    // Left without a repository, since SetUp clones into this folder and git clones only into an
    // empty one.
    TempRepo mine{TempRepo::Init::none};
};

class HungRemote : public HungRemotes, public testing::WithParamInterface<HangCase> {};

} // namespace

TEST_P(HungRemote, CancellingEndsGitAndItsChildrenAndTheRepositoryWorksAgain)
{
    const HangCase &row = GetParam();
    // A proxy of the machine's must not stand between git and the local server.
    const ScopedEnvironmentVariable noProxy("no_proxy", "*");
    const ScopedEnvironmentVariable noProxyUpper("NO_PROXY", "*");
    // Set for the password cases too, where the address is HTTP and git has no use for ssh.
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    PasswordRemote passwordRemote;
    // Stays empty in the ssh cases; only the password cases hand the sleeper to the executor as
    // the askpass program.
    std::optional<QString> askpass;
    // The host is never looked up: git hands it to the ssh command, which here is the sleeper. The
    // .invalid domain is reserved and would not resolve in any case.
    QString url = u"ssh://hung.invalid/r.git"_s;
    if (row.remote == Remote::askingForPassword) {
        ASSERT_NE(passwordRemote.port(), 0);
        askpass = scripts.path(u"sleeper"_s);
        url = u"http://127.0.0.1:%1/r.git"_s.arg(passwordRemote.port());
    }
    // Only now does origin start to hang; SetUp needed the real upstream for its clone. The clone
    // rows use the url directly and do not depend on this.
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, url});
    NativeGitService git{std::make_shared<SubprocessExecutor>(askpass, Preferences::shared()),
                         Preferences::shared()};
    // Named but not created, so that anything found there at the end was left by the cancelled
    // clone.
    const QString cloneDestination = destinations.path() + u"/clone"_s;

    QFuture<void> running = row.start(git, mine, url, cloneDestination);
    // Cancelling before the sleeper is up could stop the operation before git had any child, and
    // the test would then prove nothing about ending one.
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) > 0; }, 30s));
    // Noted before the cancel, so that the check below follows exactly these processes.
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());

    running.cancel();
    // cancel() is only a request and sets isCanceled() at once, so the wait is for isFinished(),
    // which comes when the operation has really ended.
    ASSERT_TRUE(serveEventsUntil([&] { return running.isFinished(); }, 30s));
    EXPECT_TRUE(cancelled(running));
    // The processes get a wait of their own; the test does not demand that they are gone at the
    // very moment the future finishes.
    EXPECT_TRUE(serveEventsUntil([&] {
        return std::none_of(sleepers.begin(), sleepers.end(), processAlive);
    }, 30s));
    // A status of the same repository has to get its turn, which shows that the cancelled
    // operation no longer blocks it.
    EXPECT_NO_THROW(waitForResult(git.status(mine.entry()), 30s));
    EXPECT_FALSE(QFileInfo::exists(cloneDestination));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, HungRemote,
    testing::Values(
        HangCase{"fetch", Remote::ssh,
                 [](NativeGitService &git, const TempRepo &mine, const QString &, const QString &) {
                     return git.fetch(mine.entry(), u"origin"_s, false);
                 }},
        HangCase{"pull", Remote::ssh,
                 [](NativeGitService &git, const TempRepo &mine, const QString &, const QString &) {
                     return QFuture<void>(git.pull(mine.entry(), u"origin"_s, PullStrategy::merge));
                 }},
        HangCase{"push", Remote::ssh,
                 [](NativeGitService &git, const TempRepo &mine, const QString &, const QString &) {
                     // Puts main one commit ahead of upstream, so that there is something to push.
                     mine.write(u"new.txt"_s, "new\n");
                     mine.commitAll(u"new"_s);
                     return git.push(mine.entry(), u"origin"_s);
                 }},
        HangCase{"forcePush", Remote::ssh,
                 [](NativeGitService &git, const TempRepo &mine, const QString &, const QString &) {
                     return git.forcePush(mine.entry(), u"origin"_s);
                 }},
        HangCase{"clone", Remote::ssh,
                 [](NativeGitService &git, const TempRepo &, const QString &url, const QString &destination) {
                     return QFuture<void>(git.cloneRepository(url, destination));
                 }},
        HangCase{"fetchAskingForAPassword", Remote::askingForPassword,
                 [](NativeGitService &git, const TempRepo &mine, const QString &, const QString &) {
                     return git.fetch(mine.entry(), u"origin"_s, false);
                 }},
        HangCase{"cloneAskingForAPassword", Remote::askingForPassword,
                 [](NativeGitService &git, const TempRepo &, const QString &url, const QString &destination) {
                     return QFuture<void>(git.cloneRepository(url, destination));
                 }}),
    [](const testing::TestParamInfo<HangCase> &info) { return info.param.name; });

// Operations queued behind a hung pull: a cancelled one never runs, the others run once the pull
// is cancelled.
TEST_F(HungRemotes, ACancelledWaitingOperationIsSkippedAndTheRestRun)
{
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    const QString before = mine.head();

    // A staged change gives the commit below something to record: if it ran in spite of being
    // cancelled, HEAD would move and the last check would fail.
    mine.write(u"base.txt"_s, "staged\n");
    mine.git({u"add"_s, u"base.txt"_s});
    // A pull holds the repository's queue while it waits for the remote.
    QFuture<MergeResult> hung = git.pull(mine.entry(), u"origin"_s, PullStrategy::merge);
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) > 0; }, 30s));
    QFuture<CommitEntry> skipped = git.commit(mine.entry(), u"never"_s);
    QFuture<StatusResult> status = git.status(mine.entry());
    // The order matters. The commit is cancelled while the pull still holds the queue; with the
    // pull cancelled first, the commit could start before its own cancel arrives.
    skipped.cancel();
    hung.cancel();

    EXPECT_NO_THROW(waitForResult(status, 30s));
    EXPECT_TRUE(skipped.isCanceled());
    EXPECT_EQ(mine.head(), before);
}

// Every thread of the git pool may wait on a git that never ends; a status of one more
// repository still runs.
TEST_F(HungRemotes, HungRepositoriesNeverStarveAnother)
{
    constexpr int hungCount = 64;
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    // Keeps the repositories beyond the loop, as each would otherwise be destroyed at the end of
    // its pass with its fetch still running. One repository per fetch also keeps the fetches from
    // queueing behind each other.
    std::vector<std::unique_ptr<TempRepo>> hungRepos;
    std::vector<QFuture<void>> fetches;
    for (int i = 0; i < hungCount; ++i) {
        auto repo = std::make_unique<TempRepo>();
        repo->git({u"remote"_s, u"add"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
        fetches.push_back(git.fetch(repo->entry(), u"origin"_s, false));
        hungRepos.push_back(std::move(repo));
    }
    // Waits for all 64 sleepers, not just the first, so the status below is asked for while every
    // fetch hangs.
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == size_t(hungCount); }, 60s));

    EXPECT_NO_THROW(waitForResult(git.status(mine.entry()), 30s));

    for (QFuture<void> &fetch : fetches)
        fetch.cancel();
    // Locals are destroyed in reverse order, the repositories before the service, so the fetches
    // should have ended by then.
    EXPECT_TRUE(serveEventsUntil([&] {
        return std::all_of(fetches.begin(), fetches.end(), [](const QFuture<void> &f) { return f.isFinished(); });
    }, 60s));
}

namespace {

enum class Hanging { backgroundFetch, fetch, push };

struct BesideCase
{
    std::string name;
    std::function<QFuture<void>(NativeGitService &, const TempRepo &)> start;
    // What git shows once the work has been done.
    std::function<bool(const TempRepo &)> done;
};

struct HangingCase
{
    Hanging hanging;
    BesideCase work;
};

void PrintTo(const HangingCase &row, std::ostream *os)
{
    *os << row.work.name;
}

class BesideAHungRemote : public HungRemotes, public testing::WithParamInterface<HangingCase> {};

QFuture<void> startHanging(Hanging hanging, NativeGitService &git, const TempRepo &mine)
{
    switch (hanging) {
    case Hanging::backgroundFetch:
        return git.backgroundFetch(mine.entry(), u"origin"_s, true);
    case Hanging::fetch:
        return git.fetch(mine.entry(), u"origin"_s, true);
    case Hanging::push:
        return git.push(mine.entry(), u"origin"_s);
    }
    // Not reached for the enumerators above; a default-constructed QFuture counts as cancelled.
    return {};
}

// Turns a read into a QFuture<void> that fails when the result is not the expected one. A pool
// thread waits for the read and runs the check, and what it throws is stored in the returned
// future and comes out where that is waited for. Callers name T themselves, because it cannot be
// deduced from a lambda passed as a std::function. The lambda is mutable because waitForFinished()
// is not const.
template <class T>
QFuture<void> succeeds(QFuture<T> future, std::function<bool(const T &)> check)
{
    return QtConcurrent::run([future, check]() mutable {
        future.waitForFinished();
        if (!check(future.result()))
            throw std::runtime_error("unexpected result");
    });
}

} // namespace

// The user's reads and local work on a repository never wait for its fetch or push from a
// remote that never answers: they run while it hangs, and it goes on.
TEST_P(BesideAHungRemote, ReadsAndLocalWorkRunWhileTheRemoteHangs)
{
    const HangingCase &row = GetParam();
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    // Created at the same commit as main, so the checkout row can switch to it without the changed
    // base.txt standing in the way.
    mine.git({u"branch"_s, u"other"_s});
    // The one unstaged change that the rows work on: status and diff expect one file, while
    // stageAll, stash and discard act on it.
    mine.write(u"base.txt"_s, "changed\n");
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    QFuture<void> hanging = startHanging(row.hanging, git, mine);
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) > 0; }, 30s));
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());

    EXPECT_NO_THROW(waitForResult(row.work.start(git, mine), 30s));
    EXPECT_TRUE(row.work.done(mine));
    // Checked before the cancel below: the work must have finished beside the hanging operation,
    // not because that had ended. The sleepers must still be alive for the same reason.
    EXPECT_FALSE(hanging.isFinished());
    EXPECT_TRUE(std::all_of(sleepers.begin(), sleepers.end(), processAlive));

    hanging.cancel();
    EXPECT_TRUE(serveEventsUntil([&] { return hanging.isFinished(); }, 30s));
    EXPECT_TRUE(serveEventsUntil([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30s));
}

namespace {

// Work to run beside a hanging remote. The three reads check their result through succeeds(), so
// their second function has nothing left to ask and returns true. The others change the
// repository, and their second function reads the change back from git. Every row starts from the
// state the test prepares: one commit holding base.txt, an unstaged change to that file and a
// branch named other.
const std::vector<BesideCase> besideCases{
    {"status",
     [](NativeGitService &git, const TempRepo &mine) {
         return succeeds<StatusResult>(git.status(mine.entry()),
                                       [](const StatusResult &status) { return status.files.size() == 1; });
     },
     [](const TempRepo &) { return true; }},
    {"diff",
     [](NativeGitService &git, const TempRepo &mine) {
         return succeeds<DiffResult>(git.diff(mine.entry(), DiffContext::unstaged()),
                                     [](const DiffResult &diff) { return diff.files.size() == 1; });
     },
     [](const TempRepo &) { return true; }},
    {"commitFileChanges",
     [](NativeGitService &git, const TempRepo &mine) {
         // HEAD is the seed's commit, which wrote base.txt alone, so one changed file is expected.
         return succeeds<QList<FileChange>>(git.commitFileChanges(mine.entry(), mine.head()),
                                            [](const QList<FileChange> &files) { return files.size() == 1; });
     },
     [](const TempRepo &) { return true; }},
    {"stageAll", [](NativeGitService &git, const TempRepo &mine) { return git.stageAll(mine.entry()); },
     [](const TempRepo &mine) {
         return mine.git({u"diff"_s, u"--cached"_s, u"--name-only"_s}).trimmed() == u"base.txt"_s;
     }},
    {"commit",
     [](NativeGitService &git, const TempRepo &mine) {
         // The test leaves the change unstaged, so this row stages it first; otherwise the commit
         // would have nothing to record.
         mine.git({u"add"_s, u"base.txt"_s});
         return QFuture<void>(git.commit(mine.entry(), u"local"_s));
     },
     [](const TempRepo &mine) { return mine.git({u"log"_s, u"-1"_s, u"--format=%s"_s}).trimmed() == u"local"_s; }},
    {"stash", [](NativeGitService &git, const TempRepo &mine) { return git.stashSave(mine.entry(), u"kept"_s, false); },
     [](const TempRepo &mine) { return mine.git({u"stash"_s, u"list"_s, u"--format=%s"_s}).contains(u"kept"_s); }},
    {"checkout",
     [](NativeGitService &git, const TempRepo &mine) { return git.checkoutBranch(mine.entry(), u"other"_s); },
     [](const TempRepo &mine) { return mine.git({u"branch"_s, u"--show-current"_s}).trimmed() == u"other"_s; }},
    {"discard",
     [](NativeGitService &git, const TempRepo &mine) { return git.discardChanges(mine.entry(), u"base.txt"_s, false); },
     [](const TempRepo &mine) { return mine.git({u"status"_s, u"--porcelain"_s}).isEmpty(); }},
    {"checkoutNewBranch",
     [](NativeGitService &git, const TempRepo &mine) { return git.checkoutNewBranch(mine.entry(), u"topic"_s, u"main"_s); },
     [](const TempRepo &mine) { return mine.git({u"branch"_s, u"--show-current"_s}).trimmed() == u"topic"_s; }},
};

// Pairs each of the three hanging operations with each of the nine rows above, 27 cases in all.
// The suffix keeps the names unique, as googletest requires: status becomes statusBesideAFetch,
// for one.
std::vector<HangingCase> hangingCases()
{
    std::vector<HangingCase> rows;
    const std::pair<Hanging, const char *> hangings[] = {
        {Hanging::backgroundFetch, "BesideTheBackgroundFetch"}, {Hanging::fetch, "BesideAFetch"}, {Hanging::push, "BesideAPush"}};
    for (const auto &[hanging, suffix] : hangings) {
        // A copy on purpose, since the name is extended and the row then moved into the result
        // while besideCases stays as it is for the next round.
        for (BesideCase work : besideCases) {
            work.name += suffix;
            rows.push_back({hanging, std::move(work)});
        }
    }
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Operations, BesideAHungRemote, testing::ValuesIn(hangingCases()),
                         [](const testing::TestParamInfo<HangingCase> &info) { return info.param.work.name; });

// A pull waits for the fetch submitted before it, and stops a background fetch instead: it would
// write FETCH_HEAD and the remote-tracking refs beside it. So do the two halves of a pull as the
// window runs them: its fetch, then the merge of what it brought.
struct PullOverBackgroundCase
{
    const char *name;
    // Returns nothing and waits for the pull itself, with its expectations inside, so the pull is
    // over when the call returns.
    std::function<void(NativeGitService &, const RepoEntry &)> pull;
};

class PullOverBackground : public HungRemotes, public testing::WithParamInterface<PullOverBackgroundCase>
{
};

TEST_P(PullOverBackground, StopsTheBackgroundFetchAndRuns)
{
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    // A second remote that answers, the bare upstream on disk. The pull goes there and can succeed
    // while the background fetch hangs on origin.
    mine.git({u"remote"_s, u"add"_s, u"local"_s, upstream.path()});
    mine.git({u"config"_s, u"branch.main.remote"_s, u"local"_s});
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    QFuture<void> background = git.backgroundFetch(mine.entry(), u"origin"_s, true);
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) > 0; }, 30s));
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());

    GetParam().pull(git, mine.entry());
    // Nothing in the test cancels the background fetch, so its end has to come from the pull.
    EXPECT_TRUE(endedCancelled(background));
    EXPECT_TRUE(serveEventsUntil([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30s));
}

INSTANTIATE_TEST_SUITE_P(
    Pulls, PullOverBackground,
    testing::Values(
        PullOverBackgroundCase{"InOneCall",
                               [](NativeGitService &git, const RepoEntry &repo) {
                                   EXPECT_NO_THROW(waitForResult(git.pull(repo, u"local"_s, PullStrategy::merge), 30s));
                               }},
        PullOverBackgroundCase{"FetchThenMerge",
                               [](NativeGitService &git, const RepoEntry &repo) {
                                   // Stays empty if the fetch throws. The ASSERT then leaves this
                                   // lambda before the empty value is dereferenced, and the test
                                   // goes on with its own checks.
                                   std::optional<FetchedPull> fetched;
                                   EXPECT_NO_THROW(fetched = waitForResult(
                                                       git.fetchForPull(repo, u"local"_s, PullStrategy::merge), 30s));
                                   ASSERT_TRUE(fetched);
                                   EXPECT_NO_THROW(waitForResult(git.pullFetched(repo, *fetched), 30s));
                               }}),
    [](const testing::TestParamInfo<PullOverBackgroundCase> &info) { return std::string(info.param.name); });

// A fetch the user started, still waiting behind a background fetch that hangs, is cancelled at
// once: it leaves the queue without running git, and the background fetch goes on.
TEST_F(HungRemotes, AFetchWaitingItsTurnIsCancelledAtOnce)
{
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};

    QFuture<void> background = git.backgroundFetch(mine.entry(), u"origin"_s, false);
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) > 0; }, 30s));
    QFuture<void> manual = git.fetch(mine.entry(), u"origin"_s, false);
    manual.cancel();

    ASSERT_TRUE(serveEventsUntil([&] { return manual.isFinished(); }, 30s));
    EXPECT_TRUE(endedCancelled(manual));
    // The background fetch and its single sleeper must be untouched; a second sleeper would mean
    // that the cancelled fetch had reached the remote after all.
    EXPECT_FALSE(background.isFinished());
    EXPECT_EQ(sleeperCount(markers.path()), 1u);

    background.cancel();
    EXPECT_TRUE(serveEventsUntil([&] { return background.isFinished(); }, 30s));
}

// What the program does at quit: every git of the executor ends with what it started (ssh, an
// askpass program), work queued behind it never starts git, and nothing starts afterwards.
TEST_F(HungRemotes, EndingAllRunsEndsEveryGitAndStartsNoMore)
{
    const ScopedEnvironmentVariable noProxy("no_proxy", "*");
    const ScopedEnvironmentVariable noProxyUpper("NO_PROXY", "*");
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"sleeper"_s));
    PasswordRemote passwordRemote;
    ASSERT_NE(passwordRemote.port(), 0);
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, u"ssh://hung.invalid/r.git"_s});
    // A second repository, so that the two fetches do not wait for each other and git hangs in
    // both ways at once, in ssh and in askpass.
    TempRepo asking;
    asking.git({u"remote"_s, u"add"_s, u"origin"_s, u"http://127.0.0.1:%1/r.git"_s.arg(passwordRemote.port())});
    // Held in a variable of its own because the test calls endAllRuns() on the executor directly,
    // past the service.
    const auto executor = std::make_shared<SubprocessExecutor>(scripts.path(u"sleeper"_s), Preferences::shared());
    NativeGitService git{executor, Preferences::shared()};
    const QString before = mine.head();

    QFuture<void> overSsh = git.fetch(mine.entry(), u"origin"_s, false);
    QFuture<void> askingForAPassword = git.fetch(asking.entry(), u"origin"_s, false);
    // One sleeper stands in for ssh and the other for askpass, so both fetches are known to hang
    // before the end.
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 2; }, 30s));
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());
    // Staged so that the queued commit would move HEAD if it ever ran.
    mine.write(u"queued.txt"_s, "queued\n");
    mine.git({u"add"_s, u"queued.txt"_s});
    // A pull waits for the fetch, and the commit for the pull.
    QFuture<MergeResult> pull = git.pull(mine.entry(), u"origin"_s, PullStrategy::merge);
    QFuture<CommitEntry> queued = git.commit(mine.entry(), u"queued"_s);

    executor->endAllRuns();

    // No future is cancelled by the test itself, yet each must end with OperationCancelledError,
    // the running fetches and the waiting pull and commit alike.
    for (QFuture<void> fetch : {overSsh, askingForAPassword, QFuture<void>(pull)})
        EXPECT_THROW(waitForResult(fetch, 30s), OperationCancelledError);
    EXPECT_THROW(waitForResult(queued, 30s), OperationCancelledError);
    EXPECT_TRUE(serveEventsUntil([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30s));
    EXPECT_EQ(mine.head(), before);
    // Asked for after the end: a new operation on the same executor must be refused with the same
    // error.
    EXPECT_THROW(waitForResult(git.status(mine.entry()), 30s), OperationCancelledError);
}
