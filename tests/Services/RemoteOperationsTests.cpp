#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/Preferences.h"
#include "support/FakeGitExecutor.h"
#include "support/FakeGitServiceFixture.h"
#include "support/Gate.h"
#include "support/RecordingLogSink.h"
#include "support/RefPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString optionLike = u"Invalid input: name must not begin with '-': -x"_s;
const QStringList statusArgs{u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s};
const QStringList revParseArgs{u"rev-parse"_s, u"HEAD"_s};
const QStringList symbolicRefArgs{u"symbolic-ref"_s, u"HEAD"_s};
const QStringList remoteArgs{u"remote"_s};
const QStringList pushArgs{u"push"_s, u"-u"_s, u"origin"_s, u"refs/heads/main:refs/heads/main"_s};
const QStringList pushDefaultArgs{u"config"_s, u"--get"_s, u"push.default"_s};
const QStringList originFetchSpecsArgs{u"config"_s, u"--get-all"_s, u"remote.origin.fetch"_s};
const QString tipA(40, u'a');
const QString tipC(40, u'c');
// Read before a pull, so that unmerged paths it did not leave are never its conflict.
const QStringList unmergedIndexArgs{u"ls-files"_s, u"--unmerged"_s, u"-z"_s};

QStringList upstreamArgs(const QString &branch)
{
    return {u"for-each-ref"_s, u"--format=%(upstream:remotename)%00%(upstream:remoteref)%00%(upstream)%00%(push:remotename)"_s, branch};
}

QString unmergedRecord(const QString &path)
{
    return u"u UU N... 100644 100644 100644 100644 "_s + QString(40, u'1') + u' ' + QString(40, u'2')
        + u' ' + QString(40, u'3') + u' ' + path + QChar(0);
}

using Fixture = FakeGitServiceFixture;


// --- One table: the call, what git is asked, the log lines

using Operation = std::function<void(NativeGitService &, const RepoEntry &)>;
using Setup = std::function<void(FakeGitExecutor &)>;

struct RunCase
{
    const char *label;
    Operation call;
    // The argument lists git gets, after "-C /r"; empty for a refused call.
    QList<QStringList> runs;
    // The "ops" lines, with private values shown.
    QStringList logLines;
    // The error's description when the call fails.
    std::optional<QString> error = std::nullopt;
    Setup setup = {};
};

void PrintTo(const RunCase &row, std::ostream *os)
{
    *os << row.label;
}

class RemoteArguments : public testing::TestWithParam<RunCase>
{
};

} // namespace

TEST_P(RemoteArguments, RunsExactlyTheseCommands)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const RunCase &row = GetParam();
    if (row.setup)
        row.setup(*f.fake);

    std::optional<QString> error;
    try {
        row.call(f.git, repoAt(u"/r"_s));
    } catch (const GitServiceError &e) {
        error = e.errorDescription();
    }

    EXPECT_EQ(error, row.error);
    EXPECT_EQ(f.fake->argumentLists(), row.runs);
    for (const auto &call : f.fake->calls())
        EXPECT_EQ(call.repoPath, u"/r"_s);
    EXPECT_EQ(sink.lines(u"ops"_s), row.logLines);
    // A call refused before queueing never reaches the runner.
    if (row.runs.isEmpty()) {
        EXPECT_TRUE(sink.lines(u"git"_s).isEmpty());
    }
}

