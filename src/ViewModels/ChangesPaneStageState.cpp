/*
 * Carries the changes lists' user interactions to the changes model: which rows are selected,
 * which file a confirmation is about, and which blame or history is shown. A row action either
 * goes straight to the model, starts a load, or stores a target that a confirmation later takes
 * and clears. Selections are kept as file ids and turned into list entries on demand through a
 * cache. Checks and loads that wait are coroutines, which look again at what still exists before
 * they change any state.
 */
#include "ViewModels/ChangesPaneStageState.h"

#include "Services/LocalizationManager.h"
#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Services/GitServiceProtocol.h"
#include "Services/GitThreadPool.h"
#include "Services/WorkingTreeFiles.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/ToastManager.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

ChangesPaneStageState::ChangesPaneStageState(ChangesPaneViewModel *model, QObject *parent)
    : QObject(parent), m_model(model)
{
}

// Only a changed selection needs this call; a changed list is noticed by chosen() itself. The
// caches are mutable, so const readers can fill them.
void ChangesPaneStageState::forgetChosen() const
{
    m_chosenUnstaged.reset();
    m_chosenStaged.reset();
}

// Gives the selected entries of one list from the cache, rebuilding it when the list is another
// one. The reference is good only until the next rebuild or forgetChosen(), so callers that go on
// to change something take a copy of the files.
const ChangesPaneStageState::Chosen &ChangesPaneStageState::chosen(bool staged) const
{
    std::optional<Chosen> &cached = staged ? m_chosenStaged : m_chosenUnstaged;
    static const QList<FileChange> none;
    const QList<FileChange> &list = !m_model ? none : staged ? m_model->stagedFiles() : m_model->unstagedFiles();
    // Sharing is a cheap test for "same list": the cache holds a copy, so a change to the model's
    // list must detach it from that copy, and the old storage cannot be reused for a new list
    // meanwhile.
    if (cached && cached->list.isSharedWith(list))
        return *cached;
    Chosen &made = cached.emplace();
    // Stored before the early return below, so that an empty selection is cached as well.
    made.list = list;
    const QSet<QString> &ids = selection(staged);
    if (ids.isEmpty())
        return made;
    // Neither count alone is a good bound: ids may outlive their files, and a list may be far
    // longer than the selection. With 5 ids and 3 entries, room for 3 is enough.
    const qsizetype most = std::min(ids.size(), list.size());
    made.files.reserve(most);
    made.names.reserve(most);
    for (const FileChange &file : list) {
        if (!ids.contains(file.id))
            continue;
        made.files.append(file);
        made.names.insert({file.path, file.pathBytes});
    }
    return made;
}

void ChangesPaneStageState::setSelection(bool staged, const QSet<QString> &ids)
{
    QSet<QString> &mine = staged ? m_selectedStaged : m_selectedUnstaged;
    QSet<QString> &other = staged ? m_selectedUnstaged : m_selectedStaged;
    if (mine == ids)
        return;
    mine = ids;
    // Has to come before selectedFiles() below, which would otherwise answer from the entries of
    // the old ids. It drops both caches, since the other selection may be emptied too.
    forgetChosen();
    // Emptying the other list is not a choice of the user's: it leaves the model's selection to
    // this list.
    if (!ids.isEmpty())
        other.clear();
    // The model gets entries rather than ids, so an id whose file has left the list is not passed
    // on.
    const QList<FileChange> chosen = selectedFiles(staged);
    if (m_model)
        m_model->setSelectedFiles(QSet<FileChange>(chosen.begin(), chosen.end()));
    // Sent last, when both selections and the model's selected files already agree.
    Q_EMIT selectionChanged();
}

QList<FileChange> ChangesPaneStageState::selectedFiles(bool staged) const
{
    return chosen(staged).files;
}

// Looks the file up in a set, so asking for every row does not scan the selection each time. The
// bytes are part of the key because different undecodable names can read the same as text.
bool ChangesPaneStageState::isInSelection(const FileChange &file, bool staged) const
{
    // The same file as FileChange::isSameFile tells it.
    return chosen(staged).names.contains({file.path, file.pathBytes});
}

