#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/FileSystemError.h"
#include "Models/OperationCancelledError.h"
#include "Models/LastPathComponent.h"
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
#include <QtCore/QPromise>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QStringList pathsOf(const QList<FileChange> &files)
{
    QStringList paths;
    paths.reserve(files.size());
    for (const FileChange &file : files)
        paths.append(file.path);
    return paths;
}

// The paths whose index entries a row stands for: a staged rename is both of its paths, and
// unstaging only its new one would leave the deletion of the old one staged.
QStringList indexPathsOf(const QList<FileChange> &files)
{
    QStringList paths;
    paths.reserve(files.size());
    for (const FileChange &file : files) {
        paths.append(file.path);
        if (file.originalPath && *file.originalPath != file.path)
            paths.append(*file.originalPath);
    }
    return paths;
}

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

// What a discard of every change left behind.
struct DiscardLeft
{
    // The paths that could not be discarded, each once.
    QStringList failed;
    // The first of them whose name is not UTF-8: no git run or file removal could name it.
    std::optional<FileChange> undecodable;
    // The first changed submodule among them: its changes live inside it.
    std::optional<FileChange> submodule;
};

// The discard of every change, without the model: it goes on when the tab closes.
QCoro::Task<DiscardLeft> discardEverything(std::shared_ptr<GitServiceProtocol> service, RepoEntry repo,
                                           QList<FileChange> staged, QList<FileChange> unstaged)
{
    DiscardLeft left;
    QStringList &failed = left.failed;
    const auto fail = [&failed](const QString &path) {
        if (!failed.contains(path))
            failed.append(path);
    };
    const auto leaveUndecodable = [&left, &fail](const FileChange &file) {
        logDiscardAllFailure("file", u"undecodableName"_s);
        fail(file.path);
        if (!left.undecodable)
            left.undecodable = file;
    };
    QList<FileChange> work = unstaged + staged;
    if (!staged.isEmpty()) {
        QFuture<void> unstaging = service->unstageAll(repo);
        const std::optional<OperationFailure> failure = co_await failureOf(unstaging);
        if (failure) {
            logDiscardAllFailure("unstageAll", failure->logSafeDescription);
            for (const FileChange &file : std::as_const(staged))
                fail(file.path);
        } else {
            // After the unstage a staged rename is a deletion and a new file, and a new file is
            // untracked: the lists taken before no longer say how to undo them, git now does.
            QSet<QString> named;
            for (const FileChange &file : std::as_const(work)) {
                named.insert(file.path);
                if (file.originalPath)
                    named.insert(*file.originalPath);
            }
            QFuture<StatusResult> reading = service->status(repo);
            const std::optional<OperationFailure> statusFailure = co_await failureOf(QFuture<void>(reading));
            if (!statusFailure && reading.resultCount() > 0) {
                const ChangesPaneViewModel::SplitStatus now =
                    ChangesPaneViewModel::splitStatus(reading.result().files);
                work.clear();
                for (const FileChange &file : now.unstaged + now.staged)
                    if (named.contains(file.path))
                        work.append(file);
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
            if (!left.submodule)
                left.submodule = work.at(i);
            continue;
        }
        QFuture<void> restoring = service->discardChanges(repo, path);
        const std::optional<OperationFailure> failure = co_await failureOf(restoring);
        if (failure) {
            logDiscardAllFailure("file", failure->logSafeDescription);
            fail(path);
        }
    }
    co_return left;
}

} // namespace

void ChangesPaneViewModel::showToast(const QString &message, ToastType type)
{
    if (m_toastManager)
        m_toastManager->show(message, type, toastDuration(type));
}

bool ChangesPaneViewModel::refuseUndecodableNames(const QList<FileChange> &files, const QString &failureFormat)
{
    const auto undecodable = std::find_if(files.cbegin(), files.cend(),
                                          [](const FileChange &file) { return file.hasUndecodableName; });
    if (undecodable == files.cend())
        return false;
    Log::staging().error("op=file.refused reason=undecodableName");
    showToast(localizedFormat(failureFormat, {undecodableNameText(*undecodable)}), ToastType::warning);
    return true;
}