namespace {

template <class T>
Operation waitFor(std::function<QFuture<T>(NativeGitService &, const RepoEntry &)> call)
{
    return [call](NativeGitService &git, const RepoEntry &repo) { call(git, repo).waitForFinished(); };
}

Operation addRemote(const QString &name, const QString &url)
{
    return waitFor<void>([name, url](NativeGitService &git, const RepoEntry &repo) {
        return git.addRemote(repo, name, url);
    });
}

Operation pull(const QString &remote, PullStrategy strategy)
{
    return waitFor<MergeResult>([remote, strategy](NativeGitService &git, const RepoEntry &repo) {
        return git.pull(repo, remote, strategy);
    });
}

Operation push(const QString &remote)
{
    return waitFor<void>([remote](NativeGitService &git, const RepoEntry &repo) { return git.push(repo, remote); });
}

RunCase pullRow(const char *label, PullStrategy strategy, std::optional<QString> flag)
{
    QStringList args{u"pull"_s};
    if (flag)
        args.append(*flag);
    args.append(u"origin"_s);
    // Left to the configuration, the pull reads the old head first to tell a rebase.
    QList<QStringList> runs{unmergedIndexArgs};
    if (!flag)
        runs.append({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"HEAD"_s});
    runs << args << revParseArgs;
    const QString outcome = strategy == PullStrategy::rebase ? u"rebased(newHead: \"abc\")"_s
                                                             : u"merged(commitHash: \"abc\")"_s;
    return RunCase{label,
                   pull(u"origin"_s, strategy),
                   runs,
                   {u"pull: origin strategy="_s + rawValue(strategy) + u" in /r"_s,
                    u"pull result: "_s + outcome},
                   std::nullopt,
                   [](FakeGitExecutor &fake) { fake.answer(revParseArgs, u"abc\n"_s); }};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Remotes, RemoteArguments,
    testing::Values(
        RunCase{"listRemotes",
                waitFor<QList<RemoteEntry>>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.listRemotes(repo);
                }),
                {{u"remote"_s, u"-v"_s}},
                {u"listRemotes: /r"_s}},
        RunCase{"addRemote",
                addRemote(u"origin"_s, u"https://h/r"_s),
                {{u"remote"_s, u"add"_s, u"origin"_s, u"https://h/r"_s}},
                {u"addRemote: origin https://h/r in /r"_s}},
        // The check trims its own copy only: git gets the URL as typed.
        RunCase{"addRemote with a leading blank",
                addRemote(u"origin"_s, u" https://h/r"_s),
                {{u"remote"_s, u"add"_s, u"origin"_s, u" https://h/r"_s}},
                {u"addRemote: origin  https://h/r in /r"_s}},
        RunCase{"addRemote with a blank URL", addRemote(u"origin"_s, u"   "_s), {},
                {u"addRemote: origin     in /r"_s}, u"Invalid input: URL must not be empty"_s},
        RunCase{"addRemote with an option-like URL", addRemote(u"origin"_s, u" -x"_s), {},
                {u"addRemote: origin  -x in /r"_s}, u"Invalid input: URL must not begin with '-': -x"_s},
        RunCase{"addRemote with an option-like name", addRemote(u"-x"_s, u"https://h/r"_s), {},
                {u"addRemote: -x https://h/r in /r"_s}, optionLike},
        RunCase{"removeRemote",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.removeRemote(repo, u"origin"_s);
                }),
                {{u"remote"_s, u"remove"_s, u"origin"_s}},
                {u"removeRemote: origin in /r"_s}},
        RunCase{"removeRemote with an option-like name",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.removeRemote(repo, u"-x"_s);
                }),
                {},
                {u"removeRemote: -x in /r"_s},
                optionLike}));

INSTANTIATE_TEST_SUITE_P(
    FetchAndPull, RemoteArguments,
    testing::Values(
        RunCase{"fetch",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.fetch(repo, u"origin"_s, false);
                }),
                {{u"fetch"_s, u"origin"_s}},
                {u"fetch: origin prune=false in /r"_s}},
        RunCase{"fetch with prune",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.fetch(repo, u"origin"_s, true);
                }),
                {{u"fetch"_s, u"--prune"_s, u"origin"_s}},
                {u"fetch: origin prune=true in /r"_s}},
        RunCase{"fetch short form",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) { return git.fetch(repo, u"origin"_s); }),
                {{u"fetch"_s, u"origin"_s}},
                {u"fetch: origin prune=false in /r"_s}},
        RunCase{"fetch from an option-like remote",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.fetch(repo, u"-x"_s, true);
                }),
                {},
                {u"fetch: -x prune=true in /r"_s},
                optionLike},
        pullRow("pull merging", PullStrategy::merge, u"--no-rebase"_s),
        pullRow("pull rebasing", PullStrategy::rebase, u"--rebase"_s),
        pullRow("pull fast-forward only", PullStrategy::fastForwardOnly, u"--ff-only"_s),
        pullRow("pull as configured", PullStrategy::useConfig, std::nullopt),
        RunCase{"pull from an option-like remote", pull(u"-x"_s, PullStrategy::merge), {},
                {u"pull: -x strategy=merge in /r"_s}, optionLike}));

