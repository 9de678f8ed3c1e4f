#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Services/OptionLikeArguments.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryFile>

#include <memory>

using namespace Qt::StringLiterals;

// Merge, fast-forward, cherry-pick, revert and reset. The ref or hash reaches git as the caller
// gave it, as the last argument, once it is known not to look like an option. Outcomes are told
// apart by git's English texts (git runs with LC_ALL=C), matched case-sensitively.

namespace {

const QString alreadyUpToDate = u"Already up to date"_s;

QString headHash(GitExecutorProtocol &exec, const RepoEntry &repo)
{
    return exec.run({u"rev-parse"_s, u"HEAD"_s}, repo.path).trimmed();
}

// How a merge of the branch's short name describes it to git's message formatter: "branch 'x'"
// for refs/heads/x, "remote-tracking branch 'origin/x'" for refs/remotes/origin/x. Absent for
// any other ref.
std::optional<QString> branchDescription(const QString &ref)
{
    static const QString heads = u"refs/heads/"_s;
    static const QString remotes = u"refs/remotes/"_s;
    if (ref.startsWith(heads) && ref.size() > heads.size())
        return u"branch '"_s + ref.sliced(heads.size()) + u"'"_s;
    if (ref.startsWith(remotes) && ref.size() > remotes.size())
        return u"remote-tracking branch '"_s + ref.sliced(remotes.size()) + u"'"_s;
    return std::nullopt;
}

// The message "git merge <short name>" writes, for a branch given by its full ref. git's message
// names the branch as it was typed ("Merge branch 'refs/heads/x'"), and that text stays in the
// history and is pushed; the short name itself would reach a tag or another ref of that name
// first. So git's own formatter writes the message from the line a merge of the short name hands
// it, and the merge of the full ref takes it: the " into <branch>" ending, merge.log and branch
// descriptions stay git's. Absent when git's message is right as it is (any other ref) or there is
// none to write: on an unborn branch the merge only sets the branch, and a ref that names nothing
// is for the merge to report.
std::optional<QByteArray> shortNameMergeMessage(GitExecutorProtocol &exec, const QString &repoPath,
                                                const QString &ref)
{
    const std::optional<QString> description = branchDescription(ref);
    if (!description || !NativeGitService::resolvedObject(exec, repoPath, u"HEAD"_s))
        return std::nullopt;
    const std::optional<QString> tip = NativeGitService::resolvedObject(exec, repoPath, ref);
    if (!tip)
        return std::nullopt;
    const QByteArray message = NativeGitService::formattedMergeMessage(
        exec, repoPath, (*tip + u"\t\t"_s + *description + u" of .\n"_s).toUtf8());
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

// Runs a command that can stop with unmerged paths (cherry-pick, revert): success, or the
// conflicts it left, or its own error when it left none.
OperationResult runStoppable(GitExecutorProtocol &exec, const RepoEntry &repo, const QStringList &args)
{
    const auto conflicts =
        NativeGitService::runWithConflictRule(exec, repo, [&] { exec.run(args, repo.path); });
    if (conflicts)
        return OperationResult::conflict(*conflicts);
    // git made a commit, but its hash is not read: callers reload the graph instead.
    return OperationResult::success();
}

} // namespace

QFuture<MergeResult> NativeGitService::merge(const RepoEntry &repo, const QString &ref)
{
    Log::ops().debug("merge: %s in %s", ref, repo.path);
    return queueMerge(repo, ref, std::nullopt);
}

QFuture<MergeResult> NativeGitService::mergeIntoBranch(const RepoEntry &repo, const QString &ref,
                                                       const QString &branch)
{
    Log::ops().debug("mergeIntoBranch: %s into %s in %s", ref, branch, repo.path);
    if (auto failed = optionLikeFailure<MergeResult>({branch}))
        return *failed;
    return queueMerge(repo, ref, branch);
}

QFuture<MergeResult> NativeGitService::queueMerge(const RepoEntry &repo, const QString &ref,
                                                  const std::optional<QString> &branch)
{
    if (auto failed = optionLikeFailure<MergeResult>({ref}))
        return *failed;
    return m_opRunner.serializedExecute<MergeResult>(repo.path, [exec = m_executor, repo, ref, branch] {
        // Checked in the merge's own turn: nothing runs between the check and the merge.
        if (branch)
            requireCheckedOut(*exec, repo.path, *branch, u"merged"_s);
        std::optional<MergeResult> result;
        // The rev-parse after a merge is part of the command: its failure is explained by the
        // unmerged paths just as the merge's own would be. A refusal because of unmerged paths
        // left by an earlier stop reads those paths too, and so reports them as the conflict.
        const auto conflicts = runWithConflictRule(*exec, repo, [&] {
            QStringList args{u"merge"_s};
            std::unique_ptr<QTemporaryFile> messageFile;
            if (const std::optional<QByteArray> message = shortNameMergeMessage(*exec, repo.path, ref)) {
                messageFile = NativeGitService::temporaryFileWith(*message);
                // --no-log: the message already holds what merge.log asks for.
                args << u"--no-log"_s << u"-F"_s << messageFile->fileName();
            }
            const QString output = exec->run(args << ref, repo.path);
            if (output.contains(alreadyUpToDate)) {
                result = MergeResult::alreadyUpToDate();
                return;
            }
            const QString head = headHash(*exec, repo);
            result = output.contains(u"Fast-forward"_s) ? MergeResult::fastForward(head)
                                                        : MergeResult::merged(head);
        });
        if (conflicts)
            return MergeResult::conflict(*conflicts);
        return *result;
    });
}

QFuture<MergeResult> NativeGitService::fastForwardMerge(const RepoEntry &repo, const QString &ref,
                                                       const std::optional<QString> &intoBranch)
{
    Log::ops().debug("fastForwardMerge: %s in %s", ref, repo.path);
    if (auto failed = optionLikeFailure<MergeResult>({ref, intoBranch.value_or(QString())}))
        return *failed;
    return m_opRunner.serializedExecute<MergeResult>(repo.path, [exec = m_executor, repo, ref, intoBranch] {
        if (intoBranch)
            requireCheckedOut(*exec, repo.path, *intoBranch, u"fast-forwarded"_s);
        // git refuses a branch that cannot move forward without touching the working tree, so a
        // failure is always the refusal itself, never a conflict.
        const QString output = exec->run({u"merge"_s, u"--ff-only"_s, ref}, repo.path);
        if (output.contains(alreadyUpToDate))
            return MergeResult::alreadyUpToDate();
        return MergeResult::fastForward(headHash(*exec, repo));
    });
}

QFuture<OperationResult> NativeGitService::cherryPick(const RepoEntry &repo, const QString &hash)
{
    Log::ops().debug("cherryPick: %s in %s", hash, repo.path);
    if (auto failed = optionLikeFailure<OperationResult>({hash}))
        return *failed;
    return m_opRunner.serializedExecute<OperationResult>(repo.path, [exec = m_executor, repo, hash] {
        return runStoppable(*exec, repo, {u"cherry-pick"_s, hash});
    });
}

QFuture<OperationResult> NativeGitService::revert(const RepoEntry &repo, const QString &hash)
{
    Log::ops().debug("revert: %s in %s", hash, repo.path);
    if (auto failed = optionLikeFailure<OperationResult>({hash}))
        return *failed;
    return m_opRunner.serializedExecute<OperationResult>(repo.path, [exec = m_executor, repo, hash] {
        // --no-edit: git keeps its prepared message instead of starting an editor.
        return runStoppable(*exec, repo, {u"revert"_s, u"--no-edit"_s, hash});
    });
}

QFuture<void> NativeGitService::reset(const RepoEntry &repo, const QString &hash, ResetMode mode)
{
    Log::ops().debug("reset: %s mode=%s in %s", hash, rawValue(mode), repo.path);
    if (auto failed = optionLikeFailure<void>({hash}))
        return *failed;
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, hash, mode] {
        exec->run({u"reset"_s, resetFlag(mode), hash}, repo.path);
    });
}