ChangesPaneStageState::BulkButton ChangesPaneStageState::bulkButton(bool staged) const
{
    // A single selected row still gives the "All" form: 0 or 1 selected means "Stage All", 2 or
    // more "Stage Selected". pressBulkButton() uses the same threshold, and the two must change
    // together or the button would do something other than its title.
    if (selectedCount(staged) >= 2)
        return {staged ? localized(u"Unstage Selected"_s) : localized(u"Stage Selected"_s), std::nullopt};
    if (staged)
        return {localized(u"Unstage All"_s), u"changes-pane.unstage-all"_s};
    return {localized(u"Stage All"_s), u"changes-pane.stage-all"_s};
}

void ChangesPaneStageState::pressBulkButton(bool staged)
{
    if (!m_model)
        return;
    // Held as a list of its own, so it stays whole while the model's operation rewrites the lists
    // it came from.
    const QList<FileChange> chosen = selectedFiles(staged);
    if (chosen.size() >= 2) {
        if (staged)
            m_model->unstageSelected(chosen);
        else
            m_model->stageSelected(chosen);
    } else if (staged) {
        m_model->unstageAll();
    } else {
        m_model->stageAll();
    }
}

// Opens the question with a file and closes it with none. Setting the same target again sends no
// signal.
void ChangesPaneStageState::setFileToDiscard(const std::optional<FileChange> &file)
{
    if (m_fileToDiscard == file)
        return;
    m_fileToDiscard = file;
    Q_EMIT confirmationTargetsChanged();
}

void ChangesPaneStageState::setUntrackedToDiscard(const std::optional<FileChange> &file)
{
    if (m_untrackedToDiscard == file)
        return;
    m_untrackedToDiscard = file;
    Q_EMIT confirmationTargetsChanged();
}

void ChangesPaneStageState::setFileToDelete(const std::optional<FileChange> &file)
{
    if (m_fileToDelete == file)
        return;
    m_fileToDelete = file;
    Q_EMIT confirmationTargetsChanged();
}

// Dispatches one row action. The blame, history and removal coroutines are started without being
// awaited: a QCoro task begins at once and runs on after its handle is dropped, and each takes the
// file by value, so it does not depend on this call's locals.
void ChangesPaneStageState::perform(StageRowAction action, const FileChange &file)
{
    if (!m_model)
        return;
    // A copy: the file is often an entry of a list the operation rewrites.
    const FileChange target = file;
    // Refused before a question is asked or anything is read by the name the row shows.
    const auto refused = [&](const QString &failureFormat) {
        return m_model->refuseUndecodableNames({target}, failureFormat);
    };
    switch (action) {
    case StageRowAction::stage:
        m_model->stageFile(target);
        break;
    case StageRowAction::unstage:
        m_model->unstageFile(target);
        break;
    case StageRowAction::stageSelected:
        // Acts on the whole selection of the list as it is now; the row's own file plays no part.
        m_model->stageSelected(selectedFiles(false));
        break;
    case StageRowAction::unstageSelected:
        m_model->unstageSelected(selectedFiles(true));
        break;
    case StageRowAction::discard: {
        // The number is taken before the refusal check, so even a refused discard makes an older
        // request stale. If request 4 is still walking a folder when request 5 arrives, 4 finds
        // that the numbers differ and opens nothing.
        const quint64 asked = ++m_removalRequest;
        if (refused(u"Discard failed: %@"_s))
            break;
        // Nothing to ask: the model only says where a submodule's changes are discarded.
        if (target.isChangedSubmodule()) {
            m_model->discardFile(target);
            break;
        }
        // An untracked file cannot be brought back by git: it gets a question of its own.
        if (std::holds_alternative<FileStatusKind::Untracked>(target.status))
            askBeforeRemoving(target, RemovalQuestion::discardUntracked, asked);
        else
            setFileToDiscard(target);
        break;
    }
    case StageRowAction::stashFile:
        m_model->stashFile(target);
        break;
    case StageRowAction::ignore:
        m_model->ignoreFile(target);
        break;
    case StageRowAction::openMergeEditor:
        if (refused(u"%@"_s))
            break;
        m_model->openMergeEditor(target);
        break;
    case StageRowAction::resolveOurs:
        m_model->resolveOurs(target);
        break;
    case StageRowAction::resolveTheirs:
        m_model->resolveTheirs(target);
        break;
    case StageRowAction::blame:
        if (!refused(u"Blame failed: %@"_s))
            loadBlame(target);
        break;
    case StageRowAction::history:
        if (!refused(u"History failed: %@"_s))
            loadHistory(target);
        break;
    // Shares its counter with discard, so a delete also overtakes a waiting discard question and
    // the other way round.
    case StageRowAction::deleteFile: {
        const quint64 asked = ++m_removalRequest;
        if (!refused(u"Failed to delete file: %@"_s))
            askBeforeRemoving(target, RemovalQuestion::deleteFile, asked);
        break;
    }
    case StageRowAction::copyPath:
    case StageRowAction::revealInFileManager:
    case StageRowAction::openInDefaultEditor:
        break;
    }
}

