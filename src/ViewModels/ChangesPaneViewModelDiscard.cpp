#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/FileSystemError.h"
#include "Models/LastPathComponent.h"
#include "Models/OperationCancelledError.h"
#include "Models/ShownPath.h"
#include "Services/GitServiceProtocol.h"
#include "Services/GitThreadPool.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Services/WorkingTreeFiles.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPair>
#include <QtCore/QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// The questions that throw changes away: a file's discard, a deletion from disk and Discard All.
// Each acts at its turn on what git has then, never on more than its question named.

namespace {

bool deletesFromDisk(const FileChange &file)
{
    return std::holds_alternative<FileStatusKind::Untracked>(file.status)
        || file.shownStatus() == TrackedStatus::added;
}

void logDiscardAllFailure(const char *scope, const QString &reason)
{
    if (qstrcmp(scope, "unstageAll") == 0)
        Log::staging().error("op=discard.all scope=unstageAll reason=%{public}s", reason);
    else
        Log::staging().error("op=discard.all scope=file reason=%{public}s", reason);
    sendUsageSignal(u"discard.all"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, QString::fromLatin1(scope)}});
}

// A file as a path names it: its path, and for a name that is not UTF-8 its bytes too.
using FileName = QPair<QString, QByteArray>;

FileName nameOf(const FileChange &file)
{
    return {file.path, file.pathBytes};
}

// The files the pane listed when Discard All was asked: nothing else is discarded.
class ListedFiles
{
public:
    explicit ListedFiles(const QList<FileChange> &files)
    {
        for (const FileChange &file : files) {
            m_names.insert(nameOf(file));
            // A staged rename's row stands for its old path too.
            if (file.originalPath)
                m_names.insert({*file.originalPath, {}});
        }
    }

    bool contains(const FileChange &file) const { return m_names.contains(nameOf(file)); }
    bool containsPath(const QString &path) const { return m_names.contains({path, {}}); }

    // The listed files among `files`; the others' names go to `kept`.
    QList<FileChange> takeFrom(const QList<FileChange> &files, QSet<FileName> &kept) const
    {
        QList<FileChange> taken;
        for (const FileChange &file : files) {
            if (contains(file))
                taken.append(file);
            else
                kept.insert(nameOf(file));
        }
        return taken;
    }

private:
    QSet<FileName> m_names;
};

// What a Discard All came to.
struct DiscardOutcome
{
    // The status at its turn could not be read: nothing was done.
    std::optional<OperationFailure> statusFailure;
    // The listed files that still had changes at the turn, each once.
    QSet<FileName> found;
    // The paths that could not be discarded, each once.
    QStringList failed;
    // The first of them whose name is not UTF-8: no git run or file removal could name it.
    std::optional<FileChange> undecodable;
    // The first changed submodule among them: its changes live inside it.
    std::optional<FileChange> submodule;
    // The changed files that were not listed: kept as they are.
    QSet<FileName> kept;
};

