#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Parsing/StatusParser.h"
#include "Support/Log.h"

using namespace Qt::StringLiterals;

namespace {

// Puts the index back to HEAD. An unborn branch has no HEAD to reset to, so there the paths
// leave the index instead: "--cached" keeps their files on disk, and "-f" lets a file that was
// edited after staging leave too. Only git's quiet "no such revision" (exit 1, nothing on standard
// error) means unborn: any other failure of the check (a git killed on the way, a broken
// repository) is the operation's error, since "rm --cached" in a repository with commits would
// stage the deletion of the very files being unstaged.
void resetIndex(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &resetArgs,
                const QStringList &removeArgs)
{
    bool hasHead = true;
    try {
        exec.run({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"HEAD"_s}, repoPath);
    } catch (const GitServiceError &error) {
        if (error.kind() != GitServiceError::Kind::commandFailed || error.exitCode() != 1
            || !error.standardError().isEmpty())
            throw;
        hasHead = false;
    }
    if (hasHead)
        exec.run(resetArgs, repoPath);
    else
        exec.run(removeArgs, repoPath);
}

} // namespace

QFuture<StatusResult> NativeGitService::status(const RepoEntry &repo)
{
    Log::staging().debug("status: %s", repo.path);
    return m_opRunner.serializedExecute<StatusResult>(repo.path, [exec = m_executor, repo] {
        const QString output = exec->run({u"status"_s, u"--porcelain=v2"_s, u"--branch"_s,
                                          u"--show-stash"_s, u"-uall"_s, u"-z"_s},
                                         repo.path);
        return GitOutputParser::parseStatusResult(output);
    });
}

QFuture<void> NativeGitService::stage(const RepoEntry &repo, const QString &path)
{
    Log::staging().debug("stage: %s in %s", path, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path] {
        exec->run({u"add"_s, u"--"_s, path}, repo.path);
    });
}

QFuture<void> NativeGitService::stageFiles(const RepoEntry &repo, const QStringList &paths)
{
    if (paths.isEmpty())
        return QtFuture::makeReadyFuture();
    Log::staging().debug("stageFiles: %ld files in %s", paths.size(), repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, paths] {
        exec->run(QStringList{u"add"_s, u"--"_s} + paths, repo.path);
    });
}

QFuture<void> NativeGitService::stageAll(const RepoEntry &repo)
{
    Log::staging().debug("stageAll: %s", repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo] {
        exec->run({u"add"_s, u"-A"_s}, repo.path);
    });
}

QFuture<void> NativeGitService::unstage(const RepoEntry &repo, const QString &path)
{
    Log::staging().debug("unstage: %s in %s", path, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path] {
        resetIndex(*exec, repo.path, {u"reset"_s, u"HEAD"_s, u"--"_s, path},
                   {u"rm"_s, u"--cached"_s, u"-f"_s, u"--"_s, path});
    });
}

QFuture<void> NativeGitService::unstageFiles(const RepoEntry &repo, const QStringList &paths)
{
    if (paths.isEmpty())
        return QtFuture::makeReadyFuture();
    Log::staging().debug("unstageFiles: %ld files in %s", paths.size(), repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, paths] {
        resetIndex(*exec, repo.path, QStringList{u"reset"_s, u"HEAD"_s, u"--"_s} + paths,
                   QStringList{u"rm"_s, u"--cached"_s, u"-f"_s, u"--"_s} + paths);
    });
}

QFuture<void> NativeGitService::unstageAll(const RepoEntry &repo)
{
    Log::staging().debug("unstageAll: %s", repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo] {
        resetIndex(*exec, repo.path, {u"reset"_s, u"HEAD"_s},
                   {u"rm"_s, u"--cached"_s, u"-f"_s, u"-r"_s, u"."_s});
    });
}
