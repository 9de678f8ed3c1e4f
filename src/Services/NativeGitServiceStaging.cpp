#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Parsing/StatusParser.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryFile>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What the paths of one command may take on its command line. Linux holds arguments and
// environment together to about 2 MiB, and one argument to 128 KiB; a longer list reaches git
// through a file instead.
constexpr qsizetype commandLinePathBytes = 64 * 1024;

// Runs `command` on `paths`: after "--" when they are few and short, else through a private
// file of NUL-separated paths, which git reads as it would read them from the command line
// (GIT_LITERAL_PATHSPECS keeps them literal either way). The file is gone when this returns.
void runOnPaths(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &command,
                const QStringList &paths)
{
    qsizetype bytes = 0;
    for (const QString &path : paths)
        bytes += path.size() + 1;
    if (bytes <= commandLinePathBytes) {
        exec.run(command + QStringList{u"--"_s} + paths, repoPath);
        return;
    }
    QByteArray list;
    list.reserve(bytes * 2);
    for (const QString &path : paths) {
        // In the file a NUL would end one path and start another.
        if (path.contains(QChar(u'\0')))
            throw GitServiceError::invalidInput(u"an argument to git "_s + command.first()
                                                + u" contains a NUL character"_s);
        list += path.toUtf8();
        list += '\0';
    }
    QTemporaryFile file(QDir::tempPath() + u"/tovik-paths-XXXXXX"_s);
    if (!file.open() || file.write(list) != list.size() || !file.flush())
        throw FileSystemError(file.errorString());
    exec.run(command + QStringList{u"--pathspec-from-file="_s + file.fileName(), u"--pathspec-file-nul"_s},
             repoPath);
}

// Puts the index back to HEAD (`run` runs the command it is given). An unborn branch has no HEAD to reset to, so there the paths
// leave the index instead: "--cached" keeps their files on disk, and "-f" lets a file that was
// edited after staging leave too. Only git's quiet "no such revision" (exit 1, nothing on standard
// error) means unborn: any other failure of the check (a git killed on the way, a broken
// repository) is the operation's error, since "rm --cached" in a repository with commits would
// stage the deletion of the very files being unstaged.
void resetIndex(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &resetArgs,
                const QStringList &removeArgs,
                const std::function<void(const QStringList &)> &run = {})
{
    const QStringList &args = NativeGitService::hasHeadCommit(exec, repoPath) ? resetArgs : removeArgs;
    if (run)
        run(args);
    else
        exec.run(args, repoPath);
}

} // namespace

QStringList NativeGitService::statusArguments()
{
    return {u"status"_s, u"--porcelain=v2"_s, u"--branch"_s, u"--show-stash"_s, u"-uall"_s, u"-z"_s};
}

QFuture<StatusResult> NativeGitService::status(const RepoEntry &repo)
{
    Log::staging().debug("status: %s", repo.path);
    return m_opRunner.serializedExecute<StatusResult>(repo.path, [exec = m_executor, repo] {
        // As bytes: a name that is not UTF-8 must be known as such, not read as another name.
        const QByteArray output = exec->runRaw(statusArguments(), repo.path);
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
        runOnPaths(*exec, repo.path, {u"add"_s}, paths);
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
        resetIndex(*exec, repo.path, {u"reset"_s, u"HEAD"_s}, {u"rm"_s, u"--cached"_s, u"-f"_s},
                   [&](const QStringList &command) { runOnPaths(*exec, repo.path, command, paths); });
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