INSTANTIATE_TEST_SUITE_P(
    Push, RemoteArguments,
    testing::Values(
        RunCase{"push checks HEAD and the remote, then sets the upstream",
                push(u"origin"_s),
                {symbolicRefArgs, remoteArgs, upstreamArgs(u"refs/heads/main"_s), pushArgs},
                {u"push: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/main\n"_s);
                    fake.answer(remoteArgs, u"  upstream\t\n\norigin \n"_s);
                }},
        // git's default push.default refuses a push to a branch of another name.
        RunCase{"push to an upstream of another name goes under the branch's own name",
                push(u"origin"_s),
                {symbolicRefArgs, remoteArgs, upstreamArgs(u"refs/heads/fix"_s), pushDefaultArgs,
                 {u"push"_s, u"-u"_s, u"origin"_s, u"refs/heads/fix:refs/heads/fix"_s}},
                {u"push: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(remoteArgs, u"origin\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/fix"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                      + QChar(0) + u"refs/remotes/origin/main\n"_s);
                    fake.fail(pushDefaultArgs, GitServiceError::commandFailed(u"config"_s, QString()));
                }},
        RunCase{"push with push.default=upstream goes to the upstream of another name and keeps it",
                push(u"origin"_s),
                {symbolicRefArgs, remoteArgs, upstreamArgs(u"refs/heads/fix"_s), pushDefaultArgs,
                 {u"push"_s, u"origin"_s, u"refs/heads/fix:refs/heads/main"_s}},
                {u"push: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(remoteArgs, u"origin\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/fix"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                      + QChar(0) + u"refs/remotes/origin/main\n"_s);
                    fake.answer(pushDefaultArgs, u"upstream\n"_s);
                }},
        RunCase{"push to another remote than the upstream's goes under the branch's own name",
                push(u"fork"_s),
                {symbolicRefArgs, remoteArgs, upstreamArgs(u"refs/heads/fix"_s),
                 {u"push"_s, u"-u"_s, u"fork"_s, u"refs/heads/fix:refs/heads/fix"_s}},
                {u"push: fork in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(remoteArgs, u"fork\norigin\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/fix"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                      + QChar(0) + u"refs/remotes/origin/main\n"_s);
                    fake.answer(pushDefaultArgs, u"upstream\n"_s);
                }},
        RunCase{"push on a detached HEAD runs nothing more",
                push(u"origin"_s),
                {symbolicRefArgs},
                {u"push: origin in /r"_s},
                u"Cannot push: HEAD is detached. Check out a branch first."_s,
                [](FakeGitExecutor &fake) {
                    fake.fail(symbolicRefArgs,
                              GitServiceError::commandFailed(u"symbolic-ref"_s, u"fatal: ref HEAD is not a symbolic ref\n"_s));
                    fake.answer(remoteArgs, u"origin\n"_s);
                }},
        RunCase{"push to a remote named in another letter case",
                push(u"Origin"_s),
                {symbolicRefArgs, remoteArgs},
                {u"push: Origin in /r"_s},
                u"Cannot push: remote \"Origin\" does not exist."_s,
                [](FakeGitExecutor &fake) { fake.answer(remoteArgs, u"origin\n"_s); }},
        RunCase{"push when the remote list fails",
                push(u"origin"_s),
                {symbolicRefArgs, remoteArgs},
                {u"push: origin in /r"_s},
                u"Cannot push: remote \"origin\" does not exist."_s,
                [](FakeGitExecutor &fake) {
                    fake.fail(remoteArgs, GitServiceError::commandFailed(u"remote"_s, u"fatal: bad config\n"_s));
                }},
        RunCase{"push to an option-like remote", push(u"-x"_s), {}, {u"push: -x in /r"_s}, optionLike},
        // git would push whatever HEAD is by the time the remote answers.
        RunCase{"forcePush on a detached HEAD runs nothing more",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s);
                }),
                {symbolicRefArgs},
                {u"forcePush: origin in /r"_s},
                u"Cannot push: HEAD is detached. Check out a branch first."_s,
                [](FakeGitExecutor &fake) {
                    fake.fail(symbolicRefArgs,
                              GitServiceError::commandFailed(u"symbolic-ref"_s, u"fatal: ref HEAD is not a symbolic ref\n"_s));
                }},
        RunCase{"forcePush to the upstream of its own name leases the tip its branch has seen and sets none",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s);
                }),
                {symbolicRefArgs, upstreamArgs(u"refs/heads/main"_s),
                 {u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/origin/main"_s},
                 {u"reflog"_s, u"show"_s, u"--format=%H"_s, u"refs/heads/main"_s, u"--"_s},
                 {u"merge-base"_s, u"--is-ancestor"_s, tipA, u"refs/heads/main"_s},
                 {u"push"_s, u"--force-with-lease=refs/heads/main:"_s + tipA, u"origin"_s,
                  u"refs/heads/main:refs/heads/main"_s}},
                {u"forcePush: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/main\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/main"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                       + QChar(0) + u"refs/remotes/origin/main\n"_s);
                    fake.answer({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/origin/main"_s}, tipA + u'\n');
                }},
        // The confirmation counted against the upstream's tip as it saw it: that is the lease.
        RunCase{"forcePush with the confirmed tip of its destination leases that tip",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s, ForcePushLease{u"refs/remotes/origin/main"_s, tipC});
                }),
                {symbolicRefArgs, upstreamArgs(u"refs/heads/main"_s),
                 {u"push"_s, u"--force-with-lease=refs/heads/main:"_s + tipC, u"origin"_s,
                  u"refs/heads/main:refs/heads/main"_s}},
                {u"forcePush: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/main\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/main"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                       + QChar(0) + u"refs/remotes/origin/main\n"_s);
                }},
        // push.default=simple sends the branch under its own name, which is not what the
        // confirmation counted against.
        RunCase{"forcePush with a confirmed tip of another ref than its destination leases the destination's",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s, ForcePushLease{u"refs/remotes/origin/main"_s, tipC});
                }),
                {symbolicRefArgs, upstreamArgs(u"refs/heads/fix"_s), pushDefaultArgs, originFetchSpecsArgs,
                 {u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/origin/fix"_s},
                 {u"push"_s, u"--force-with-lease=refs/heads/fix:"_s, u"origin"_s, u"refs/heads/fix:refs/heads/fix"_s}},
                {u"forcePush: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/fix"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                      + QChar(0) + u"refs/remotes/origin/main\n"_s);
                    fake.fail(pushDefaultArgs, GitServiceError::commandFailed(u"config"_s, QString()));
                    fake.answer(originFetchSpecsArgs, u"+refs/heads/*:refs/remotes/origin/*\n"_s);
                    fake.fail({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/origin/fix"_s},
                              GitServiceError::commandFailed(u"rev-parse"_s, QString()));
                }},
        RunCase{"forcePush to an upstream of another name leases the tip its branch has seen",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s);
                }),
                {symbolicRefArgs, upstreamArgs(u"refs/heads/fix"_s), pushDefaultArgs,
                 {u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/origin/main"_s},
                 {u"reflog"_s, u"show"_s, u"--format=%H"_s, u"refs/heads/fix"_s, u"--"_s},
                 {u"push"_s, u"--force-with-lease=refs/heads/main:"_s + tipA, u"origin"_s,
                  u"refs/heads/fix:refs/heads/main"_s}},
                {u"forcePush: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(upstreamArgs(u"refs/heads/fix"_s), u"origin"_s + QChar(0) + u"refs/heads/main"_s
                                                                      + QChar(0) + u"refs/remotes/origin/main\n"_s);
                    fake.answer(pushDefaultArgs, u"tracking\n"_s);
                    fake.answer({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/origin/main"_s}, tipA + u'\n');
                    fake.answer({u"reflog"_s, u"show"_s, u"--format=%H"_s, u"refs/heads/fix"_s, u"--"_s},
                                QString(40, u'b') + u'\n' + tipA + u'\n');
                }},
        // The remote-tracking ref of a branch without an upstream is where the remote's fetch
        // refspecs put it; a negative refspec that matches keeps none.
        RunCase{"forcePush without an upstream leases the tip its remote's refspec maps to and sets none",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s);
                }),
                {symbolicRefArgs, upstreamArgs(u"refs/heads/fix"_s), originFetchSpecsArgs,
                 {u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/mirror/fix-branch"_s},
                 {u"reflog"_s, u"show"_s, u"--format=%H"_s, u"refs/heads/fix"_s, u"--"_s},
                 {u"push"_s, u"--force-with-lease=refs/heads/fix:"_s + tipA, u"origin"_s,
                  u"refs/heads/fix:refs/heads/fix"_s}},
                {u"forcePush: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(originFetchSpecsArgs,
                                u"refs/tags/*:refs/tags/*\n+refs/heads/*:refs/remotes/mirror/*-branch\n"
                                u"+refs/heads/*:refs/remotes/origin/*\n"_s);
                    fake.answer({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"refs/remotes/mirror/fix-branch"_s},
                                tipA + u'\n');
                    fake.answer({u"reflog"_s, u"show"_s, u"--format=%H"_s, u"refs/heads/fix"_s, u"--"_s}, tipA + u'\n');
                }},
        RunCase{"forcePush of a branch that a negative refspec keeps from the remote-tracking refs leases its absence",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"origin"_s);
                }),
                {symbolicRefArgs, upstreamArgs(u"refs/heads/fix"_s), originFetchSpecsArgs,
                 {u"push"_s, u"--force-with-lease=refs/heads/fix:"_s, u"origin"_s, u"refs/heads/fix:refs/heads/fix"_s}},
                {u"forcePush: origin in /r"_s},
                std::nullopt,
                [](FakeGitExecutor &fake) {
                    fake.answer(symbolicRefArgs, u"refs/heads/fix\n"_s);
                    fake.answer(originFetchSpecsArgs, u"+refs/heads/*:refs/remotes/origin/*\n^refs/heads/fix\n"_s);
                }},
        RunCase{"forcePush to an option-like remote",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.forcePush(repo, u"-x"_s);
                }),
                {},
                {u"forcePush: -x in /r"_s},
                optionLike},
        // "+hotfix" is a valid branch name; as a bare refspec it would force-push "hotfix".
        RunCase{"pushBranch",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.pushBranch(repo, u"+hotfix"_s, u"origin"_s);
                }),
                {upstreamArgs(u"refs/heads/+hotfix"_s),
                 {u"push"_s, u"-u"_s, u"origin"_s, u"refs/heads/+hotfix:refs/heads/+hotfix"_s}},
                {u"pushBranch: +hotfix to origin in /r"_s}},
        RunCase{"pushBranch of an option-like name",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.pushBranch(repo, u"-x"_s, u"origin"_s);
                }),
                {},
                {u"pushBranch: -x to origin in /r"_s},
                optionLike},
        RunCase{"pushBranch to an option-like remote",
                waitFor<void>([](NativeGitService &git, const RepoEntry &repo) {
                    return git.pushBranch(repo, u"topic"_s, u"-x"_s);
                }),
                {},
                {u"pushBranch: topic to -x in /r"_s},
                optionLike}));

