#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/NothingStashedError.h"
#include "Parsing/RefListParser.h"
#include "Support/Log.h"

using namespace Qt::StringLiterals;

// Stashes: save, pop, apply, drop, list, and the stash of one path.

namespace {

QString stashReference(int index)
{
    return u"stash@{"_s + QString::number(index) + u'}';
}

// The reference of stash@{index}, once it is known to still name the stash `hash` that the
// caller saw. A stash made or dropped since (in a terminal, in another window) shifts every
// index, and the index alone would then name another stash. Runs inside the operation's turn,
// so nothing can change the list between this check and the command that uses the reference.
QString checkedStashReference(GitExecutorProtocol &exec, const QString &repoPath, int index, const QString &hash)
{
    const QString reference = stashReference(index);
    QString current;
    try {
        current = exec.run({u"rev-parse"_s, u"-q"_s, u"--verify"_s, reference}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        // No such entry any more: refused below like any other change.
    }
    if (hash.isEmpty() || current != hash)
        throw GitServiceError::commandFailed(
            u"stash"_s, u"the stash list has changed since it was shown: "_s + reference
                            + u" is no longer the chosen stash. Refresh the list and try again."_s);
    return reference;
}

// Whether "status --porcelain=v1 -- path" shows the path as untracked. A status that fails
// counts as tracked: the stash that follows decides.
bool isUntracked(GitExecutorProtocol &exec, const QString &repoPath, const QString &path)
{
    QString output;
    try {
        output = exec.run({u"status"_s, u"--porcelain=v1"_s, u"--"_s, path}, repoPath);
    } catch (const GitServiceError &) {
        return false;
    }
    qsizetype begin = 0;
    while (begin < output.size() && (output.at(begin) == u' ' || output.at(begin) == u'\t'))
        ++begin;
    return QStringView(output).sliced(begin).startsWith(u"??"_s);
}

// The stash commits of the list's entries, newest first.
QStringList stashHashes(GitExecutorProtocol &exec, const QString &repoPath)
{
    return exec.run({u"stash"_s, u"list"_s, u"--format=%H"_s}, repoPath).split(u'\n', Qt::SkipEmptyParts);
}

// "stash@{N}" of the entry whose stash commit is `hash`, as the list stands now.
QString stashReferenceOfHash(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &hash)
{
    int index = 0;
    for (const QString &line : stashHashes(exec, repo.path)) {
        if (!hash.isEmpty() && line.trimmed() == hash)
            return stashReference(index);
        ++index;
    }
    if (hash.isEmpty())
        throw GitServiceError::commandFailed(u"stash pop"_s, u"no stash entry was named"_s);
    throw GitServiceError::commandFailed(u"stash pop"_s, u"the stash entry "_s + hash.left(7) +
                                                            u" is no longer on the stash list"_s);
}

// git stash takes its message only as an argument, and the system limits one argument to
// 128 KiB; a message longer than this goes another way.
constexpr qsizetype longestStashMessageArgument = 64 * 1024;

// The first line of a message, short enough to be an argument.
QString stashSummary(const QString &message)
{
    QString summary = message.section(u'\n', 0, 0).left(1000);
    if (!summary.isEmpty() && summary.back().isHighSurrogate())
        summary.chop(1);
    return summary;
}

// The stash on top of the list; empty when there is none.
QString topStash(GitExecutorProtocol &exec, const QString &repoPath)
{
    try {
        return exec.run({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"refs/stash"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
        return {};
    }
}

// git answers a push with nothing to stash (or with changes inside submodules only, which it
// never stashes) with success and no entry. Its words for that are no sign: what it prints of a
// stash it made repeats the stash's message and HEAD's subject, which may hold the same words.
void pushRequiringAnEntry(GitExecutorProtocol &exec, const QString &repoPath, const std::function<void()> &push)
{
    const qsizetype before = stashHashes(exec, repoPath).size();
    push();
    if (stashHashes(exec, repoPath).size() <= before)
        throw NothingStashedError();
}

// The stash just made with the summary of a long message becomes a copy whose commit carries the
// whole message, given on standard input. The copy is stored before the first entry is dropped,
// so the stashed changes are on the list at every moment.
void giveStashItsWholeMessage(GitExecutorProtocol &exec, const QString &repoPath, const QString &made,
                              const QString &summary, const QString &message)
{
    const QStringList fields =
        exec.run({u"log"_s, u"-1"_s, u"--format=%T%x00%P%x00%B"_s, u"--end-of-options"_s, made}, repoPath)
            .split(QChar(u'\0'));
    // git words the commit "On <branch>: <message>"; a branch name never holds a colon.
    const qsizetype colon = fields.value(2).indexOf(u": "_s);
    if (fields.size() < 3 || colon < 0)
        throw GitServiceError::parseFailed(u"stash"_s, u"the new stash's commit has no message"_s);
    const QString prefix = fields.at(2).left(colon + 2);
    QStringList commitTree{u"commit-tree"_s};
    for (const QString &parent : fields.at(1).split(u' ', Qt::SkipEmptyParts))
        commitTree << u"-p"_s << parent;
    commitTree << u"-F"_s << u"-"_s << fields.at(0);
    const QString copy = exec.runWithInput(commitTree, repoPath, (prefix + message).toUtf8()).trimmed();
    exec.run({u"stash"_s, u"store"_s, u"-q"_s, u"-m"_s, prefix + summary, copy}, repoPath);
    // Dropped only while it is still the entry made above.
    const QString below = exec.run({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"stash@{1}"_s}, repoPath).trimmed();
    if (below == made)
        exec.run({u"stash"_s, u"drop"_s, u"-q"_s, u"stash@{1}"_s}, repoPath);
}

// "stash <command> stash@{index}", once the entry is checked to still be the one the caller saw.
std::function<QStringList(GitExecutorProtocol &, const RepoEntry &)> chosenStashArguments(const QString &command,
                                                                                         int index, const QString &hash)
{
    return [command, index, hash](GitExecutorProtocol &exec, const RepoEntry &at) {
        return QStringList{u"stash"_s, command, checkedStashReference(exec, at.path, index, hash)};
    };
}

} // namespace

QFuture<void> NativeGitService::stashSave(const RepoEntry &repo, const std::optional<QString> &message,
                                          bool includeUntracked)
{
    Log::ops().debug("stashSave: message=%s includeUntracked=%{bool}d in %s", message.value_or(u"nil"_s),
                     includeUntracked, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, message, includeUntracked] {
        QStringList args{u"stash"_s, u"push"_s};
        if (includeUntracked)
            args.append(u"--include-untracked"_s);
        // A present message goes to git even when it is empty.
        const bool longMessage = message && message->toUtf8().size() > longestStashMessageArgument;
        if (message)
            args.append({u"-m"_s, longMessage ? stashSummary(*message) : *message});
        pushRequiringAnEntry(*exec, repo.path, [&] {
            // git removes the stashed untracked files with its own ":/" pathspec, which literal
            // pathspecs turn into a file name: the files would stay behind and block the pop.
            // This command takes no pathspec of the caller's.
            if (includeUntracked)
                exec->run(args, repo.path, {{u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}});
            else
                exec->run(args, repo.path);
        });
        if (!longMessage)
            return;
        const QString made = topStash(*exec, repo.path);
        try {
            giveStashItsWholeMessage(*exec, repo.path, made, stashSummary(*message), *message);
        } catch (const LocalizedError &error) {
            throw GitServiceError::commandFailed(
                u"stash"_s, u"the changes were stashed, but with only the first line of the message: "_s
                                + error.errorDescription());
        }
    });
}

QFuture<OperationResult> NativeGitService::stashPop(const RepoEntry &repo)
{
    Log::ops().debug("stashPop: %s", repo.path);
    return restoreStash(
        repo, [](GitExecutorProtocol &, const RepoEntry &) { return QStringList{u"stash"_s, u"pop"_s}; },
        "stashPop result: %s");
}

QFuture<OperationResult> NativeGitService::stashPopByHash(const RepoEntry &repo, const QString &hash)
{
    Log::ops().debug("stashPopByHash: hash=%s in %s", hash, repo.path);
    return restoreStash(
        repo,
        [hash](GitExecutorProtocol &exec, const RepoEntry &at) {
            return QStringList{u"stash"_s, u"pop"_s, stashReferenceOfHash(exec, at, hash)};
        },
        "stashPop result: %s");
}

QFuture<OperationResult> NativeGitService::stashPop(const RepoEntry &repo, int index, const QString &hash)
{
    Log::ops().debug("stashPop: index=%ld in %s", index, repo.path);
    return restoreStash(repo, chosenStashArguments(u"pop"_s, index, hash), "stashPop result: %s");
}

QFuture<OperationResult> NativeGitService::stashApply(const RepoEntry &repo, int index, const QString &hash)
{
    Log::ops().debug("stashApply: index=%ld in %s", index, repo.path);
    return restoreStash(repo, chosenStashArguments(u"apply"_s, index, hash), "stashApply result: %s");
}

QFuture<OperationResult> NativeGitService::restoreStash(const RepoEntry &repo, StashArguments args,
                                                        const char *resultLine)
{
    auto promise = GitOpRunner::startedPromise<OperationResult>();
    QFuture<OperationResult> future = promise->future();
    m_opRunner.serializedExecuteThen<OperationResult>(
        repo.path,
        [exec = m_executor, repo, args = std::move(args)] {
            // The lookup fails outside the conflict rule: an entry that is gone is no conflict.
            const QStringList arguments = args(*exec, repo);
            // git keeps a stash whose pop stopped with conflicts; that is left to git.
            const std::optional<QList<ConflictEntry>> conflicts =
                runWithConflictRule(*exec, repo, [&] { exec->run(arguments, repo.path); });
            if (conflicts)
                return OperationResult::conflict(*conflicts);
            return OperationResult::success();
        },
        [promise, resultLine](GitOpRunner::Outcome<OperationResult> outcome) {
            if (outcome.value)
                Log::ops().debug(resultLine, outcome.value->description());
            GitOpRunner::settle(*promise, std::move(outcome));
        });
    return future;
}

QFuture<void> NativeGitService::stashDrop(const RepoEntry &repo, int index, const QString &hash)
{
    Log::ops().debug("stashDrop: index=%ld in %s", index, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, index, hash] {
        exec->run({u"stash"_s, u"drop"_s, checkedStashReference(*exec, repo.path, index, hash)}, repo.path);
    });
}

QFuture<QList<StashEntry>> NativeGitService::stashList(const RepoEntry &repo)
{
    Log::ops().debug("stashList: %s", repo.path);
    return m_opRunner.serializedExecute<QList<StashEntry>>(repo.path, [exec = m_executor, repo] {
        return GitOutputParser::parseStashList(
            exec->run({u"stash"_s, u"list"_s, GitOutputParser::stashListFormat}, repo.path));
    });
}

QFuture<void> NativeGitService::stashFile(const RepoEntry &repo, const QString &path)
{
    Log::ops().debug("stashFile: %s in %s", path, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path] {
        // An untracked path is stashed only with "--include-untracked"; the status check and the
        // stash share one turn, so nothing can change the path in between.
        QStringList args{u"stash"_s, u"push"_s};
        if (isUntracked(*exec, repo.path, path))
            args.append(u"--include-untracked"_s);
        args.append({u"--"_s, path});
        pushRequiringAnEntry(*exec, repo.path, [&] { exec->run(args, repo.path); });
    });
}
