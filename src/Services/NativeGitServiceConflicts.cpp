#include "Services/NativeGitService.h"

#include "Models/FileSystemError.h"
#include "Models/GitServiceError.h"
#include "Parsing/CatFileBatchReader.h"
#include "Services/OptionLikeArguments.h"
#include "Support/Log.h"
#include "Support/Utf8TextCheck.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <optional>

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

// Whether the path has an entry at the stage ("2" ours, "3" theirs); none when it is not unmerged.
std::optional<bool> unmergedWithStage(GitExecutorProtocol &executor, const QString &repoPath, const QString &path,
                                      QChar stage)
{
    // Records of "<mode> <object> <stage>\t<path>", each ended by NUL.
    const QString listing = executor.run({u"ls-files"_s, u"-u"_s, u"-z"_s, u"--"_s, path}, repoPath);
    std::optional<bool> found;
    for (const QStringView record : QStringView(listing).tokenize(u'\0', Qt::SkipEmptyParts)) {
        const qsizetype tab = record.indexOf(u'\t');
        if (tab < 1 || record.sliced(tab + 1) != path)
            continue;
        if (record[tab - 1] == stage)
            return true;
        found = false;
    }
    return found;
}

// Hexadecimal digits only, as many as git's object names may have.
bool isObjectName(const QString &text)
{
    return text.size() >= 4 && text.size() <= 64
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
              });
}

void writeAtomically(const QString &filePath, const QByteArray &bytes)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(file.errorString());
}

// A plain join: even a path that begins with "/" stays inside the working tree.
QString workingTreeFile(const RepoEntry &repo, const QString &path)
{
    QString filePath = repo.path;
    if (!filePath.endsWith(u'/'))
        filePath += u'/';
    return filePath + path;
}

void writeAndStage(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &path, const QString &content)
{
    writeAtomically(workingTreeFile(repo, path), content.toUtf8());
    exec.run({u"add"_s, u"--"_s, path}, repo.path);
}

// side: "--ours" or "--theirs".
void takeSideNow(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &path, const QString &side)
{
    // A side that deleted the file has no stage to check out: taking it removes the file, as
    // "git rm" resolves a delete/modify conflict.
    const QChar wanted = side == u"--ours"_s ? u'2' : u'3';
    const std::optional<bool> hasSide = unmergedWithStage(exec, repo.path, path, wanted);
    // Resolved since the row was shown: a checkout would put the index's copy over whatever the
    // file holds now.
    if (!hasSide)
        throw GitServiceError::commandFailed(
            u"checkout"_s, u"“"_s + path + u"” is no longer in conflict; nothing was changed"_s);
    if (!*hasSide) {
        exec.run({u"rm"_s, u"-q"_s, u"--"_s, path}, repo.path);
        return;
    }
    // The path is marked resolved only once its file holds the chosen side.
    exec.run({u"checkout"_s, side, u"--"_s, path}, repo.path);
    exec.run({u"add"_s, u"--"_s, path}, repo.path);
}

// Whether the index holds the path unmerged with exactly the stages loaded.
bool holdsLoadedStages(GitExecutorProtocol &exec, const RepoEntry &repo, const QString &path,
                       const LoadedConflict &loaded)
{
    std::optional<QString> stages[3];
    bool unmerged = false;
    const QString listing = exec.run({u"ls-files"_s, u"-u"_s, u"-z"_s, u"--"_s, path}, repo.path);
    for (const QStringView record : QStringView(listing).tokenize(u'\0', Qt::SkipEmptyParts)) {
        const qsizetype tab = record.indexOf(u'\t');
        if (tab < 3 || record.sliced(tab + 1) != path)
            continue;
        const QList<QStringView> fields = record.first(tab).split(u' ');
        const int stage = fields.size() == 3 ? fields[2].toInt() : 0;
        if (stage < 1 || stage > 3)
            return false;
        stages[stage - 1] = fields[1].toString();
        unmerged = true;
    }
    return unmerged && stages[0] == loaded.baseHash && stages[1] == loaded.oursHash
           && stages[2] == loaded.theirsHash;
}