QString ChangesPaneViewModel::deleteFailureText(const FileChange &file, const QString &reason)
{
    return localizedFormat(file.isFolder() ? u"Failed to delete folder: %@"_s : u"Failed to delete file: %@"_s,
                           {removeUserInfo(reason)});
}

void ChangesPaneViewModel::refuseKeptItem(const FileChange &file, const QString &reason)
{
    Log::staging().info("op=file.refused reason=holdsRepository");
    showToast(deleteFailureText(file, reason), ToastType::warning);
}

QString ChangesPaneViewModel::undecodableNameText(const FileChange &file)
{
    // A rename from such a name to a valid one: the old name is the one.
    const bool oldNameOnly = file.pathBytes.isEmpty() && file.originalPath && !file.path.contains(QChar::ReplacementCharacter);
    return undecodableNameText(oldNameOnly ? *file.originalPath : file.path);
}

QString ChangesPaneViewModel::submoduleDiscardText(const FileChange &file)
{
    return localizedFormat(u"Nothing was discarded in “%@”: it is a submodule, and a submodule's changes are discarded "
                           u"inside it. Open it as a repository of its own to discard them."_s,
                           {shownPath(lastPathComponent(file.path))});
}

QString ChangesPaneViewModel::undecodableNameText(const QString &shownPath)
{
    return localizedFormat(u"The name of “%@” is not valid UTF-8, so it cannot be passed to git. Rename the file "
                           u"to act on it alone."_s,
                           {shownPath});
}

void ChangesPaneViewModel::setDiscardingAll(bool discarding)
{
    m_isDiscardingAll = discarding;
    Q_EMIT isDiscardingAllChanged(discarding);
}

void ChangesPaneViewModel::removeUnstagedWithPath(const QString &path)
{
    // A row waiting for its stage stays where git has it: what would take it away runs after the
    // stage, on what git has then.
    if (isWaiting(path, false))
        return;
    setUnstagedFiles(removeAllWithPath(m_unstagedFiles, path));
}

QCoro::Task<> ChangesPaneViewModel::finishFileOperation(std::function<QFuture<void>()> start, const char *name,
                                                        const Log::Logger &logger, QString failureFormat,
                                                        std::function<void()> afterSuccess)
{
    QPointer self(this);
    QCoro::Task<std::optional<OperationFailure>> step = m_actions->runStep(std::move(start));
    const std::optional<OperationFailure> failure = co_await std::move(step);
    if (!self)
        co_return;
    if (failure) {
        // The name is one of the operations' fixed words, never outside text.
        const QByteArray line = "op=" + QByteArray(name) + " reason=%{public}s";
        logger.error(line.constData(), failure->logSafeDescription);
        sendUsageSignal(QString::fromLatin1(name), {{u"result"_s, u"error"_s}});
        showToast(localizedFormat(failureFormat, {removeUserInfo(failure->description)}), ToastType::warning);
    }
    co_await refreshStatus();
    if (self && !failure && afterSuccess)
        afterSuccess();
}

bool ChangesPaneViewModel::isWaiting(const QString &path, bool inStagedList) const
{
    return (inStagedList ? m_waitingToUnstage : m_waitingToStage).contains(path);
}

void ChangesPaneViewModel::stageOrUnstage(std::function<QFuture<void>()> work, bool toStaged, QStringList paths,
                                          const char *name, QString failureFormat)
{
    QHash<QString, int> &waiting = toStaged ? m_waitingToStage : m_waitingToUnstage;
    for (const QString &path : std::as_const(paths))
        ++waiting[path];
    Q_EMIT waitingFilesChanged();
    finishStaging(std::move(work), toStaged, std::move(paths), name, std::move(failureFormat));
}

QCoro::Task<> ChangesPaneViewModel::finishStaging(std::function<QFuture<void>()> work, bool toStaged,
                                                  QStringList paths, const char *name, QString failureFormat)
{
    QPointer self(this);
    co_await finishFileOperation(std::move(work), name, Log::staging(), std::move(failureFormat));
    if (!self)
        co_return;
    QHash<QString, int> &waiting = toStaged ? m_waitingToStage : m_waitingToUnstage;
    for (const QString &path : std::as_const(paths)) {
        const auto it = waiting.find(path);
        if (it != waiting.end() && --it.value() <= 0)
            waiting.erase(it);
    }
    Q_EMIT waitingFilesChanged();
}

