#include "Services/NativeGitService.h"

#include "Services/OptionLikeArguments.h"
#include "Support/Log.h"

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
    if (auto failed = optionLikeFailure<MergeResult>({ref}))
        return *failed;
    return m_opRunner.serializedExecute<MergeResult>(repo.path, [exec = m_executor, repo, ref] {
        std::optional<MergeResult> result;
        // The rev-parse after a merge is part of the command: its failure is explained by the
        // unmerged paths just as the merge's own would be. A refusal because of unmerged paths
        // left by an earlier stop reads those paths too, and so reports them as the conflict.
        const auto conflicts = runWithConflictRule(*exec, repo, [&] {
            const QString output = exec->run({u"merge"_s, ref}, repo.path);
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

QFuture<MergeResult> NativeGitService::fastForwardMerge(const RepoEntry &repo, const QString &ref)
{
    Log::ops().debug("fastForwardMerge: %s in %s", ref, repo.path);
    if (auto failed = optionLikeFailure<MergeResult>({ref}))
        return *failed;
    return m_opRunner.serializedExecute<MergeResult>(repo.path, [exec = m_executor, repo, ref] {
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
