#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/EventLoop.h"
#include "support/LateRemote.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A push that waits for its remote (or for a fetch before it) sends the branch that was current
// when it was asked for: local work done while it waits changes nothing of where it goes or which
// branch it sends. git reads that branch's tip when "git push" starts, so a later change of that
// same branch goes with a push still waiting behind a fetch, and not with one already waiting
// for the remote; either way the result is clear.

namespace {

// Every ref of a repository with the commit it names.
QMap<QString, QString> refsOf(const TempRepo &repo)
{
    QMap<QString, QString> refs;
    const QString listing = repo.git({u"for-each-ref"_s, u"--format=%(refname) %(objectname)"_s});
    for (const QString &line : listing.split(u'\n', Qt::SkipEmptyParts))
        refs.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    return refs;
}

// The remote's main has the base commit. Here, main is one commit ahead of it ("X on main") and
// "other" one commit beside it ("Y on other").
class WaitingPushes : public testing::Test
{
protected:
    void SetUp() override
    {
        TempRepo seed;
        seed.write(u"base.txt"_s, "base\n");
        seed.commitAll(u"base"_s);
        seed.git({u"push"_s, u"-q"_s, upstream.path(), u"main"_s});
        mine.git({u"clone"_s, u"-q"_s, upstream.path(), u"."_s});
        mine.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"other"_s});
        mine.write(u"y.txt"_s, "y\n");
        otherTip = mine.commitAll(u"Y on other"_s);
        mine.git({u"checkout"_s, u"-q"_s, u"main"_s});
        mine.write(u"x.txt"_s, "x\n");
        mine.commitAll(u"X on main"_s);
    }

    // From here on, pushes to origin wait until the test lets them through.
    void makeTheRemoteLate() const
    {
        mine.git({u"config"_s, u"remote.origin.receivepack"_s, receivePack.path()});
    }

    // Empty once main is gone.
    QString localMain() const
    {
        return QString::fromUtf8(mine.gitResult({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"refs/heads/main"_s}).out)
            .trimmed();
    }

    // Only main is on the remote, and nothing of "other" reached it.
    void expectOtherNeverReachedTheRemote() const
    {
        const QMap<QString, QString> refs = refsOf(upstream);
        EXPECT_EQ(refs.keys(), QStringList{u"refs/heads/main"_s});
        EXPECT_FALSE(refs.values().contains(otherTip));
    }

    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    TempRepo upstream{TempRepo::Init::bare};
    TempRepo mine{TempRepo::Init::none};
    QString otherTip;
    LateRemoteProgram receivePack{u"receive-pack"_s};
    LateRemoteProgram uploadPack{u"upload-pack"_s};
};

// Publishes main and then rewrites its last commit, so that only a forced push replaces it.
void publishAndAmend(const TempRepo &mine)
{
    mine.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
    mine.git({u"commit"_s, u"-q"_s, u"--amend"_s, u"-m"_s, u"X on main, amended"_s});
}

void waitFor(const QList<QFuture<void>> &steps)
{
    for (const QFuture<void> &step : steps)
        waitForResult(step, 30s);
}

struct WaitingCase
{
    std::string name;
    // What the repository has before the push, beyond the fixture's.
    std::function<void(const TempRepo &mine)> prepare;
    std::function<QFuture<void>(NativeGitService &, const TempRepo &mine)> push;
    // The user's local work while the push waits, through the service; waited for.
    std::function<void(NativeGitService &, const TempRepo &mine)> meanwhile;
    // Whether the push waits behind a fetch that waits for the remote; else git push has started
    // and waits for the remote.
    bool behindAFetch = false;
    // Empty: the push goes through, and the remote's main is local main as it was when git push
    // started. Otherwise git's refusal says this, and the remote is as it was.
    QString refusal = {};
};

void PrintTo(const WaitingCase &row, std::ostream *os)
{
    *os << row.name;
}

class WaitingPush : public WaitingPushes, public testing::WithParamInterface<WaitingCase> {};

} // namespace