// The discard of the listed files, without the model: it goes on when the tab closes.
QCoro::Task<DiscardOutcome> discardListed(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                          ListedFiles listed)
{
    DiscardOutcome out;
    const ServiceAnswer<StatusResult> status = co_await answerOf(service->status(repo));
    if (!status.value) {
        out.statusFailure = status.failure ? status.failure : OperationFailure::from(OperationCancelledError());
        co_return out;
    }
    const ChangesPaneViewModel::SplitStatus now = ChangesPaneViewModel::splitStatus(status.value->files);
    // In whatever state git has them now: a listed file staged since is discarded with the rest.
    QList<FileChange> work = listed.takeFrom(now.unstaged + now.staged, out.kept);
    for (const FileChange &file : std::as_const(work))
        out.found.insert(nameOf(file));
    const auto fail = [&out](const QString &path) {
        if (!out.failed.contains(path))
            out.failed.append(path);
    };
    const auto leaveUndecodable = [&out, &fail](const FileChange &file) {
        logDiscardAllFailure("file", u"undecodableName"_s);
        fail(file.path);
        if (!out.undecodable)
            out.undecodable = file;
    };
    // Only the listed paths leave the index: a change staged since the question stays staged.
    QStringList unstaging;
    for (const FileChange &file : listed.takeFrom(now.staged, out.kept)) {
        if (file.hasUndecodableName)
            continue;
        unstaging.append(file.path);
        if (file.originalPath && *file.originalPath != file.path && listed.containsPath(*file.originalPath))
            unstaging.append(*file.originalPath);
    }
    unstaging.removeDuplicates();
    if (!unstaging.isEmpty()) {
        const std::optional<OperationFailure> failure = co_await failureOf(service->unstageFiles(repo, unstaging));
        if (failure) {
            logDiscardAllFailure("unstageAll", failure->logSafeDescription);
            for (const QString &path : std::as_const(unstaging))
                fail(path);
        } else {
            // After the unstage a staged rename is a deletion and a new file, and a new file is
            // untracked: the lists taken before no longer say how to undo them, git now does.
            QFuture<StatusResult> reading = service->status(repo);
            const std::optional<OperationFailure> statusFailure = co_await failureOf(QFuture<void>(reading));
            if (!statusFailure && reading.resultCount() > 0) {
                const ChangesPaneViewModel::SplitStatus after =
                    ChangesPaneViewModel::splitStatus(reading.result().files);
                work = listed.takeFrom(after.unstaged + after.staged, out.kept);
            }
        }
    }
    // Files git does not track go first: a deleted file comes back only once the untracked
    // folder that took its place is gone.
    const qsizetype firstRestore = std::stable_partition(work.begin(), work.end(), deletesFromDisk) - work.begin();
    QStringList removals;
    for (qsizetype i = 0; i < firstRestore; ++i) {
        // Its shown path names no file, or another one.
        if (work.at(i).hasUndecodableName)
            leaveUndecodable(work.at(i));
        else
            removals.append(work.at(i).path);
    }
    if (!removals.isEmpty()) {
        // On a worker: a large tree's worth of removals would hold the window for seconds.
        QFuture<QList<WorkingTreeFiles::RemovalFailure>> removing =
            QtConcurrent::run(gitThreadPool(), [root = repo.path, removals] {
                // Whole repositories inside this one are never thrown away with the rest.
                return WorkingTreeFiles::removeItems(root, removals);
            });
        const ServiceAnswer<QList<WorkingTreeFiles::RemovalFailure>> removed = co_await answerOf(removing);
        if (removed.value) {
            for (const WorkingTreeFiles::RemovalFailure &failure : *removed.value) {
                logDiscardAllFailure("file", OperationFailure::from(FileSystemError(failure.reason)).logSafeDescription);
                fail(failure.path);
            }
        } else {
            // Which of them went is not known; the refresh shows what is left.
            logDiscardAllFailure("file", removed.failure ? removed.failure->logSafeDescription : u"cancelled"_s);
            for (const QString &path : std::as_const(removals))
                fail(path);
        }
    }
    for (qsizetype i = firstRestore; i < work.size(); ++i) {
        const QString path = work.at(i).path;
        if (work.at(i).hasUndecodableName) {
            leaveUndecodable(work.at(i));
            continue;
        }
        // git would answer a restore with success and change nothing.
        if (work.at(i).isChangedSubmodule()) {
            fail(path);
            if (!out.submodule)
                out.submodule = work.at(i);
            continue;
        }
        const std::optional<OperationFailure> failure = co_await failureOf(service->discardChanges(repo, path));
        if (failure) {
            logDiscardAllFailure("file", failure->logSafeDescription);
            fail(path);
        }
    }
    co_return out;
}

} // namespace

QString ChangesPaneViewModel::submoduleDiscardText(const FileChange &file)
{
    return localizedFormat(u"Nothing was discarded in “%@”: it is a submodule, and a submodule's changes are discarded "
                           u"inside it. Open it as a repository of its own to discard them."_s,
                           {shownPath(lastPathComponent(file.path))});
}

