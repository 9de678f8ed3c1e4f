#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Models/StaleRefError.h"
#include "Services/AskpassRuns.h"
#include "Services/GitThreadPool.h"
#include "Services/OptionLikeArguments.h"
#include "Services/ReadThenRemote.h"
#include "Services/RemoteUrlValidation.h"
#include "Services/RunCancellation.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QMap>
#include <QtCore/QPromise>
#include <QtCore/QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

// Remotes, fetch, pull and push. Remote and branch names go to git as the caller gave them, each
// as one argument, once they are known not to look like options. A fetch, pull or push that
// waits for a credential holds its repository's queue until git ends.

namespace {

struct RemoteUrls
{
    std::optional<QString> fetch;
    std::optional<QString> push;
};

// The remotes of a "git remote -v" output, by name: one "name<TAB>url (fetch)" and one
// "name<TAB>url (push)" line each.
QList<RemoteEntry> parseRemoteList(const QString &output)
{
    static const QString fetchSuffix = u"(fetch)"_s;
    static const QString pushSuffix = u"(push)"_s;
    // Ordered by name, in plain text order.
    QMap<QString, RemoteUrls> remotes;
    for (QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        while (line.startsWith(u'\t'))
            line = line.sliced(1);
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0 || tab + 1 == line.size())
            continue;
        const QString name = line.first(tab).toString();
        QString rest = line.sliced(tab + 1).toString();
        // A later line of the same name and kind replaces an earlier one.
        if (rest.endsWith(fetchSuffix))
            remotes[name].fetch = rest.remove(u" (fetch)"_s);
        else if (rest.endsWith(pushSuffix))
            remotes[name].push = rest.remove(u" (push)"_s);
    }

    QList<RemoteEntry> entries;
    for (auto it = remotes.cbegin(); it != remotes.cend(); ++it) {
        // git lists a push line for every remote it can fetch from; a name with a push line
        // alone is no remote of its own.
        if (!it->fetch)
            continue;
        entries.append(RemoteEntry{it.key(), *it->fetch, it->push.value_or(*it->fetch)});
    }
    return entries;
}

MergeResult runPull(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &args)
{
    // Left to the configuration, a pull may rebase: what ran is told by where the branch's old
    // head ended up. None yet on an unborn branch.
    const bool configured = !args.contains(u"--rebase"_s) && !args.contains(u"--no-rebase"_s)
                            && !args.contains(u"--ff-only"_s);
    QString before;
    if (configured) {
        try {
            before = exec.run({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"HEAD"_s}, repoPath).trimmed();
        } catch (const GitServiceError &) {
        }
    }
    const QString output = exec.run(args, repoPath);
    const auto rebased = [&](const QString &head) {
        if (args.contains(u"--rebase"_s) && !output.contains(u"Merge made by"_s))
            return true;
        // A merge keeps the old head as a parent; a rebase replays its commits, leaving it behind.
        return !before.isEmpty() && !NativeGitService::isAncestor(exec, repoPath, before, head);
    };
    return NativeGitService::pullOutcome(exec, repoPath, output, rebased);
}