// --- Listing remotes

namespace {

struct ListCase
{
    const char *label;
    QString output;
    QList<RemoteEntry> remotes;
};

void PrintTo(const ListCase &row, std::ostream *os)
{
    *os << row.label;
}

class RemoteList : public testing::TestWithParam<ListCase>
{
};

} // namespace

TEST_P(RemoteList, ReadsFetchAndPushLinesByName)
{
    Fixture f;
    f.fake->answer({u"remote"_s, u"-v"_s}, GetParam().output);
    EXPECT_EQ(f.git.listRemotes(repoAt(u"/r"_s)).result(), GetParam().remotes);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteList,
    testing::Values(
        ListCase{"sorted, push-only and tab-less lines dropped",
                 u"z\tu1 (fetch)\nz\tu1 (push)\na\tf (fetch)\na\tp (push)\nq\tonly (push)\nnotab\n"_s,
                 {{u"a"_s, u"f"_s, u"p"_s}, {u"z"_s, u"u1"_s, u"u1"_s}}},
        ListCase{"no remotes", QString(), {}},
        ListCase{"no push line: the push URL is the fetch URL", u"o\thttps://h/r (fetch)\n"_s,
                 {{u"o"_s, u"https://h/r"_s, u"https://h/r"_s}}},
        ListCase{"a later line of the same kind wins",
                 u"o\tf1 (fetch)\no\tp1 (push)\no\tp2 (push)\no\tf2 (fetch)\n"_s,
                 {{u"o"_s, u"f2"_s, u"p2"_s}}},
        ListCase{"every \" (fetch)\" of a fetch URL goes", u"o\thttps://h/a (fetch)/r (fetch)\n"_s,
                 {{u"o"_s, u"https://h/a/r"_s, u"https://h/a/r"_s}}},
        ListCase{"plain text order: upper case first",
                 u"b\tu (fetch)\nB\tu (fetch)\na\tu (fetch)\n"_s,
                 {{u"B"_s, u"u"_s, u"u"_s}, {u"a"_s, u"u"_s, u"u"_s}, {u"b"_s, u"u"_s, u"u"_s}}},
        ListCase{"leading tabs skipped, lines without a kind or a URL dropped",
                 u"\t\to\tu (fetch)\np\tu\nq\t\n\n"_s, {{u"o"_s, u"u"_s, u"u"_s}}},
        // The URLs come back as git prints them; only logs and views remove user-info.
        ListCase{"user-info kept", u"o\thttps://ann:tok@h/r (fetch)\n"_s,
                 {{u"o"_s, u"https://ann:tok@h/r"_s, u"https://ann:tok@h/r"_s}}}));

