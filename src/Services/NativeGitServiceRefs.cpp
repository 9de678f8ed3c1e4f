#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/StaleRefError.h"
#include "Parsing/RefListParser.h"
#include "Services/OptionLikeArguments.h"
#include "Support/Log.h"

using namespace Qt::StringLiterals;

// Branches, tags, and the default and merged branches. Names, start points, remotes and hashes
// go to git as the caller gave them, each as one argument, once they are known not to look like
// options. Every checkout ends with "--": without it, a name that is no branch or tag but is a
// tracked file would make git restore that file from the index and drop its edits.

namespace {

// Throws StaleRefError (moved) when `fullRef` names another object than `expected`. False when
// the ref is gone: git's own command then says so in its words. Called in the turn of the change
// it guards.
bool requireRefAt(GitExecutorProtocol &exec, const QString &repoPath, const QString &fullRef, const QString &shownName,
                  const QString &expected)
{
    const std::optional<QString> now = NativeGitService::resolvedObject(exec, repoPath, fullRef);
    if (!now || *now == expected)
        return now.has_value();
    throw StaleRefError(StaleRefError::Reason::moved, shownName,
                        u"'"_s + shownName + u"' no longer points at "_s + expected.left(7) + u"; nothing was deleted"_s);
}

// The main line of a repository: the branch origin's HEAD names, else main, master or the first
// local branch, in that order; absent when there is no branch yet.
std::optional<QString> readDefaultBranch(GitExecutorProtocol &exec, const QString &repoPath)
{
    static const QString originPrefix = u"refs/remotes/origin/"_s;
    try {
        const QString target = exec.run({u"symbolic-ref"_s, u"refs/remotes/origin/HEAD"_s}, repoPath).trimmed();
        // The whole rest is the branch: origin/HEAD -> origin/release/2.0 means "release/2.0".
        if (target.startsWith(originPrefix) && target.size() > originPrefix.size())
            return target.sliced(originPrefix.size());
    } catch (const GitServiceError &) {
        // No origin or no recorded default branch: the local branches decide.
    }

    const QStringList names = NativeGitService::trimmedLines(
        exec.run({u"branch"_s, u"--list"_s, u"--format=%(refname:lstrip=2)"_s}, repoPath));
    for (const QString &preferred : {u"main"_s, u"master"_s})
        if (names.contains(preferred))
            return preferred;
    if (names.isEmpty())
        return std::nullopt;
    return names.first();
}

} // namespace

std::optional<QString> NativeGitService::resolvedObject(GitExecutorProtocol &exec, const QString &repoPath,
                                                       const QString &name)
{
    try {
        return exec.run({u"rev-parse"_s, u"-q"_s, u"--verify"_s, name}, repoPath).trimmed();
    } catch (const GitServiceError &error) {
        if (error.kind() != GitServiceError::Kind::commandFailed || error.exitCode() != 1
            || !error.standardError().isEmpty())
            throw;
        return std::nullopt;
    }
}

bool NativeGitService::hasHeadCommit(GitExecutorProtocol &exec, const QString &repoPath)
{
    return resolvedObject(exec, repoPath, u"HEAD"_s).has_value();
}