// The checks before a push of the current branch: a branch is checked out and the remote is
// configured (spelled exactly so). Returns the branch's full name.
QString checkPushable(GitExecutorProtocol &exec, const QString &repoPath, const QString &remote)
{
    QString branch;
    try {
        branch = exec.run({u"symbolic-ref"_s, u"HEAD"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        throw GitServiceError::detachedHead();
    }

    QString names;
    try {
        names = exec.run({u"remote"_s}, repoPath);
    } catch (const GitServiceError &) {
        // No list of remotes: the remote cannot be known, so it is unknown.
    }
    if (!NativeGitService::trimmedLines(names).contains(remote))
        throw GitServiceError::unknownRemote(remote);
    return branch;
}

// Where a push of a branch goes, as the arguments after "push" and its options.
struct PushTarget
{
    QStringList args;
    // The ref the push writes on the remote, and, when it is the branch's upstream, the
    // remote-tracking ref that stands for it here.
    QString destination;
    QString upstreamTrackingRef;
};

// Whether the user's git pushes a branch to its upstream whatever that is called: push.default
// "upstream", or its older name "tracking". Unset, or any other value, does not.
bool pushesToUpstreamOfAnyName(GitExecutorProtocol &exec, const QString &repoPath)
{
    QString value;
    try {
        value = exec.run({u"config"_s, u"--get"_s, u"push.default"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        return false; // unset
    }
    return value == u"upstream"_s || value == u"tracking"_s;
}

// The remote-tracking ref that a fetch from `remote` writes for its ref `remoteRef`, by the
// remote's fetch refspecs as git applies them: the first that matches, none when a negative one
// matches.
QString trackingRefOf(GitExecutorProtocol &exec, const QString &repoPath, const QString &remote,
                      const QString &remoteRef)
{
    QString specs;
    try {
        specs = exec.run({u"config"_s, u"--get-all"_s, u"remote."_s + remote + u".fetch"_s}, repoPath);
    } catch (const GitServiceError &) {
        return {}; // no refspec: a fetch keeps no remote-tracking refs
    }
    // The ref the pattern `from` maps `ref` to through `to`, or nothing.
    const auto mapped = [&remoteRef](const QString &from, const QString &to) -> std::optional<QString> {
        const qsizetype star = from.indexOf(u'*');
        if (star < 0)
            return from == remoteRef ? std::optional<QString>(to) : std::nullopt;
        const QString prefix = from.first(star);
        const QString suffix = from.sliced(star + 1);
        if (remoteRef.size() < prefix.size() + suffix.size() || !remoteRef.startsWith(prefix)
            || !remoteRef.endsWith(suffix))
            return std::nullopt;
        QString result = to;
        return result.replace(u'*', remoteRef.sliced(prefix.size(), remoteRef.size() - prefix.size() - suffix.size()));
    };
    const QStringList lines = NativeGitService::trimmedLines(specs);
    for (const QString &line : lines)
        if (line.startsWith(u'^') && mapped(line.sliced(1), QString()))
            return {};
    for (QString line : lines) {
        if (line.startsWith(u'^'))
            continue;
        if (line.startsWith(u'+'))
            line.remove(0, 1);
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        if (const std::optional<QString> ref = mapped(line.first(colon), line.sliced(colon + 1)))
            return *ref;
    }
    return {};
}

// Where "git push" itself would publish the branch: to its upstream on that remote when that has
// the branch's own name; to an upstream of another name only when push.default says so, and then
// the upstream is left as it is. Every other branch goes to the remote's branch of its own name,
// which becomes its upstream ("-u"): a branch made from origin/main never lands on main. A branch
// that the configuration pushes elsewhere than it pulls from (branch.<name>.pushRemote or
// remote.pushDefault) keeps the upstream it pulls from.
// `branch` is the full name of the branch, and what is pushed: git reads its tip when the push
// starts, whatever is checked out by then.
PushTarget pushTarget(GitExecutorProtocol &exec, const QString &repoPath, const QString &remote,
                      const QString &branch)
{
    const QStringList upstream =
        exec.run({u"for-each-ref"_s,
                  u"--format=%(upstream:remotename)%00%(upstream:remoteref)%00%(upstream)%00%(push:remotename)"_s,
                  branch},
                 repoPath)
            .trimmed()
            .split(QChar(u'\0'));
    const QString upstreamRemote = upstream.value(0);
    const QString upstreamRef = upstream.value(1);
    if (upstreamRemote == remote && upstreamRef.startsWith(u"refs/"_s)
        && (upstreamRef == branch || pushesToUpstreamOfAnyName(exec, repoPath)))
        return {{remote, branch + u':' + upstreamRef}, upstreamRef, upstream.value(2)};
    // Named on both sides: with push.default=upstream git would map a bare branch to its
    // upstream's name even when that upstream lives on another remote.
    const QString ownName = branch + u':' + branch;
    if (!upstreamRemote.isEmpty() && upstreamRemote != remote && upstream.value(3) == remote)
        return {{remote, ownName}, branch, {}};
    return {{u"-u"_s, remote, ownName}, branch, {}};
}

// The lease of a forced push. The one the user confirmed holds when it is of the push's
// destination. Otherwise the remote-tracking tip is leased, and only when the branch has had it
// (in its reflog, or as an ancestor): a tip that a background fetch brought, unseen, is never
// overwritten. git's own "--force-if-includes" would refuse the confirmed case, and with an
// upstream of another name it looks at the wrong branch's reflog.
NativeGitService::PlannedPush forcePushLease(GitExecutorProtocol &exec, const QString &repoPath,
                                             const QString &remote, const QString &branch,
                                             const PushTarget &target,
                                             const std::optional<ForcePushLease> &expected)
{
    using Lease = NativeGitService::PushLease;
    const QString lease = u"--force-with-lease="_s + target.destination + u':';
    const QString trackingRef = target.upstreamTrackingRef.isEmpty()
                                    ? trackingRefOf(exec, repoPath, remote, target.destination)
                                    : target.upstreamTrackingRef;
    if (trackingRef.isEmpty())
        return {{lease}, Lease::lastFetched};
    if (expected && expected->trackingRef == trackingRef)
        return {{lease + expected->tip}, Lease::confirmed};
    QString tip;
    try {
        tip = exec.run({u"rev-parse"_s, u"--verify"_s, u"-q"_s, trackingRef}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        // Never fetched: the remote's branch must not exist either.
        return {{lease}, Lease::lastFetched};
    }
    const QStringList seen = NativeGitService::trimmedLines(
        exec.run({u"reflog"_s, u"show"_s, u"--format=%H"_s, branch, u"--"_s}, repoPath));
    if (!seen.contains(tip)) {
        try {
            exec.run({u"merge-base"_s, u"--is-ancestor"_s, tip, branch}, repoPath);
        } catch (const GitServiceError &) {
            throw GitServiceError::commandFailed(
                u"push"_s, u"rejected: "_s + target.destination
                               + u" on the remote has commits this branch has never had; pull them first\n"_s);
        }
    }
    return {{lease + tip}, Lease::lastFetched};
}

// The arguments of a forced push of `branch` (its full name): where a plain push would send it,
// without setting an upstream, under its lease.
NativeGitService::PlannedPush forcePushArguments(GitExecutorProtocol &exec, const QString &repoPath,
                                                 const QString &remote, const QString &branch,
                                                 const std::optional<ForcePushLease> &expected)
{
    PushTarget target = pushTarget(exec, repoPath, remote, branch);
    // The upstream stays as it is; a forced push sets none.
    target.args.removeAll(u"-u"_s);
    NativeGitService::PlannedPush planned = forcePushLease(exec, repoPath, remote, branch, target, expected);
    planned.args += target.args;
    return planned;
}

// git's refusal of a lease that no longer holds: " ! [rejected]  main -> main (stale info)".
bool refusedAsStale(const QString &standardError)
{
    static const QRegularExpression stale(u"^ ! \\[rejected\\] +\\S.* \\(stale info\\)$"_s,
                                          QRegularExpression::MultilineOption);
    return stale.match(standardError).hasMatch();
}

// A refused lease says in words what git's "(stale info)" means, then what git said. Whether the
// lease is the confirmed tip or the last fetched one, it is a tip a fetch saw: the remote may have
// moved before the confirmation as well as after it.
GitServiceError staleLeaseError(const GitServiceError &refusal)
{
    const QString sentence = u"The remote's branch is no longer where it was when last fetched, so nothing was pushed."_s;
    return GitServiceError::commandFailed(refusal.command(), refusal.standardError(), refusal.exitCode(),
                                          sentence + u'\n' + refusal.standardError());
}

// The tag names of "git ls-remote --tags --refs" output: "<hash>\trefs/tags/<name>" lines.
QStringList parseRemoteTagNames(const QString &output)
{
    static const QString prefix = u"refs/tags/"_s;
    QStringList names;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            continue;
        const QStringView ref = line.sliced(tab + 1);
        if (ref.startsWith(prefix) && ref.size() > prefix.size())
            names.append(ref.sliced(prefix.size()).toString());
    }
    return names;
}

} // namespace

// --- Remotes

QFuture<QList<RemoteEntry>> NativeGitService::listRemotes(const RepoEntry &repo)
{
    Log::ops().debug("listRemotes: %s", repo.path);
    return m_opRunner.serializedExecute<QList<RemoteEntry>>(repo.path, [exec = m_executor, repo] {
        return parseRemoteList(exec->run({u"remote"_s, u"-v"_s}, repo.path));
    });
}

QFuture<void> NativeGitService::addRemote(const RepoEntry &repo, const QString &name, const QString &url)
{
    // A URL can carry a token (https://user:token@host/r): the line never shows its user-info.
    Log::ops().debug("addRemote: %s %s in %s", name, Log::lazy([url] { return removeUserInfo(url); }),
                     repo.path);
    try {
        validateRemoteURL(url);
    } catch (const GitServiceError &error) {
        return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(error));
    }
    if (auto failed = optionLikeFailure<void>({name}))
        return *failed;
    return changeRemotes(repo.path, {u"remote"_s, u"add"_s, name, url});
}

QFuture<void> NativeGitService::removeRemote(const RepoEntry &repo, const QString &name,
                                             const std::optional<QString> &expectedURL)
{
    Log::ops().debug("removeRemote: %s in %s", name, repo.path);
    if (auto failed = optionLikeFailure<void>({name}))
        return *failed;
    std::function<void(GitExecutorProtocol &)> check;
    // A remote pointed elsewhere since it was listed is not the one the user chose to remove.
    if (expectedURL)
        check = [repoPath = repo.path, name, url = *expectedURL](GitExecutorProtocol &exec) {
            for (const RemoteEntry &remote : parseRemoteList(exec.run({u"remote"_s, u"-v"_s}, repoPath)))
                if (remote.name == name && remote.fetchURL != url)
                    throw StaleRefError(StaleRefError::Reason::moved, name,
                                        u"'"_s + name + u"' has another URL now; nothing was removed"_s);
        };
    return changeRemotes(repo.path, {u"remote"_s, u"remove"_s, name}, std::move(check));
}

QFuture<void> NativeGitService::changeRemotes(const QString &repoPath, const QStringList &args,
                                              std::function<void(GitExecutorProtocol &)> check)
{
    auto promise = GitOpRunner::startedPromise<void>();
    QFuture<void> future = promise->future();
    // On the remote lane: a fetch or push running beside it would read or write the refs of a
    // remote that is being added or removed. Local work goes on meanwhile, so a remote that
    // does not answer holds up only its own lane.
    m_remoteSettings.serializedExecuteThen<void>(
        repoPath,
        [exec = m_executor, repoPath, args, check] {
            if (check)
                check(*exec);
            exec->run(args, repoPath);
        },
        [cache = m_remoteNames, repoPath, promise](GitOpRunner::Outcome<void> outcome) {
            // Forgotten once the turn has ended and before the caller hears of it, so the next
            // graph load reads the remotes afresh. A failed change leaves the names as they were.
            if (!outcome.error)
                cache->forget(repoPath);
            GitOpRunner::settle(*promise, std::move(outcome));
        });
    return future;
}

QFuture<QStringList> NativeGitService::remoteTagNames(const RepoEntry &repo, const QString &remote)
{
    Log::ops().debug("remoteTagNames: %s in %s", remote, repo.path);
    if (auto failed = optionLikeFailure<QStringList>({remote}))
        return *failed;
    // Outside the repository's queue: it changes nothing there, and a remote that is slow to
    // answer must not hold up the work on the repository itself. It never asks the user for a
    // credential (a helper may still answer): nobody asked for this read.
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, repo, remote](QPromise<QStringList> &promise) {
        const RunCancellation::Scope scope([&promise] { return promise.isCanceled(); });
        const QString output = exec->run({u"ls-remote"_s, u"--tags"_s, u"--refs"_s, remote}, repo.path,
                                         {{AskpassRuns::silentVariable(), u"1"_s}});
        promise.addResult(parseRemoteTagNames(output));
    });
}

