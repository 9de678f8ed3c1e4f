#include "ViewModels/ChangesPaneViewModel.h"

#include "Models/DiffLineStat.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/ConflictTextCheck.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/RunningCall.h"
#include "ViewModels/ServiceAnswer.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Renames, copies and type changes come after everything else.
bool isLateInList(const FileChange &file)
{
    const auto shown = file.shownStatus();
    return shown == TrackedStatus::typeChanged || shown == TrackedStatus::renamed
        || shown == TrackedStatus::copied;
}

QList<FileChange> filteredAndOrdered(const QList<FileChange> &files, bool searching, const QString &text)
{
    const bool filtering = searching && !text.isEmpty();
    const auto kept = [&](const FileChange &file) {
        return !filtering || file.path.contains(text, Qt::CaseInsensitive);
    };
    // A list already in order is shared as it is, not copied: a large status usually has no
    // rename after its other entries.
    if (!filtering && std::is_partitioned(files.cbegin(), files.cend(), std::not_fn(isLateInList)))
        return files;
    QList<FileChange> out;
    QList<FileChange> late;
    if (!filtering)
        out.reserve(files.size());
    for (const FileChange &file : files) {
        if (kept(file))
            (isLateInList(file) ? late : out).append(file);
    }
    out.append(late);
    return out;
}

FileChange sideEntry(const FileChange &file, TrackedStatus side, const QString &id)
{
    FileChange entry;
    entry.id = id;
    entry.path = file.path;
    entry.originalPath = file.originalPath;
    entry.status = FileStatusKind::tracked(side, TrackedStatus::unmodified);
    entry.displayStatus = side;
    // Without them each side's row would act on the file whose name it shows.
    entry.hasUndecodableName = file.hasUndecodableName;
    entry.pathBytes = file.pathBytes;
    // A submodule's row is a folder's, and git restores nothing inside it.
    entry.isSubmodule = file.isSubmodule;
    return entry;
}

} // namespace

