#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Services/OptionLikeArguments.h"
#include "Services/ReadThenRemote.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

// A pull in two halves, as "git pull" itself runs: what it reads before its fetch, the fetch and
// what that fetch wrote to FETCH_HEAD for merging, then the merge or rebase of exactly that. The
// halves are apart in time (the fetch waits for its remote beside local work), so the first keeps
// everything the second needs; a fetch run in between rewrites FETCH_HEAD and changes nothing.

namespace {

// A refusal of "git pull", in its own words (the runner runs git in the C locale).
GitServiceError pullRefusal(const QString &text, int exitCode = 1)
{
    return GitServiceError::commandFailed(u"pull"_s, text, exitCode);
}

// A setting as git reads it: the last of its values, or nothing when it is unset.
QString setting(GitExecutorProtocol &exec, const QString &repoPath, const QString &key)
{
    try {
        return exec.run({u"config"_s, u"--get"_s, key}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        return {};
    }
}

// git's reading of a yes-or-no word; nothing for any other word.
std::optional<bool> yesOrNo(const QString &value)
{
    const QString word = value.toLower();
    if (word == u"true"_s || word == u"yes"_s || word == u"on"_s || word == u"1"_s)
        return true;
    if (word == u"false"_s || word == u"no"_s || word == u"off"_s || word == u"0"_s || word.isEmpty())
        return false;
    return std::nullopt;
}

// How the branch's pull settings have it join what it fetched ("" merges, "true" or "merges"
// rebase); nothing when neither branch.<name>.rebase nor pull.rebase is set.
std::optional<QString> configuredRebase(GitExecutorProtocol &exec, const QString &repoPath, const QString &branch)
{
    QString value = branch.isEmpty() ? QString() : setting(exec, repoPath, u"branch."_s + branch + u".rebase"_s);
    if (value.isEmpty())
        value = setting(exec, repoPath, u"pull.rebase"_s);
    if (value.isEmpty())
        return std::nullopt;
    if (value == u"merges"_s || value == u"m"_s)
        return u"merges"_s;
    // "interactive" asks for an editor this program never opens: it rebases as "true" does.
    if (value == u"interactive"_s || value == u"i"_s)
        return u"true"_s;
    return yesOrNo(value).value_or(false) ? u"true"_s : QString();
}

// pull.ff as the option git's pull hands its merge.
QString configuredFastForward(GitExecutorProtocol &exec, const QString &repoPath)
{
    const QString value = setting(exec, repoPath, u"pull.ff"_s);
    if (value.isEmpty())
        return {};
    if (value == u"only"_s)
        return u"--ff-only"_s;
    return yesOrNo(value).value_or(true) ? u"--ff"_s : u"--no-ff"_s;
}

// Whether git's quiet comparison command finds a difference.
bool differs(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &args)
{
    try {
        exec.run(args, repoPath);
        return false;
    } catch (const GitServiceError &error) {
        if (error.exitCode() == 1)
            return true;
        throw;
    }
}

// "git pull --rebase" refuses a tree with changes before it fetches, unless it may stash them.
void requireCleanTree(GitExecutorProtocol &exec, const QString &repoPath)
{
    try {
        exec.run({u"update-index"_s, u"-q"_s, u"--ignore-submodules"_s, u"--refresh"_s}, repoPath);
    } catch (const GitServiceError &) {
        // Only a refresh: the comparisons below tell.
    }
    const bool unstaged = differs(exec, repoPath, {u"diff-files"_s, u"--quiet"_s, u"--ignore-submodules"_s});
    const bool staged = differs(
        exec, repoPath, {u"diff-index"_s, u"--cached"_s, u"--quiet"_s, u"--ignore-submodules"_s, u"HEAD"_s, u"--"_s});
    if (!unstaged && !staged)
        return;
    QString text = unstaged ? u"error: cannot pull with rebase: You have unstaged changes.\n"_s
                            : u"error: cannot pull with rebase: Your index contains uncommitted changes.\n"_s;
    if (unstaged && staged)
        text += u"error: additionally, your index contains uncommitted changes.\n"_s;
    throw pullRefusal(text + u"error: please commit or stash them.\n"_s, 128);
}

// What "git pull <remote>" reads before its fetch.
FetchedPull pullAsAsked(GitExecutorProtocol &exec, const QString &repoPath, const QString &remote,
                        PullStrategy strategy)
{
    FetchedPull pull;
    pull.remote = remote;
    pull.strategy = strategy;
    QString head;
    try {
        head = exec.run({u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
    }
    static const QString branchPrefix = u"refs/heads/"_s;
    if (head.startsWith(branchPrefix))
        pull.branch = head.sliced(branchPrefix.size());
    try {
        pull.headBefore = exec.run({u"rev-parse"_s, u"--verify"_s, u"-q"_s, u"HEAD"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        // An unborn branch.
    }
    if (!pull.branch.isEmpty()) {
        pull.upstreamRemote = setting(exec, repoPath, u"branch."_s + pull.branch + u".remote"_s);
        pull.upstreamRef = setting(exec, repoPath, u"branch."_s + pull.branch + u".merge"_s);
    }

    // An option given to git's pull outweighs the settings; --no-rebase and --rebase also turn
    // pull.ff=only into a merge that may fast-forward.
    const bool joinGiven = strategy == PullStrategy::merge || strategy == PullStrategy::rebase;
    pull.ffOption = strategy == PullStrategy::fastForwardOnly ? u"--ff-only"_s : configuredFastForward(exec, repoPath);
    if (joinGiven && pull.ffOption == u"--ff-only"_s)
        pull.ffOption = u"--ff"_s;
    if (strategy == PullStrategy::rebase) {
        pull.rebase = u"true"_s;
    } else if (!joinGiven) {
        const std::optional<QString> configured = configuredRebase(exec, repoPath, pull.branch);
        pull.joinUnspecified = !configured;
        pull.rebase = configured.value_or(QString());
    }
    if (pull.rebase.isEmpty())
        return pull;

    pull.autoStash = yesOrNo(setting(exec, repoPath, u"rebase.autoStash"_s)).value_or(false);
    if (!pull.autoStash && !pull.headBefore.isEmpty())
        requireCleanTree(exec, repoPath);
    // The fork point is read from the upstream's reflog before the fetch moves it.
    if (!pull.branch.isEmpty() && !pull.headBefore.isEmpty()) {
        try {
            const QString upstream =
                exec.run({u"for-each-ref"_s, u"--format=%(upstream)"_s, branchPrefix + pull.branch}, repoPath).trimmed();
            if (!upstream.isEmpty())
                pull.forkPoint =
                    exec.run({u"merge-base"_s, u"--fork-point"_s, upstream, u"HEAD"_s}, repoPath).trimmed();
        } catch (const GitServiceError &) {
            // No fork point: the rebase starts from the merge base.
        }
    }
    return pull;
}

// The lines of FETCH_HEAD that are for merging, as the fetch just run wrote them.
QByteArray fetchedMergeHeads(GitExecutorProtocol &exec, const QString &repoPath)
{
    QString path = exec.run({u"rev-parse"_s, u"--git-path"_s, u"FETCH_HEAD"_s}, repoPath).trimmed();
    if (QDir::isRelativePath(path))
        path = repoPath + u'/' + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString());
    QByteArray lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty() && !line.contains("\tnot-for-merge\t"))
            lines += line + '\n';
    return lines;
}

// Why a pull that fetched nothing for merging does not merge, as "git pull" says it.
GitServiceError nothingFetched(const FetchedPull &pull)
{
    if (pull.branch.isEmpty())
        return pullRefusal(u"You are not currently on a branch.\nPlease specify which branch you want to "_s
                           + (pull.rebase.isEmpty() ? u"merge with"_s : u"rebase against"_s)
                           + u".\nSee git-pull(1) for details.\n\n    git pull <remote> <branch>\n\n"_s);
    if (pull.upstreamRemote != pull.remote)
        return pullRefusal(u"You asked to pull from the remote '"_s + pull.remote
                           + u"', but did not specify\na branch. Because this is not the default configured remote\n"
                             u"for your current branch, you must specify a branch on the command line.\n"_s);
    return pullRefusal(u"Your configuration specifies to merge with the ref '"_s + pull.upstreamRef
                       + u"'\nfrom the remote, but no such ref was fetched.\n"_s);
}

// git's words when branches diverged and nothing says how to join them.
const QString kDivergedAdvice =
    u"hint: You have divergent branches and need to specify how to reconcile them.\n"
    u"hint: You can do so by running one of the following commands sometime before\n"
    u"hint: your next pull:\n"
    u"hint: \n"
    u"hint:   git config pull.rebase false  # merge\n"
    u"hint:   git config pull.rebase true   # rebase\n"
    u"hint:   git config pull.ff only       # fast-forward only\n"
    u"hint: \n"
    u"hint: You can replace \"git config\" with \"git config --global\" to set a default\n"
    u"hint: preference for all repositories. You can also pass --rebase, --no-rebase,\n"
    u"hint: or --ff-only on the command line to override the configured default per\n"
    u"hint: invocation.\n"
    u"fatal: Need to specify how to reconcile divergent branches.\n"_s;

// The reflog's words for what the pull does, as "git pull" names itself in them.
QString reflogAction(const FetchedPull &pull)
{
    QString action = u"pull"_s;
    if (const std::optional<QString> flag = pullFlag(pull.strategy))
        action += u' ' + *flag;
    return action + u' ' + pull.remote;
}

// The merge or rebase that "git pull" runs after its fetch, on the branch as it is now.
MergeResult joinFetched(GitExecutorProtocol &exec, const QString &repoPath, const FetchedPull &pull)
{
    QStringList heads;
    for (const QByteArray &line : pull.mergeHeads.split('\n'))
        if (!line.isEmpty())
            heads.append(QString::fromLatin1(line.left(line.indexOf('\t'))));
    if (heads.isEmpty())
        throw nothingFetched(pull);
    const bool unborn = pull.headBefore.isEmpty();
    if (unborn && heads.size() > 1)
        throw pullRefusal(u"fatal: Cannot merge multiple branches into empty head.\n"_s, 128);

    const bool canFastForward = unborn || (heads.size() == 1 && NativeGitService::isAncestor(exec, repoPath, u"HEAD"_s, heads.first()));
    const bool upToDate = !unborn && std::all_of(heads.cbegin(), heads.cend(), [&](const QString &head) {
        return NativeGitService::isAncestor(exec, repoPath, head, u"HEAD"_s);
    });
    const bool divergent = !canFastForward && !upToDate;
    QString rebase = pull.rebase;
    QString ffOption = pull.ffOption;
    if (heads.size() > 1 && !rebase.isEmpty())
        throw pullRefusal(u"fatal: Cannot rebase onto multiple branches.\n"_s, 128);
    if (heads.size() > 1 && ffOption == u"--ff-only"_s)
        throw pullRefusal(u"fatal: Cannot fast-forward to multiple branches.\n"_s, 128);
    if (ffOption == u"--ff-only"_s) {
        if (divergent)
            throw pullRefusal(u"fatal: Not possible to fast-forward, aborting.\n"_s, 128);
        rebase.clear();
    }
    if (ffOption.isEmpty() && pull.joinUnspecified && divergent)
        throw pullRefusal(kDivergedAdvice, 128);

    const std::map<QString, QString> environment{{u"GIT_REFLOG_ACTION"_s, reflogAction(pull)}};
    QStringList args;
    std::unique_ptr<QTemporaryFile> messageFile;
    if (!rebase.isEmpty() && !canFastForward) {
        // From the fork point when the upstream was rewritten under the branch (the fork point
        // is not in the history they share): only the branch's own commits are replayed.
        QString from = heads.first();
        if (!pull.forkPoint.isEmpty()) {
            QString base;
            try {
                base = exec.run({u"merge-base"_s, u"HEAD"_s, heads.first()}, repoPath).trimmed();
            } catch (const GitServiceError &) {
            }
            if (base.isEmpty() || !NativeGitService::isAncestor(exec, repoPath, pull.forkPoint, base))
                from = pull.forkPoint;
        }
        args = {u"rebase"_s};
        if (rebase == u"merges"_s)
            args.append(u"--rebase-merges"_s);
        args << (pull.autoStash ? u"--autostash"_s : u"--no-autostash"_s) << u"--onto"_s << heads.first() << from;
    } else {
        if (!rebase.isEmpty())
            ffOption = u"--ff-only"_s; // a rebase with nothing of its own to replay
        args = {u"merge"_s};
        if (!ffOption.isEmpty())
            args.append(ffOption);
        // A merge that fast-forwards takes no message: git's reflog would say it ignored one.
        const QString mergeFastForward = setting(exec, repoPath, u"merge.ff"_s);
        const bool fastForwards = canFastForward && ffOption != u"--no-ff"_s
                                  && (ffOption == u"--ff"_s || ffOption == u"--ff-only"_s || mergeFastForward.isEmpty()
                                      || yesOrNo(mergeFastForward).value_or(true));
        if (!unborn && !fastForwards) {
            // The message git's merge makes of FETCH_HEAD, from the lines this pull's fetch wrote.
            messageFile = NativeGitService::temporaryFileWith(
                NativeGitService::formattedMergeMessage(exec, repoPath, pull.mergeHeads));
            // --no-log: the message already holds what merge.log asks for.
            args << u"--no-log"_s << u"-F"_s << messageFile->fileName();
        }
        args += heads;
    }
    QString output;
    try {
        output = exec.run(args, repoPath, environment);
    } catch (const GitServiceError &error) {
        // The pull's refusal, in the words its merge or rebase gave.
        if (error.kind() != GitServiceError::Kind::commandFailed)
            throw;
        throw GitServiceError::commandFailed(u"pull"_s, error.standardError(), error.exitCode(), error.detail());
    }
    const bool rebased = args.first() == u"rebase"_s;
    return NativeGitService::pullOutcome(exec, repoPath, output, [rebased](const QString &) { return rebased; });
}

// The line that a rebase prints when there is nothing to replay: no "Already up to date", yet
// nothing changed.
bool saysRebaseIsUpToDate(const QString &output)
{
    for (const QStringView line : QStringView(output).split(u'\n'))
        if (line.startsWith(u"Current branch "_s) && line.endsWith(u" is up to date."_s))
            return true;
    return false;
}

} // namespace

QFuture<FetchedPull> NativeGitService::fetchForPull(const RepoEntry &repo, const QString &remote,
                                                    PullStrategy strategy)
{
    Log::ops().debug("fetchForPull: %s strategy=%s in %s", remote, rawValue(strategy), repo.path);
    if (auto failed = optionLikeFailure<FetchedPull>({remote}))
        return *failed;
    const QString repoPath = repo.path;
    // The fetch runs on the remote lane like a change of the remotes: a background fetch beside
    // it would write the same refs and FETCH_HEAD, and a pull the user asked for does not wait
    // for one that may never end. Nothing else writes FETCH_HEAD between it and the read after it.
    return queueReadThenRemote<FetchedPull, FetchedPull>(
        m_opRunner, m_remoteSettings, m_executor, repoPath,
        [repoPath, remote, strategy](GitExecutorProtocol &exec) {
            return pullAsAsked(exec, repoPath, remote, strategy);
        },
        [repoPath](GitExecutorProtocol &exec, const FetchedPull &asked) {
            exec.run({u"fetch"_s, u"--update-head-ok"_s, asked.remote}, repoPath);
            FetchedPull fetched = asked;
            fetched.mergeHeads = fetchedMergeHeads(exec, repoPath);
            return fetched;
        });
}

QFuture<MergeResult> NativeGitService::pullFetched(const RepoEntry &repo, const FetchedPull &fetched)
{
    Log::ops().debug("pullFetched: %s into %s in %s", fetched.remote, fetched.branch, repo.path);
    if (fetched.whole)
        return pull(repo, fetched.remote, fetched.strategy);
    return m_opRunner.serializedExecute<MergeResult>(repo.path, [exec = m_executor, repo, fetched] {
        // Checked in the pull's own turn: nothing runs between the check and the merge.
        QString head;
        try {
            head = exec->run({u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s}, repo.path).trimmed();
        } catch (const GitServiceError &) {
        }
        // Asked on a detached HEAD, it has nothing to merge unless the remote's first refspec
        // names a branch; then only into a HEAD still detached.
        const bool moved = fetched.branch.isEmpty() ? !fetched.mergeHeads.isEmpty() && !head.isEmpty()
                                                    : head != u"refs/heads/"_s + fetched.branch;
        if (moved)
            throw GitServiceError::commandFailed(
                u"pull"_s, (fetched.branch.isEmpty() ? u"a detached HEAD"_s : u"'"_s + fetched.branch + u"'"_s)
                               + u" is no longer checked out; nothing was merged"_s);
        std::optional<MergeResult> result;
        const std::optional<QList<ConflictEntry>> conflicts =
            runWithConflictRule(*exec, repo, [&] { result = joinFetched(*exec, repo.path, fetched); });
        if (conflicts)
            result = MergeResult::conflict(*conflicts);
        Log::ops().debug("pull result: %s", result->description());
        return *result;
    });
}

MergeResult NativeGitService::pullOutcome(GitExecutorProtocol &exec, const QString &repoPath, const QString &output,
                                          const std::function<bool(const QString &head)> &rebased)
{
    if (output.contains(u"Already up to date"_s) || saysRebaseIsUpToDate(output))
        return MergeResult::alreadyUpToDate();
    const QString head = exec.run({u"rev-parse"_s, u"HEAD"_s}, repoPath).trimmed();
    if (output.contains(u"Fast-forward"_s))
        return MergeResult::fastForward(head);
    return rebased(head) ? MergeResult::rebased(head) : MergeResult::merged(head);
}

bool NativeGitService::isAncestor(GitExecutorProtocol &exec, const QString &repoPath, const QString &ancestor,
                                  const QString &commit)
{
    try {
        exec.run({u"merge-base"_s, u"--is-ancestor"_s, ancestor, commit}, repoPath);
        return true;
    } catch (const GitServiceError &) {
        return false;
    }
}
