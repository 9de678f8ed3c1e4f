#include "ViewModels/DiffPaneModel.h"

#include "Models/CodeDiffContent.h"
#include "Models/DiffContext.h"
#include "Services/GitServiceProtocol.h"
#include "Services/LocalizationManager.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ConflictWording.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Enough context lines that git shows every line of the file.
constexpr int fullContextLines = 99999;

bool isUntracked(const FileChange &file)
{
    return std::holds_alternative<FileStatusKind::Untracked>(file.status);
}

// Which file it is: two files can show one path when a name is not UTF-8.
QString fileIdentity(const FileChange &file)
{
    return file.pathBytes.isEmpty() ? file.path : FileChange::undecodableId(file.pathBytes);
}

} // namespace

DiffPaneModel::DiffPaneModel(WorkspaceViewModel *workspace, DiffDetailViewModel *diffViewModel, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_diff(diffViewModel)
{
    if (const auto &file = m_workspace->selectedDiffFile())
        m_observedPath = fileIdentity(*file);
    connect(m_workspace, &WorkspaceViewModel::selectedDiffFileChanged, this, &DiffPaneModel::selectedFileChanged);
    const auto sourceChanged = [this] {
        Q_EMIT this->sourceChanged();
        scheduleReloadCheck();
    };
    connect(m_workspace, &WorkspaceViewModel::diffSourceCommitHashChanged, this, sourceChanged);
    connect(m_workspace, &WorkspaceViewModel::diffSourceIsStagedChanged, this, sourceChanged);
    // Not part of the key: the merge flag only ever changes together with the commit.
    connect(m_workspace, &WorkspaceViewModel::diffSourceIsMergeChanged, this, &DiffPaneModel::sourceChanged);
    connect(m_diff, &DiffDetailViewModel::repoChanged, this, &DiffPaneModel::scheduleReloadCheck);
    connect(m_workspace, &WorkspaceViewModel::diffReloadRequested, this, &DiffPaneModel::scheduleInPlaceReload);
}

DiffPaneModel::~DiffPaneModel() = default;

void DiffPaneModel::activate()
{
    if (m_active)
        return;
    m_active = true;
    checkReloadKey();
}

QString DiffPaneModel::reloadKey() const
{
    const auto &repo = m_diff->repo();
    const auto &file = m_workspace->selectedDiffFile();
    const auto &commit = m_workspace->diffSourceCommitHash();
    return QStringList{repo ? repo->path : QString(),
                       file ? fileIdentity(*file) : u"none"_s,
                       commit.value_or(u"unstaged"_s),
                       m_workspace->diffSourceIsStaged() ? u"staged"_s : u"unstaged"_s,
                       m_fullContext ? u"true"_s : u"false"_s,
                       QString::number(m_diffRetryToken)}
        .join(u'|');
}

void DiffPaneModel::scheduleReloadCheck()
{
    if (!m_active || m_reloadCheckPending)
        return;
    m_reloadCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadCheckPending = false;
        checkReloadKey();
    });
}

void DiffPaneModel::checkReloadKey()
{
    const QString key = reloadKey();
    if (m_loadedKey == key)
        return;
    m_loadedKey = key;
    runLoad();
}

void DiffPaneModel::scheduleInPlaceReload()
{
    if (!m_active || m_inPlaceReloadPending)
        return;
    // What a commit holds never changes under it.
    if (m_workspace->diffSourceCommitHash())
        return;
    m_inPlaceReloadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_inPlaceReloadPending = false;
        // A large file the user asked to see is not read again behind their back.
        if (m_workspace->diffSourceCommitHash() || m_forceLargeFile || m_readingUntracked)
            return;
        // A new file or source is a load of its own.
        if (m_loadedKey != reloadKey()) {
            checkReloadKey();
            return;
        }
        runLoad(LoadKind::inPlace);
    });
}

QCoro::Task<> DiffPaneModel::runLoad(LoadKind kind)
{
    QPointer self(this);
    const quint64 generation = m_loadGeneration + 1;
    co_await loadDiff(kind);
    // A newer load decides the mode for its own file.
    if (!self || generation != m_loadGeneration)
        co_return;
    // A file without a diff is shown whole, that file only: the next one opens in the user's mode.
    showMode(shouldForceFileMode() ? CodeDiffMode::file : m_chosenMode);
}

namespace {

// Equal apart from the identities every parse makes anew.
bool sameLines(const QList<DiffLine> &a, const QList<DiffLine> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DiffLine &x, const DiffLine &y) {
        return x.type == y.type && x.content == y.content && x.oldLineNumber == y.oldLineNumber
            && x.newLineNumber == y.newLineNumber;
    });
}