// Settles whether the item holds a repository before any question opens. When the first look is
// enough, the coroutine does not suspend and the question is set before perform() returns;
// otherwise the answer comes in a later turn and the request may have gone stale.
QCoro::Task<> ChangesPaneStageState::askBeforeRemoving(FileChange file, RemovalQuestion question, quint64 asked)
{
    if (!m_model)
        co_return;
    const QString root = m_model->repo().path;
    // An item holding a repository of its own is never removed: a question could only be refused.
    WorkingTreeFiles::KeptAnswer kept = WorkingTreeFiles::repositoryKeptAtOnce(root, file.path);
    if (!kept.settled) {
        // A folder without its own .git is walked on a worker: a large tree would hold the window.
        QPointer self(this);
        // Named first: g++ 12 destroys temporaries of a co_await expression twice.
        QFuture<std::optional<QString>> walking = QtConcurrent::run(
            gitThreadPool(), [root, path = file.path] { return WorkingTreeFiles::repositoryKept(root, path); });
        const ServiceAnswer<std::optional<QString>> walked = co_await answerOf(walking);
        // The state itself is tested first, because the other conditions read its members. A newer
        // request or a discard of everything under way also drops this one silently.
        if (!self || !m_model || asked != m_removalRequest || m_model->isDiscardingAll())
            co_return;
        // A walk that did not run tells nothing; the removal looks again after the answer.
        kept.reason = walked.value.value_or(std::nullopt);
    }
    // Covers both ways of finding a reason, the quick look and the walk.
    if (kept.reason) {
        m_model->refuseKeptItem(file, *kept.reason);
        co_return;
    }
    if (question == RemovalQuestion::discardUntracked)
        setUntrackedToDiscard(file);
    else
        setFileToDelete(file);
}

QString ChangesPaneStageState::discardMessage(const FileChange &file)
{
    return localizedFormat(u"Are you sure you want to discard all changes to \"%@\"? This cannot be undone."_s,
                           {shownPath(lastPathComponent(file.path))});
}

// Copes with no file, giving a general title, since the target may already be cleared when the
// text is asked for.
QString ChangesPaneStageState::untrackedTitle(const std::optional<FileChange> &file)
{
    if (!file)
        return localized(u"Discard Untracked File"_s);
    return localizedFormat(u"Discard \"%@\""_s, {shownPath(lastPathComponent(file->path))});
}

QString ChangesPaneStageState::deleteMessage(const FileChange &file)
{
    if (file.isFolder())
        return localizedFormat(
            u"Are you sure you want to delete the folder \"%@\" and everything in it? This cannot be undone."_s,
            {shownPath(lastPathComponent(file.path))});
    return localizedFormat(u"Are you sure you want to delete \"%@\"? This cannot be undone."_s,
                           {shownPath(lastPathComponent(file.path))});
}

QString ChangesPaneStageState::deleteTitle(const std::optional<FileChange> &file)
{
    return file && file->isFolder() ? localized(u"Delete Folder"_s) : localized(u"Delete File"_s);
}

QString ChangesPaneStageState::untrackedMessage(const std::optional<FileChange> &file)
{
    if (file && file->isFolder())
        return localized(u"This folder is untracked. It cannot be restored by git. Choose how to discard it:"_s);
    return localized(u"This file is untracked. It cannot be restored by git. Choose how to discard it:"_s);
}

