/*
 * Runs NativeGitService with real git on temporary repositories and checks what the refs,
 * configuration and errors look like afterwards. The fixture makes a bare upstream and two clones:
 * the service acts on one, and plain git commands in the other play the part of somebody else
 * pushing. Pulls go through a table of histories, each taken by two routes, and a second table
 * covers where a push lands. Tests of refusals compare the upstream or the local head before and
 * after, so that a reported error is also shown to have changed nothing.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Support/ToastErrorText.h"
#include "support/RefPrinters.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QMap>

#include <cctype>
#include <functional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Turns an expected error into a value the test can examine. Only GitServiceError is caught;
// another exception passes through and fails the test.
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

// git ends its output with a newline, which would spoil comparisons with a bare hash or name.
QString trimmed(const QString &text)
{
    return text.trimmed();
}

// A bare upstream with one commit on main and two clones of it, "mine" and "theirs". The URLs are
// plain paths: nothing reaches the network.
class RemotesRealGit : public testing::Test
{
protected:
    void SetUp() override
    {
        // Needed only to give the upstream its first commit. It is gone when SetUp ends, and
        // nothing refers to it later.
        TempRepo seed;
        seed.write(u"base.txt"_s, "base\n");
        seed.commitAll(u"base"_s);
        seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
        // Cloned after the push, so that the clone starts with main checked out and origin/main as
        // its upstream. The target "." works because the directory exists and is still empty.
        mine.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
        theirs.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
    }

    // Asks the upstream itself and not a remote-tracking branch of a clone, which would show only
    // what the last fetch or push saw.
    QString upstreamHead() const { return trimmed(upstream.git({u"rev-parse"_s, u"main"_s})); }

    // Commits one file in a clone and pushes it to the upstream's main.
    static QString commitAndPush(const TempRepo &clone, const QString &file, const QByteArray &content)
    {
        clone.write(file, content);
        const QString head = clone.commitAll(u"change "_s + file);
        // An ordinary push, so the clone must already contain the upstream's tip; otherwise git
        // refuses it as not a fast-forward.
        clone.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
        return head;
    }

    // The service under test, with an executor that starts real git processes.
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    // Bare because git by default refuses a push to the branch that is checked out in a repository
    // with a work tree.
    TempRepo upstream{TempRepo::Init::bare};
    // Created without a repository, since SetUp clones into this directory.
    TempRepo mine{TempRepo::Init::none};
    TempRepo theirs{TempRepo::Init::none};
};

// --- Pull

struct PullCase
{
    const char *label;
    // What the caller asks for. With useConfig the outcome depends on the settings that prepare
    // writes into the clone.
    PullStrategy strategy;
    // Makes the two clones' histories; returns what the result is checked against (may be empty).
    std::function<QString(const TempRepo &mine, const TempRepo &theirs)> prepare;
    // Gets the string that prepare returned, in most rows the hash of the commit the result has to
    // contain.
    std::function<void(const MergeResult &, const TempRepo &mine, const QString &prepared)> check;
};

void PrintTo(const PullCase &row, std::ostream *os)
{
    *os << row.label;
}

// A pull in one call, or as the program pulls: the fetch, then the local step.
enum class PullRoute { oneCall, fetchThenLocalStep };

void PrintTo(PullRoute route, std::ostream *os)
{
    *os << (route == PullRoute::oneCall ? "oneCall" : "fetchThenLocalStep");
}

// Gives both routes the same shape, a future of the result, so that one test body and one set of
// expectations serve them both.
QFuture<MergeResult> pullBy(PullRoute route, NativeGitService &git, const RepoEntry &repo, PullStrategy strategy)
{
    if (route == PullRoute::oneCall)
        return git.pull(repo, u"origin"_s, strategy);
    // Only the fetch is waited for here; the local step's future goes to the caller unfinished.
    QFuture<FetchedPull> fetched = git.fetchForPull(repo, u"origin"_s, strategy);
    try {
        // result() rethrows a failed fetch at this point, before the local step starts.
        return git.pullFetched(repo, fetched.result());
    } catch (...) {
        // Puts a failure of the fetch into the returned future, so the caller meets it while
        // waiting, as with the one-call route.
        return QtFuture::makeExceptionalFuture<MergeResult>(std::current_exception());
    }
}

// The parameter is a pair made by testing::Combine: a history and the route by which it is pulled.
class PullWithGit : public RemotesRealGit, public testing::WithParamInterface<std::tuple<PullCase, PullRoute>>
{
};

// Does for theirs what the fixture's commitAndPush does for any clone. It is a free function
// because the table's lambdas stand outside the fixture and cannot reach its protected members.
QString commitTheirs(const TempRepo &theirs, const QString &file, const QByteArray &content)
{
    theirs.write(file, content);
    const QString head = theirs.commitAll(u"theirs "_s + file);
    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
    return head;
}

// "rev-list --parents -n 1" prints the commit followed by its parents on one line. With the commit
// itself removed, an ordinary commit leaves one entry and a merge of two branches leaves two, the
// first being the side merged into.
QStringList parentsOfHead(const TempRepo &repo)
{
    QStringList line = trimmed(repo.git({u"rev-list"_s, u"--parents"_s, u"-n"_s, u"1"_s, u"HEAD"_s}))
                           .split(u' ');
    line.removeFirst();
    return line;
}

// The unused parameters are there to fit PullCase::check, so the function can stand in a row
// directly.
void expectUpToDate(const MergeResult &result, const TempRepo &, const QString &)
{
    EXPECT_TRUE(std::holds_alternative<MergeResult::AlreadyUpToDate>(result.base())) << result.description().toStdString();
}

// Mine replayed on top of theirs: linear, and the result says it was a rebase.
void expectRebasedOnto(const MergeResult &result, const TempRepo &mine, const QString &theirsHead)
{
    // An assertion, because std::get on another alternative throws.
    ASSERT_TRUE(std::holds_alternative<MergeResult::Merged>(result.base())) << result.description().toStdString();
    EXPECT_EQ(std::get<MergeResult::Merged>(result.base()).commitHash, mine.head());
    EXPECT_TRUE(std::get<MergeResult::Merged>(result.base()).rebased);
    // Exactly one parent, their commit: a merge would have two, and a replay of more than mine
    // would have another one.
    EXPECT_EQ(parentsOfHead(mine), QStringList{theirsHead});
    EXPECT_EQ(mine.read(u"m.txt"_s), "m\n");
}

} // namespace

TEST_P(PullWithGit, GivesTheOutcomeOfWhatHappened)
{
    const auto &[row, route] = GetParam();
    const QString prepared = row.prepare(mine, theirs);
    // Optional because the value is assigned inside the try block but needed after it.
    std::optional<MergeResult> result;
    try {
        result = pullBy(route, git, mine.entry(), row.strategy).result();
    } catch (const GitServiceError &error) {
        // FAIL returns from the test, so the result is read below only when it has been set.
        FAIL() << error.errorDescription().toStdString();
    }
    row.check(*result, mine, prepared);
}

// Nine histories times two routes give eighteen tests, which hold the fetch followed by the local
// step to the same outcome as a pull in one call.
INSTANTIATE_TEST_SUITE_P(
    Rows, PullWithGit,
    testing::Combine(testing::Values(
        PullCase{"nothing new", PullStrategy::merge, [](const TempRepo &, const TempRepo &) { return QString(); },
                 expectUpToDate},
        PullCase{"their commit is fast-forwarded to", PullStrategy::merge,
                 [](const TempRepo &, const TempRepo &theirs) { return commitTheirs(theirs, u"t.txt"_s, "t\n"); },
                 [](const MergeResult &result, const TempRepo &mine, const QString &theirsHead) {
                     // Mine has no commit of its own, so the branch simply moves to their commit:
                     // the new head is that very hash and no merge commit appears.
                     ASSERT_TRUE(std::holds_alternative<MergeResult::FastForward>(result.base()))
                         << result.description().toStdString();
                     EXPECT_EQ(std::get<MergeResult::FastForward>(result.base()).newHead, theirsHead);
                     EXPECT_EQ(mine.head(), theirsHead);
                 }},
        PullCase{"both committed, merging", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs) {
                     // The two sides touch different files, m.txt and t.txt, so the histories
                     // diverge without a conflict.
                     mine.write(u"m.txt"_s, "m\n");
                     mine.commitAll(u"mine"_s);
                     return commitTheirs(theirs, u"t.txt"_s, "t\n");
                 },
                 [](const MergeResult &result, const TempRepo &mine, const QString &theirsHead) {
                     ASSERT_TRUE(std::holds_alternative<MergeResult::Merged>(result.base()))
                         << result.description().toStdString();
                     EXPECT_EQ(std::get<MergeResult::Merged>(result.base()).commitHash, mine.head());
                     // Merged is reported for a rebase as well; this flag is what tells the two
                     // apart.
                     EXPECT_FALSE(std::get<MergeResult::Merged>(result.base()).rebased);
                     const QStringList parents = parentsOfHead(mine);
                     ASSERT_EQ(parents.size(), 2);
                     // The second parent is the side that was merged in, the first is where mine
                     // stood.
                     EXPECT_EQ(parents.at(1), theirsHead);
                 }},
        PullCase{"both committed, rebasing", PullStrategy::rebase,
                 [](const TempRepo &mine, const TempRepo &theirs) {
                     mine.write(u"m.txt"_s, "m\n");
                     mine.commitAll(u"mine"_s);
                     return commitTheirs(theirs, u"t.txt"_s, "t\n");
                 },
                 expectRebasedOnto},
        PullCase{"both committed, the configuration rebases", PullStrategy::useConfig,
                 [](const TempRepo &mine, const TempRepo &theirs) {
                     // The strategy leaves the decision to the configuration, so this setting
                     // alone turns the same history into a rebase.
                     mine.git({u"config"_s, u"pull.rebase"_s, u"true"_s});
                     mine.write(u"m.txt"_s, "m\n");
                     mine.commitAll(u"mine"_s);
                     return commitTheirs(theirs, u"t.txt"_s, "t\n");
                 },
                 expectRebasedOnto},
        PullCase{"mine ahead of an unchanged upstream, rebasing", PullStrategy::rebase,
                 [](const TempRepo &mine, const TempRepo &) {
                     // Mine is ahead and the upstream has nothing new. The returned hash is mine's
                     // own commit, for comparison after the pull.
                     mine.write(u"m.txt"_s, "m\n");
                     return mine.commitAll(u"mine"_s);
                 },
                 [](const MergeResult &result, const TempRepo &mine, const QString &mineHead) {
                     expectUpToDate(result, mine, mineHead);
                     // The hash must be unchanged: replaying the commit would be needless and
                     // could give it a new one.
                     EXPECT_EQ(mine.head(), mineHead);
                 }},
        PullCase{"both changed the same two files", PullStrategy::merge,
                 [](const TempRepo &mine, const TempRepo &theirs) {
                     // Each side adds the same two files with different content, so git can settle
                     // neither of them and both are expected in the result.
                     mine.write(u"a.txt"_s, "mine\n");
                     mine.write(u"b.txt"_s, "mine\n");
                     mine.commitAll(u"mine"_s);
                     theirs.write(u"a.txt"_s, "theirs\n");
                     theirs.write(u"b.txt"_s, "theirs\n");
                     theirs.commitAll(u"theirs"_s);
                     // Pushed once by hand because commitTheirs handles a single file, and both
                     // files belong in one commit.
                     theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
                     return QString();
                 },
                 [](const MergeResult &result, const TempRepo &, const QString &) {
                     ASSERT_TRUE(std::holds_alternative<MergeResult::Conflict>(result.base()))
                         << result.description().toStdString();
                     const QList<ConflictEntry> files = std::get<MergeResult::Conflict>(result.base()).files;
                     ASSERT_EQ(files.size(), 2);
                     // The files are compared by position, so their order is part of the
                     // expectation.
                     EXPECT_EQ(files.at(0).path, u"a.txt"_s);
                     EXPECT_EQ(files.at(1).path, u"b.txt"_s);
                 }},
        // Theirs replaced a commit that mine had already pulled: a rebase replays mine alone, as
        // "git pull --rebase" does with the fork point of the remote-tracking branch's reflog.
        PullCase{"their history rewritten under mine, rebasing", PullStrategy::rebase,
                 [](const TempRepo &mine, const TempRepo &theirs) {
                     commitTheirs(theirs, u"replaced.txt"_s, "replaced\n");
                     // Mine has no commit of its own yet, so this pull fast-forwards and leaves
                     // their first commit in the reflog of origin/main.
                     mine.git({u"pull"_s, u"-q"_s, u"--no-rebase"_s, u"origin"_s, u"main"_s});
                     // Theirs drops the commit that mine has just pulled and puts another in its
                     // place, which is why the push below needs --force.
                     theirs.git({u"reset"_s, u"-q"_s, u"--hard"_s, u"HEAD~1"_s});
                     theirs.write(u"t.txt"_s, "t\n");
                     const QString rewritten = theirs.commitAll(u"rewritten"_s);
                     theirs.git({u"push"_s, u"-q"_s, u"--force"_s, u"origin"_s, u"main"_s});
                     mine.write(u"m.txt"_s, "m\n");
                     mine.commitAll(u"mine"_s);
                     return rewritten;
                 },
                 [](const MergeResult &result, const TempRepo &mine, const QString &rewritten) {
                     expectRebasedOnto(result, mine, rewritten);
                     // Replaying everything missing upstream would bring the dropped commit, and
                     // this file with it, back.
                     EXPECT_FALSE(QFileInfo::exists(mine.path() + u"/replaced.txt"_s));
                 }},
        PullCase{"both committed, the branch's configuration rebases keeping merges", PullStrategy::useConfig,
                 [](const TempRepo &mine, const TempRepo &theirs) {
                     // The general setting says merge while the branch's own says rebase. The
                     // branch's setting takes precedence, and "merges" is a kind of rebase.
                     mine.git({u"config"_s, u"pull.rebase"_s, u"false"_s});
                     mine.git({u"config"_s, u"branch.main.rebase"_s, u"merges"_s});
                     mine.write(u"m.txt"_s, "m\n");
                     mine.commitAll(u"mine"_s);
                     return commitTheirs(theirs, u"t.txt"_s, "t\n");
                 },
                 expectRebasedOnto}),
                     testing::Values(PullRoute::oneCall, PullRoute::fetchThenLocalStep)));

// When the fetch brought nothing to merge into the current branch, the local step refuses in
// git's own words, as a pull in one call does.
struct RefusalCase
{
    // Also supplies the test's name, built from its letters and digits alone.
    const char *label;
    std::function<void(const TempRepo &mine)> prepare;
};

void PrintTo(const RefusalCase &row, std::ostream *os)
{
    *os << row.label;
}

class PullRefusal : public RemotesRealGit, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PullRefusal, IsGitsOwn)
{
    GetParam().prepare(mine);
    // Both routes run one after the other in the same clone, so the final check against this hash
    // covers the two of them.
    const QString before = mine.head();

    // The one-call route sets the standard: its error is git's own, and the local step has to
    // match it.
    const GitServiceError own = failure(pullBy(PullRoute::oneCall, git, mine.entry(), PullStrategy::merge));
    const GitServiceError local = failure(pullBy(PullRoute::fetchThenLocalStep, git, mine.entry(), PullStrategy::merge));

    // The error of the local step names the pull as its command, because that is the operation the
    // user asked for.
    EXPECT_EQ(local.command(), u"pull"_s);
    // Guards the comparison below, which two empty texts would also satisfy.
    EXPECT_FALSE(own.standardError().isEmpty());
    EXPECT_EQ(local.standardError(), own.standardError());
    EXPECT_EQ(local.errorDescription(), own.errorDescription());
    EXPECT_EQ(mine.head(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PullRefusal,
    testing::Values(RefusalCase{"a branch without an upstream",
                                [](const TempRepo &mine) { mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s}); }},
                    RefusalCase{"a branch whose upstream is on another remote",
                                [](const TempRepo &mine) {
                                    // The second remote points at the clone's own path, an address
                                    // that exists and needs no network. What matters is that
                                    // main's upstream is no longer on origin, the remote being
                                    // pulled from.
                                    mine.git({u"remote"_s, u"add"_s, u"other"_s, mine.path()});
                                    mine.git({u"config"_s, u"branch.main.remote"_s, u"other"_s});
                                }},
                    RefusalCase{"a detached HEAD",
                                [](const TempRepo &mine) { mine.git({u"checkout"_s, u"-q"_s, u"--detach"_s}); }},
                    RefusalCase{"an upstream the remote does not have",
                                [](const TempRepo &mine) {
                                    // The branch still names an upstream on origin, but origin has
                                    // no such ref, so the fetch brings nothing to merge for it.
                                    mine.git({u"config"_s, u"branch.main.merge"_s, u"refs/heads/gone"_s});
                                }}),
    [](const testing::TestParamInfo<RefusalCase> &info) {
        std::string name;
        // googletest allows only letters, digits and underscores in these names, so "a detached
        // HEAD" becomes "adetachedHEAD". The cast matters because isalnum is undefined for a
        // negative char.
        for (const char c : std::string(info.param.label))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

// The local step reaches no remote: with the remote's address gone after the fetch, it still
// brings their commit in.
TEST_F(RemotesRealGit, TheLocalStepOfAPullReachesNoRemote)
{
    const QString theirsHead = commitTheirs(theirs, u"t.txt"_s, "t\n");
    const FetchedPull fetched = git.fetchForPull(mine.entry(), u"origin"_s, PullStrategy::merge).result();
    // Changed between the two steps: anything that contacts origin from here on would fail.
    mine.git({u"remote"_s, u"set-url"_s, u"origin"_s, mine.path() + u"/no-such-remote"_s});

    const MergeResult result = git.pullFetched(mine.entry(), fetched).result();

    EXPECT_TRUE(std::holds_alternative<MergeResult::FastForward>(result.base())) << result.description().toStdString();
    EXPECT_EQ(mine.head(), theirsHead);
}

TEST_F(RemotesRealGit, AFastForwardOnlyPullOfDivergedBranchesIsGitsRefusal)
{
    mine.write(u"m.txt"_s, "m\n");
    const QString mineHead = mine.commitAll(u"mine"_s);
    // Mine has committed m.txt and theirs pushes t.txt, so neither head contains the other and a
    // fast-forward is impossible.
    commitTheirs(theirs, u"t.txt"_s, "t\n");

    const GitServiceError error = failure(git.pull(mine.entry(), u"origin"_s, PullStrategy::fastForwardOnly));

    EXPECT_EQ(error.command(), u"pull"_s);
    // Only the prefix is compared, since the rest is git's own wording.
    EXPECT_TRUE(error.errorDescription().startsWith(u"git pull failed: "_s)) << error.errorDescription().toStdString();
    // The refusal must leave the branch where it was, with neither a merge nor a rebase begun.
    EXPECT_EQ(mine.head(), mineHead);
}

// --- Force push

// Mine pushed a commit that theirs then built on; a background fetch brought theirs' commit into
// mine's remote-tracking branch without the user ever looking at it.
TEST_F(RemotesRealGit, AForcePushNeverOverwritesACommitOnlyAFetchHasSeen)
{
    commitAndPush(mine, u"m.txt"_s, "m\n");
    theirs.git({u"pull"_s, u"-q"_s, u"--no-rebase"_s, u"origin"_s, u"main"_s});
    const QString theirsHead = commitAndPush(theirs, u"t.txt"_s, "t\n");
    // Moves origin/main to their new commit. A lease that only compared this ref with the remote
    // would now match and let the push through.
    git.fetch(mine.entry(), u"origin"_s).waitForFinished();
    // The amended commit was made without their commit in it, so pushing it would drop their work.
    mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"mine, amended"_s});

    const GitServiceError error = failure(git.forcePush(mine.entry(), u"origin"_s));

    EXPECT_TRUE(error.errorDescription().startsWith(u"git push failed: "_s)) << error.errorDescription().toStdString();
    // The error alone is not enough; the upstream must still end in their commit.
    EXPECT_EQ(upstreamHead(), theirsHead);
}

// The user's branch is one commit ahead of its upstream and one behind (someone else pushed, and
// a fetch brought it); the force-push confirmation counted against that tip.
TEST_F(RemotesRealGit, AConfirmedForcePushReplacesTheCommitsItCounted)
{
    mine.write(u"m.txt"_s, "m\n");
    const QString mineHead = mine.commitAll(u"mine"_s);
    commitTheirs(theirs, u"t.txt"_s, "t\n");
    git.fetch(mine.entry(), u"origin"_s).waitForFinished();
    // The lease pairs the remote-tracking ref with the commit it named when the user confirmed, so
    // the push can be held to that commit and not to whatever the ref names later.
    const ForcePushLease confirmed{u"refs/remotes/origin/main"_s, trimmed(mine.git({u"rev-parse"_s, u"origin/main"_s}))};

    EXPECT_NO_THROW(git.forcePush(mine.entry(), u"origin"_s, confirmed).waitForFinished());

    // Their commit is gone from main here. That is intended: it was part of the count the user
    // agreed to.
    EXPECT_EQ(upstreamHead(), mineHead);
}

// The remote moved after the fetch whose tip was confirmed, before the confirmation or after it
// (the push cannot tell which): whether or not a fetch has brought that commit since, the push is
// git's refusal and the commit stays.
TEST_F(RemotesRealGit, AConfirmedForcePushIsRefusedWhenTheRemoteMovedSince)
{
    // Both rounds use the same clones, and the second starts from what the first one left behind.
    for (const bool fetchedSince : {false, true}) {
        SCOPED_TRACE(fetchedSince ? "fetched since" : "not fetched since");
        // The content differs per round because writing the same text again would leave nothing to
        // commit.
        mine.write(u"m.txt"_s, fetchedSince ? "m2\n" : "m\n");
        mine.commitAll(u"mine"_s);
        commitTheirs(theirs, u"t.txt"_s, fetchedSince ? "t2\n" : "t\n");
        git.fetch(mine.entry(), u"origin"_s).waitForFinished();
        // Taken before their next push, so it names t.txt's commit while the remote is about to
        // move on to u.txt's.
        const ForcePushLease confirmed{u"refs/remotes/origin/main"_s,
                                       trimmed(mine.git({u"rev-parse"_s, u"origin/main"_s}))};
        // From here the confirmed commit is out of date. This is the hash the upstream must still
        // have at the end.
        const QString movedTo = commitTheirs(theirs, u"u.txt"_s, fetchedSince ? "u2\n" : "u\n");
        if (fetchedSince)
            git.fetch(mine.entry(), u"origin"_s).waitForFinished();

        // In the second round the tracking ref already matches the remote, so only the confirmed
        // hash can cause the refusal.
        const GitServiceError error = failure(git.forcePush(mine.entry(), u"origin"_s, confirmed));

        // First the reason in words, then git's own text.
        const QString description = error.errorDescription();
        EXPECT_TRUE(description.startsWith(u"git push failed: The remote's branch is no longer where it was when "
                                           u"last fetched, so nothing was pushed.\n"_s))
            << description.toStdString();
        EXPECT_TRUE(description.contains(u" ! [rejected]"_s)) << description.toStdString();
        EXPECT_TRUE(description.contains(u"main -> main (stale info)"_s)) << description.toStdString();
        // The first line is the added explanation. From the second line on the description has to
        // be git's standard error, unchanged but for blanks at the ends.
        EXPECT_EQ(error.standardError().trimmed(), description.section(u'\n', 1, -1).trimmed());
        EXPECT_EQ(upstreamHead(), movedTo);
    }
}

// A forced push without a confirmed tip (the amend-and-push of the commit form) leases the tip the
// last fetch saw; when someone pushed since, that is the reason given.
TEST_F(RemotesRealGit, AForcePushIsRefusedWhenTheRemoteMovedSinceTheLastFetch)
{
    commitAndPush(mine, u"m.txt"_s, "m\n");
    // Fixes the tip that the later push will lease: mine's first version of the commit.
    git.fetch(mine.entry(), u"origin"_s).waitForFinished();
    mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"mine, amended"_s});
    // Theirs builds on the commit that mine has just amended away, then pushes. Unlike in the
    // earlier test no fetch follows, so the lease itself is stale.
    theirs.git({u"pull"_s, u"-q"_s, u"--no-rebase"_s, u"origin"_s, u"main"_s});
    const QString theirsHead = commitAndPush(theirs, u"t.txt"_s, "t\n");

    const GitServiceError error = failure(git.forcePush(mine.entry(), u"origin"_s));

    const QString description = error.errorDescription();
    EXPECT_TRUE(description.startsWith(u"git push failed: The remote's branch is no longer where it was when last "
                                       u"fetched, so nothing was pushed.\n"_s))
        << description.toStdString();
    EXPECT_TRUE(description.contains(u"(stale info)"_s)) << description.toStdString();
    // Their commit has to be there still, since mine has not even fetched it.
    EXPECT_EQ(upstreamHead(), theirsHead);
}

TEST_F(RemotesRealGit, AForcePushReplacesTheUsersOwnAmendedCommit)
{
    commitAndPush(mine, u"m.txt"_s, "m\n");
    // Nobody else has pushed, so the tracking ref and the remote both name the commit that mine is
    // about to replace.
    git.fetch(mine.entry(), u"origin"_s).waitForFinished();
    mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"mine, amended"_s});

    git.forcePush(mine.entry(), u"origin"_s).waitForFinished();

    // The old tip was a commit made in this very clone, so the push may replace it without an
    // explicit lease.
    EXPECT_EQ(upstreamHead(), mine.head());
}

// --- Push

TEST_F(RemotesRealGit, PushingANewBranchMakesTheRemoteBranchItsUpstream)
{
    // Branched from the local main, so it starts without an upstream and the settings checked
    // below can come only from the push.
    mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature"_s});
    mine.write(u"f.txt"_s, "f\n");
    const QString head = mine.commitAll(u"feature"_s);

    git.push(mine.entry(), u"origin"_s).waitForFinished();

    EXPECT_EQ(trimmed(upstream.git({u"rev-parse"_s, u"refs/heads/feature"_s})), head);
    // git keeps an upstream in two settings, the remote and the full ref there, and a pull needs
    // both.
    EXPECT_EQ(trimmed(mine.git({u"config"_s, u"branch.feature.remote"_s})), u"origin"_s);
    EXPECT_EQ(trimmed(mine.git({u"config"_s, u"branch.feature.merge"_s})), u"refs/heads/feature"_s);
}

// --- Where a push of a branch lands: git's own rule

namespace {

// The order counts: pushRuleName uses the value as an index into its array of names.
enum class UpstreamSetup { none, sameName, otherName, otherRemote };

// Where the configuration sends pushes: nowhere in particular, or to "other" by
// remote.pushDefault or by branch.fix.pushRemote.
enum class PushRemoteSetting { none, pushDefault, branchPushRemote };

// One row of the push table: the settings before the push. The expected target is not stored but
// worked out in the test body.
struct PushRuleCase
{
    // push.default as the user set it; empty: unset.
    QString pushDefault;
    UpstreamSetup upstream;
    // Chooses the call, and also whether the test amends the commit or adds a new one.
    bool force;
    PushRemoteSetting pushRemote = PushRemoteSetting::none;
};

// Builds names such as "Unset_SameName_ForcePush", or "Unset_NoUpstream_Push_RemotePushDefault"
// when a push remote is configured. googletest requires them to be unique, so every field that
// varies must appear.
std::string pushRuleName(const testing::TestParamInfo<PushRuleCase> &info)
{
    // Indexed by the enum's value, as is the array below it: a new enumerator needs its text at
    // the same position.
    static const char *const upstreams[] = {"NoUpstream", "SameName", "OtherName", "OnAnotherRemote"};
    static const char *const pushRemotes[] = {"", "_RemotePushDefault", "_BranchPushRemote"};
    const PushRuleCase &row = info.param;
    return (row.pushDefault.isEmpty() ? std::string("Unset") : row.pushDefault.toStdString()) + "_"
        + upstreams[int(row.upstream)] + (row.force ? "_ForcePush" : "_Push") + pushRemotes[int(row.pushRemote)];
}

// Reuses the test's name as its printed form. The index 0 is a filler that the name does not use.
void PrintTo(const PushRuleCase &row, std::ostream *os)
{
    *os << pushRuleName(testing::TestParamInfo<PushRuleCase>(row, 0));
}

// Every ref of a repository with the commit it names.
QMap<QString, QString> refsOf(const TempRepo &repo)
{
    // As a map, two listings can be compared whole, which catches a ref that was added, moved or
    // deleted anywhere in the repository.
    QMap<QString, QString> refs;
    const QString listing = repo.git({u"for-each-ref"_s, u"--format=%(refname) %(objectname)"_s});
    for (const QString &line : listing.split(u'\n', Qt::SkipEmptyParts))
        refs.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    return refs;
}

// The upstream of a branch as "<remote> <ref>"; empty without one.
QString upstreamOf(const TempRepo &repo, const QString &branch)
{
    // For a branch that follows main on origin this gives "origin refs/heads/main". Without an
    // upstream both fields are empty and only the blank between them is printed, which trimming
    // removes.
    return trimmed(repo.git({u"for-each-ref"_s, u"--format=%(upstream:remotename) %(upstream:remoteref)"_s,
                             u"refs/heads/"_s + branch}));
}

class PushRule : public RemotesRealGit, public testing::WithParamInterface<PushRuleCase>
{
protected:
    // A second bare remote, in place for every row so that a push going to the wrong one is
    // noticed.
    TempRepo other{TempRepo::Init::bare};
};

} // namespace

// A branch "fix" pushed to origin, with its upstream set up as the row says; a second remote
// "other" has main too. Only the ref git itself would push to moves, on origin alone. Where the
// configuration sends pushes to "other", the remote is the one the branch list names for the push,
// the ref of the branch's own name moves there alone, and the upstream the branch pulls from stays.
TEST_P(PushRule, PublishesOnlyWhereGitItselfWould)
{
    const PushRuleCase &row = GetParam();
    mine.git({u"remote"_s, u"add"_s, u"other"_s, other.path()});
    mine.git({u"push"_s, u"-q"_s, u"other"_s, u"main"_s});
    // Gives origin a branch fix on the same commit as main, so that the row sameName has something
    // to track.
    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main:fix"_s});
    // Creates origin/fix and other/main in the clone, without which the --track checkouts below
    // would fail.
    mine.git({u"fetch"_s, u"-q"_s, u"--all"_s});
    if (!row.pushDefault.isEmpty())
        mine.git({u"config"_s, u"push.default"_s, row.pushDefault});
    // The upstream in the form upstreamOf gives, kept for the rows where the push must not change
    // it. It stays empty when the branch has none.
    QString before;
    switch (row.upstream) {
    case UpstreamSetup::none:
        // Starting from a remote branch normally makes it the upstream, so --no-track is needed to
        // get a branch without one.
        mine.git({u"checkout"_s, u"-q"_s, u"--no-track"_s, u"-b"_s, u"fix"_s, u"origin/main"_s});
        break;
    case UpstreamSetup::sameName:
        mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"fix"_s, u"--track"_s, u"origin/fix"_s});
        before = u"origin refs/heads/fix"_s;
        break;
    case UpstreamSetup::otherName:
        mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"fix"_s, u"--track"_s, u"origin/main"_s});
        before = u"origin refs/heads/main"_s;
        break;
    case UpstreamSetup::otherRemote:
        mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"fix"_s, u"--track"_s, u"other/main"_s});
        before = u"other refs/heads/main"_s;
        break;
    }
    switch (row.pushRemote) {
    case PushRemoteSetting::none:
        break;
    case PushRemoteSetting::pushDefault:
        // Applies to every branch of the clone, whereas branch.fix.pushRemote in the next case
        // applies to fix alone.
        mine.git({u"config"_s, u"remote.pushDefault"_s, u"other"_s});
        break;
    case PushRemoteSetting::branchPushRemote:
        mine.git({u"config"_s, u"branch.fix.pushRemote"_s, u"other"_s});
        break;
    }
    // A forced push replaces the commit every remote branch here points at.
    if (row.force) {
        mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"base, rewritten"_s});
    } else {
        // An added commit keeps the push a fast-forward, so it needs no force.
        mine.write(u"f.txt"_s, "f\n");
        mine.commitAll(u"fix"_s);
    }
    const QString head = mine.head();
    // Taken after all the preparation and right before the push, so a difference found later comes
    // from the push.
    const QMap<QString, QString> originBefore = refsOf(upstream);
    const QMap<QString, QString> otherBefore = refsOf(other);

    // Whether the configuration sends pushes to "other". If so, the remote has to be found through
    // the branch list, as that is where the program gets it.
    const bool configured = row.pushRemote != PushRemoteSetting::none;
    const QString remote =
        configured ? pushRemoteForCurrentBranch(git.branches(mine.entry()).result()) : u"origin"_s;
    ASSERT_EQ(remote, configured ? u"other"_s : u"origin"_s);
    try {
        (row.force ? git.forcePush(mine.entry(), remote) : git.push(mine.entry(), remote)).waitForFinished();
    } catch (const GitServiceError &error) {
        FAIL() << error.errorDescription().toStdString();
    }

    // The only case in which the push goes to main: push.default is upstream, the upstream on
    // origin has another name and no push remote is configured. Otherwise the target is the
    // branch's own name.
    const bool toUpstreamOfOtherName =
        !configured && row.upstream == UpstreamSetup::otherName && row.pushDefault == u"upstream"_s;
    const QString target = toUpstreamOfOtherName ? u"refs/heads/main"_s : u"refs/heads/fix"_s;
    // The expected state is the earlier listing with one entry set. For a branch without an
    // upstream that is refs/heads/fix at the new head, while main keeps its commit.
    QMap<QString, QString> expected = configured ? otherBefore : originBefore;
    expected.insert(target, head);
    EXPECT_EQ(refsOf(configured ? other : upstream), expected)
        << "only " << target.toStdString() << " of " << remote.toStdString() << " moves";
    // The remote that was not pushed to must be identical to what it was before.
    EXPECT_EQ(refsOf(configured ? upstream : other), configured ? originBefore : otherBefore);
    // A push makes the branch it published the upstream, unless the branch pulls from another
    // remote than it pushes to; a forced push sets none.
    const bool keepsUpstream = row.force || (configured && row.upstream != UpstreamSetup::none);
    // A plain push with no upstream and no configured remote ends with "origin refs/heads/fix";
    // the same push sent to "other" ends with "other refs/heads/fix". A forced one keeps what was
    // there.
    const QString after = keepsUpstream ? before : remote + u' ' + target;
    EXPECT_EQ(upstreamOf(mine, u"fix"_s), after);
}

namespace {

// Builds the rows in two blocks. The first combines four push.default values, four upstreams and
// both kinds of push into 32 rows; the second adds 12 with a configured push remote, giving 44.
std::vector<PushRuleCase> pushRuleRows()
{
    std::vector<PushRuleCase> rows;
    for (const QString &pushDefault : {QString(), u"simple"_s, u"current"_s, u"upstream"_s})
        for (const UpstreamSetup upstream : {UpstreamSetup::none, UpstreamSetup::sameName, UpstreamSetup::otherName,
                                             UpstreamSetup::otherRemote})
            for (const bool force : {false, true})
                rows.push_back({pushDefault, upstream, force});
    // push.default stays unset in these rows, and the upstream on another remote is left out,
    // leaving two settings, three upstreams and two kinds of push.
    for (const PushRemoteSetting pushRemote : {PushRemoteSetting::pushDefault, PushRemoteSetting::branchPushRemote})
        for (const UpstreamSetup upstream : {UpstreamSetup::none, UpstreamSetup::sameName, UpstreamSetup::otherName})
            for (const bool force : {false, true})
                rows.push_back({QString(), upstream, force, pushRemote});
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, PushRule, testing::ValuesIn(pushRuleRows()), pushRuleName);

// git's old name of push.default=upstream.
TEST_F(RemotesRealGit, PushDefaultTrackingPushesToTheUpstreamOfAnotherName)
{
    mine.git({u"config"_s, u"push.default"_s, u"tracking"_s});
    mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"fix"_s, u"--track"_s, u"origin/main"_s});
    mine.write(u"f.txt"_s, "f\n");
    const QString head = mine.commitAll(u"fix"_s);

    git.push(mine.entry(), u"origin"_s).waitForFinished();

    EXPECT_EQ(upstreamHead(), head);
    // gitResult is used because a non-zero exit code is what is wanted here: the ref must not
    // exist. With -q git reports that by the code alone.
    EXPECT_NE(upstream.gitResult({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/heads/fix"_s}).exitCode, 0);
}

// The sidebar's push of a branch that is not checked out follows the same rule.
TEST_F(RemotesRealGit, PushBranchOfABranchMadeFromMainNeverMovesMain)
{
    // fix tracks origin/main although its name differs, the state in which a careless push would
    // move main.
    mine.git({u"branch"_s, u"--track"_s, u"fix"_s, u"origin/main"_s});
    mine.git({u"checkout"_s, u"-q"_s, u"fix"_s});
    mine.write(u"f.txt"_s, "f\n");
    const QString head = mine.commitAll(u"fix"_s);
    // Back to main, so that fix is not the current branch and pushBranch has to work from the name
    // it is given.
    mine.git({u"checkout"_s, u"-q"_s, u"main"_s});
    const QString main = upstreamHead();

    git.pushBranch(mine.entry(), u"fix"_s, u"origin"_s).waitForFinished();

    EXPECT_EQ(upstreamHead(), main);
    EXPECT_EQ(trimmed(upstream.git({u"rev-parse"_s, u"refs/heads/fix"_s})), head);
    // The push has replaced the upstream origin/main with the branch it published.
    EXPECT_EQ(upstreamOf(mine, u"fix"_s), u"origin refs/heads/fix"_s);

    mine.git({u"config"_s, u"push.default"_s, u"upstream"_s});
    // Sets the upstream to main again, since the first push changed it. With push.default=upstream
    // the same call now has to go there.
    mine.git({u"branch"_s, u"--set-upstream-to=origin/main"_s, u"fix"_s});
    git.pushBranch(mine.entry(), u"fix"_s, u"origin"_s).waitForFinished();
    // main moves this time, by a fast-forward, as fix is one commit ahead of it.
    EXPECT_EQ(upstreamHead(), head);
    EXPECT_EQ(upstreamOf(mine, u"fix"_s), u"origin refs/heads/main"_s);
}

// With push.default=upstream, the same lease as a forced push of a branch of the upstream's own
// name: a commit that only a background fetch has brought is never overwritten.
TEST_F(RemotesRealGit, AForcePushToAnUpstreamOfAnotherNameNeverOverwritesACommitOnlyAFetchHasSeen)
{
    mine.git({u"config"_s, u"push.default"_s, u"upstream"_s});
    mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"fix"_s, u"--track"_s, u"origin/main"_s});
    mine.write(u"f.txt"_s, "f\n");
    mine.commitAll(u"fix"_s);
    // Goes to origin's main, not to a branch fix, because of push.default. Theirs can therefore
    // pull it from main and build on it.
    git.push(mine.entry(), u"origin"_s).waitForFinished();
    theirs.git({u"pull"_s, u"-q"_s, u"--no-rebase"_s, u"origin"_s, u"main"_s});
    const QString theirsHead = commitAndPush(theirs, u"t.txt"_s, "t\n");
    // After this origin/main names their commit, so the tracking ref and the remote agree although
    // nobody has looked at the change.
    git.fetch(mine.entry(), u"origin"_s).waitForFinished();
    mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"fix, amended"_s});

    const GitServiceError error = failure(git.forcePush(mine.entry(), u"origin"_s));

    EXPECT_TRUE(error.errorDescription().startsWith(u"git push failed: "_s)) << error.errorDescription().toStdString();
    EXPECT_EQ(upstreamHead(), theirsHead);
}

// A forced push of a branch without an upstream goes to the branch of its name and sets none.
TEST_F(RemotesRealGit, AForcePushWithoutAnUpstreamGoesToItsOwnNameAndSetsNone)
{
    mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"solo"_s});
    mine.write(u"s.txt"_s, "s\n");
    const QString head = mine.commitAll(u"solo"_s);

    git.forcePush(mine.entry(), u"origin"_s).waitForFinished();

    EXPECT_EQ(trimmed(upstream.git({u"rev-parse"_s, u"refs/heads/solo"_s})), head);
    // git config exits with a non-zero code for a key that is not set.
    EXPECT_NE(mine.gitResult({u"config"_s, u"branch.solo.merge"_s}).exitCode, 0);
}

TEST_F(RemotesRealGit, PushRefusesADetachedHeadAndAnUnknownRemote)
{
    // Gives the push something to send, so an unchanged upstream shows that nothing went out.
    mine.write(u"m.txt"_s, "m\n");
    mine.commitAll(u"mine"_s);
    const QString before = upstreamHead();

    // Differs from origin only in its capital letter: remote names are case-sensitive, and the
    // message quotes the name as given.
    EXPECT_EQ(failure(git.push(mine.entry(), u"Origin"_s)).errorDescription(),
              u"Cannot push: remote \"Origin\" does not exist."_s);
    // Done after the first check, as a detached HEAD would be a reason to refuse by itself.
    mine.git({u"checkout"_s, u"-q"_s, u"--detach"_s});
    EXPECT_EQ(failure(git.push(mine.entry(), u"origin"_s)).errorDescription(),
              u"Cannot push: HEAD is detached. Check out a branch first."_s);
    EXPECT_EQ(upstreamHead(), before);
}

// A remote's refusal reads as git's words, without the spaces git pads a remote's lines with when
// its output goes to no terminal.
TEST_F(RemotesRealGit, ARemotesRefusalReadsWithoutGitsPadding)
{
    const QString hook = upstream.filePath(u"hooks/pre-receive"_s);
    // The hook prints one line to standard error and exits with 1, which makes git reject the
    // whole push.
    upstream.write(u"hooks/pre-receive"_s, "#!/bin/sh\necho 'policy: pushes to main are rejected' >&2\nexit 1\n");
    // git skips a hook that is not executable, and the push would then succeed.
    ASSERT_TRUE(QFile::setPermissions(hook, QFile::permissions(hook) | QFileDevice::ExeOwner));
    mine.write(u"m.txt"_s, "m\n");
    mine.commitAll(u"mine"_s);
    const QString before = upstreamHead();

    const GitServiceError error = failure(git.push(mine.entry(), u"origin"_s));
    const QString shown = toastErrorText(error);
    // Stops after "To " because what follows is the path of a temporary directory.
    EXPECT_TRUE(shown.startsWith(u"git push failed: remote: policy: pushes to main are rejected\nTo "_s))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"! [remote rejected] main -> main (pre-receive hook declined)\n"_s))
        << shown.toStdString();
    for (const QString &line : shown.split(u'\n'))
        EXPECT_FALSE(line.endsWith(u' ')) << "padded: \"" << line.toStdString() << "\"";
    // The error's own description is already free of the padding, so the toast has nothing left to
    // change.
    EXPECT_EQ(error.errorDescription(), shown);
    EXPECT_EQ(upstreamHead(), before);
}

// git would push whatever HEAD is when the remote answers: the push is refused before it runs.
TEST_F(RemotesRealGit, AForcePushOfADetachedHeadIsRefused)
{
    const QString before = upstreamHead();
    mine.git({u"checkout"_s, u"-q"_s, u"--detach"_s});
    // The amended commit differs from the upstream's, so a push that got through would be visible
    // in the last check.
    mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"detached"_s});
    EXPECT_EQ(failure(git.forcePush(mine.entry(), u"origin"_s)).errorDescription(),
              u"Cannot push: HEAD is detached. Check out a branch first."_s);
    EXPECT_EQ(upstreamHead(), before);
}

// A branch name that git would read as a forcing refspec is pushed as that branch, and the
// remote's branch of the bare name is left alone.
TEST_F(RemotesRealGit, PushBranchPushesTheNamedBranchAndSetsItsUpstream)
{
    // Puts a branch hotfix on the remote. It is what a push of "+hotfix" would overwrite if the
    // plus sign were taken as force.
    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main:hotfix"_s});
    const QString remoteHotfix = trimmed(upstream.git({u"rev-parse"_s, u"refs/heads/hotfix"_s}));
    mine.git({u"branch"_s, u"+hotfix"_s, u"HEAD~0"_s});
    mine.git({u"checkout"_s, u"-q"_s, u"+hotfix"_s});
    mine.write(u"h.txt"_s, "h\n");
    const QString head = mine.commitAll(u"hotfix"_s);
    // Leaves the branch before pushing it, so its name has to come from the argument and not from
    // HEAD.
    mine.git({u"checkout"_s, u"-q"_s, u"main"_s});

    git.pushBranch(mine.entry(), u"+hotfix"_s, u"origin"_s).waitForFinished();

    EXPECT_EQ(trimmed(upstream.git({u"rev-parse"_s, u"refs/heads/+hotfix"_s})), head);
    // Still on the old commit: the plus sign was read as part of a name.
    EXPECT_EQ(trimmed(upstream.git({u"rev-parse"_s, u"refs/heads/hotfix"_s})), remoteHotfix);
    EXPECT_EQ(trimmed(mine.git({u"config"_s, u"branch.+hotfix.remote"_s})), u"origin"_s);
    EXPECT_EQ(trimmed(mine.git({u"config"_s, u"branch.+hotfix.merge"_s})), u"refs/heads/+hotfix"_s);
}

// --- Remotes

TEST_F(RemotesRealGit, AddedRemotesAreListedByNameAndRemovedOnes)
{
    // The path does not have to exist: git remote add only writes the configuration.
    git.addRemote(mine.entry(), u"fork"_s, u"/srv/fork.git"_s).waitForFinished();
    // Gives fork a push address of its own. origin has none, so the listing is expected to repeat
    // its fetch address in that place.
    mine.git({u"remote"_s, u"set-url"_s, u"--push"_s, u"fork"_s, u"/srv/push.git"_s});

    EXPECT_EQ(git.listRemotes(mine.entry()).result(),
              (QList<RemoteEntry>{{u"fork"_s, u"/srv/fork.git"_s, u"/srv/push.git"_s},
                                  {u"origin"_s, upstream.path(), upstream.path()}}));

    git.removeRemote(mine.entry(), u"origin"_s).waitForFinished();
    git.removeRemote(mine.entry(), u"fork"_s).waitForFinished();
    // With no remote left the answer is an empty list and not an error.
    EXPECT_EQ(git.listRemotes(mine.entry()).result(), QList<RemoteEntry>{});
}

TEST_F(RemotesRealGit, AddingANameTwiceIsGitsRefusal)
{
    const GitServiceError error = failure(git.addRemote(mine.entry(), u"origin"_s, u"/srv/other.git"_s));
    EXPECT_EQ(error.command(), u"remote"_s);
    // The refused call must not have replaced the existing address.
    EXPECT_EQ(trimmed(mine.git({u"remote"_s, u"get-url"_s, u"origin"_s})), upstream.path());
}

TEST_F(RemotesRealGit, FetchWithPruneDropsRemoteBranchesThatAreGone)
{
    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main:gone"_s});
    // The last argument is prune. The first fetch creates the tracking ref that the rest of the
    // test watches.
    git.fetch(mine.entry(), u"origin"_s, false).waitForFinished();
    EXPECT_EQ(mine.gitResult({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"refs/remotes/origin/gone"_s}).exitCode, 0);

    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"--delete"_s, u"gone"_s});
    // Without pruning the tracking ref outlives the remote's branch; only the fetch with true
    // removes it.
    git.fetch(mine.entry(), u"origin"_s, false).waitForFinished();
    EXPECT_EQ(mine.gitResult({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"refs/remotes/origin/gone"_s}).exitCode, 0);
    git.fetch(mine.entry(), u"origin"_s, true).waitForFinished();
    EXPECT_NE(mine.gitResult({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"refs/remotes/origin/gone"_s}).exitCode, 0);
}

// --- Remote tags

// Tags pushed before, by anyone: the remote's answer names each once, lightweight or annotated,
// and a tag that is only local is not among them.
TEST_F(RemotesRealGit, TheRemotesTagsAreTheOnesItHas)
{
    theirs.git({u"tag"_s, u"v1"_s});
    // For an annotated tag git ls-remote lists a second line, the name followed by ^{} for the
    // commit behind it. The result must still name v2 once.
    theirs.git({u"tag"_s, u"-a"_s, u"v2"_s, u"-m"_s, u"two"_s});
    theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"v1"_s, u"v2"_s});
    mine.git({u"tag"_s, u"only-mine"_s});

    QStringList names = git.remoteTagNames(mine.entry(), u"origin"_s).result();
    // Sorted here so that the test says nothing about the order in which the names arrive.
    names.sort();

    EXPECT_EQ(names, (QStringList{u"v1"_s, u"v2"_s}));
}

TEST_F(RemotesRealGit, ARemoteWithoutTagsHasNoneAndAMissingRemoteFails)
{
    // No tags is a normal, empty answer. An unknown remote must be an error, or it could not be
    // told apart from this.
    EXPECT_EQ(git.remoteTagNames(mine.entry(), u"origin"_s).result(), QStringList());
    EXPECT_TRUE(failure(git.remoteTagNames(mine.entry(), u"nowhere"_s)).errorDescription().startsWith(u"git ls-remote failed: "_s));
}