bool sameHunks(const QList<DiffHunk> &a, const QList<DiffHunk> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DiffHunk &x, const DiffHunk &y) {
        return x.oldStart == y.oldStart && x.oldCount == y.oldCount && x.newStart == y.newStart
            && x.newCount == y.newCount && x.sectionHeader == y.sectionHeader && sameLines(x.lines, y.lines);
    });
}

bool sameDiff(const std::optional<DiffResult> &a, const std::optional<DiffResult> &b)
{
    if (!a || !b)
        return !a && !b;
    return std::equal(a->files.begin(), a->files.end(), b->files.begin(), b->files.end(),
                      [](const FileDiff &x, const FileDiff &y) {
                          return x.oldPath == y.oldPath && x.newPath == y.newPath && x.status == y.status
                              && x.isBinary == y.isBinary && x.additions == y.additions
                              && x.deletions == y.deletions && sameHunks(x.hunks, y.hunks);
                      });
}

} // namespace

void DiffPaneModel::applyResults(LoadResults results, LoadKind kind)
{
    if (kind == LoadKind::inPlace) {
        // A background read that fails keeps what is shown; the next change reads again.
        if (results.error)
            return;
        // Unchanged: the view keeps its rows, its place and its selection.
        if (sameDiff(results.diff, m_cachedDiff) && results.untracked == m_untrackedContent
            && results.inspection == m_fileInspection && !m_diffLoadError)
            return;
        // Git's answer with new identities: the hunk actions act on what git has now.
    }
    m_cachedDiff = std::move(results.diff);
    m_diffLoadError = std::move(results.error);
    m_untrackedContent = std::move(results.untracked);
    m_fileInspection = std::move(results.inspection);
    Q_EMIT loadResultChanged();
}

QCoro::Task<> DiffPaneModel::loadDiff() { return loadDiff(LoadKind::fresh); }

