// The merge editor's two ways of saving, the composed text and a text edited by hand. Each
// writes over the file it loaded, still unmerged, or nothing: a file edited or resolved outside
// the editor since it was loaded is kept, and the editor says so.

#include "ViewModels/ConflictResolutionViewModel.h"

#include "Models/LastPathComponent.h"
#include "Models/ShownPath.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ConflictParser.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Pieces between line feeds, as the log lines count them.
qint64 pieceCount(const QString &text)
{
    return text.count(u'\n') + 1;
}

bool holdsMarkerLine(const QString &text)
{
    static constexpr std::array<QStringView, 4> markers{u"<<<<<<<", u"|||||||", u"=======", u">>>>>>>"};
    for (const QStringView piece : QStringView(text).tokenize(u'\n')) {
        for (const QStringView marker : markers) {
            if (piece.startsWith(marker))
                return true;
        }
    }
    return false;
}

QString notSavedText(ConflictSaveOutcome outcome, const QString &path)
{
    const QVariantList name{shownPath(lastPathComponent(path))};
    if (outcome == ConflictSaveOutcome::fileChanged)
        return localizedFormat(u"Nothing was saved: “%@” has changed on disk since it was loaded"_s, name);
    return localizedFormat(u"Nothing was saved: “%@” has been resolved or staged since it was loaded"_s, name);
}

const char *outcomeName(ConflictSaveOutcome outcome)
{
    return outcome == ConflictSaveOutcome::fileChanged ? "fileChanged" : "stagesChanged";
}

} // namespace

bool ConflictResolutionViewModel::refuseUnloaded(const char *logLine)
{
    if (m_hasLoaded && m_loaded)
        return false;
    setSaveError(localized(u"The conflict is not loaded, so nothing was saved."_s));
    Log::ops().error(logLine);
    return true;
}

QCoro::Task<bool> ConflictResolutionViewModel::save()
{
    if (refuseUnloaded("op=mergeEditor.save reason=notLoaded"))
        co_return false;
    QPointer self(this);
    // Taking the side that deleted the file is what removes it, from the index and the tree.
    const bool deleting = isDeleteModify() && m_deletionChosen;
    ConflictResolution resolution;
    if (deleting)
        resolution.side = m_conflict.oursIsDeleted() ? ConflictResolution::Side::ours : ConflictResolution::Side::theirs;
    else
        resolution.text = ConflictParser::compose(m_hunks, m_decisions);
    const qint64 lines = pieceCount(resolution.text);
    QCoro::Task<bool> saving = saveInTurn(std::move(resolution), u"save"_s);
    const bool saved = co_await std::move(saving);
    if (!saved || !self)
        co_return saved;
    if (deleting)
        Log::ops().info("op=mergeEditor.saved strategy=delete");
    else
        Log::ops().info("op=mergeEditor.saved strategy=hunks lines=%ld", lines);
    sendUsageSignal(u"mergeEditor.saved"_s, {{u"strategy"_s, deleting ? u"delete"_s : u"hunks"_s}});
    setIsSaving(false);
    co_return true;
}

QCoro::Task<bool> ConflictResolutionViewModel::saveRawText(QString text)
{
    Log::ops().debug("op=mergeEditor.rawTextEdit lines=%ld", pieceCount(text));
    if (refuseUnloaded("op=mergeEditor.setRawText reason=notLoaded"))
        co_return false;
    // Any marker line counts, also outside a block: a heading underline of "=" is refused too.
    if (holdsMarkerLine(text)) {
        setSaveError(localized(u"Remove conflict markers before saving."_s));
        Log::ops().error("op=mergeEditor.setRawText reason=conflictMarkersPresent");
        co_return false;
    }
    QPointer self(this);
    QCoro::Task<bool> saving = saveInTurn(ConflictResolution{ConflictResolution::Side::none, text}, u"setRawText"_s);
    const bool saved = co_await std::move(saving);
    if (!saved || !self)
        co_return saved;
    setRawWorkingTreeText(text);
    Log::ops().info("op=mergeEditor.saved strategy=rawText lines=%ld", pieceCount(text));
    sendUsageSignal(u"mergeEditor.saved"_s, {{u"strategy"_s, u"rawText"_s}});
    setIsSaving(false);
    co_return true;
}

QCoro::Task<bool> ConflictResolutionViewModel::saveInTurn(ConflictResolution resolution, QString step)
{
    QPointer self(this);
    setIsSaving(true);
    setSaveError(std::nullopt);
    // Written after whatever was asked of the repository before, over what was loaded.
    std::function<QFuture<ConflictSaveOutcome>()> start = [service = m_service, repo = m_repo,
                                                           path = m_conflict.path, loaded = *m_loaded,
                                                           resolution = std::move(resolution)] {
        return service->saveLoadedConflict(repo, path, loaded, resolution);
    };
    const auto pending = std::make_shared<PendingSave>();
    m_pendingSave = pending;
    QCoro::Task<SaveStep> running = runSave(RepoActionQueue::of(m_repo.path), pending, std::move(start));
    const SaveStep done = co_await std::move(running);
    const bool saved = !done.withdrawn && !done.failure && done.outcome == ConflictSaveOutcome::saved;
    if (!self)
        co_return saved;
    if (m_pendingSave == pending)
        m_pendingSave.reset();
    if (saved)
        co_return true;
    if (done.withdrawn) {
        Log::ops().info("op=mergeEditor.%{public}s status=withdrawn", step);
    } else if (done.failure) {
        setSaveError(done.failure->description);
        Log::ops().error("op=mergeEditor.%{public}s reason=%{public}s", step, done.failure->logSafeDescription);
        sendUsageSignal(u"mergeEditor."_s + step, {{u"result"_s, u"error"_s}});
    } else {
        setSaveError(notSavedText(done.outcome, m_conflict.path));
        Log::ops().info("op=mergeEditor.%{public}s status=notSaved reason=%{public}s", step, outcomeName(done.outcome));
    }
    setIsSaving(false);
    co_return false;
}

QCoro::Task<ConflictResolutionViewModel::SaveStep> ConflictResolutionViewModel::runSave(
    std::shared_ptr<RepoActionQueue> actions, std::shared_ptr<PendingSave> pending,
    std::function<QFuture<ConflictSaveOutcome>()> start)
{
    // Only the frame's own copies are used after the wait: the model may be gone by then, and a
    // save that was not withdrawn is carried out all the same.
    RepoActionQueue::Turn turn = co_await actions->turn();
    if (pending->withdrawn)
        co_return SaveStep{true, std::nullopt};
    pending->started = true;
    ServiceAnswer<ConflictSaveOutcome> answer = co_await answerOf(start());
    if (answer.failure)
        co_return SaveStep{false, std::move(answer.failure)};
    co_return SaveStep{false, std::nullopt, answer.value.value_or(ConflictSaveOutcome::saved)};
}

bool ConflictResolutionViewModel::withdrawSave()
{
    if (!m_pendingSave || m_pendingSave->started || m_pendingSave->withdrawn)
        return false;
    m_pendingSave->withdrawn = true;
    m_pendingSave.reset();
    return true;
}