// --- Fetch and pull

namespace {

QFuture<void> queueFetch(const GitOpRunner &runner, const std::shared_ptr<GitExecutorProtocol> &executor,
                         const RepoEntry &repo, const QString &remote, bool prune)
{
    Log::ops().debug("fetch: %s prune=%{bool}d in %s", remote, prune, repo.path);
    if (auto failed = optionLikeFailure<void>({remote}))
        return *failed;
    return runner.serializedExecute<void>(repo.path, [exec = executor, repo, remote, prune] {
        QStringList args{u"fetch"_s};
        if (prune)
            args.append(u"--prune"_s);
        args.append(remote);
        exec->run(args, repo.path);
    });
}

// A pull on the runner's lanes the runner was made for: `arguments` gives its command when its turn
// comes (or throws git's refusal), and git's conflicts end it as a conflict.
QFuture<MergeResult> queuePull(const GitOpRunner &runner, const std::shared_ptr<GitExecutorProtocol> &executor,
                               const RepoEntry &repo, std::function<QStringList(GitExecutorProtocol &)> arguments)
{
    auto promise = GitOpRunner::startedPromise<MergeResult>();
    QFuture<MergeResult> future = promise->future();
    runner.serializedExecuteThen<MergeResult>(
        repo.path,
        [exec = executor, repo, arguments] {
            const QStringList args = arguments(*exec);
            std::optional<MergeResult> result;
            const std::optional<QList<ConflictEntry>> conflicts =
                NativeGitService::runWithConflictRule(*exec, repo, [&] { result = runPull(*exec, repo.path, args); });
            if (conflicts)
                return MergeResult::conflict(*conflicts);
            return *result;
        },
        [promise](GitOpRunner::Outcome<MergeResult> outcome) {
            if (outcome.value)
                Log::ops().debug("pull result: %s", outcome.value->description());
            GitOpRunner::settle(*promise, std::move(outcome));
        },
        {}, QFuture<void>(future));
    return future;
}

} // namespace