// --- The cached remote names

namespace {

const QSet<QString> originOnly{u"origin"_s};

struct CacheCase
{
    const char *label;
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &)> change;
    QStringList changeArgs;
};

void PrintTo(const CacheCase &row, std::ostream *os)
{
    *os << row.label;
}

class RemoteNamesAfterChange : public testing::TestWithParam<CacheCase>
{
};

} // namespace

TEST_P(RemoteNamesAfterChange, AreForgottenForThatRepositoryOnlyAfterSuccess)
{
    Fixture f;
    f.git.storeRemoteNames(u"/r"_s, originOnly);
    f.git.storeRemoteNames(u"/other"_s, originOnly);

    // The first change fails, the second succeeds.
    f.fake->fail(GetParam().changeArgs, GitServiceError::commandFailed(u"remote"_s, u"error: exists\n"_s));
    f.fake->answer(GetParam().changeArgs, QString());
    EXPECT_EQ(failure(GetParam().change(f.git, repoAt(u"/r"_s))).errorDescription(),
              u"git remote failed: error: exists\n"_s);
    EXPECT_EQ(f.git.cachedRemoteNames(u"/r"_s), std::optional(originOnly));

    GetParam().change(f.git, repoAt(u"/r"_s)).waitForFinished();
    EXPECT_EQ(f.git.cachedRemoteNames(u"/r"_s), std::nullopt);
    EXPECT_EQ(f.git.cachedRemoteNames(u"/other"_s), std::optional(originOnly));

    // The next graph of that repository reads the names again; the other one does not.
    f.fake->clearCalls();
    f.git.commitGraph(repoAt(u"/r"_s), 5).waitForFinished();
    f.git.commitGraph(repoAt(u"/other"_s), 5).waitForFinished();
    QStringList runs;
    for (const FakeGitExecutor::Call &call : f.fake->calls())
        runs.append(call.args.first() + u' ' + call.repoPath);
    // The names are read beside the log, in either order.
    runs.sort();
    EXPECT_EQ(runs, (QStringList{u"log /other"_s, u"log /r"_s, u"remote /r"_s}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RemoteNamesAfterChange,
    testing::Values(CacheCase{"addRemote",
                              [](NativeGitService &git, const RepoEntry &repo) {
                                  return git.addRemote(repo, u"fork"_s, u"https://h/f"_s);
                              },
                              {u"remote"_s, u"add"_s, u"fork"_s, u"https://h/f"_s}},
                    CacheCase{"removeRemote",
                              [](NativeGitService &git, const RepoEntry &repo) {
                                  return git.removeRemote(repo, u"origin"_s);
                              },
                              {u"remote"_s, u"remove"_s, u"origin"_s}}));

TEST(AddRemote, NeverLogsTheUserInfoOfItsUrl)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    const QString url = u"https://ann:tok3n@example.com/team/r.git"_s;

    f.git.addRemote(repoAt(u"/r"_s), u"origin"_s, url).waitForFinished();

    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{{u"remote"_s, u"add"_s, u"origin"_s, url}}));
    EXPECT_EQ(sink.lines(u"ops"_s), QStringList{u"addRemote: origin https://example.com/team/r.git in /r"_s});
    for (const Log::Record &record : sink.records())
        EXPECT_FALSE(record.text.contains(u"tok"_s)) << record.text.toStdString();
}