ChangesPaneViewModel::ChangesPaneViewModel(std::shared_ptr<GitServiceProtocol> service, const RepoEntry &repo,
                                           QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_repo(repo), m_actions(RepoActionQueue::of(repo.path)),
      m_repoState(repo.state),
      m_conflictTextCheck(new ConflictTextCheck(m_service, m_repo, this))
{
    connect(m_conflictTextCheck, &ConflictTextCheck::notTextChanged, this,
            &ChangesPaneViewModel::conflictsNotTextChanged);
    connect(m_conflictTextCheck, &ConflictTextCheck::checked, this, &ChangesPaneViewModel::conflictsChecked);
}

ChangesPaneViewModel::~ChangesPaneViewModel() = default;

ChangesPaneViewModel::SplitStatus ChangesPaneViewModel::splitStatus(const QList<FileChange> &files)
{
    SplitStatus split;
    split.unstaged.reserve(files.size());
    for (const FileChange &file : files) {
        if (const auto *tracked = std::get_if<FileStatusKind::Tracked>(&file.status)) {
            if (tracked->index != TrackedStatus::unmodified)
                split.staged.append(sideEntry(file, tracked->index, u"staged:"_s + file.id));
            if (tracked->worktree != TrackedStatus::unmodified)
                split.unstaged.append(sideEntry(file, tracked->worktree, file.id));
        } else if (!std::holds_alternative<FileStatusKind::Ignored>(file.status)) {
            split.unstaged.append(file);
        }
    }
    return split;
}

void ChangesPaneViewModel::setSearchActive(bool active)
{
    const bool changed = m_isSearchActive != active;
    m_isSearchActive = active;
    if (changed)
        Q_EMIT isSearchActiveChanged(active);
    applyFilter();
}

void ChangesPaneViewModel::setSearchText(const QString &text)
{
    const bool changed = m_searchText != text;
    m_searchText = text;
    if (changed)
        Q_EMIT searchTextChanged(text);
    applyFilter();
}

void ChangesPaneViewModel::setUnstagedFiles(const QList<FileChange> &files)
{
    m_unstagedFiles = files;
    Q_EMIT unstagedFilesChanged();
    applyFilter();
}

void ChangesPaneViewModel::setStagedFiles(const QList<FileChange> &files)
{
    m_stagedFiles = files;
    Q_EMIT stagedFilesChanged();
    applyFilter();
}

void ChangesPaneViewModel::setRepoState(RepositoryState state)
{
    m_repoState = state;
    Q_EMIT repoStateChanged(state);
}

void ChangesPaneViewModel::setDisplayMode(ChangesDisplayMode mode)
{
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    Q_EMIT displayModeChanged(mode);
}

void ChangesPaneViewModel::setUnstagedExpanded(bool expanded)
{
    if (m_isUnstagedExpanded == expanded)
        return;
    m_isUnstagedExpanded = expanded;
    Q_EMIT isUnstagedExpandedChanged(expanded);
}

void ChangesPaneViewModel::setStagedExpanded(bool expanded)
{
    if (m_isStagedExpanded == expanded)
        return;
    m_isStagedExpanded = expanded;
    Q_EMIT isStagedExpandedChanged(expanded);
}

void ChangesPaneViewModel::setAmend(bool amend)
{
    if (m_isAmend == amend)
        return;
    m_isAmend = amend;
    Q_EMIT isAmendChanged(amend);
    if (amend) {
        takeAmendBase();
    } else {
        m_amendBase = {};
        withdrawFilledMessage(FillReason::amend);
    }
}

void ChangesPaneViewModel::fillForm(FillReason reason, const QString &subject, const QString &description)
{
    setCommitSubject(subject);
    setCommitDescription(description);
    m_filledMessage = FilledMessage{reason, subject, description};
}

void ChangesPaneViewModel::withdrawFilledMessage(FillReason reason)
{
    if (!m_filledMessage || m_filledMessage->reason != reason)
        return;
    const FilledMessage filled = *std::exchange(m_filledMessage, std::nullopt);
    // Edited text is the user's own and stays.
    if (m_commitSubject != filled.subject || m_commitDescription != filled.description)
        return;
    setCommitSubject(QString());
    setCommitDescription(QString());
}

bool ChangesPaneViewModel::isCommitFormEmpty() const
{
    return m_commitSubject.trimmed().isEmpty() && m_commitDescription.trimmed().isEmpty();
}

std::pair<QString, QString> ChangesPaneViewModel::formTexts(const QString &message)
{
    QStringList kept;
    for (const QString &line : message.split(u'\n')) {
        if (!line.startsWith(u'#'))
            kept.append(line);
    }
    const QString text = kept.join(u'\n').trimmed();
    const qsizetype end = text.indexOf(u'\n');
    if (end < 0)
        return {text, QString()};
    return {text.left(end).trimmed(), text.mid(end + 1).trimmed()};
}

QCoro::Task<> ChangesPaneViewModel::takeAmendBase()
{
    QPointer self(this);
    const bool fill = isCommitFormEmpty();
    // A commit pressed before the reads answer waits for them; a model gone leaves it no answer.
    QPromise<std::optional<AmendBase>> base;
    base.start();
    const QFuture<std::optional<AmendBase>> read = base.future();
    m_amendBase = read;
    // Two reads, one after the other: a checkout between them gives a base that no HEAD matches,
    // which refuses the amend rather than rewriting another commit.
    QFuture<std::optional<QString>> branchRead = m_service->currentBranch(m_repo);
    QFuture<QList<CommitEntry>> lastRead = m_service->commitHistory(m_repo, 1);
    const ServiceAnswer<std::optional<QString>> branch = co_await answerOf(branchRead);
    const ServiceAnswer<QList<CommitEntry>> last = co_await answerOf(lastRead);
    if (branch.value && last.value)
        base.addResult(AmendBase{last.value->isEmpty() ? QString() : last.value->constFirst().hash, *branch.value});
    else
        base.addResult(std::nullopt);
    base.finish();
    // Typed into, or Amend unchecked or ticked anew, meanwhile: the user's form wins.
    if (!fill || !self || !last.value || last.value->isEmpty() || !m_isAmend || !isCommitFormEmpty())
        co_return;
    const CommitEntry &commit = last.value->constFirst();
    fillForm(FillReason::amend, commit.subject, commit.body.trimmed());
}

QCoro::Task<> ChangesPaneViewModel::fillFormFromPreparedMessage()
{
    QPointer self(this);
    const ServiceAnswer<std::optional<QString>> answer = co_await answerOf(m_service->preparedCommitMessage(m_repo));
    // Aborted meanwhile: the message is no longer asked for.
    if (!self || !answer.value || !*answer.value || !isCommitFormEmpty() || !m_preparedMessageOffered)
        co_return;
    const auto [subject, description] = formTexts(**answer.value);
    fillForm(FillReason::preparedMessage, subject, description);
}

void ChangesPaneViewModel::setCommitAndPush(bool push)
{
    if (m_isCommitAndPush == push)
        return;
    m_isCommitAndPush = push;
    Q_EMIT isCommitAndPushChanged(push);
}

void ChangesPaneViewModel::setCommitSubject(const QString &subject)
{
    if (m_commitSubject == subject)
        return;
    m_commitSubject = subject;
    Q_EMIT commitSubjectChanged(subject);
}

void ChangesPaneViewModel::setCommitDescription(const QString &description)
{
    if (m_commitDescription == description)
        return;
    m_commitDescription = description;
    Q_EMIT commitDescriptionChanged(description);
}

void ChangesPaneViewModel::setSelectedFiles(const QSet<FileChange> &files)
{
    if (m_selectedFiles == files)
        return;
    const QSet<FileChange> previous = std::exchange(m_selectedFiles, files);
    Q_EMIT selectedFilesChanged(previous, m_selectedFiles);
}

void ChangesPaneViewModel::setToastManager(ToastManager *manager) { m_toastManager = manager; }

std::optional<ConflictEntry> ChangesPaneViewModel::firstConflict()
{
    for (const FileChange &file : std::as_const(m_unstagedFiles)) {
        if (canMergeAsText(file))
            return conflictEntry(file);
    }
    return std::nullopt;
}

bool ChangesPaneViewModel::canMergeAsText(const FileChange &file) const
{
    // The editor saves to the shown path, which names no file (or another one) when git gave the
    // name in bytes that are not UTF-8.
    return std::holds_alternative<FileStatusKind::Unmerged>(file.status) && !file.hasUndecodableName
           && !m_conflictTextCheck->notText().contains(file.path) && !m_savedConflicts.contains(file.path);
}

bool ChangesPaneViewModel::isCheckingConflicts() const { return m_conflictTextCheck->isChecking(); }

bool ChangesPaneViewModel::hasUnmergedFiles() const
{
    return std::any_of(m_unstagedFiles.cbegin(), m_unstagedFiles.cend(), [this](const FileChange &file) {
        return std::holds_alternative<FileStatusKind::Unmerged>(file.status) && !m_savedConflicts.contains(file.path);
    });
}

QCoro::Task<> ChangesPaneViewModel::refreshConflictsNotText(quint64 generation)
{
    // A newer refresh checks the conflicts it found.
    if (generation != m_refreshStatusGeneration)
        co_return;
    QList<ConflictEntry> conflicts;
    for (const FileChange &file : std::as_const(m_unstagedFiles)) {
        if (std::optional<ConflictEntry> entry = conflictEntry(file))
            conflicts.append(*entry);
    }
    co_await m_conflictTextCheck->check(std::move(conflicts));
}

std::optional<ConflictEntry> ChangesPaneViewModel::conflictEntry(const FileChange &file)
{
    const auto *unmerged = std::get_if<FileStatusKind::Unmerged>(&file.status);
    // The editor saves to the shown path, which names no file (or another one) when git gave the
    // name in bytes that are not UTF-8.
    if (unmerged == nullptr || file.hasUndecodableName)
        return std::nullopt;
    ConflictEntry entry;
    entry.id = conflictID(file.path);
    entry.path = file.path;
    entry.conflictType = unmerged->type;
    entry.baseHash = file.baseHash;
    entry.oursHash = file.oursHash;
    entry.theirsHash = file.theirsHash;
    return entry;
}

void ChangesPaneViewModel::openMergeEditor(const FileChange &file)
{
    if (std::optional<ConflictEntry> entry = conflictEntry(file))
        Q_EMIT mergeEditorRequested(*entry);
}

void ChangesPaneViewModel::conflictSaved(const QString &path)
{
    // Until a status read begun after the save has ended, the lists still hold the file as
    // unmerged: offered again, it would open on the text just saved.
    m_savedConflicts.insert(path, m_refreshStatusGeneration);
    removeUnstagedWithPath(path);
}

QUuid ChangesPaneViewModel::conflictID(const QString &path)
{
    // Not announced: a view reads it while painting, and a notification from there would loop.
    auto it = m_conflictIDCache.find(path);
    if (it == m_conflictIDCache.end())
        it = m_conflictIDCache.insert(path, QUuid::createUuid());
    return it.value();
}

bool ChangesPaneViewModel::isSubjectEmpty() const { return m_commitSubject.trimmed().isEmpty(); }

QString ChangesPaneViewModel::commitButtonTitle() const
{
    if (m_isAmend)
        return m_isCommitAndPush ? localized(u"Amend and Push"_s) : localized(u"Amend Previous Commit"_s);
    return m_isCommitAndPush ? localized(u"Commit and Push"_s) : localized(u"Commit"_s);
}

void ChangesPaneViewModel::applyFilter()
{
    const std::optional<QString> search =
        m_isSearchActive && !m_searchText.isEmpty() ? std::optional(m_searchText) : std::nullopt;
    const bool sameSearch = search == m_appliedSearch;
    m_appliedSearch = search;
    // A list that did not change keeps its filtered list and tree: a refresh writes the staged
    // and the unstaged list one after the other, and often only one of them differs.
    const bool unstagedStale = !sameSearch || !m_unstagedFiles.isSharedWith(m_unstagedFilterSource);
    const bool stagedStale = !sameSearch || !m_stagedFiles.isSharedWith(m_stagedFilterSource);
    // Stale trees go first, so a view that reads one when a list is announced sees the new one.
    if (unstagedStale) {
        m_unstagedTree.reset();
        m_unstagedFilterSource = m_unstagedFiles;
        m_filteredUnstagedFiles = filteredAndOrdered(m_unstagedFiles, m_isSearchActive, m_searchText);
    }
    if (stagedStale) {
        m_stagedTree.reset();
        m_stagedFilterSource = m_stagedFiles;
        m_filteredStagedFiles = filteredAndOrdered(m_stagedFiles, m_isSearchActive, m_searchText);
    }
    Q_EMIT filteredUnstagedFilesChanged();
    Q_EMIT filteredStagedFilesChanged();
}

const QList<FileTreeNode> &ChangesPaneViewModel::unstagedTree() const
{
    if (!m_unstagedTree)
        m_unstagedTree = FileTreeNode::buildTree(m_filteredUnstagedFiles);
    return *m_unstagedTree;
}

const QList<FileTreeNode> &ChangesPaneViewModel::stagedTree() const
{
    if (!m_stagedTree)
        m_stagedTree = FileTreeNode::buildTree(m_filteredStagedFiles);
    return *m_stagedTree;
}

std::optional<qsizetype> ChangesPaneViewModel::firstIndexWithPath(const QList<FileChange> &files,
                                                                   const QString &path)
{
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i].path == path && files[i].pathBytes.isEmpty())
            return i;
    return std::nullopt;
}

