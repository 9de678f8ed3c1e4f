#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/AskpassRuns.h"
#include "Services/GitThreadPool.h"
#include "Services/OptionLikeArguments.h"
#include "Services/RemoteUrlValidation.h"
#include "Services/RunCancellation.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QMap>
#include <QtCore/QPromise>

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

// The line that "git pull --rebase" prints when there is nothing to replay. It lacks the
// "Already up to date" of a merging pull, yet nothing changed.
bool saysRebaseIsUpToDate(const QString &output)
{
    for (const QStringView line : QStringView(output).split(u'\n'))
        if (line.startsWith(u"Current branch "_s) && line.endsWith(u" is up to date."_s))
            return true;
    return false;
}

// Whether `ancestor` is in the history of `commit`.
bool isAncestor(GitExecutorProtocol &exec, const QString &repoPath, const QString &ancestor, const QString &commit)
{
    try {
        exec.run({u"merge-base"_s, u"--is-ancestor"_s, ancestor, commit}, repoPath);
        return true;
    } catch (const GitServiceError &) {
        return false;
    }
}

MergeResult runPull(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &args)
{
    // The configuration may choose a rebase where the caller left the choice to it: what ran is
    // told by where the branch's old head ended up. None yet on an unborn branch.
    std::optional<QString> before;
    try {
        before = exec.run({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"HEAD"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
    }
    const QString output = exec.run(args, repoPath);
    if (output.contains(u"Already up to date"_s) || saysRebaseIsUpToDate(output))
        return MergeResult::alreadyUpToDate();
    const QString head = exec.run({u"rev-parse"_s, u"HEAD"_s}, repoPath).trimmed();
    if (output.contains(u"Fast-forward"_s))
        return MergeResult::fastForward(head);
    // A merge keeps the old head as a parent; a rebase replays its commits, leaving it behind.
    if (before && !isAncestor(exec, repoPath, *before, head))
        return MergeResult::rebased(head);
    return MergeResult::merged(head);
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
    // Set when the push goes to an upstream of another name than the branch's: that ref on the
    // remote, and its remote-tracking branch here.
    QString otherName;
    QString trackingRef;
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

// Where "git push" itself would publish the branch: to its upstream on that remote when that has
// the branch's own name; to an upstream of another name only when push.default says so, and then
// the upstream is left as it is. Every other branch goes to the remote's branch of its own name,
// which becomes its upstream ("-u"): a branch made from origin/main never lands on main. A branch
// that the configuration pushes elsewhere than it pulls from (branch.<name>.pushRemote or
// remote.pushDefault) keeps the upstream it pulls from.
// `branch` is the full name of the branch and `source` what is pushed ("HEAD" for the current
// branch); a `branch` that is no branch (a detached HEAD) leaves the refusal to git.
PushTarget pushTarget(GitExecutorProtocol &exec, const QString &repoPath, const QString &remote,
                      const QString &branch, const QString &source)
{
    if (!branch.startsWith(u"refs/heads/"_s))
        return {{remote, source}, {}, {}};
    const QStringList upstream =
        exec.run({u"for-each-ref"_s,
                  u"--format=%(upstream:remotename)%00%(upstream:remoteref)%00%(upstream)%00%(push:remotename)"_s,
                  branch},
                 repoPath)
            .trimmed()
            .split(QChar(u'\0'));
    const QString upstreamRemote = upstream.value(0);
    const QString upstreamRef = upstream.value(1);
    if (upstreamRemote == remote && upstreamRef.startsWith(u"refs/"_s)) {
        if (upstreamRef == branch)
            return {{remote, source + u':' + upstreamRef}, {}, {}};
        if (pushesToUpstreamOfAnyName(exec, repoPath))
            return {{remote, source + u':' + upstreamRef}, upstreamRef, upstream.value(2)};
    }
    if (!upstreamRemote.isEmpty() && upstreamRemote != remote && upstream.value(3) == remote)
        return {{remote, source}, {}, {}};
    return {{u"-u"_s, remote, source}, {}, {}};
}

// The lease of a forced push to an upstream of another name. git's "--force-if-includes" looks
// for the remote's tip in the reflog of the local branch named like the remote one, which is not
// the branch pushed, so it would refuse every such push: the same check is made here against the
// branch pushed, and the lease names the tip it found.
QString leaseForOtherName(GitExecutorProtocol &exec, const QString &repoPath, const QString &branch,
                          const PushTarget &target)
{
    QString tip;
    try {
        tip = exec.run({u"rev-parse"_s, u"--verify"_s, u"-q"_s, target.trackingRef}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        // Never fetched: the remote's branch must not exist either.
        return u"--force-with-lease="_s + target.otherName + u':';
    }
    const QStringList seen = NativeGitService::trimmedLines(
        exec.run({u"reflog"_s, u"show"_s, u"--format=%H"_s, branch, u"--"_s}, repoPath));
    if (!seen.contains(tip)) {
        try {
            exec.run({u"merge-base"_s, u"--is-ancestor"_s, tip, u"HEAD"_s}, repoPath);
        } catch (const GitServiceError &) {
            throw GitServiceError::commandFailed(
                u"push"_s, u"rejected: "_s + target.otherName
                               + u" on the remote has commits this branch has never had; pull them first\n"_s);
        }
    }
    return u"--force-with-lease="_s + target.otherName + u':' + tip;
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

QFuture<void> NativeGitService::removeRemote(const RepoEntry &repo, const QString &name)
{
    Log::ops().debug("removeRemote: %s in %s", name, repo.path);
    if (auto failed = optionLikeFailure<void>({name}))
        return *failed;
    return changeRemotes(repo.path, {u"remote"_s, u"remove"_s, name});
}

QFuture<void> NativeGitService::changeRemotes(const QString &repoPath, const QStringList &args)
{
    auto promise = GitOpRunner::startedPromise<void>();
    QFuture<void> future = promise->future();
    // Both lanes: a fetch running beside it would read or write the refs of a remote that is
    // being added or removed.
    m_bothLanes.serializedExecuteThen<void>(
        repoPath, [exec = m_executor, repoPath, args] { exec->run(args, repoPath); },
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

    auto promise = GitOpRunner::startedPromise<MergeResult>();
    QFuture<MergeResult> future = promise->future();
    // Both lanes: a pull changes the working tree, and its fetch writes FETCH_HEAD and the
    // remote-tracking refs that another fetch would write at the same time.
    m_bothLanes.serializedExecuteThen<MergeResult>(
        repo.path,
        [exec = m_executor, repo, args] {
            std::optional<MergeResult> result;
            const std::optional<QList<ConflictEntry>> conflicts =
                runWithConflictRule(*exec, repo, [&] { result = runPull(*exec, repo.path, args); });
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

// --- Push

QFuture<void> NativeGitService::push(const RepoEntry &repo, const QString &remote)
{
    Log::ops().debug("push: %s in %s", remote, repo.path);
    if (auto failed = optionLikeFailure<void>({remote}))
        return *failed;
    return m_remoteWork.serializedExecute<void>(repo.path, [exec = m_executor, repo, remote] {
        const QString branch = checkPushable(*exec, repo.path, remote);
        exec->run(QStringList{u"push"_s} + pushTarget(*exec, repo.path, remote, branch, u"HEAD"_s).args, repo.path);
    });
}

QFuture<void> NativeGitService::forcePush(const RepoEntry &repo, const QString &remote)
{
    Log::ops().debug("forcePush: %s in %s", remote, repo.path);
    if (auto failed = optionLikeFailure<void>({remote}))
        return *failed;
    return m_remoteWork.serializedExecute<void>(repo.path, [exec = m_executor, repo, remote] {
        // A bare lease compares with the remote-tracking branch, which a background fetch moves
        // without the user seeing the commits it brought: the push would then overwrite them.
        // "--force-if-includes" also demands that the local branch has taken in that tip.
        QString branch;
        try {
            branch = exec->run({u"symbolic-ref"_s, u"HEAD"_s}, repo.path).trimmed();
        } catch (const GitServiceError &) {
            // Detached: git's own refusal says so.
        }
        PushTarget target = pushTarget(*exec, repo.path, remote, branch, u"HEAD"_s);
        // The upstream stays as it is; a forced push sets none.
        target.args.removeAll(u"-u"_s);
        const QStringList lease = target.otherName.isEmpty()
                                      ? QStringList{u"--force-with-lease"_s, u"--force-if-includes"_s}
                                      : QStringList{leaseForOtherName(*exec, repo.path, branch, target)};
        exec->run(QStringList{u"push"_s} + lease + target.args, repo.path);
    });
}

QFuture<void> NativeGitService::pushBranch(const RepoEntry &repo, const QString &name, const QString &remote)
{
    Log::ops().debug("pushBranch: %s to %s in %s", name, remote, repo.path);
    if (auto failed = optionLikeFailure<void>({name, remote}))
        return *failed;
    return m_remoteWork.serializedExecute<void>(repo.path, [exec = m_executor, repo, name, remote] {
        // A bare name would be a refspec: "+hotfix" would force-push hotfix.
        const QString branch = u"refs/heads/"_s + name;
        exec->run(QStringList{u"push"_s} + pushTarget(*exec, repo.path, remote, branch, branch).args, repo.path);
    });
}