QCoro::Task<> DiffPaneModel::loadDiff(LoadKind kind)
{
    const quint64 generation = ++m_loadGeneration;
    QPointer self(this);
    // A newer load started while this one waited: its results are the ones that count, even
    // when this one's call answers last.
    const auto superseded = [&self, generation] { return !self || generation != self->m_loadGeneration; };
    const bool fresh = kind == LoadKind::fresh;

    if (fresh) {
        m_cachedDiff.reset();
        m_loadedCommit = m_workspace->diffSourceCommitHash();
        m_loadedFromIndex = !m_loadedCommit && m_workspace->diffSourceIsStaged();
        m_diffLoadError.reset();
        m_untrackedContent.reset();
        m_fileInspection.reset();
        m_readingUntracked = false;
        setForceLargeFile(false);
        Q_EMIT loadResultChanged();
    }

    const std::optional<FileChange> file = m_workspace->selectedDiffFile();
    const std::optional<RepoEntry> repo = m_diff->repo();
    if (!file || !repo)
        co_return;
    // Its shown path names no file on disk (or another one): the pane says why instead of
    // reading whatever that path holds, or showing the diff of the look-alike.
    if (file->hasUndecodableName) {
        m_diffLoadError = ChangesPaneViewModel::undecodableNameText(*file);
        Q_EMIT loadResultChanged();
        co_return;
    }
    const std::shared_ptr<GitServiceProtocol> service = m_diff->service();
    const std::optional<QString> commit = m_workspace->diffSourceCommitHash();
    const bool isMerge = m_workspace->diffSourceIsMerge();
    const bool isStaged = m_workspace->diffSourceIsStaged();
    const std::optional<int> contextLines = m_fullContext ? std::optional<int>(fullContextLines) : std::nullopt;
    LoadResults results;

    // The working tree's file says nothing about a commit's version of it.
    if (!commit) {
        QFuture<FileInspection> inspecting = service->inspectFile(*repo, file->path);
        // Awaited as a void future: a call cancelled without an answer then ends without one.
        QFuture<void> inspected(inspecting);
        try {
            co_await inspected;
            if (inspecting.resultCount() > 0)
                results.inspection = inspecting.result();
        } catch (...) {
            // Without an inspection the file is taken as text.
        }
        if (superseded())
            co_return;
        if (fresh) {
            m_fileInspection = results.inspection;
            Q_EMIT loadResultChanged();
        }
    }

    if (isUntracked(*file)) {
        co_await loadUntracked(std::move(results), kind, generation, *repo, file->path);
        co_return;
    }

    QFuture<DiffResult> loading;
    if (commit && isMerge)
        loading = service->diff(*repo, DiffContext::commit(*commit, 0), contextLines);
    else if (commit)
        loading = service->commitDiff(*repo, *commit, contextLines);
    else {
        // This file's diff only, whatever else is staged or changed. Both names of a rename, so
        // that git still pairs them (a file added with intent to add can be renamed unstaged).
        QStringList paths{file->path};
        if (const std::optional<QString> other = otherName(*file))
            paths.append(*other);
        loading = service->diff(*repo, isStaged ? DiffContext::staged(paths) : DiffContext::unstaged(paths),
                                contextLines);
    }

    std::optional<DiffResult> result;
    std::optional<QString> failure;
    QFuture<void> loaded(loading);
    try {
        co_await loaded;
        if (loading.resultCount() > 0)
            result = loading.result();
    } catch (const std::exception &error) {
        // In a partial clone git may fetch a missing blob: a token in its URL is not shown.
        failure = toastErrorText(error);
    }
    if (superseded())
        co_return;
    std::optional<DiffResult> shown;
    if (result) {
        shown.emplace();
        shown->id = result->id;
        for (FileDiff &candidate : result->files) {
            // A name that was not UTF-8 may show like this file's: that is another file.
            if (candidate.hasUndecodableName)
                continue;
            if (candidate.newPath == file->path || candidate.oldPath == file->path)
                shown->files.append(std::move(candidate));
        }
        // The entry's own diff is the one shown; another that names the path (a copy of it, or a
        // rename git paired otherwise than the list did) only when there is none.
        std::stable_partition(shown->files.begin(), shown->files.end(),
                              [&file](const FileDiff &candidate) { return file->isOwnDiff(candidate); });
    }
    // A commit's text file is judged by its blob's size before anything shows it, so that a
    // huge one is never read whole.
    if (commit && shown && !shown->files.isEmpty() && !shown->files.first().isBinary) {
        QFuture<FileInspection> inspecting =
            service->inspectBlob(*repo, CodeDiffRouting::blobObject(*commit, shown->files.first()));
        QFuture<void> inspected(inspecting);
        try {
            co_await inspected;
            if (inspecting.resultCount() > 0 && inspecting.result().policy == FileOpenPolicy::largeText)
                results.inspection = inspecting.result();
        } catch (...) {
            // Without its size the file is shown as any other.
        }
        if (superseded())
            co_return;
    }
    if (failure)
        results.error = std::move(failure);
    else
        results.diff = std::move(shown);
    applyResults(std::move(results), kind);
}

bool DiffPaneModel::shouldForceFileMode() const
{
    if (m_fileInspection) {
        const FileOpenPolicy policy = m_fileInspection->policy;
        return policy == FileOpenPolicy::image || policy == FileOpenPolicy::unsupported ||
               policy == FileOpenPolicy::directory;
    }
    const FileDiff *file = shownFile();
    return file && file->isBinary;
}

bool DiffPaneModel::isUntrackedDirectory() const
{
    const auto &file = m_workspace->selectedDiffFile();
    return m_fileInspection && m_fileInspection->policy == FileOpenPolicy::directory && file && isUntracked(*file);
}

std::optional<QString> DiffPaneModel::conflictNote() const
{
    const std::optional<FileChange> &file = m_workspace->selectedDiffFile();
    if (!file || !m_cachedDiff || m_loadedCommit)
        return std::nullopt;
    const auto *unmerged = std::get_if<FileStatusKind::Unmerged>(&file->status);
    if (!unmerged)
        return std::nullopt;
    // git prints no diff for a side that deleted the file ("* Unmerged path"), and no lines for
    // a binary file.
    const FileDiff *shown = shownFile();
    if (shown && !shown->isBinary && !shown->hunks.isEmpty())
        return std::nullopt;
    return conflictDescription(unmerged->type, shown && shown->isBinary);
}

