#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Parsing/StatusParser.h"
#include "Services/MallocTunables.h"
#include "Support/Log.h"


#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSet>
#include <QtCore/QTemporaryFile>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// What the paths of one command may take on its command line. Linux holds arguments and
// environment together to about 2 MiB, and one argument to 128 KiB; a longer list reaches git
// through a file instead.
constexpr qsizetype commandLinePathBytes = 64 * 1024;

void refuseNul(const QStringList &paths, const QString &command)
{
    for (const QString &path : paths) {
        // In a NUL-separated list a NUL would end one path and start another.
        if (path.contains(QChar(u'\0')))
            throw GitServiceError::invalidInput(u"an argument to git "_s + command
                                                + u" contains a NUL character"_s);
    }
}

QByteArray nulSeparated(const QStringList &paths)
{
    QByteArray list;
    for (const QString &path : paths) {
        list += path.toUtf8();
        list += '\0';
    }
    return list;
}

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
    refuseNul(paths, command.first());
    const QByteArray list = nulSeparated(paths);
    QTemporaryFile file(QDir::tempPath() + u"/tovik-paths-XXXXXX"_s);
    if (!file.open() || file.write(list) != list.size() || !file.flush())
        throw FileSystemError(file.errorString());
    exec.run(command + QStringList{u"--pathspec-from-file="_s + file.fileName(), u"--pathspec-file-nul"_s},
             repoPath);
}

// Puts the index back to HEAD. An unborn branch has no HEAD to reset to, so there the paths
// leave the index instead: "--cached" keeps their files on disk, and "-f" lets a file that was
// edited after staging leave too.
void resetIndex(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &resetArgs,
                const QStringList &removeArgs)
{
    exec.run(NativeGitService::hasHeadCommit(exec, repoPath) ? resetArgs : removeArgs, repoPath);
}

bool existsOnDisk(const QString &repoPath, const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(repoPath + u'/' + path).constData(), &info) == 0;
}

// The names the index holds, each once.
QSet<QString> indexedNames(GitExecutorProtocol &exec, const QString &repoPath)
{
    const QByteArray output = exec.runRaw({u"ls-files"_s, u"-z"_s}, repoPath);
    QSet<QString> names;
    for (const QByteArray &name : output.split('\0'))
        if (!name.isEmpty())
            names.insert(QString::fromUtf8(name));
    return names;
}

// The selected paths that are untracked and ignored. git lists those of the whole tree without
// pathspecs (a wholly ignored folder as one "folder/" line), and each path is looked up with its
// folders.
QSet<QString> ignoredUntracked(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &paths)
{
    const QByteArray output = exec.runRaw({u"ls-files"_s, u"-z"_s, u"--others"_s, u"--ignored"_s,
                                           u"--exclude-standard"_s, u"--directory"_s},
                                          repoPath);
    QSet<QString> listed;
    for (const QByteArray &name : output.split('\0'))
        if (!name.isEmpty())
            listed.insert(QString::fromUtf8(name));
    QSet<QString> ignored;
    if (listed.isEmpty())
        return ignored;
    for (const QString &path : paths) {
        bool found = listed.contains(path);
        for (qsizetype slash = path.indexOf(u'/'); !found && slash >= 0; slash = path.indexOf(u'/', slash + 1))
            found = listed.contains(path.first(slash + 1));
        if (found)
            ignored.insert(path);
    }
    return ignored;
}

