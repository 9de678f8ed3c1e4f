/*
 * Carries out the pane's per-file and whole-list git actions: stage, unstage, ignore, stash and
 * conflict resolution. An action on given rows first refuses names git cannot be passed, then
 * copies the paths it needs and hands a callable to the action queue, so actions wait their turn
 * instead of overlapping. Stage and unstage mark their rows as waiting and leave them in place
 * until the result is in; stash and conflict resolution take the row out at once and let the
 * status refresh correct the list. Each coroutine holds a QPointer to the model and checks it
 * after a suspension before touching members again.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Services/WorkingTreeFiles.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"

#include <QCoro/QCoroFuture>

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
    // A lower bound only: each staged rename adds a second path, so the result can be longer than
    // the rows given.
    paths.reserve(files.size());
    for (const FileChange &file : files) {
        paths.append(file.path);
        // A rename from a.txt to b.txt gives b.txt, then a.txt. A row with no old path, or with
        // one equal to its path, gives a single entry.
        if (file.originalPath && *file.originalPath != file.path)
            paths.append(*file.originalPath);
    }
    return paths;
}

} // namespace

void ChangesPaneViewModel::showToast(const QString &message, ToastType type)
{
    // Without a toast manager the message is dropped; callers need no check of their own.
    if (m_toastManager)
        m_toastManager->show(message, type, toastDuration(type));
}

// Returns true when the action was refused and the user told, so the caller must stop there. One
// undecodable name refuses the whole selection, and nothing of it is run. An empty list is not
// refused.
bool ChangesPaneViewModel::refuseUndecodableNames(const QList<FileChange> &files, const QString &failureFormat)
{
    const auto undecodable = std::find_if(files.cbegin(), files.cend(),
                                          [](const FileChange &file) { return file.hasUndecodableName; });
    if (undecodable == files.cend())
        return false;
    Log::staging().error("op=file.refused reason=undecodableName");
    // Only the first such file is named, even if the selection holds several. The format needs one
    // placeholder, which takes the explanation.
    showToast(localizedFormat(failureFormat, {undecodableNameText(*undecodable)}), ToastType::warning);
    return true;
}

QString ChangesPaneViewModel::deleteFailureText(const FileChange &file, const QString &reason)
{
    return localizedFormat(file.isFolder() ? u"Failed to delete folder: %@"_s : u"Failed to delete file: %@"_s,
                           {removeUserInfo(reason)});
}

// Logged as info, not as an error, since the item is kept on purpose; the user still sees the
// wording of a failed deletion.
void ChangesPaneViewModel::refuseKeptItem(const FileChange &file, const QString &reason)
{
    Log::staging().info("op=file.refused reason=holdsRepository");
    showToast(deleteFailureText(file, reason), ToastType::warning);
}

QString ChangesPaneViewModel::undecodableNameText(const FileChange &file)
{
    // A rename from such a name to a valid one: the old name is the one.
    const bool oldNameOnly = file.pathBytes.isEmpty() && file.originalPath && !file.path.contains(QChar::ReplacementCharacter);
    // If the current path has raw bytes or shows a replacement character, it is the one named,
    // even when the old name is undecodable too.
    return undecodableNameText(oldNameOnly ? *file.originalPath : file.path);
}

QString ChangesPaneViewModel::undecodableNameText(const QString &shownPath)
{
    return localizedFormat(u"The name of “%@” is not valid UTF-8, so it cannot be passed to git. Rename the file "
                           u"to act on it alone."_s,
                           {shownPath});
}

// Rewrites m_unstagedFiles, so a reference to one of its entries must not be used after this call;
// callers pass a copied path for that reason.
void ChangesPaneViewModel::removeUnstagedWithPath(const QString &path)
{
    // A row waiting for its stage stays where git has it: what would take it away runs after the
    // stage, on what git has then.
    if (isWaiting(path, false))
        return;
    setUnstagedFiles(removeAllWithPath(m_unstagedFiles, path));
}

// Runs one git step at its turn in the queue, reports a failure by log, usage signal and toast,
// then refreshes the status. The name is kept as a bare pointer across suspensions, so it must be
// a string literal or live as long. afterSuccess may be empty.
QCoro::Task<> ChangesPaneViewModel::finishFileOperation(std::function<QFuture<void>()> start, const char *name,
                                                        const Log::Logger &logger, QString failureFormat,
                                                        std::function<void()> afterSuccess)
{
    QPointer self(this);
    QCoro::Task<std::optional<OperationFailure>> step = m_actions->runStep(std::move(start));
    // The model may be destroyed while this waits. The step itself must therefore not depend on
    // it, which is why the callables passed in capture the service, the repository and the paths
    // by value.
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
    // Done after a failure too: a caller may have taken the row out beforehand, and only a fresh
    // status brings it back.
    co_await refreshStatus();
    // The model can also go away during the refresh, so it is checked again; afterSuccess may hold
    // a plain pointer to it, as the stash callback does.
    if (self && !failure && afterSuccess)
        afterSuccess();
}

// The flag says which list the row is in, not where it is going: a row in the staged list waits
// for an unstage, one in the unstaged list for a stage.
bool ChangesPaneViewModel::isWaiting(const QString &path, bool inStagedList) const
{
    return (inStagedList ? m_waitingToUnstage : m_waitingToStage).contains(path);
}

// Here the flag is the direction of the move, and the paths are those of the rows to mark, which
// can be fewer than the paths the work gives git.
void ChangesPaneViewModel::stageOrUnstage(std::function<QFuture<void>()> work, bool toStaged, QStringList paths,
                                          const char *name, QString failureFormat)
{
    QHash<QString, int> &waiting = toStaged ? m_waitingToStage : m_waitingToUnstage;
    // A count rather than a flag, because the same file can be asked for again before the first
    // request ends. Two stages of a.txt make it 2; the first to finish leaves 1, so the row still
    // waits, and the second removes the entry.
    for (const QString &path : std::as_const(paths))
        ++waiting[path];
    Q_EMIT waitingFilesChanged();
    // Started after the marks are set and announced, since the coroutine runs at once up to its
    // first suspension.
    finishStaging(std::move(work), toStaged, std::move(paths), name, std::move(failureFormat));
}

QCoro::Task<> ChangesPaneViewModel::finishStaging(std::function<QFuture<void>()> work, bool toStaged,
                                                  QStringList paths, const char *name, QString failureFormat)
{
    QPointer self(this);
    // This includes the status refresh, so the marks are lifted only once that has been awaited,
    // after a success or a failure alike.
    co_await finishFileOperation(std::move(work), name, Log::staging(), std::move(failureFormat));
    if (!self)
        co_return;
    QHash<QString, int> &waiting = toStaged ? m_waitingToStage : m_waitingToUnstage;
    for (const QString &path : std::as_const(paths)) {
        const auto it = waiting.find(path);
        // The entry must be erased at zero, not left there: isWaiting asks only whether the path
        // is present. A path with no entry is skipped.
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
    // Taken before anything is queued, because the callable runs later, when the row may no longer
    // exist.
    const QStringList indexPaths = indexPathsOf({file});
    Log::staging().info("op=unstage.file scope=file");
    sendUsageSignal(u"unstage.file"_s, {{u"scope"_s, u"file"_s}});
    stageOrUnstage(
        [service = m_service, repo = m_repo, path, indexPaths] {
            // A staged rename has two index paths and needs the list call, so both leave the index
            // in one step. Only the row's own path is marked as waiting, as the old one has no row
            // here.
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
    // Two lists on purpose: the row paths key the waiting marks, while the index paths, with the
    // old names of renames, go to git.
    const QStringList paths = pathsOf(files);
    const QStringList indexPaths = indexPathsOf(files);
    Log::staging().info("op=unstage.selected count=%ld", qint64(files.size()));
    sendUsageSignal(u"unstage.selected"_s, {{u"count"_s, QString::number(files.size())}});
    stageOrUnstage([service = m_service, repo = m_repo, indexPaths] { return service->unstageFiles(repo, indexPaths); },
                   false, paths, "unstage.selected", u"Unstage failed: %@"_s);
}

// No name check is needed, as the service is given the repository and no paths. The listed paths
// serve for the count and the waiting marks only.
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
    // Copied because the code after the wait for the turn uses it before the model is checked.
    const QString root = m_repo.path;
    std::optional<QString> failure;
    {
        // After the actions asked for before it, as a git step would be.
        RepoActionQueue::Turn turn = co_await m_actions->turn();
        failure = WorkingTreeFiles::appendToGitignore(root, path);
    }
    // The block above ends the turn first, so the queue is not held during the toast or the
    // refresh.
    if (!self)
        co_return;
    if (failure) {
        Log::staging().error("op=ignore.file reason=%{public}s", logSafeDescription(*failure));
        sendUsageSignal(u"ignore.file"_s, {{u"result"_s, u"error"_s}});
        showToast(localized(u"Failed to update .gitignore"_s), ToastType::warning);
        // No refresh is needed here: the row is taken out only after a success, so the list still
        // shows it.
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
    // Taken out before the stash has run, unless the row waits for a stage. If the stash fails,
    // the refresh lists the file again.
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
    // A resolution sets no waiting mark: the row goes at once, and the refresh that follows the
    // step shows what git made of the conflict.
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