void NativeGitService::requireCheckedOut(GitExecutorProtocol &exec, const QString &repoPath, const QString &branch,
                                         const QString &verb)
{
    QString head;
    try {
        head = exec.run({u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
    }
    if (head == u"refs/heads/"_s + branch)
        return;
    const QString now = head.startsWith(u"refs/heads/"_s) ? u"'"_s + head.sliced(11) + u"'"_s : u"a detached HEAD"_s;
    throw StaleRefError(StaleRefError::Reason::notCheckedOut, branch,
                        u"'"_s + branch + u"' is no longer checked out (now "_s + now + u"); nothing was "_s + verb);
}

std::optional<QString> NativeGitService::branchNameOfHead(GitExecutorProtocol &exec, const QString &repoPath)
{
    // Not "--short": git's short form adds "heads/" when a tag has the branch's name.
    static const QString headsPrefix = u"refs/heads/"_s;
    QString ref = exec.run({u"symbolic-ref"_s, u"HEAD"_s}, repoPath).trimmed();
    if (ref.startsWith(headsPrefix))
        ref = ref.sliced(headsPrefix.size());
    if (ref.isEmpty())
        return std::nullopt;
    return ref;
}

// --- Branches

QFuture<QList<BranchEntry>> NativeGitService::branches(const RepoEntry &repo)
{
    Log::refs().debug("branches: %s", repo.path);
    return m_opRunner.serializedExecute<QList<BranchEntry>>(repo.path, [exec = m_executor, repo] {
        return GitOutputParser::parseBranches(exec->run(
            {u"branch"_s, u"-a"_s, u"--format"_s, GitOutputParser::branchListFormat}, repo.path));
    });
}

QFuture<void> NativeGitService::createBranch(const RepoEntry &repo, const QString &name,
                                             const std::optional<QString> &startPoint)
{
    Log::refs().debug("createBranch: %s startPoint=%s in %s", name, startPoint.value_or(u"HEAD"_s),
                      repo.path);
    if (auto failed = optionLikeFailure<void>({name, startPoint.value_or(QString())}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, name, startPoint] {
        QStringList args{u"branch"_s, name};
        if (startPoint)
            args.append(*startPoint);
        exec->run(args, repo.path);
    });
}

QFuture<void> NativeGitService::checkoutBranch(const RepoEntry &repo, const QString &name)
{
    Log::refs().debug("checkoutBranch: %s in %s", name, repo.path);
    if (auto failed = optionLikeFailure<void>({name}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, name] {
        exec->run({u"checkout"_s, name, u"--"_s}, repo.path);
    });
}

QFuture<std::optional<QString>> NativeGitService::currentBranch(const RepoEntry &repo)
{
    Log::refs().debug("currentBranch: %s", repo.path);
    return m_opRunner.serializedExecute<std::optional<QString>>(
        repo.path, [exec = m_executor, repo]() -> std::optional<QString> {
            try {
                return branchNameOfHead(*exec, repo.path);
            } catch (const GitServiceError &) {
                // A detached HEAD names no branch; that is an answer, not a failure.
                return std::nullopt;
            }
        });
}

QFuture<void> NativeGitService::checkoutNewBranch(const RepoEntry &repo, const QString &name,
                                                  const QString &from)
{
    Log::refs().debug("checkoutNewBranch: %s from %s in %s", name, from, repo.path);
    if (auto failed = optionLikeFailure<void>({name, from}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, name, from] {
        exec->run({u"checkout"_s, u"-b"_s, name, from, u"--"_s}, repo.path);
    });
}

QFuture<void> NativeGitService::deleteBranch(const RepoEntry &repo, const QString &name, bool force,
                                             const std::optional<QString> &expectedTip)
{
    Log::refs().debug("deleteBranch: %s force=%{bool}d in %s", name, force, repo.path);
    if (auto failed = optionLikeFailure<void>({name}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, name, force, expectedTip] {
        // git's delete takes no old tip, and a plain ref delete would leave the branch's settings
        // and delete a branch another worktree has checked out: the check comes first in this turn.
        if (expectedTip)
            requireRefAt(*exec, repo.path, u"refs/heads/"_s + name, name, *expectedTip);
        exec->run({u"branch"_s, force ? u"-D"_s : u"-d"_s, name}, repo.path);
    });
}

QFuture<void> NativeGitService::renameBranch(const RepoEntry &repo, const QString &oldName,
                                             const QString &newName)
{
    Log::refs().debug("renameBranch: %s -> %s in %s", oldName, newName, repo.path);
    if (auto failed = optionLikeFailure<void>({oldName, newName}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, oldName, newName] {
        exec->run({u"branch"_s, u"-m"_s, oldName, newName}, repo.path);
    });
}

QFuture<void> NativeGitService::deleteRemoteBranch(const RepoEntry &repo, const QString &remote,
                                                   const QString &name, const std::optional<QString> &expectedTip)
{
    Log::refs().debug("deleteRemoteBranch: %s/%s in %s", remote, name, repo.path);
    if (auto failed = optionLikeFailure<void>({remote, name, expectedTip.value_or(QString())}))
        return *failed;
    return m_remoteWork.serializedExecute<void>(repo.path, [exec = m_executor, repo, remote, name, expectedTip] {
        // The remote may have a tag of the same name; the bare name would match both.
        const QString ref = u"refs/heads/"_s + name;
        QStringList args{u"push"_s};
        // The remote refuses when its branch is no longer at the tip last fetched: a push made
        // since by someone else is never deleted unseen.
        if (expectedTip)
            args << u"--force-with-lease="_s + ref + u':' + *expectedTip;
        try {
            exec->run(args << remote << u"--delete"_s << ref, repo.path);
        } catch (const GitServiceError &error) {
            if (expectedTip && error.standardError().contains(u"(stale info)"_s))
                throw StaleRefError(StaleRefError::Reason::movedOnRemote, remote + u'/' + name,
                                    u"'"_s + remote + u'/' + name
                                        + u"' has changed on the remote since it was last fetched; nothing was deleted"_s);
            throw;
        }
    });
}

// --- Tags

QFuture<QString> NativeGitService::tagDetail(const RepoEntry &repo, const QString &name)
{
    Log::refs().debug("tagDetail: %s in %s", name, repo.path);
    if (auto failed = optionLikeFailure<QString>({name}))
        return *failed;
    return m_opRunner.serializedExecute<QString>(repo.path, [exec = m_executor, repo, name] {
        // A user's color.ui=always would otherwise put escape codes into the text.
        return exec->run({u"show"_s, u"--no-patch"_s, u"--no-color"_s, u"refs/tags/"_s + name}, repo.path);
    });
}

QFuture<QList<TagEntry>> NativeGitService::listTags(const RepoEntry &repo)
{
    Log::refs().debug("listTags: %s", repo.path);
    return m_opRunner.serializedExecute<QList<TagEntry>>(repo.path, [exec = m_executor, repo] {
        return GitOutputParser::parseTags(exec->run(
            {u"tag"_s, u"-l"_s, u"--format"_s, GitOutputParser::tagListFormat}, repo.path));
    });
}

QFuture<void> NativeGitService::createTag(const RepoEntry &repo, const QString &name,
                                          const std::optional<QString> &hash,
                                          const std::optional<QString> &message)
{
    Log::refs().debug("createTag: %s hash=%s in %s", name, hash.value_or(u"HEAD"_s), repo.path);
    if (auto failed = optionLikeFailure<void>({name, hash.value_or(QString())}))
        return *failed;
    // The tag takes its place in the repository's queue when asked for; the signing setting is
    // read inside its turn, anew for every tag, so an operation asked for later runs after it.
    return m_opRunner.serializedExecute<void>(
        repo.path, [exec = m_executor, repoPath = repo.path, name, hash, message] {
            const bool sign = readSigningFlag(*exec, repoPath, u"tag.gpgsign"_s);
            QStringList args{u"tag"_s};
            // Only an annotated tag can be signed; without a message the tag is lightweight. The
            // message goes on standard input, which takes any length.
            if (message)
                args.append({sign ? u"-s"_s : u"-a"_s, u"-F"_s, u"-"_s});
            args.append(name);
            if (hash)
                args.append(*hash);
            if (message)
                exec->runWithInput(args, repoPath, message->toUtf8());
            else
                exec->run(args, repoPath);
        });
}

QFuture<void> NativeGitService::pushTag(const RepoEntry &repo, const QString &name, const QString &remote)
{
    Log::refs().debug("pushTag: %s to %s in %s", name, remote, repo.path);
    if (auto failed = optionLikeFailure<void>({name, remote}))
        return *failed;
    return m_remoteWork.serializedExecute<void>(repo.path, [exec = m_executor, repo, name, remote] {
        // A bare name would be a refspec: "+main" would force-push the branch main, and a tag
        // named like a branch would match both.
        exec->run({u"push"_s, remote, u"refs/tags/"_s + name}, repo.path);
    });
}

QFuture<void> NativeGitService::deleteTag(const RepoEntry &repo, const QString &name,
                                          const std::optional<QString> &expectedObject)
{
    Log::refs().debug("deleteTag: %s in %s", name, repo.path);
    if (auto failed = optionLikeFailure<void>({name, expectedObject.value_or(QString())}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, name, expectedObject] {
        // A tag has no reflog: one moved meanwhile would be lost for good. The ref is deleted
        // only while it holds the object asked about, also against a change after the check.
        const QString ref = u"refs/tags/"_s + name;
        if (expectedObject && requireRefAt(*exec, repo.path, ref, name, *expectedObject))
            exec->run({u"update-ref"_s, u"-d"_s, ref, *expectedObject}, repo.path);
        else
            exec->run({u"tag"_s, u"-d"_s, name}, repo.path);
    });
}

QFuture<void> NativeGitService::checkoutTag(const RepoEntry &repo, const QString &name)
{
    Log::refs().debug("checkoutTag: %s in %s", name, repo.path);
    if (auto failed = optionLikeFailure<void>({name}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, name] {
        // The full name with --detach: "tags/v2" would check out a branch called "tags/v2".
        exec->run({u"checkout"_s, u"--detach"_s, u"refs/tags/"_s + name, u"--"_s}, repo.path);
    });
}

// --- Default and merged branches

QFuture<std::optional<QString>> NativeGitService::defaultBranch(const RepoEntry &repo)
{
    Log::repo().debug("defaultBranch: %s", repo.path);
    return m_opRunner.serializedExecute<std::optional<QString>>(repo.path, [exec = m_executor, repo] {
        return readDefaultBranch(*exec, repo.path);
    });
}

QFuture<QStringList> NativeGitService::mergedBranches(const RepoEntry &repo, const QString &into)
{
    Log::repo().debug("mergedBranches: into %s in %s", into, repo.path);
    if (auto failed = optionLikeFailure<QStringList>({into}))
        return *failed;
    return m_opRunner.serializedExecute<QStringList>(repo.path, [exec = m_executor, repo, into] {
        return filterMergedBranches(
            // A branch's full name: a tag of the same name would be read first.
            exec->run({u"branch"_s, u"--merged"_s, into.startsWith(u"refs/"_s) ? into : u"refs/heads/"_s + into,
                       u"--format=%(refname:lstrip=2)"_s},
                      repo.path),
            into);
    });
}

QStringList NativeGitService::filterMergedBranches(const QString &output, const QString &excluding)
{
    QStringList names = trimmedLines(output);
    names.removeAll(excluding);
    return names;
}

QStringList NativeGitService::trimmedLines(const QString &output)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    QStringList lines;
    for (QStringView line : QStringView(output).split(u'\n')) {
        while (!line.isEmpty() && isBlank(line.front()))
            line = line.sliced(1);
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    return lines;
}