// What "git add -- paths" leaves in the index, in time linear in the number of paths: add
// matches every path against every pathspec. update-index reads the list as plain paths and
// stages each one as add does (new, modified, deleted, mode, symlink, submodule, a resolved
// conflict). Where the two differ, add has its say on just those paths: a path that names
// nothing fails the whole command before anything is staged, and an untracked ignored path is
// refused after the others are staged.
void stagePaths(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &paths)
{
    refuseNul(paths, u"add"_s);
    QStringList missing;
    for (const QString &path : paths)
        if (!existsOnDisk(repoPath, path))
            missing.append(path);
    if (!missing.isEmpty()) {
        const QSet<QString> indexed = indexedNames(exec, repoPath);
        QStringList unknown;
        for (const QString &path : std::as_const(missing))
            if (!indexed.contains(path))
                unknown.append(path);
        if (!unknown.isEmpty())
            runOnPaths(exec, repoPath, {u"add"_s}, unknown);
    }
    const QSet<QString> ignored = ignoredUntracked(exec, repoPath, paths);
    QStringList refused;
    QList<QByteArray> kept;
    kept.reserve(paths.size());
    for (const QString &path : paths) {
        if (ignored.contains(path))
            refused.append(path);
        else
            kept.append(path.toUtf8());
    }
    // In the index's own order each new entry goes in after the one before it, and git moves no
    // entry to make room for it (as it must for every entry put in ahead of others). A file that
    // became a folder also leaves before the files inside the folder come in.
    std::sort(kept.begin(), kept.end());
    QByteArray rest;
    for (const QByteArray &path : std::as_const(kept)) {
        rest += path;
        rest += '\0';
    }
    // Writes a blob for each new or changed file, one after another in one process.
    if (!rest.isEmpty())
        exec.runRawWithInput({u"update-index"_s, u"--add"_s, u"--remove"_s, u"-z"_s, u"--stdin"_s}, repoPath, rest,
                             MallocTunables::keepingFreedMemory(QProcessEnvironment::systemEnvironment()));
    if (!refused.isEmpty())
        runOnPaths(exec, repoPath, {u"add"_s}, refused);
}

// What "git reset HEAD -- paths" leaves in the index, in time linear in the number of paths:
// the staged differences from HEAD, read without pathspecs, give HEAD's entry (mode and object,
// or none) for each selected path that differs, and those entries replace what the index holds,
// conflict stages included. Submodules are compared whatever their "ignore" setting, as reset does.
void resetPathsToHead(GitExecutorProtocol &exec, const QString &repoPath, const QStringList &paths)
{
    QSet<QByteArray> selected;
    selected.reserve(paths.size());
    for (const QString &path : paths)
        selected.insert(path.toUtf8());
    const QByteArray diff = exec.runRaw({u"diff-index"_s, u"--cached"_s, u"-z"_s, u"--no-renames"_s,
                                         u"--ignore-submodules=none"_s, u"HEAD"_s},
                                        repoPath);
    // Records ":oldmode newmode oldhash newhash status" NUL path NUL, in the index's order.
    // git moves every later entry of the index to take one out, so paths leave it from the last
    // (each then moves only what stays after it); the others go in first to last.
    QList<QByteArray> removals;
    QByteArray entries;
    const QList<QByteArray> fields = diff.split('\0');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QList<QByteArray> meta = fields[i].split(' ');
        const QByteArray &path = fields[i + 1];
        if (meta.size() < 4 || !selected.contains(path))
            continue;
        // A mode of zero removes the path.
        QByteArray entry = meta[0].mid(1) + ' ' + meta[2] + '\t' + path + '\0';
        if (meta[0].mid(1).toInt(nullptr, 8) == 0)
            removals.append(std::move(entry));
        else
            entries += entry;
    }
    QByteArray removalsLastFirst;
    for (auto removal = removals.crbegin(); removal != removals.crend(); ++removal)
        removalsLastFirst += *removal;
    entries.prepend(removalsLastFirst);
    if (entries.isEmpty())
        return;
    exec.runRawWithInput({u"update-index"_s, u"-z"_s, u"--index-info"_s}, repoPath, entries);
    // Entries written from HEAD carry no file times; as after a reset, the files that match them
    // are marked clean so that the next status need not read them all.
    exec.run({u"update-index"_s, u"-q"_s, u"--unmerged"_s, u"--refresh"_s}, repoPath);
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
        stagePaths(*exec, repo.path, paths);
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
        refuseNul(paths, u"reset"_s);
        if (NativeGitService::hasHeadCommit(*exec, repo.path)) {
            resetPathsToHead(*exec, repo.path, paths);
            return;
        }
        // An unborn branch has nothing to reset to: the paths leave the index, their files stay.
        exec->runRawWithInput({u"update-index"_s, u"-z"_s, u"--force-remove"_s, u"--stdin"_s}, repo.path,
                              nulSeparated(paths));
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