// --- Pull outcomes

namespace {

const QStringList pullArgs{u"pull"_s, u"--rebase"_s, u"origin"_s};
const QString newHead = u"89abcdef0123456789abcdef0123456789abcdef"_s;

struct PullCase
{
    const char *label;
    QString output;
    QString expected; // the result's description
    bool readsHead;
};

void PrintTo(const PullCase &row, std::ostream *os)
{
    *os << row.label;
}

class PullOutcome : public testing::TestWithParam<PullCase>
{
};

} // namespace

TEST_P(PullOutcome, IsReadFromGitsOutputAndTheNewHead)
{
    Fixture f;
    f.fake->answer(pullArgs, GetParam().output);
    f.fake->answer(revParseArgs, u"  "_s + newHead + u"\n"_s);

    const MergeResult result = f.git.pull(repoAt(u"/r"_s), u"origin"_s, PullStrategy::rebase).result();

    EXPECT_EQ(result.description(), GetParam().expected);
    QList<QStringList> runs{unmergedIndexArgs, pullArgs};
    if (GetParam().readsHead)
        runs.append(revParseArgs);
    EXPECT_EQ(f.fake->argumentLists(), runs);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PullOutcome,
    testing::Values(
        PullCase{"already up to date", u"Already up to date.\n"_s, u"alreadyUpToDate"_s, false},
        PullCase{"fast-forward", u"Updating 1234567..89abcde\nFast-forward\n f | 1 +\n"_s,
                 u"fastForward(newHead: \"89abcdef0123456789abcdef0123456789abcdef\")"_s, true},
        PullCase{"merge commit", u"Merge made by the 'ort' strategy.\n f | 1 +\n"_s,
                 u"merged(commitHash: \"89abcdef0123456789abcdef0123456789abcdef\")"_s, true},
        PullCase{"rebase that replayed commits", u"Successfully rebased and updated refs/heads/main.\n"_s,
                 u"rebased(newHead: \"89abcdef0123456789abcdef0123456789abcdef\")"_s, true},
        PullCase{"rebase with nothing to replay", u"Current branch main is up to date.\n"_s,
                 u"alreadyUpToDate"_s, false},
        PullCase{"rebase with nothing to replay on a branch with a slash",
                 u"From /up\n * branch main -> FETCH_HEAD\nCurrent branch feature/x is up to date.\n"_s,
                 u"alreadyUpToDate"_s, false},
        // Only a whole line of that shape counts.
        PullCase{"the phrase inside another line", u"note: Current branch main is up to date.\n"_s,
                 u"rebased(newHead: \"89abcdef0123456789abcdef0123456789abcdef\")"_s, true},
        // The texts are git's English ones, matched exactly.
        PullCase{"another letter case", u"already up to date.\n"_s,
                 u"rebased(newHead: \"89abcdef0123456789abcdef0123456789abcdef\")"_s, true}));