TEST_P(WaitingPush, SendsTheBranchThatWasCurrentWhenItWasAskedFor)
{
    const WaitingCase &row = GetParam();
    if (row.prepare)
        row.prepare(mine);
    makeTheRemoteLate();
    const QMap<QString, QString> before = refsOf(upstream);

    QFuture<void> fetching;
    if (row.behindAFetch) {
        mine.git({u"config"_s, u"remote.origin.uploadpack"_s, uploadPack.path()});
        fetching = git.fetch(mine.entry(), u"origin"_s, false);
        ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }, 30s));
    }
    QFuture<void> pushing = row.push(git, mine);
    if (!row.behindAFetch) {
        ASSERT_TRUE(serveEventsUntil([&] { return receivePack.started(); }, 30s));
    }
    const QString mainBefore = localMain();
    row.meanwhile(git, mine);
    ASSERT_FALSE(pushing.isFinished());
    const QString sent = row.behindAFetch ? localMain() : mainBefore;
    if (row.behindAFetch) {
        uploadPack.answer();
        EXPECT_NO_THROW(waitForResult(fetching, 30s));
    }
    receivePack.answer();

    if (row.refusal.isEmpty()) {
        EXPECT_NO_THROW(waitForResult(pushing, 30s));
        EXPECT_EQ(refsOf(upstream).value(u"refs/heads/main"_s), sent);
    } else {
        const QString description = waitForGitError(pushing, 30s).errorDescription();
        EXPECT_TRUE(description.contains(row.refusal)) << description.toStdString();
        EXPECT_EQ(refsOf(upstream), before);
    }
    expectOtherNeverReachedTheRemote();
}

