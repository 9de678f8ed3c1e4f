#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Parsing/DiffParser.h"
#include "Parsing/SingleHunkPatch.h"
#include "Support/Log.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Hunk staging and discarding. A hunk operation never trusts the numbers the user saw: it takes a
// fresh diff of the path, finds the hunk there by its lines (an action done since it was shown
// may have moved them), and lets `git apply` apply a patch of that hunk alone, all inside one
// queued block so nothing runs in between. A hunk whose lines are no longer there (staged,
// discarded, or edited again) is not applied at all.

namespace {

enum class HunkAction { stage, unstage, discard };

// The temporary folder is shared with other users: the patch file is created anew, private to
// us, and never follows a name someone else put there first.
void writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileSystemError(qt_error_string(errno));

    qsizetype written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        written += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(nativePath.constData());
        throw FileSystemError(qt_error_string(error));
    }
}

// Removes the patch file when the operation ends, whichever way; a failed removal is ignored.
struct RemoveFileOnExit
{
    QString path;
    ~RemoveFileOnExit() { QFile::remove(path); }
};

void applyOneHunk(GitExecutorProtocol &executor, const RepoEntry &repo, const QString &path,
                  const std::optional<QString> &originalPath, const DiffHunk &hunk, HunkAction action)
{
    // The machine format whatever the user's configuration: a coloured diff has no hunk to find,
    // and one without "a/" and "b/" would make `git apply` strip a real directory instead.
    QStringList diffArgs{u"diff"_s};
    if (action == HunkAction::unstage)
        diffArgs << u"--cached"_s;
    diffArgs << GitOutputParser::machineDiffOptions << u"--"_s << path;
    // Both names of a rename or a copy, as the pane asked for them: for the new name alone git
    // shows an added file, whose hunk is never the one shown.
    if (originalPath && *originalPath != path)
        diffArgs << *originalPath;
    // Staging applies the rename or the copy with the hunk: the working tree's diff shows one only
    // while the index holds the new name as intended to be added. Unstaging and discarding change
    // the file under its new name, where the index or the working tree already holds it.
    const HunkPatchNames names = action == HunkAction::stage ? HunkPatchNames::asShown : HunkPatchNames::newNameOnly;
    // Bytes, never decoded: the patch must give git back exactly what it printed.
    const QByteArray patch = singleHunkPatch(executor.runRaw(diffArgs, repo.path), hunk, path, names);
    if (patch.isEmpty())
        throw GitServiceError::hunkNotFound();

    const QString patchPath = QDir::tempPath() + u"/tovik_hunk_"_s
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".patch"_s;
    writePrivateFile(patchPath, patch);
    const RemoveFileOnExit removal{patchPath};

    QStringList applyArgs{u"apply"_s};
    if (action != HunkAction::discard)
        applyArgs << u"--cached"_s;
    if (action != HunkAction::stage)
        applyArgs << u"--reverse"_s;
    applyArgs << u"--whitespace=nowarn"_s << patchPath;
    executor.run(applyArgs, repo.path);
}

} // namespace

QFuture<void> NativeGitService::stageHunk(const RepoEntry &repo, const QString &path,
                                          const std::optional<QString> &originalPath, const DiffHunk &hunk)
{
    Log::staging().debug("stageHunk: %s @@ -%ld,%ld +%ld,%ld @@ in %s", path, hunk.oldStart, hunk.oldCount,
                         hunk.newStart, hunk.newCount, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, originalPath, hunk] {
        applyOneHunk(*exec, repo, path, originalPath, hunk, HunkAction::stage);
    });
}

QFuture<void> NativeGitService::unstageHunk(const RepoEntry &repo, const QString &path,
                                            const std::optional<QString> &originalPath, const DiffHunk &hunk)
{
    Log::staging().debug("unstageHunk: %s @@ -%ld,%ld +%ld,%ld @@ in %s", path, hunk.oldStart, hunk.oldCount,
                         hunk.newStart, hunk.newCount, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, originalPath, hunk] {
        applyOneHunk(*exec, repo, path, originalPath, hunk, HunkAction::unstage);
    });
}

QFuture<void> NativeGitService::discardHunk(const RepoEntry &repo, const QString &path,
                                            const std::optional<QString> &originalPath, const DiffHunk &hunk)
{
    Log::staging().debug("discardHunk: %s @@ -%ld,%ld +%ld,%ld @@ in %s", path, hunk.oldStart, hunk.oldCount,
                         hunk.newStart, hunk.newCount, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, originalPath, hunk] {
        applyOneHunk(*exec, repo, path, originalPath, hunk, HunkAction::discard);
    });
}

QFuture<void> NativeGitService::discardChanges(const RepoEntry &repo, const QString &path, bool includeStaged)
{
    Log::staging().debug("discardChanges: %s includeStaged=%{bool}d in %s", path, includeStaged, repo.path);
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, includeStaged] {
        // A deleted file whose place a folder took: git would delete the folder, and with it
        // files it has never stored, to bring the file back. (A submodule is a folder that git
        // stores as one entry.)
        const QFileInfo onDisk(repo.path + u'/' + path);
        if (onDisk.isDir() && !onDisk.isSymLink()
            && !QDir(onDisk.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            && !exec->run({u"ls-files"_s, u"--stage"_s, u"--"_s, path}, repo.path).startsWith(u"160000 "_s)) {
            throw GitServiceError::commandFailed(
                u"restore"_s, path + u" is now a folder of files git does not track; discard them first"_s);
        }
        QStringList args{u"restore"_s};
        if (includeStaged)
            args << u"--staged"_s;
        args << u"--worktree"_s << u"--"_s << path;
        exec->run(args, repo.path);
    });
}