QString DiffPaneModel::conflictDescription(ConflictType type, bool isBinary)
{
    switch (type) {
    case ConflictType::deletedByThem:
        return localized(u"Changed on our side, deleted on theirs. Accept Ours keeps our version; Accept Theirs "
                         u"deletes the file."_s);
    case ConflictType::deletedByUs:
        return localized(u"Deleted on our side, changed on theirs. Accept Ours deletes the file; Accept Theirs "
                         u"keeps their version."_s);
    // Who has the file is said in the merge editor's words.
    case ConflictType::addedByUs:
        return localizedFormat(u"%@. Accept Ours keeps it; Accept Theirs deletes it."_s,
                               {*ConflictWording::soleHolder(type)});
    case ConflictType::addedByThem:
        return localizedFormat(u"%@. Accept Ours deletes it; Accept Theirs keeps it."_s,
                               {*ConflictWording::soleHolder(type)});
    case ConflictType::bothDeleted:
        return localized(u"Deleted on both sides. Accept Ours or Accept Theirs deletes the file."_s);
    case ConflictType::bothAdded:
    case ConflictType::bothModified:
        break;
    }
    if (isBinary)
        return localized(u"Both sides changed this binary file. Accept Ours or Accept Theirs keeps that side's "
                         u"version."_s);
    return localized(u"Both sides changed this file. Accept Ours or Accept Theirs, or resolve it in the merge "
                     u"editor."_s);
}

DiffPaneModel::Content DiffPaneModel::content() const
{
    if (isUntrackedDirectory())
        return Content::untrackedFolder;
    if (m_untrackedContent)
        return m_renderMarkdown ? Content::untrackedMarkdown : Content::untrackedFile;
    if (m_readingUntracked)
        return Content::loading;
    if (!m_diffLoadError && conflictNote())
        return Content::conflict;
    if (shownFile())
        return Content::diff;
    if (m_diffLoadError)
        return Content::error;
    if (m_cachedDiff)
        return Content::noChanges;
    return Content::loading;
}

const FileDiff *DiffPaneModel::shownFile() const
{
    if (!m_cachedDiff || m_cachedDiff->files.isEmpty())
        return nullptr;
    return &m_cachedDiff->files.first();
}

std::function<QFuture<QByteArray>(const QString &)> DiffPaneModel::blobReader() const
{
    const std::optional<RepoEntry> &repo = m_diff->repo();
    if (!repo)
        return {};
    return [service = m_diff->service(), repo = *repo](const QString &object) {
        return service->readBlobData(repo, object);
    };
}

QStringList DiffPaneModel::directoryEntries() const
{
    if (!m_fileInspection || !m_fileInspection->metadata.directoryEntries)
        return {};
    return *m_fileInspection->metadata.directoryEntries;
}

void DiffPaneModel::setCodeDiffMode(CodeDiffMode mode)
{
    m_chosenMode = mode;
    showMode(mode);
}

void DiffPaneModel::showMode(CodeDiffMode mode)
{
    if (m_codeDiffMode == mode)
        return;
    m_codeDiffMode = mode;
    Q_EMIT codeDiffModeChanged();
    if (mode != CodeDiffMode::file)
        setRenderMarkdown(false);
}

void DiffPaneModel::setFullContext(bool fullContext)
{
    if (m_fullContext == fullContext)
        return;
    m_fullContext = fullContext;
    Q_EMIT fullContextChanged();
    scheduleReloadCheck();
}

void DiffPaneModel::showRenderedMarkdown()
{
    setCodeDiffMode(CodeDiffMode::file);
    setRenderMarkdown(true);
}

void DiffPaneModel::retry()
{
    ++m_diffRetryToken;
    scheduleReloadCheck();
}

void DiffPaneModel::setRenderMarkdown(bool render)
{
    if (m_renderMarkdown == render)
        return;
    m_renderMarkdown = render;
    Q_EMIT renderMarkdownChanged();
}

void DiffPaneModel::setForceLargeFile(bool force)
{
    if (m_forceLargeFile == force)
        return;
    m_forceLargeFile = force;
    Q_EMIT forceLargeFileChanged();
}

void DiffPaneModel::selectedFileChanged()
{
    const auto &file = m_workspace->selectedDiffFile();
    std::optional<QString> path;
    if (file)
        path = fileIdentity(*file);
    if (path != m_observedPath) {
        m_observedPath = path;
        setRenderMarkdown(false);
    }
    Q_EMIT sourceChanged();
    scheduleReloadCheck();
}

bool DiffPaneModel::isMarkdownFile(const FileChange &file)
{
    const QString path = file.path.isEmpty() ? file.originalPath.value_or(QString()) : file.path;
    return path.toLower().endsWith(u".md"_s);
}

std::optional<TrackedStatus> DiffPaneModel::headerStatus(const FileChange &file)
{
    if (file.displayStatus)
        return file.displayStatus;
    if (const auto *tracked = std::get_if<FileStatusKind::Tracked>(&file.status))
        return tracked->index;
    return std::nullopt;
}