QFuture<void> NativeGitService::fetch(const RepoEntry &repo, const QString &remote, bool prune)
{
    return queueFetch(m_remoteWork, m_executor, repo, remote, prune);
}

QFuture<void> NativeGitService::backgroundFetch(const RepoEntry &repo, const QString &remote, bool prune)
{
    return queueFetch(m_background, m_executor, repo, remote, prune);
}

QFuture<MergeResult> NativeGitService::pull(const RepoEntry &repo, const QString &remote, PullStrategy strategy)
{
    Log::ops().debug("pull: %s strategy=%s in %s", remote, rawValue(strategy), repo.path);
    if (auto failed = optionLikeFailure<MergeResult>({remote}))
        return *failed;

    QStringList args{u"pull"_s};
    if (const std::optional<QString> flag = pullFlag(strategy))
        args.append(*flag);
    args.append(remote);

    // Both lanes: a pull changes the working tree, and its fetch writes FETCH_HEAD and the
    // remote-tracking refs that another fetch would write at the same time.
    return queuePull(m_bothLanes, m_executor, repo, [args](GitExecutorProtocol &) { return args; });
}

// --- Push

QFuture<void> NativeGitService::queuePush(const QString &repoPath, PushPlan plan)
{
    return queueReadThenRemote<PlannedPush, void>(
        m_opRunner, m_remoteWork, m_executor, repoPath,
        [repoPath, plan = std::move(plan)](GitExecutorProtocol &exec) { return plan(exec, repoPath); },
        [repoPath](GitExecutorProtocol &exec, const PlannedPush &push) {
            try {
                exec.run(QStringList{u"push"_s} + push.args, repoPath);
            } catch (const GitServiceError &error) {
                if (push.lease != PushLease::none && error.kind() == GitServiceError::Kind::commandFailed
                    && refusedAsStale(error.standardError()))
                    throw staleLeaseError(error);
                throw;
            }
        });
}

