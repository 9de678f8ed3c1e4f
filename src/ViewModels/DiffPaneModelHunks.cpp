/*
 * Carries out the pane's hunk actions, from deciding which ones to offer to running them against
 * the repository. stageHunk, unstageHunk and discardHunk all pass through startHunkAction, which
 * checks the current repository and selection and hands copies to the coroutine runHunkAction. A
 * discard pressed in a view goes first through requestDiscardHunk, which keeps the hunk until
 * confirmDiscardHunk uses it. The coroutine waits for its turn on the repository, makes one
 * service call and ends in an error, a "hunk gone" notice or plain success. The last two reload
 * the diff and then ask for a status refresh; an error does neither.
 */
#include "ViewModels/DiffPaneModel.h"

#include "Models/GitServiceError.h"
#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/WorkspaceViewModel.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <exception>

using namespace Qt::StringLiterals;

// An action that is not offered is left as an empty std::function, so a view has to test each one
// before calling it: an empty one throws when called.
DiffPaneModel::HunkCallbacks DiffPaneModel::hunkCallbacks() const
{
    HunkCallbacks callbacks;
    if (m_workspace->diffSourceCommitHash() || m_fullContext)
        return callbacks;
    const std::optional<FileChange> &file = m_workspace->selectedDiffFile();
    if (file && std::holds_alternative<FileStatusKind::Unmerged>(file->status))
        return callbacks;
    // Its shown path is another file's name, or none.
    if (file && file->hasUndecodableName)
        return callbacks;
    if (file && std::holds_alternative<FileStatusKind::Untracked>(file->status))
        return callbacks;
    // The tests above look at the selection, but a type replacement is known only from the loaded
    // diff, so this one depends on what the last load found.
    if (const FileDiff *shown = shownFile(); shown && shown->isTypeReplacement)
        return callbacks;
    // The callbacks may outlive the model inside the views that hold them.
    QPointer self(const_cast<DiffPaneModel *>(this));
    // Exactly one side is filled in: a staged source gets unstage alone, a working-tree source
    // gets stage and discard. Discard only asks for confirmation here, while the other two start
    // at once.
    if (m_workspace->diffSourceIsStaged()) {
        callbacks.onUnstageHunk = [self](const DiffHunk &hunk) {
            if (self)
                self->unstageHunk(hunk);
        };
    } else {
        callbacks.onStageHunk = [self](const DiffHunk &hunk) {
            if (self)
                self->stageHunk(hunk);
        };
        callbacks.onDiscardHunk = [self](const DiffHunk &hunk) {
            if (self)
                self->requestDiscardHunk(hunk);
        };
    }
    return callbacks;
}

QString DiffPaneModel::hunkGoneText(HunkOperation operation, const QString &path)
{
    const QVariantList name{shownPath(lastPathComponent(path))};
    switch (operation) {
    case HunkOperation::stage:
        return localizedFormat(u"Nothing was staged: “%@” no longer has this hunk among its unstaged changes"_s, name);
    case HunkOperation::unstage:
        return localizedFormat(u"Nothing was unstaged: “%@” no longer has this hunk among its staged changes"_s, name);
    // Discard leaves the switch for the return at the end, which also gives the function a result
    // on every path.
    case HunkOperation::discard:
        break;
    }
    return localizedFormat(u"Nothing was discarded: “%@” no longer has this hunk among its unstaged changes"_s, name);
}

// With an original path "old.txt" and path "new.txt" the result is "old.txt"; when both are
// "new.txt", or there is no original path, it is none.
std::optional<QString> DiffPaneModel::otherName(const FileChange &file)
{
    if (file.originalPath && *file.originalPath != file.path)
        return file.originalPath;
    return std::nullopt;
}

void DiffPaneModel::stageHunk(const DiffHunk &hunk) { startHunkAction(HunkOperation::stage, hunk); }

void DiffPaneModel::unstageHunk(const DiffHunk &hunk) { startHunkAction(HunkOperation::unstage, hunk); }

void DiffPaneModel::discardHunk(const DiffHunk &hunk) { startHunkAction(HunkOperation::discard, hunk); }

void DiffPaneModel::requestDiscardHunk(const DiffHunk &hunk)
{
    // Stored before the flag is raised, so a slot on showDiscardHunkConfirmChanged already reads
    // the new hunk.
    m_pendingDiscardHunk = hunk;
    setShowDiscardHunkConfirm(true);
}

// Neither clears the kept hunk nor lowers the confirmation flag; the latter is left to
// setShowDiscardHunkConfirm.
void DiffPaneModel::confirmDiscardHunk()
{
    if (m_pendingDiscardHunk)
        discardHunk(*m_pendingDiscardHunk);
}

void DiffPaneModel::setShowDiscardHunkConfirm(bool show)
{
    if (m_showDiscardHunkConfirm == show)
        return;
    m_showDiscardHunkConfirm = show;
    Q_EMIT showDiscardHunkConfirmChanged();
}