void ChangesPaneViewModel::stageFile(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Stage failed: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    Log::staging().info("op=stage.file scope=file");
    sendUsageSignal(u"stage.file"_s, {{u"scope"_s, u"file"_s}});
    stageOrUnstage([service = m_service, repo = m_repo, path] { return service->stage(repo, path); }, true, {path},
                   "stage.file", u"Stage failed: %@"_s);
}

void ChangesPaneViewModel::unstageFile(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Unstage failed: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    const QStringList indexPaths = indexPathsOf({file});
    Log::staging().info("op=unstage.file scope=file");
    sendUsageSignal(u"unstage.file"_s, {{u"scope"_s, u"file"_s}});
    stageOrUnstage(
        [service = m_service, repo = m_repo, path, indexPaths] {
            return indexPaths.size() == 1 ? service->unstage(repo, path) : service->unstageFiles(repo, indexPaths);
        },
        false, {path}, "unstage.file", u"Unstage failed: %@"_s);
}

void ChangesPaneViewModel::stageSelected(const QList<FileChange> &files)
{
    if (refuseUndecodableNames(files, u"Stage failed: %@"_s))
        return;
    const QStringList paths = pathsOf(files);
    Log::staging().info("op=stage.selected count=%ld", qint64(files.size()));
    sendUsageSignal(u"stage.selected"_s, {{u"count"_s, QString::number(files.size())}});
    stageOrUnstage([service = m_service, repo = m_repo, paths] { return service->stageFiles(repo, paths); }, true,
                   paths, "stage.selected", u"Stage failed: %@"_s);
}

void ChangesPaneViewModel::unstageSelected(const QList<FileChange> &files)
{
    if (refuseUndecodableNames(files, u"Unstage failed: %@"_s))
        return;
    const QStringList paths = pathsOf(files);
    const QStringList indexPaths = indexPathsOf(files);
    Log::staging().info("op=unstage.selected count=%ld", qint64(files.size()));
    sendUsageSignal(u"unstage.selected"_s, {{u"count"_s, QString::number(files.size())}});
    stageOrUnstage([service = m_service, repo = m_repo, indexPaths] { return service->unstageFiles(repo, indexPaths); },
                   false, paths, "unstage.selected", u"Unstage failed: %@"_s);
}

void ChangesPaneViewModel::stageAll()
{
    const QStringList paths = pathsOf(m_unstagedFiles);
    Log::staging().info("op=stage.all count=%ld", qint64(paths.size()));
    sendUsageSignal(u"stage.all"_s, {{u"count"_s, QString::number(paths.size())}});
    stageOrUnstage([service = m_service, repo = m_repo] { return service->stageAll(repo); }, true, paths,
                   "stage.all", u"Stage all failed: %@"_s);
}