TEST(PullFailure, UnmergedPathsAreItsConflictResult)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    f.fake->fail(pullArgs, GitServiceError::commandFailed(u"pull"_s, u"CONFLICT (content)\n"_s));
    f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s) + unmergedRecord(u"b.txt"_s));

    const MergeResult result = f.git.pull(repoAt(u"/r"_s), u"origin"_s, PullStrategy::rebase).result();

    ASSERT_TRUE(std::holds_alternative<MergeResult::Conflict>(result.base()));
    const QList<ConflictEntry> files = std::get<MergeResult::Conflict>(result.base()).files;
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0).path, u"a.txt"_s);
    EXPECT_EQ(files.at(1).path, u"b.txt"_s);
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, pullArgs, statusArgs}));
    // The result line comes after the turn's end line.
    const QStringList lines = sink.lines(u"ops"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), u"pull result: conflict(files: 2)"_s);
    bool endSeen = false;
    for (const Log::Record &record : sink.records()) {
        if (record.text.startsWith(u"op=git.execute.end"_s))
            endSeen = true;
        if (record.text.startsWith(u"pull result"_s)) {
            EXPECT_TRUE(endSeen);
        }
    }
}

TEST(PullFailure, WithoutUnmergedPathsIsGitsError)
{
    ShowPrivateData show;
    RecordingLogSink sink;
    Fixture f;
    f.fake->fail(pullArgs, GitServiceError::commandFailed(u"pull"_s, u"fatal: Not possible to fast-forward\n"_s));

    EXPECT_EQ(failure(f.git.pull(repoAt(u"/r"_s), u"origin"_s, PullStrategy::rebase)).errorDescription(),
              u"git pull failed: fatal: Not possible to fast-forward\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, pullArgs, statusArgs}));
    EXPECT_EQ(sink.lines(u"ops"_s), QStringList{u"pull: origin strategy=rebase in /r"_s});
}

TEST(PullFailure, AFailedHeadReadFollowsTheSameRule)
{
    Fixture f;
    f.fake->answer(pullArgs, u"Fast-forward\n"_s);
    f.fake->fail(revParseArgs, GitServiceError::commandFailed(u"rev-parse"_s, u"fatal: bad HEAD\n"_s));

    EXPECT_EQ(failure(f.git.pull(repoAt(u"/r"_s), u"origin"_s, PullStrategy::rebase)).errorDescription(),
              u"git rev-parse failed: fatal: bad HEAD\n"_s);
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, pullArgs, revParseArgs, statusArgs}));
}