QString ChangesPaneViewModel::nothingToDiscardText(const QString &path)
{
    return localizedFormat(u"Nothing was discarded: “%@” has no unstaged changes"_s,
                           {shownPath(lastPathComponent(path))});
}

QString ChangesPaneViewModel::untrackedKeptText(const QString &path)
{
    return localizedFormat(u"Nothing was discarded: “%@” is not tracked"_s, {shownPath(lastPathComponent(path))});
}

QString ChangesPaneViewModel::folderKeptText(const QString &path)
{
    return localizedFormat(u"Nothing was deleted: “%@” is now a folder"_s, {shownPath(lastPathComponent(path))});
}

QString ChangesPaneViewModel::changedSinceKeptText(qint64 discarded, qint64 kept)
{
    if (discarded == 0)
        return localizedFormat(u"Nothing was discarded: %d file(s) changed since you were asked were kept"_s, {kept});
    return localizedFormat(u"Discarded %d file(s). %d file(s) changed since you were asked were kept."_s,
                           {discarded, kept});
}

void ChangesPaneViewModel::setDiscardingAll(bool discarding)
{
    m_isDiscardingAll = discarding;
    Q_EMIT isDiscardingAllChanged(discarding);
}

void ChangesPaneViewModel::discardFile(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Discard failed: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    const bool untracked = std::holds_alternative<FileStatusKind::Untracked>(file.status);
    if (file.isChangedSubmodule()) {
        // Said, not run: git restores no submodule's checkout or content from outside it.
        Log::staging().info("op=file.refused reason=changedSubmodule");
        showToast(submoduleDiscardText(file), ToastType::warning);
        return;
    }
    Log::staging().info("op=discard.file scope=file");
    sendUsageSignal(u"discard.file"_s, {{u"scope"_s, u"file"_s}});
    removeUnstagedWithPath(path);
    runDiscardFile(path, untracked);
}