QFuture<void> NativeGitService::push(const RepoEntry &repo, const QString &remote)
{
    Log::ops().debug("push: %s in %s", remote, repo.path);
    if (auto failed = optionLikeFailure<void>({remote}))
        return *failed;
    return queuePush(repo.path, [remote](GitExecutorProtocol &exec, const QString &repoPath) {
        const QString branch = checkPushable(exec, repoPath, remote);
        if (!branch.startsWith(u"refs/heads/"_s))
            throw GitServiceError::detachedHead();
        return pushTarget(exec, repoPath, remote, branch).args;
    });
}

QFuture<void> NativeGitService::forcePush(const RepoEntry &repo, const QString &remote,
                                          const std::optional<ForcePushLease> &expected)
{
    Log::ops().debug("forcePush: %s in %s", remote, repo.path);
    if (auto failed = optionLikeFailure<void>({remote}))
        return *failed;
    return queuePush(repo.path, [remote, expected](GitExecutorProtocol &exec, const QString &repoPath) {
        // Without a branch, git would push whatever HEAD is when the remote answers.
        QString branch;
        try {
            branch = exec.run({u"symbolic-ref"_s, u"HEAD"_s}, repoPath).trimmed();
        } catch (const GitServiceError &) {
            throw GitServiceError::detachedHead();
        }
        if (!branch.startsWith(u"refs/heads/"_s))
            throw GitServiceError::detachedHead();
        return forcePushArguments(exec, repoPath, remote, branch, expected);
    });
}

QFuture<void> NativeGitService::forcePushBranch(const RepoEntry &repo, const QString &name, const QString &remote,
                                                const std::optional<ForcePushLease> &expected)
{
    Log::ops().debug("forcePushBranch: %s to %s in %s", name, remote, repo.path);
    if (auto failed = optionLikeFailure<void>({name, remote}))
        return *failed;
    return queuePush(repo.path, [name, remote, expected](GitExecutorProtocol &exec, const QString &repoPath) {
        return forcePushArguments(exec, repoPath, remote, u"refs/heads/"_s + name, expected);
    });
}

QFuture<void> NativeGitService::pushBranch(const RepoEntry &repo, const QString &name, const QString &remote)
{
    Log::ops().debug("pushBranch: %s to %s in %s", name, remote, repo.path);
    if (auto failed = optionLikeFailure<void>({name, remote}))
        return *failed;
    return queuePush(repo.path, [name, remote](GitExecutorProtocol &exec, const QString &repoPath) {
        // A bare name would be a refspec: "+hotfix" would force-push hotfix.
        return pushTarget(exec, repoPath, remote, u"refs/heads/"_s + name).args;
    });
}
