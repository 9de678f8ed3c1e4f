#include "ViewModels/ConflictResolutionViewModel.h"

#include "Models/GitServiceError.h"
#include "Services/GitServiceProtocol.h"
#include "Services/GitThreadPool.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/FreedMemory.h"
#include "Support/Log.h"
#include "ViewModels/ConflictParser.h"
#include "ViewModels/ConflictText.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

template <class T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The service read the blob but found it no UTF-8 text.
bool isParseFailure(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const GitServiceError &gitError) {
        return gitError.kind() == GitServiceError::Kind::parseFailed;
    } catch (...) {
    }
    return false;
}

// The working-tree file as the editor takes it: its text, cut into hunks with their default
// choices. A large file takes seconds to read and cut, so this runs on a worker thread.
struct WorkingTreeLoad
{
    ConflictText::WorkingTreeRead read;
    QList<ConflictHunk> hunks;
    ConflictDecisions decisions;
};

// Set when nobody wants the load's result any more: a newer load started or the model went away.
using LoadStop = std::shared_ptr<std::atomic_bool>;

// What a loaded text holds: itself, and about as much again as lines.
qint64 heldBytes(const std::optional<QString> &text)
{
    return text ? qint64(text->size()) * qint64(sizeof(QChar)) * 2 : 0;
}

std::shared_ptr<WorkingTreeLoad> loadWorkingTree(const QString &repoPath, const QString &path, const LoadStop &stop)
{
    auto load = std::make_shared<WorkingTreeLoad>();
    const auto stopped = [&] {
        if (!stop->load())
            return false;
        // What was made goes back to the system at once, not when the next window needs it.
        const qint64 held = heldBytes(load->read.text);
        load.reset();
        if (held >= FreedMemory::worthGivingBack)
            FreedMemory::giveBack();
        return true;
    };
    if (stop->load())
        return nullptr;
    load->read = ConflictText::readWorkingTree(repoPath, path);
    if (stopped())
        return nullptr;
    if (load->read.text) {
        load->hunks = ConflictParser::parse(*load->read.text);
        if (stopped())
            return nullptr;
        load->decisions = ConflictResolutionViewModel::defaultDecisions(load->hunks);
    }
    return load;
}

} // namespace

ConflictResolutionViewModel::ConflictResolutionViewModel(RepoEntry repo, ConflictEntry conflict,
                                                         std::shared_ptr<GitServiceProtocol> service, QObject *parent)
    : QObject(parent), m_repo(std::move(repo)), m_conflict(std::move(conflict)), m_service(std::move(service))
{
}

ConflictResolutionViewModel::~ConflictResolutionViewModel()
{
    if (m_loadStop)
        m_loadStop->store(true);
    // The texts and hunks of a large file are many small blocks the allocator would keep.
    FreedMemory::giveBackSoon(heldBytes(m_rawWorkingTreeText));
}

ConflictDecisions ConflictResolutionViewModel::defaultDecisions(const QList<ConflictHunk> &hunks)
{
    ConflictDecisions decisions;
    for (const ConflictHunk &hunk : hunks) {
        if (const auto *conflict = hunk.kind.conflict()) {
            decisions[hunk.id] = LineSelection{QList<bool>(conflict->ours.size(), true),
                                               QList<bool>(conflict->theirs.size(), false)};
        }
    }
    return decisions;
}

// --- Fields

void ConflictResolutionViewModel::setHunks(const QList<ConflictHunk> &hunks)
{
    if (assign(m_hunks, hunks))
        Q_EMIT hunksChanged();
}

void ConflictResolutionViewModel::setDecisions(const ConflictDecisions &decisions)
{
    if (assign(m_decisions, decisions))
        Q_EMIT decisionsChanged();
}

void ConflictResolutionViewModel::setBaseText(const QString &text)
{
    if (assign(m_baseText, text))
        Q_EMIT baseTextChanged();
}

void ConflictResolutionViewModel::setSides(const ConflictSides &sides)
{
    if (m_sides == sides)
        return;
    m_sides = sides;
    Q_EMIT sidesChanged();
}

void ConflictResolutionViewModel::setOursText(const QString &text)
{
    if (assign(m_oursText, text))
        Q_EMIT oursTextChanged();
}