std::optional<qsizetype> ChangesPaneViewModel::firstIndexOfFile(const QList<FileChange> &files,
                                                                 const FileChange &file)
{
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i].isSameFile(file))
            return i;
    return std::nullopt;
}

QList<FileChange> ChangesPaneViewModel::removeAllWithPath(QList<FileChange> files, const QString &path)
{
    files.removeIf([&](const FileChange &file) { return file.path == path && file.pathBytes.isEmpty(); });
    return files;
}

QCoro::Task<> ChangesPaneViewModel::refreshStatus()
{
    Log::staging().info("op=status.refresh");
    const quint64 generation = ++m_refreshStatusGeneration;
    QPointer self(this);
    QFuture<StatusResult> future = m_service->status(m_repo);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(future));
    // A newer refresh started meanwhile: its answer wins, and this one's failure is not news.
    if (!self || generation != m_refreshStatusGeneration)
        co_return;
    if (failure) {
        Log::staging().error("op=status.refresh reason=%{public}s", failure->logSafeDescription);
        co_return;
    }
    if (future.resultCount() == 0)
        co_return; // cancelled with its service
    const QList<FileChange> files = future.result().files;
    const SplitStatus split = splitStatus(files);
    // A save the status was read after is in it; one made while it was read may not be.
    m_savedConflicts.removeIf([&](const auto &saved) { return saved.value() < generation; });

    if (split.staged != m_stagedFiles)
        setStagedFiles(split.staged);
    if (split.unstaged != m_unstagedFiles)
        setUnstagedFiles(split.unstaged);

    QSet<QString> unmergedPaths;
    for (const FileChange &file : split.unstaged)
        if (std::holds_alternative<FileStatusKind::Unmerged>(file.status))
            unmergedPaths.insert(file.path);
    m_conflictIDCache.removeIf([&](const auto &entry) { return !unmergedPaths.contains(entry.key()); });

    if (!m_selectedFiles.isEmpty()) {
        // Unstaged entries are indexed last, so they win the one possible clash of ids: an
        // unstaged file named "staged:x" beside a staged "x".
        QHash<QString, const FileChange *> byId;
        byId.reserve(split.staged.size() + split.unstaged.size());
        for (const FileChange &file : split.staged)
            byId.insert(file.id, &file);
        for (const FileChange &file : split.unstaged)
            byId.insert(file.id, &file);
        QSet<FileChange> remapped;
        for (const FileChange &selected : std::as_const(m_selectedFiles))
            if (const FileChange *current = byId.value(selected.id))
                remapped.insert(*current);
        setSelectedFiles(remapped);
    }

    Log::staging().info("op=status.refreshed staged=%ld unstaged=%ld", qint64(split.staged.size()),
                        qint64(split.unstaged.size()));
    Q_EMIT statusRead(files);
    if (!self)
        co_return;
    co_await refreshStagedDiffStat(generation);
    if (!self)
        co_return;
    co_await refreshRepoState(generation);
    if (!self)
        co_return;
    co_await refreshConflictsNotText(generation);
}