namespace {

QFuture<void> plainPush(NativeGitService &git, const TempRepo &mine)
{
    return git.push(mine.entry(), u"origin"_s);
}

QFuture<void> forcePush(NativeGitService &git, const TempRepo &mine)
{
    return git.forcePush(mine.entry(), u"origin"_s);
}

void checkOutOther(NativeGitService &git, const TempRepo &mine)
{
    waitFor({git.checkoutBranch(mine.entry(), u"other"_s)});
}

void deleteMain(NativeGitService &git, const TempRepo &mine)
{
    checkOutOther(git, mine);
    waitFor({git.deleteBranch(mine.entry(), u"main"_s, true)});
}

void commitAFile(NativeGitService &git, const TempRepo &mine)
{
    mine.write(u"later.txt"_s, "later\n");
    waitFor({git.stageAll(mine.entry()), QFuture<void>(git.commit(mine.entry(), u"later"_s))});
}

const std::vector<WaitingCase> waitingCases{
    {"PushThenCheckout", {}, plainPush, checkOutOther},
    {"ForcePushThenCheckout", publishAndAmend, forcePush, checkOutOther},
    // Someone else pushed to main, which a fetch brought here; the user confirmed the push
    // against that tip.
    {"ConfirmedForcePushThenCheckout",
     [](const TempRepo &mine) {
         TempRepo theirs{TempRepo::Init::none};
         theirs.git({u"clone"_s, u"-q"_s, mine.git({u"remote"_s, u"get-url"_s, u"origin"_s}).trimmed(), u"."_s});
         theirs.write(u"t.txt"_s, "t\n");
         theirs.commitAll(u"theirs"_s);
         theirs.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
         mine.git({u"fetch"_s, u"-q"_s, u"origin"_s});
     },
     [](NativeGitService &git, const TempRepo &mine) {
         const QString seen = mine.git({u"rev-parse"_s, u"refs/remotes/origin/main"_s}).trimmed();
         return git.forcePush(mine.entry(), u"origin"_s, ForcePushLease{u"refs/remotes/origin/main"_s, seen});
     },
     checkOutOther},
    {"PushBranchThenCheckout", {},
     [](NativeGitService &git, const TempRepo &mine) { return git.pushBranch(mine.entry(), u"main"_s, u"origin"_s); },
     checkOutOther},
    {"ForcePushBranchThenCheckout", publishAndAmend,
     [](NativeGitService &git, const TempRepo &mine) {
         return git.forcePushBranch(mine.entry(), u"main"_s, u"origin"_s);
     },
     checkOutOther},
    {"ForcePushBranchFromAnotherBranch", publishAndAmend,
     [](NativeGitService &git, const TempRepo &mine) {
         waitFor({git.checkoutBranch(mine.entry(), u"other"_s)});
         return git.forcePushBranch(mine.entry(), u"main"_s, u"origin"_s);
     },
     [](NativeGitService &git, const TempRepo &mine) {
         mine.write(u"z.txt"_s, "z\n");
         waitFor({git.stageAll(mine.entry()), QFuture<void>(git.commit(mine.entry(), u"Z on other"_s))});
     }},
    {"PushThenCommitOnANewBranch", {}, plainPush,
     [](NativeGitService &git, const TempRepo &mine) {
         waitFor({git.checkoutNewBranch(mine.entry(), u"topic"_s, u"main"_s)});
         commitAFile(git, mine);
     }},
    {"PushBehindAFetchThenCheckout", {}, plainPush, checkOutOther, true},
    {"ForcePushBehindAFetchThenCheckout", publishAndAmend, forcePush, checkOutOther, true},
    // A commit made while git push waits for the remote stays here; one made while the push
    // waits behind a fetch goes with it.
    {"PushThenCommitOnTheSameBranch", {}, plainPush, commitAFile},
    {"PushBehindAFetchThenCommitOnTheSameBranch", {}, plainPush, commitAFile, true},
    // The remote has the commit that the amend replaced: not a fast-forward.
    {"PushBehindAFetchThenAmendThePublishedCommit",
     [](const TempRepo &mine) { mine.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s}); }, plainPush,
     [](NativeGitService &git, const TempRepo &mine) {
         waitFor({QFuture<void>(git.amendCommit(mine.entry(), u"X on main, amended"_s))});
     },
     true, u"non-fast-forward"_s},
    // The lease is the remote's tip, which the branch has had: the newest amend replaces it.
    {"ForcePushBehindAFetchThenAmendAgain", publishAndAmend, forcePush,
     [](NativeGitService &git, const TempRepo &mine) {
         waitFor({QFuture<void>(git.amendCommit(mine.entry(), u"X on main, amended twice"_s))});
     },
     true},
    // A branch deleted before git push starts is git's refusal; after, its commit is sent.
    {"PushBehindAFetchThenDeleteTheBranch", {}, plainPush, deleteMain, true,
     u"src refspec refs/heads/main does not match any"_s},
    {"PushThenDeleteTheBranch", {}, plainPush, deleteMain},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, WaitingPush, testing::ValuesIn(waitingCases),
                         [](const testing::TestParamInfo<WaitingCase> &info) { return info.param.name; });

// A push cancelled while its read still waits behind a pull ends at once, and sends nothing
// once the pull is through.
TEST_F(WaitingPushes, APushCancelledBeforeItsReadSendsNothing)
{
    mine.git({u"config"_s, u"remote.origin.uploadpack"_s, uploadPack.path()});
    const QMap<QString, QString> before = refsOf(upstream);

    QFuture<MergeResult> pulling = git.pull(mine.entry(), u"origin"_s, PullStrategy::merge);
    ASSERT_TRUE(serveEventsUntil([&] { return uploadPack.started(); }, 30s));
    QFuture<void> pushing = git.push(mine.entry(), u"origin"_s);
    pushing.cancel();
    ASSERT_TRUE(serveEventsUntil([&] { return pushing.isFinished(); }, 30s));
    EXPECT_TRUE(endedCancelled(pushing));

    uploadPack.answer();
    EXPECT_NO_THROW(waitForResult(pulling, 30s));
    settleGitWork();
    EXPECT_EQ(refsOf(upstream), before);
}