void ConflictResolutionViewModel::setTheirsText(const QString &text)
{
    if (assign(m_theirsText, text))
        Q_EMIT theirsTextChanged();
}

void ConflictResolutionViewModel::setRawWorkingTreeText(const QString &text)
{
    if (assign(m_rawWorkingTreeText, text))
        Q_EMIT rawWorkingTreeTextChanged();
}

void ConflictResolutionViewModel::setIsLoading(bool loading)
{
    if (assign(m_isLoading, loading))
        Q_EMIT isLoadingChanged();
}

void ConflictResolutionViewModel::setLoadError(const std::optional<QString> &error)
{
    // An error set from outside is one a retry may clear.
    const bool retryable = assign(m_canRetryLoad, true);
    if (assign(m_loadError, error) || retryable)
        Q_EMIT loadErrorChanged();
}

void ConflictResolutionViewModel::setSaveError(const std::optional<QString> &error)
{
    if (assign(m_saveError, error))
        Q_EMIT saveErrorChanged();
}

void ConflictResolutionViewModel::setIsSaving(bool saving)
{
    if (assign(m_isSaving, saving))
        Q_EMIT isSavingChanged();
}

void ConflictResolutionViewModel::setDeletionChosen(bool chosen)
{
    if (assign(m_deletionChosen, chosen))
        Q_EMIT deletionChosenChanged();
}

void ConflictResolutionViewModel::setLoadGeneration(qint64 generation)
{
    if (assign(m_loadGeneration, generation))
        Q_EMIT loadGenerationChanged();
}

std::optional<ConflictHunk> ConflictResolutionViewModel::hunk(qint64 id) const
{
    for (const ConflictHunk &hunk : m_hunks) {
        if (hunk.id == id)
            return hunk;
    }
    return std::nullopt;
}

QList<qint64> ConflictResolutionViewModel::conflictHunkIDs() const
{
    QList<qint64> ids;
    for (const ConflictHunk &hunk : m_hunks) {
        if (hunk.isConflict())
            ids.append(hunk.id);
    }
    return ids;
}

// --- Loading

std::optional<QString> ConflictResolutionViewModel::notResolvableAsText() const
{
    if (ConflictText::isNotAFile(m_repo.path, m_conflict))
        return ConflictText::notTextMessage();
    return std::nullopt;
}

void ConflictResolutionViewModel::refuseLoad(const QString &reason)
{
    const bool changed = m_loadError != reason || m_canRetryLoad;
    m_loadError = reason;
    m_canRetryLoad = false;
    if (changed)
        Q_EMIT loadErrorChanged();
}