void ChangesPaneViewModel::setStagedCounts(qint64 additions, qint64 deletions)
{
    m_stagedAdditions = additions;
    Q_EMIT stagedAdditionsChanged(additions);
    m_stagedDeletions = deletions;
    Q_EMIT stagedDeletionsChanged(deletions);
}

QCoro::Task<> ChangesPaneViewModel::refreshStagedDiffStat(quint64 generation)
{
    const auto zeroCounts = [this] {
        if (m_stagedAdditions != 0) {
            m_stagedAdditions = 0;
            Q_EMIT stagedAdditionsChanged(0);
        }
        if (m_stagedDeletions != 0) {
            m_stagedDeletions = 0;
            Q_EMIT stagedDeletionsChanged(0);
        }
    };
    // Nothing staged needs no git, whichever refresh asks.
    if (m_stagedFiles.isEmpty()) {
        zeroCounts();
        co_return;
    }
    QPointer self(this);
    // Counted by git: the patch of a large index would take seconds to print and read.
    QFuture<DiffLineStat> future = m_service->stagedLineStat(m_repo);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(future));
    if (!self || generation != m_refreshStatusGeneration)
        co_return;
    if (failure) {
        zeroCounts();
        co_return;
    }
    if (future.resultCount() == 0)
        co_return;
    const DiffLineStat stat = future.result();
    setStagedCounts(stat.additions, stat.deletions);
}

