#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Services/OptionLikeArguments.h"
#include "Support/Log.h"

#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

// Taking one side of a conflict, aborting an operation in progress, and the blob reads and file
// writes of the three-way editor.

namespace {

bool isSpacesAndTabs(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// A blob as text, only when its bytes are UTF-8. Any other content (Latin-1, binary) would be
// changed by a decode with replacement characters and again by the UTF-8 write of the resolved
// file; the conflict is then resolved by taking a side, which git does on the bytes.
QString blobText(const QByteArray &bytes)
{
    // A byte-order mark stays: the resolved file must keep it.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw GitServiceError::parseFailed(u"cat-file blob"_s, u"blob is not UTF-8 text"_s);
    return text;
}

void writeAtomically(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(file.errorString());
}

} // namespace

// --- Taking a side

QFuture<void> NativeGitService::resolveConflictUsingOurs(const RepoEntry &repo, const QString &path)
{
    Log::ops().debug("resolveConflictUsingOurs: %s in %s", path, repo.path);
    return takeSide(repo, path, u"--ours"_s);
}

QFuture<void> NativeGitService::resolveConflictUsingTheirs(const RepoEntry &repo, const QString &path)
{
    Log::ops().debug("resolveConflictUsingTheirs: %s in %s", path, repo.path);
    return takeSide(repo, path, u"--theirs"_s);
}

QFuture<void> NativeGitService::takeSide(const RepoEntry &repo, const QString &path, const QString &side)
{
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, side] {
        // The path is marked resolved only once its file holds the chosen side.
        exec->run({u"checkout"_s, side, u"--"_s, path}, repo.path);
        exec->run({u"add"_s, u"--"_s, path}, repo.path);
    });
}

// --- Aborts

QFuture<void> NativeGitService::abortMerge(const RepoEntry &repo)
{
    Log::ops().debug("abortMerge: %s", repo.path);
    return runAbort(repo, u"merge"_s);
}

QFuture<void> NativeGitService::abortRebase(const RepoEntry &repo)
{
    Log::ops().debug("abortRebase: %s", repo.path);
    return runAbort(repo, u"rebase"_s);
}

QFuture<void> NativeGitService::abortCherryPick(const RepoEntry &repo)
{
    Log::ops().debug("abortCherryPick: %s", repo.path);
    return runAbort(repo, u"cherry-pick"_s);
}

QFuture<void> NativeGitService::abortRevert(const RepoEntry &repo)
{
    Log::ops().debug("abortRevert: %s", repo.path);
    return runAbort(repo, u"revert"_s);
}

QFuture<void> NativeGitService::runAbort(const RepoEntry &repo, const QString &command)
{
    // Nothing is checked first: with nothing in progress, git's refusal is the answer.
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, command] {
        exec->run({command, u"--abort"_s}, repo.path);
    });
}

// --- Blobs and resolved files

QFuture<QString> NativeGitService::readBlob(const RepoEntry &repo, const QString &hash)
{
    if (isSpacesAndTabs(hash)) {
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
            GitServiceError::commandFailed(u"cat-file blob"_s, u"empty hash"_s)));
    }
    Log::ops().debug("readBlob: %s in %s", hash, repo.path);
    if (auto failed = optionLikeFailure<QString>({hash}))
        return *failed;
    return m_opRunner.serializedExecute<QString>(repo.path, [exec = m_executor, repo, hash] {
        return blobText(exec->runRaw({u"cat-file"_s, u"blob"_s, hash}, repo.path));
    });
}

QFuture<void> NativeGitService::writeResolvedFile(const RepoEntry &repo, const QString &path,
                                                  const QString &content)
{
    Log::ops().debug("writeResolvedFile: %s in %s", path, repo.path);
    // A plain join: even a path that begins with "/" stays inside the working tree.
    QString filePath = repo.path;
    if (!filePath.endsWith(u'/'))
        filePath += u'/';
    filePath += path;
    // The write takes the repository's turn with its staging: an abort or a checkout queued
    // earlier ends before the file is written, and none can come between the write and the add.
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, filePath, content] {
        writeAtomically(filePath, content.toUtf8());
        exec->run({u"add"_s, u"--"_s, path}, repo.path);
    });
}