QCoro::Task<> ConflictResolutionViewModel::load()
{
    QPointer self(this);
    const qint64 generation = m_loadGeneration + 1;
    setLoadGeneration(generation);
    Log::ops().info("op=mergeEditor.opened conflictHunks=pending");
    setIsLoading(true);
    setLoadError(std::nullopt);

    const auto read = [service = m_service, repo = m_repo](const std::optional<QString> &hash) {
        // An absent stage (the base of a file both sides added) is empty text, not an error.
        if (!hash)
            return QtFuture::makeReadyFuture(QString());
        return service->readBlob(repo, *hash);
    };
    std::array<QFuture<QString>, 3> reads{read(m_conflict.oursHash), read(m_conflict.theirsHash),
                                          read(m_conflict.baseHash)};
    QFuture<ConflictSides> sidesRead = m_service->conflictSides(m_repo);
    // The file is read and cut while the blobs are read; the window goes on answering meanwhile.
    // A load nobody waits for any more stops at its next step.
    if (m_loadStop)
        m_loadStop->store(true);
    const LoadStop stop = std::make_shared<std::atomic_bool>(false);
    m_loadStop = stop;
    QFuture<std::shared_ptr<WorkingTreeLoad>> workingTreeRead =
        QtConcurrent::run(gitThreadPool(), &loadWorkingTree, m_repo.path, m_conflict.path, stop);

    std::array<QString, 3> texts;
    std::optional<OperationFailure> failure;
    bool cancelled = false;
    // A blob that is not UTF-8 text (binary, Latin-1) reads as no text however often it is read.
    bool blobNotText = false;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        // Every read is awaited, also after a failure, so none is left running unobserved.
        ServiceAnswer<QString> answer = co_await answerOf(reads[i]);
        if (answer.value)
            texts[i] = std::move(*answer.value);
        else if (answer.failure && isParseFailure(answer.error))
            blobNotText = true;
        else if (answer.failure && !failure)
            failure = std::move(answer.failure);
        else if (answer.cancelled())
            cancelled = true;
    }
    // Only names the sides: what cannot be read leaves them unnamed and the load goes on.
    ServiceAnswer<ConflictSides> sides = co_await answerOf(sidesRead);
    if (!self)
        co_return;
    std::shared_ptr<WorkingTreeLoad> loaded;
    if (cancelled || failure || blobNotText) {
        // The load ends without the file, at once: its worker need not finish.
        stop->store(true);
    } else {
        ServiceAnswer<std::shared_ptr<WorkingTreeLoad>> worked = co_await answerOf(workingTreeRead);
        // The future keeps its own copy of the result: only the one here may hold the file.
        workingTreeRead = {};
        loaded = worked.value.value_or(nullptr);
        if (!self) {
            if (loaded)
                FreedMemory::giveBackSoon(heldBytes(loaded->read.text));
            co_return;
        }
        if (worked.failure)
            failure = std::move(worked.failure);
        // Stopped only once a newer load took over, which the generation tells below.
        else if (!loaded && generation == m_loadGeneration)
            cancelled = true;
    }
    if (cancelled && !failure && !blobNotText) {
        setIsLoading(false); // a read cancelled without an answer: the service is going away
        co_return;
    }
    if (generation == m_loadGeneration && sides.value)
        setSides(*sides.value);
    if (generation != m_loadGeneration) {
        // A newer load owns every field but this one.
        if (loaded)
            FreedMemory::giveBackSoon(heldBytes(loaded->read.text));
        setIsLoading(false);
        co_return;
    }
    if (failure && !blobNotText) {
        setLoadError(failure->description);
        Log::ops().error("op=mergeEditor.load reason=%{public}s", failure->logSafeDescription);
        setIsLoading(false);
        co_return;
    }
    const ConflictText::WorkingTreeRead unread;
    const ConflictText::WorkingTreeRead &workingTree = loaded ? loaded->read : unread;
    // git wrote no markers into a binary file, so both panels would show the working tree's one
    // side. Neither this nor text that is not UTF-8 changes on another try.
    const auto binary = [](const QString &text) { return ConflictText::isBinary(text); };
    if (blobNotText || std::any_of(texts.cbegin(), texts.cend(), binary)
        || workingTree.failure == ConflictText::WorkingTreeRead::Failure::binary) {
        refuseLoad(ConflictText::notTextMessage());
        Log::ops().error("op=mergeEditor.load reason=binary");
        setIsLoading(false);
        co_return;
    }
    // Each of these the user can mend outside the program (restore the file, give it back its
    // permissions, save it as UTF-8): Retry reads it again. Loading such a file as empty text
    // would let a save replace it with nothing.
    if (workingTree.failure == ConflictText::WorkingTreeRead::Failure::notUtf8) {
        setLoadError(localized(u"This file could not be read as UTF-8 text."_s));
        Log::ops().error("op=mergeEditor.load reason=workingTreeNotUtf8");
        setIsLoading(false);
        co_return;
    }
    if (workingTree.failure == ConflictText::WorkingTreeRead::Failure::missing) {
        setLoadError(localized(u"This file is missing from the working tree."_s));
        Log::ops().error("op=mergeEditor.load reason=workingTreeMissing");
        setIsLoading(false);
        co_return;
    }
    if (!workingTree.text) {
        setLoadError(localizedFormat(u"This file could not be read: %@"_s, {workingTree.reason}));
        Log::ops().error("op=mergeEditor.load reason=workingTreeUnreadable");
        setIsLoading(false);
        co_return;
    }

    setOursText(texts[0]);
    setTheirsText(texts[1]);
    setBaseText(texts[2]);
    setRawWorkingTreeText(*workingTree.text);
    // A save writes only over this, as it stands now.
    m_loaded = LoadedConflict{m_conflict.baseHash, m_conflict.oursHash, m_conflict.theirsHash, workingTree.digest};
    // Both are replaced together, so a listener of either sees matching hunks and decisions.
    m_hunks = std::move(loaded->hunks);
    m_decisions = std::move(loaded->decisions);
    loaded.reset();
    Q_EMIT hunksChanged();
    Q_EMIT decisionsChanged();
    setDeletionChosen(m_conflict.oursIsDeleted());
    Log::ops().info("op=mergeEditor.loaded hunks=%ld", qint64(m_hunks.size()));
    if (!m_hasLoaded) {
        m_hasLoaded = true;
        Q_EMIT hasLoadedChanged();
    }
    setIsLoading(false);
}