void DiffPaneModel::clearHunkActionError() { setHunkActionError(std::nullopt); }

void DiffPaneModel::setHunkActionError(const std::optional<QString> &error)
{
    // The same text twice in a row sends no second signal, so a repeated failure is announced
    // again only if clearHunkActionError ran in between.
    if (m_hunkActionError == error)
        return;
    m_hunkActionError = error;
    Q_EMIT hunkActionErrorChanged();
}

void DiffPaneModel::startHunkAction(HunkOperation operation, const DiffHunk &hunk)
{
    const std::optional<RepoEntry> &repo = m_diff->repo();
    if (!repo)
        return;
    const std::optional<FileChange> &file = m_workspace->selectedDiffFile();
    if (!file)
        return;
    // hunkCallbacks offers nothing for such a file, but the action methods are public and a view
    // may still hold callbacks made for an earlier selection.
    if (file->hasUndecodableName) {
        setHunkActionError(ChangesPaneViewModel::undecodableNameText(*file));
        return;
    }
    // Not kept: the action ends on its own, even after the pane is gone.
    runHunkAction(QPointer(this), m_diff->service(), QPointer(m_diff), operation, *repo, file->path, otherName(*file),
                  hunk);
}

// Static and given everything by value, because it can outlive both models: the coroutine keeps
// its own copies and a share of the service, and tests the two QPointers again after each wait.
QCoro::Task<> DiffPaneModel::runHunkAction(QPointer<DiffPaneModel> self, std::shared_ptr<GitServiceProtocol> service,
                                           QPointer<DiffDetailViewModel> diff, HunkOperation operation,
                                           RepoEntry repo, QString path, std::optional<QString> originalPath,
                                           DiffHunk hunk)
{
    // After whatever was asked of the repository before, as any other action on it.
    RepoActionQueue::Turn turn = co_await RepoActionQueue::of(repo.path)->turn();
    QFuture<void> action;
    switch (operation) {
    case HunkOperation::stage:
        action = service->stageHunk(repo, path, originalPath, hunk);
        break;
    case HunkOperation::unstage:
        action = service->unstageHunk(repo, path, originalPath, hunk);
        break;
    case HunkOperation::discard:
        action = service->discardHunk(repo, path, originalPath, hunk);
        break;
    }
    std::optional<QString> failure;
    std::optional<QString> logged;
    // Stays apart from failure: a missing hunk sets neither text, so it skips the error branch and
    // still reaches the reload that replaces the outdated diff.
    bool hunkGone = false;
    try {
        co_await action;
    } catch (const GitServiceError &error) {
        // Staged, discarded or edited again since it was shown: nothing was done, which is no
        // failure of git's.
        hunkGone = error.isHunkNotFound();
        if (!hunkGone) {
            logged = logSafeDescription(error);
            failure = toastErrorText(error);
        }
    } catch (const std::exception &error) {
        logged = logSafeDescription(error);
        // Paths stay, as the user needs them; a token in a URL does not.
        failure = toastErrorText(error);
    }
    // Released before the reload, so the next action queued on this repository need not wait for
    // the diff to be read.
    turn.release();
    // Both catch blocks set logged together with failure, which is why it can be dereferenced
    // below without a test.
    if (failure) {
        switch (operation) {
        case HunkOperation::stage:
            Log::ui().error("op=diff.stageHunk err=%{public}s", *logged);
            sendUsageSignal(u"diff.stageHunk"_s, {{u"result"_s, u"error"_s}});
            break;
        case HunkOperation::unstage:
            Log::ui().error("op=diff.unstageHunk err=%{public}s", *logged);
            sendUsageSignal(u"diff.unstageHunk"_s, {{u"result"_s, u"error"_s}});
            break;
        case HunkOperation::discard:
            Log::ui().error("op=diff.discardHunk err=%{public}s", *logged);
            sendUsageSignal(u"diff.discardHunk"_s, {{u"result"_s, u"error"_s}});
            break;
        }
        if (self)
            self->setHunkActionError(failure);
        co_return;
    }
    if (hunkGone) {
        switch (operation) {
        case HunkOperation::stage: Log::ui().info("op=diff.stageHunk status=hunkGone"); break;
        case HunkOperation::unstage: Log::ui().info("op=diff.unstageHunk status=hunkGone"); break;
        case HunkOperation::discard: Log::ui().info("op=diff.discardHunk status=hunkGone"); break;
        }
        // The tab's model: the word stays when the pane is gone.
        if (diff)
            diff->showNotice(hunkGoneText(operation, path));
    }
    if (self)
        co_await self->loadDiff();
    // Tested only now, since the tab's model may have gone during the reload. The refresh is sent
    // even when the pane itself no longer exists, because the repository may have changed all the
    // same.
    if (diff)
        Q_EMIT diff->needsStatusRefresh();
}