std::unique_ptr<QTemporaryFile> NativeGitService::temporaryFileWith(const QByteArray &bytes)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + u"/tovik-merge-XXXXXX"_s);
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush())
        throw FileSystemError(file->errorString());
    return file;
}

QByteArray NativeGitService::formattedMergeMessage(GitExecutorProtocol &exec, const QString &repoPath,
                                                   const QByteArray &fetchHeadLines)
{
    const auto merged = temporaryFileWith(fetchHeadLines);
    // Bytes: subjects that merge.log lists reach the commit as git wrote them.
    QByteArray message = exec.runRaw({u"fmt-merge-msg"_s, u"-F"_s, merged->fileName()}, repoPath);
    // git drops the formatter's last line end before it appends the conflict list to MERGE_MSG.
    if (message.endsWith('\n'))
        message.chop(1);
    // The formatter run alone credits other authors and committers in comment lines ("# By ...",
    // "# Via ...") meant for an editor to strip; a merge that opens no editor writes none, and
    // with commit.cleanup verbatim or scissors nothing would strip them. They stand between the
    // title's blank line and the first "* <branch>:" line of merge.log.
    if (const qsizetype blank = message.indexOf("\n\n"); blank >= 0) {
        const qsizetype start = blank + 2;
        if (const qsizetype list = message.indexOf("\n* ", blank + 1); list >= 0)
            message.remove(start, list + 1 - start);
    }
    return message;
}