TEST(PullFailure, ALaunchFailurePassesUnchangedWithoutAStatusRead)
{
    Fixture f;
    f.fake->fail(pullArgs, ProcessLaunchError(u"No such file or directory"_s));
    f.fake->answer(statusArgs, unmergedRecord(u"a.txt"_s));

    EXPECT_THROW(f.git.pull(repoAt(u"/r"_s), u"origin"_s, PullStrategy::rebase).waitForFinished(),
                 ProcessLaunchError);
    EXPECT_EQ(f.fake->argumentLists(), (QList<QStringList>{unmergedIndexArgs, pullArgs}));
}

// A launch failure is never mistaken for a detached HEAD or a missing remote.
TEST(PushChecks, PassALaunchFailureOnUnchanged)
{
    Fixture f;
    f.fake->fail(symbolicRefArgs, ProcessLaunchError(u"No such file or directory"_s));
    EXPECT_THROW(f.git.push(repoAt(u"/r"_s), u"origin"_s).waitForFinished(), ProcessLaunchError);
    EXPECT_EQ(f.fake->argumentLists(), QList<QStringList>{symbolicRefArgs});

    Fixture g;
    g.fake->fail(remoteArgs, ProcessLaunchError(u"No such file or directory"_s));
    EXPECT_THROW(g.git.push(repoAt(u"/r"_s), u"origin"_s).waitForFinished(), ProcessLaunchError);
    EXPECT_EQ(g.fake->argumentLists(), (QList<QStringList>{symbolicRefArgs, remoteArgs}));
}

// --- Waiting for a credential

namespace {

struct WaitCase
{
    const char *label;
    std::function<QFuture<void>(NativeGitService &, const RepoEntry &)> call;
    QString command;
    // A pull changes the working tree: the repository's reads wait for it. A fetch or push
    // holds only the fetches and pushes after it.
    bool holdsItsRepository;
};

void PrintTo(const WaitCase &row, std::ostream *os)
{
    *os << row.label;
}

class CredentialWait : public testing::TestWithParam<WaitCase>
{
};

} // namespace

TEST_P(CredentialWait, HoldsNoOtherRepositoryAndItsOwnOnlyForAPull)
{
    Fixture f;
    f.fake->answer(symbolicRefArgs, u"refs/heads/main\n"_s);
    f.fake->answer(remoteArgs, u"origin\n"_s);
    Gate askpass;
    Gate reached;
    const QString held = GetParam().command;
    f.fake->setOnCall([held, answer = askpass.waiter(), &reached](const FakeGitExecutor::Call &call) {
        // git sits in the askpass script until the user answers.
        if (call.repoPath == u"/a"_s && call.args.first() == held) {
            reached.open();
            answer.wait();
        }
    });

    QFuture<void> waiting = GetParam().call(f.git, repoAt(u"/a"_s));
    ASSERT_TRUE(reached.waitOpened());
    QFuture<StatusResult> sameRepo = f.git.status(repoAt(u"/a"_s));
    QFuture<StatusResult> otherRepo = f.git.status(repoAt(u"/b"_s));

    otherRepo.waitForFinished();
    if (GetParam().holdsItsRepository) {
        EXPECT_FALSE(sameRepo.isFinished());
    } else {
        sameRepo.waitForFinished();
    }
    EXPECT_FALSE(waiting.isFinished());

    askpass.open();
    waiting.waitForFinished();
    sameRepo.waitForFinished();
    QStringList order;
    for (const FakeGitExecutor::Call &call : f.fake->calls())
        if (call.repoPath == u"/a"_s)
            order.append(call.args.first());
    EXPECT_EQ(order.last(), u"status"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CredentialWait,
    testing::Values(WaitCase{"fetch",
                             [](NativeGitService &git, const RepoEntry &repo) { return git.fetch(repo, u"origin"_s); },
                             u"fetch"_s, false},
                    WaitCase{"pull",
                             [](NativeGitService &git, const RepoEntry &repo) {
                                 QFuture<MergeResult> pulled = git.pull(repo, u"origin"_s, PullStrategy::merge);
                                 return QFuture<void>(pulled);
                             },
                             u"pull"_s, true},
                    WaitCase{"push",
                             [](NativeGitService &git, const RepoEntry &repo) { return git.push(repo, u"origin"_s); },
                             u"push"_s, false}));