QCoro::Task<> ChangesPaneViewModel::refreshRepoState(quint64 generation)
{
    QPointer self(this);
    QFuture<RepoEntry> future = m_service->open(m_repo.path);
    const std::optional<OperationFailure> failure = co_await failureOf(QFuture<void>(future));
    if (!self || generation != m_refreshStatusGeneration)
        co_return;
    if (failure) {
        Log::staging().error("op=repoState.refresh reason=%{public}s", failure->logSafeDescription);
        co_return;
    }
    if (future.resultCount() == 0)
        co_return;
    const RepositoryState state = future.result().state;
    setRepoState(state);
    // A merge, cherry-pick or revert that stopped has its message ready in git: offered once.
    const bool prepared = state == RepositoryState::merging || state == RepositoryState::cherryPicking
                          || state == RepositoryState::reverting;
    if (!prepared) {
        m_preparedMessageOffered = false;
        // An abort, or a commit made elsewhere, ended it: git no longer asks for that message.
        withdrawFilledMessage(FillReason::preparedMessage);
    } else if (!m_preparedMessageOffered) {
        m_preparedMessageOffered = true;
        if (isCommitFormEmpty())
            fillFormFromPreparedMessage();
    }
}

void ChangesPaneViewModel::toggleSearch()
{
    setSearchActive(!m_isSearchActive);
    Log::ui().info("op=search.toggle active=%{bool}d", m_isSearchActive);
    sendUsageSignal(u"search.toggle"_s, {{u"active"_s, m_isSearchActive ? u"true"_s : u"false"_s}});
    if (!m_isSearchActive)
        setSearchText(QString());
}