// Takes the target out before calling the model, so a second press, or a call back into this
// object during the discard, finds nothing to act on. The signal goes out even when there was no
// target.
void ChangesPaneStageState::confirmDiscard()
{
    const std::optional<FileChange> target = std::exchange(m_fileToDiscard, std::nullopt);
    if (target && m_model)
        m_model->discardFile(*target);
    Q_EMIT confirmationTargetsChanged();
}

// This and stashUntracked() are two answers to the same question and take the same target:
// whichever runs first leaves nothing for the other.
void ChangesPaneStageState::deleteUntracked()
{
    const std::optional<FileChange> target = std::exchange(m_untrackedToDiscard, std::nullopt);
    if (target && m_model)
        m_model->deleteFile(*target);
    Q_EMIT confirmationTargetsChanged();
}

void ChangesPaneStageState::stashUntracked()
{
    const std::optional<FileChange> target = std::exchange(m_untrackedToDiscard, std::nullopt);
    if (target && m_model)
        m_model->stashFile(*target);
    Q_EMIT confirmationTargetsChanged();
}

// Works on the delete question's own target, which is separate from the untracked one although
// both end in the model's deleteFile().
void ChangesPaneStageState::confirmDelete()
{
    const std::optional<FileChange> target = std::exchange(m_fileToDelete, std::nullopt);
    if (target && m_model)
        m_model->deleteFile(*target);
    Q_EMIT confirmationTargetsChanged();
}

// An empty file is what marks the sheet as closed; the entries are left alone.
void ChangesPaneStageState::closeBlame()
{
    m_blameFile.reset();
    Q_EMIT blameChanged();
}

void ChangesPaneStageState::closeHistory()
{
    m_historyFile.reset();
    Q_EMIT historyChanged();
}

// Without a model or a toast manager the message is dropped.
void ChangesPaneStageState::warn(const QString &message)
{
    if (m_model && m_model->toastManager())
        m_model->toastManager()->show(message, ToastType::warning, 4);
}

QCoro::Task<> ChangesPaneStageState::loadBlame(FileChange file)
{
    if (!m_model)
        co_return;
    // The repository and service of the moment of asking.
    const std::shared_ptr<GitServiceProtocol> service = m_model->service();
    const RepoEntry repo = m_model->repo();
    QPointer self(this);
    QFuture<QList<BlameEntry>> loading = service->blame(repo, file.path);
    // The void future shares its state with the typed one, so this waits for the same operation,
    // and the results are read from the typed one afterwards.
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(loading));
    if (!self)
        co_return;
    if (failure) {
        // The prefix is no sentence of its own; the description keeps no secret of a remote URL.
        warn(u"Blame failed: "_s + failure->toastText);
        co_return;
    }
    // A load can end with neither a failure nor a result, for instance when cancelled. result()
    // needs one to be there, so the sheet is left as it was.
    if (loading.resultCount() == 0)
        co_return;
    // Entries and file are both in place before the signal, so a listener cannot see one file with
    // another's blame.
    m_blameEntries = loading.result();
    m_blameFile = file;
    Q_EMIT blameChanged();
}

QCoro::Task<> ChangesPaneStageState::loadHistory(FileChange file)
{
    if (!m_model)
        co_return;
    // The local shared pointer keeps this service alive across the wait, even if the model lets go
    // of it meanwhile.
    const std::shared_ptr<GitServiceProtocol> service = m_model->service();
    const RepoEntry repo = m_model->repo();
    QPointer self(this);
    // Asks for at most historyLimit commits, so with 100 a file changed 250 times does not load
    // its whole history.
    QFuture<QList<CommitEntry>> loading = service->fileHistory(repo, file.path, historyLimit);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(loading));
    if (!self)
        co_return;
    if (failure) {
        warn(u"History failed: "_s + failure->toastText);
        co_return;
    }
    // As with blame, an answer without a result leaves the file and entries shown before.
    if (loading.resultCount() == 0)
        co_return;
    m_historyEntries = loading.result();
    m_historyFile = file;
    Q_EMIT historyChanged();
}