// --- Choices

void ConflictResolutionViewModel::applyAllOurs()
{
    applyPreset(Preset::allOurs);
}

void ConflictResolutionViewModel::applyAllTheirs()
{
    applyPreset(Preset::allTheirs);
}

void ConflictResolutionViewModel::applyPreset(Preset preset)
{
    const bool ours = preset == Preset::allOurs;
    ConflictDecisions decisions = m_decisions;
    qint64 count = 0;
    for (const ConflictHunk &hunk : std::as_const(m_hunks)) {
        if (const auto *conflict = hunk.kind.conflict()) {
            decisions[hunk.id] =
                LineSelection{QList<bool>(conflict->ours.size(), ours), QList<bool>(conflict->theirs.size(), !ours)};
            ++count;
        }
    }
    setDecisions(decisions);
    if (isDeleteModify())
        setDeletionChosen(ours ? m_conflict.oursIsDeleted() : m_conflict.theirsIsDeleted());
    if (ours)
        Log::ops().info("op=mergeEditor.preset strategy=allOurs hunks=%ld", count);
    else
        Log::ops().info("op=mergeEditor.preset strategy=allTheirs hunks=%ld", count);
    sendUsageSignal(u"mergeEditor.preset"_s, {{u"strategy"_s, ours ? u"allOurs"_s : u"allTheirs"_s}});
}

void ConflictResolutionViewModel::setWholeHunk(qint64 hunkID, bool ours, bool theirs)
{
    for (const ConflictHunk &hunk : std::as_const(m_hunks)) {
        if (hunk.id != hunkID)
            continue;
        const auto *conflict = hunk.kind.conflict();
        if (!conflict)
            return;
        ConflictDecisions decisions = m_decisions;
        decisions[hunkID] =
            LineSelection{QList<bool>(conflict->ours.size(), ours), QList<bool>(conflict->theirs.size(), theirs)};
        setDecisions(decisions);
        return;
    }
}

void ConflictResolutionViewModel::takeOursOnly(qint64 hunkID)
{
    setWholeHunk(hunkID, true, false);
}

void ConflictResolutionViewModel::takeTheirsOnly(qint64 hunkID)
{
    setWholeHunk(hunkID, false, true);
}

void ConflictResolutionViewModel::takeBoth(qint64 hunkID)
{
    setWholeHunk(hunkID, true, true);
}

void ConflictResolutionViewModel::clearSelection(qint64 hunkID)
{
    setWholeHunk(hunkID, false, false);
}

void ConflictResolutionViewModel::toggle(qint64 hunkID, qint64 line, bool ours)
{
    const auto found = m_decisions.find(hunkID);
    if (found == m_decisions.end())
        return;
    const QList<bool> &flags = ours ? found->second.oursIncluded : found->second.theirsIncluded;
    if (line < 0 || line >= flags.size())
        return;
    ConflictDecisions decisions = m_decisions;
    QList<bool> &changed = ours ? decisions[hunkID].oursIncluded : decisions[hunkID].theirsIncluded;
    changed[line] = !changed[line];
    setDecisions(decisions);
}

void ConflictResolutionViewModel::toggleOurs(qint64 hunkID, qint64 line)
{
    toggle(hunkID, line, true);
}

void ConflictResolutionViewModel::toggleTheirs(qint64 hunkID, qint64 line)
{
    toggle(hunkID, line, false);
}