void ChangesPaneViewModel::unstageAll()
{
    const QStringList paths = pathsOf(m_stagedFiles);
    Log::staging().info("op=unstage.all count=%ld", qint64(paths.size()));
    sendUsageSignal(u"unstage.all"_s, {{u"count"_s, QString::number(paths.size())}});
    stageOrUnstage([service = m_service, repo = m_repo] { return service->unstageAll(repo); }, false, paths,
                   "unstage.all", u"Unstage all failed: %@"_s);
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

void ChangesPaneViewModel::ignoreFile(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Failed to update .gitignore: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    runIgnoreFile(path);
}

QCoro::Task<> ChangesPaneViewModel::runIgnoreFile(QString path)
{
    QPointer self(this);
    const QString root = m_repo.path;
    std::optional<QString> failure;
    {
        // After the actions asked for before it, as a git step would be.
        RepoActionQueue::Turn turn = co_await m_actions->turn();
        failure = WorkingTreeFiles::appendToGitignore(root, path);
    }
    if (!self)
        co_return;
    if (failure) {
        Log::staging().error("op=ignore.file reason=%{public}s", logSafeDescription(*failure));
        sendUsageSignal(u"ignore.file"_s, {{u"result"_s, u"error"_s}});
        showToast(localized(u"Failed to update .gitignore"_s), ToastType::warning);
        co_return;
    }
    removeUnstagedWithPath(path);
    co_await refreshStatus();
}

void ChangesPaneViewModel::stashFile(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Stash failed: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    Log::staging().info("op=stash.file scope=file");
    sendUsageSignal(u"stash.file"_s, {{u"scope"_s, u"file"_s}});
    removeUnstagedWithPath(path);
    finishFileOperation([service = m_service, repo = m_repo, path] { return service->stashFile(repo, path); },
                        "stash.file", Log::staging(), u"Stash failed: %@"_s, [this] { Q_EMIT stashCompleted(); });
}

void ChangesPaneViewModel::resolveOurs(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Resolve conflict failed: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    Log::ops().info("op=conflict.resolveOurs");
    sendUsageSignal(u"conflict.resolveOurs"_s, {});
    removeUnstagedWithPath(path);
    finishFileOperation(
        [service = m_service, repo = m_repo, path] { return service->resolveConflictUsingOurs(repo, path); },
        "conflict.resolveOurs", Log::ops(), u"Resolve conflict failed: %@"_s);
}

void ChangesPaneViewModel::resolveTheirs(const FileChange &file)
{
    if (refuseUndecodableNames({file}, u"Resolve conflict failed: %@"_s))
        return;
    // The file may be an entry of the lists that this call rewrites.
    const QString path = file.path;
    Log::ops().info("op=conflict.resolveTheirs");
    sendUsageSignal(u"conflict.resolveTheirs"_s, {});
    removeUnstagedWithPath(path);
    finishFileOperation(
        [service = m_service, repo = m_repo, path] { return service->resolveConflictUsingTheirs(repo, path); },
        "conflict.resolveTheirs", Log::ops(), u"Resolve conflict failed: %@"_s);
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
    if (m_isDiscardingAll)
        return;
    setDiscardingAll(true);
    setSelectedFiles({});
    runDiscardAll();
}

QCoro::Task<> ChangesPaneViewModel::runDiscardAll()
{
    QPointer self(this);
    const std::shared_ptr<GitServiceProtocol> service = m_service;
    const RepoEntry repo = m_repo;
    std::optional<DiscardLeft> left;
    std::optional<OperationFailure> statusFailure;
    {
        RepoActionQueue::Turn turn = co_await m_actions->turn();
        // What is discarded is what git has now, after every action asked for before: not the
        // rows shown when it was asked for.
        const ServiceAnswer<StatusResult> status = co_await answerOf(service->status(repo));
        if (status.value) {
            const SplitStatus now = splitStatus(status.value->files);
            if (!now.staged.isEmpty() || !now.unstaged.isEmpty())
                left = co_await discardEverything(service, repo, now.staged, now.unstaged);
        } else {
            statusFailure = status.failure ? status.failure : OperationFailure::from(OperationCancelledError());
        }
    }
    if (!self)
        co_return;
    co_await refreshStatus();
    if (!self)
        co_return;
    setDiscardingAll(false);
    if (statusFailure) {
        Log::staging().error("op=discard.all scope=status reason=%{public}s", statusFailure->logSafeDescription);
        showToast(localizedFormat(u"Discard failed: %@"_s, {removeUserInfo(statusFailure->description)}),
                  ToastType::warning);
        co_return;
    }
    if (!left) {
        Log::staging().info("op=discard.all status=nothingToDiscard");
        showToast(localized(u"Nothing to discard: the working tree has no changes"_s), ToastType::notice);
        co_return;
    }
    const int count = int(left->failed.size());
    // A name that is not UTF-8 is left by design: the toast says why, as a refusal of that
    // file alone would.
    if (left->undecodable)
        showToast(localizedFormat(u"Failed to discard %d file(s): %@"_s,
                                  {count, undecodableNameText(*left->undecodable)}),
                  ToastType::warning);
    else if (left->submodule)
        showToast(localizedFormat(u"Failed to discard %d file(s): %@"_s,
                                  {count, submoduleDiscardText(*left->submodule)}),
                  ToastType::warning);
    else if (count > 0)
        showToast(localizedFormat(u"Failed to discard %d file(s)"_s, {count}), ToastType::warning);
}