// Whether the working-tree file holds the bytes loaded, or already those about to be written (a
// save whose staging failed, asked again); a file gone holds neither.
bool holdsLoadedBytes(const RepoEntry &repo, const QString &path, const LoadedConflict &loaded,
                      const std::optional<QByteArray> &toWrite)
{
    QFile file(workingTreeFile(repo, path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return LoadedConflict::digestOf(bytes) == loaded.fileDigest || (toWrite && bytes == *toWrite);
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
        takeSideNow(*exec, repo, path, side);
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

QFuture<ConflictSides> NativeGitService::conflictSides(const RepoEntry &repo)
{
    Log::ops().debug("conflictSides: %s", repo.path);
    return m_opRunner.serializedExecute<ConflictSides>(repo.path, [exec = m_executor, repo] {
        const QString gitDirectory = gitDirectoryPath(repo);
        auto commitOf = [&](const QString &name) -> std::optional<QString> {
            try {
                const QString hash =
                    exec->run({u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, name + u"^{commit}"_s}, repo.path)
                        .trimmed();
                if (!hash.isEmpty())
                    return hash;
            } catch (const GitServiceError &) {
                // Not there: that side is not known.
            }
            return std::nullopt;
        };
        auto exists = [&](const QString &name) { return QFileInfo::exists(gitDirectory + name); };

        ConflictSides sides;
        sides.oursCommit = commitOf(u"HEAD"_s);
        if (exists(u"rebase-merge"_s) || exists(u"rebase-apply"_s)) {
            sides.operation = RepositoryState::rebasing;
            sides.theirsCommit = commitOf(u"REBASE_HEAD"_s);
            for (const QString &folder : {u"rebase-merge/"_s, u"rebase-apply/"_s}) {
                QFile headName(gitDirectory + folder + u"head-name"_s);
                if (!headName.open(QIODevice::ReadOnly))
                    continue;
                QString branch = QString::fromUtf8(headName.readAll()).trimmed();
                if (branch.startsWith(u"refs/heads/"_s))
                    branch.remove(0, 11);
                // "detached HEAD" when the rebase started from no branch.
                if (!branch.isEmpty() && branch != u"detached HEAD"_s)
                    sides.rebasedBranch = branch;
                break;
            }
        } else if (exists(u"MERGE_HEAD"_s)) {
            sides.operation = RepositoryState::merging;
            sides.theirsCommit = commitOf(u"MERGE_HEAD"_s);
        } else if (exists(u"CHERRY_PICK_HEAD"_s)) {
            sides.operation = RepositoryState::cherryPicking;
            sides.theirsCommit = commitOf(u"CHERRY_PICK_HEAD"_s);
        } else if (exists(u"REVERT_HEAD"_s)) {
            sides.operation = RepositoryState::reverting;
            sides.theirsCommit = commitOf(u"REVERT_HEAD"_s);
        }
        return sides;
    });
}

QFuture<std::optional<QString>> NativeGitService::preparedCommitMessage(const RepoEntry &repo)
{
    Log::staging().debug("preparedCommitMessage: %s", repo.path);
    return m_opRunner.serializedExecute<std::optional<QString>>(repo.path, [repo]() -> std::optional<QString> {
        QFile file(gitDirectoryPath(repo) + u"MERGE_MSG"_s);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(file.readAll());
        if (decoder.hasError())
            return std::nullopt;
        return text;
    });
}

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

QFuture<QHash<QString, bool>> NativeGitService::blobsAreEditableText(const RepoEntry &repo, const QStringList &hashes)
{
    // Only object names reach git's input: any other line would ask for another object, or none.
    QStringList asked;
    QSet<QString> seen;
    for (const QString &hash : hashes) {
        if (isObjectName(hash) && !seen.contains(hash)) {
            seen.insert(hash);
            asked.append(hash);
        }
    }
    if (asked.isEmpty())
        return QtFuture::makeReadyFuture(QHash<QString, bool>());
    Log::ops().debug("blobsAreEditableText: %ld objects in %s", qint64(asked.size()), repo.path);
    return m_opRunner.serializedExecute<QHash<QString, bool>>(repo.path, [exec = m_executor, repo, asked] {
        QByteArray input;
        input.reserve(asked.size() * 41);
        for (const QString &hash : asked)
            input += hash.toLatin1() + '\n';
        QHash<QString, bool> verdicts;
        // git answers in the order asked: this is the answer being read.
        qsizetype next = 0;
        bool isBlob = false;
        Utf8TextCheck check;
        CatFileBatchReader reader({
            .begin =
                [&](QByteArrayView type, qint64) {
                    isBlob = type == "blob";
                    check = Utf8TextCheck();
                },
            .content =
                [&](QByteArrayView part) {
                    if (isBlob)
                        check.add(part);
                },
            .end =
                [&] {
                    check.finish();
                    if (next < asked.size())
                        verdicts.insert(asked[next], isBlob && check.isText());
                    ++next;
                },
            .notFound = [&] { ++next; },
        });
        exec->streamRawWithInput({u"cat-file"_s, u"--batch"_s}, repo.path, input,
                                 [&reader](QByteArrayView piece) { reader.add(piece); });
        if (!reader.isComplete() || reader.answers() != asked.size())
            throw GitServiceError::parseFailed(u"cat-file --batch"_s, u"the answers do not match the objects asked for"_s);
        return verdicts;
    });
}

QFuture<void> NativeGitService::writeResolvedFile(const RepoEntry &repo, const QString &path,
                                                  const QString &content)
{
    Log::ops().debug("writeResolvedFile: %s in %s", path, repo.path);
    // The write takes the repository's turn with its staging: an abort or a checkout queued
    // earlier ends before the file is written, and none can come between the write and the add.
    return m_opRunner.serializedExecute<void>(repo.path, [exec = m_executor, repo, path, content] {
        writeAndStage(*exec, repo, path, content);
    });
}

QFuture<ConflictSaveOutcome> NativeGitService::saveLoadedConflict(const RepoEntry &repo, const QString &path,
                                                                  const LoadedConflict &loaded,
                                                                  const ConflictResolution &resolution)
{
    Log::ops().debug("saveLoadedConflict: %s in %s", path, repo.path);
    // Checked in the save's own turn, so nothing of git's runs between the check and the write.
    return m_opRunner.serializedExecute<ConflictSaveOutcome>(repo.path, [exec = m_executor, repo, path, loaded,
                                                                         resolution] {
        if (!holdsLoadedStages(*exec, repo, path, loaded))
            return ConflictSaveOutcome::stagesChanged;
        const bool writing = resolution.side == ConflictResolution::Side::none;
        if (!holdsLoadedBytes(repo, path, loaded,
                              writing ? std::optional<QByteArray>(resolution.text.toUtf8()) : std::nullopt))
            return ConflictSaveOutcome::fileChanged;
        switch (resolution.side) {
        case ConflictResolution::Side::ours:
            takeSideNow(*exec, repo, path, u"--ours"_s);
            break;
        case ConflictResolution::Side::theirs:
            takeSideNow(*exec, repo, path, u"--theirs"_s);
            break;
        case ConflictResolution::Side::none:
            writeAndStage(*exec, repo, path, resolution.text);
            break;
        }
        return ConflictSaveOutcome::saved;
    });
}