QCoro::Task<> ChangesPaneViewModel::runDiscardFile(QString path, bool askedUntracked)
{
    QPointer self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const RepoEntry repo = m_repo;
    const std::shared_ptr<RepoActionQueue> actions = m_actions;
    std::optional<OperationFailure> failure;
    bool nothingToDiscard = false;
    bool untrackedKept = false;
    {
        RepoActionQueue::Turn turn = co_await actions->turn();
        // What the file is now decides how it is discarded: an action asked for before this one
        // (a stage) may have changed it since the row was shown.
        const ServiceAnswer<StatusResult> status = co_await answerOf(service->status(repo));
        if (status.failure) {
            failure = status.failure;
        } else if (status.value) {
            const QList<FileChange> unstaged = splitStatus(status.value->files).unstaged;
            const std::optional<qsizetype> index = firstIndexWithPath(unstaged, path);
            if (!index) {
                nothingToDiscard = true;
            } else if (std::holds_alternative<FileStatusKind::Untracked>(unstaged.at(*index).status)) {
                // git brings a tracked file back from the index or HEAD; a file that left the index
                // since is in neither, and only a question about an untracked file removes one.
                if (!askedUntracked)
                    untrackedKept = true;
                else if (const std::optional<QString> removal = WorkingTreeFiles::removeItem(repo.path, path))
                    failure = OperationFailure::from(FileSystemError(*removal));
            } else {
                failure = co_await failureOf(service->discardChanges(repo, path));
            }
        }
    }
    if (!self)
        co_return;
    if (failure) {
        Log::staging().error("op=discard.file reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"discard.file"_s, {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(u"Discard failed: %@"_s, {removeUserInfo(failure->description)}), ToastType::warning);
    } else if (nothingToDiscard) {
        Log::staging().info("op=discard.file status=nothingToDiscard");
        showToast(nothingToDiscardText(path), ToastType::notice);
    } else if (untrackedKept) {
        Log::staging().info("op=discard.file status=untrackedKept");
        showToast(untrackedKeptText(path), ToastType::notice);
    }
    co_await refreshStatus();
}

void ChangesPaneViewModel::deleteFile(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Failed to delete file: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites; its kind is kept for the
    // failure's wording.
    runDeleteFile(FileChange(file));
}

QCoro::Task<> ChangesPaneViewModel::runDeleteFile(FileChange file)
{
    QPointer self(this);
    const QString root = m_repo.path;
    std::optional<QString> failure;
    // The question named a file: a folder that took its place was never asked about.
    bool folderKept = false;
    {
        // After the actions asked for before it: a stage of the file runs first, as in a terminal.
        RepoActionQueue::Turn turn = co_await m_actions->turn();
        folderKept = !file.isFolder() && WorkingTreeFiles::isFolder(root, file.path);
        if (!folderKept)
            failure = WorkingTreeFiles::removeItem(root, file.path);
    }
    if (!self)
        co_return;
    if (folderKept) {
        Log::staging().info("op=file.refused reason=folderInPlace");
        showToast(folderKeptText(file.path), ToastType::warning);
        co_await refreshStatus();
        co_return;
    }
    if (failure) {
        Log::staging().error("op=delete.file reason=%{public}s", logSafeDescription(*failure));
        sendUsageSignal(u"delete.file"_s, {{u"result"_s, u"error"_s}});
        showToast(deleteFailureText(file, *failure), ToastType::warning);
        co_return;
    }
    removeUnstagedWithPath(file.path);
    setStagedFiles(removeAllWithPath(m_stagedFiles, file.path));
    co_await refreshStatus();
}

void ChangesPaneViewModel::discardAll()
{
    discardAll(m_unstagedFiles + m_stagedFiles);
}

void ChangesPaneViewModel::discardAll(const QList<FileChange> &listed)
{
    if (m_isDiscardingAll)
        return;
    setDiscardingAll(true);
    setSelectedFiles({});
    runDiscardAll(listed);
}

QCoro::Task<> ChangesPaneViewModel::runDiscardAll(QList<FileChange> listed)
{
    QPointer self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const RepoEntry repo = m_repo;
    DiscardOutcome out;
    {
        RepoActionQueue::Turn turn = co_await m_actions->turn();
        // The listed files as git has them now, after every action asked for before; what
        // changed since the question was asked is not the question's.
        out = co_await discardListed(service, repo, ListedFiles(listed));
    }
    if (!self)
        co_return;
    co_await refreshStatus();
    if (!self)
        co_return;
    setDiscardingAll(false);
    if (out.statusFailure) {
        Log::staging().error("op=discard.all scope=status reason=%{public}s", out.statusFailure->logSafeDescription);
        showToast(localizedFormat(u"Discard failed: %@"_s, {removeUserInfo(out.statusFailure->description)}),
                  ToastType::warning);
        co_return;
    }
    const qint64 kept = out.kept.size();
    if (kept > 0)
        Log::staging().info("op=discard.all kept=%ld", kept);
    if (out.found.isEmpty() && kept == 0) {
        Log::staging().info("op=discard.all status=nothingToDiscard");
        showToast(localized(u"Nothing to discard: the working tree has no changes"_s), ToastType::notice);
        co_return;
    }
    const qint64 count = out.failed.size();
    // A name that is not UTF-8 is left by design: the toast says why, as a refusal of that
    // file alone would.
    if (out.undecodable)
        showToast(localizedFormat(u"Failed to discard %d file(s): %@"_s, {count, undecodableNameText(*out.undecodable)}),
                  ToastType::warning);
    else if (out.submodule)
        showToast(localizedFormat(u"Failed to discard %d file(s): %@"_s, {count, submoduleDiscardText(*out.submodule)}),
                  ToastType::warning);
    else if (count > 0)
        showToast(localizedFormat(u"Failed to discard %d file(s)"_s, {count}), ToastType::warning);
    if (kept > 0) {
        QSet<QString> discarded;
        for (const FileName &name : std::as_const(out.found))
            if (!out.failed.contains(name.first))
                discarded.insert(name.first);
        showToast(changedSinceKeptText(discarded.size(), kept), ToastType::notice);
    }
}
