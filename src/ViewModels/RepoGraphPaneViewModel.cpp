#include "ViewModels/RepoGraphPaneViewModel.h"

#include "Models/CommitGraphLayout.h"
#include "Models/DiffContext.h"
#include "Models/DiffResult.h"
#include "Models/StatusResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/RelativeDateFormatter.h"
#include "Services/Scheduler.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ToastManager.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The value of a finished service call; its error is rethrown. A call cancelled without a value
// (its service went away) has none, and reading it would crash.
template <class T>
std::optional<T> finishedValue(QFuture<T> future)
{
    future.waitForFinished();
    if (future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

struct RefWalkLimits
{
    int steps;
    double floor;
};

RefWalkLimits refWalkLimits(GraphRefType type, qsizetype rowCount)
{
    // A tag marks a release: its pill stays faintly visible far down the history; a branch tip
    // fades out within ten rows.
    if (type == GraphRefType::tag)
        return {int(std::min<qsizetype>(rowCount, 200)), 0.05};
    return {10, 0.0};
}

} // namespace

RepoGraphPaneViewModel::RepoGraphPaneViewModel(std::shared_ptr<GitServiceProtocol> service,
                                               Scheduler &scheduler, Clock clock, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_scheduler(scheduler)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_dates(RelativeDateFormatter::shared())
{
}

RepoGraphPaneViewModel::~RepoGraphPaneViewModel() = default;

void RepoGraphPaneViewModel::load(const RepoEntry &repo)
{
    m_repo = repo;
    Q_EMIT repoChanged();
    m_fileChangesCache.clear();
    // A load still running is abandoned: its answer meets a newer generation and is dropped.
    const quint64 generation = ++m_loadGeneration;
    Log::graph().info("op=graph.load");
    runLoad(repo, generation);
}

QCoro::Task<> RepoGraphPaneViewModel::runLoad(RepoEntry repo, quint64 generation)
{
    QPointer self(this);
    QFuture<QList<GraphCommit>> request = m_service->commitGraph(repo, graphLimit);
    std::optional<QList<GraphCommit>> loaded;
    QString failure;
    try {
        QFuture<void> done(request);
        co_await done;
        loaded = finishedValue(request);
    } catch (const std::exception &error) {
        failure = logSafeDescription(error);
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (loaded)
        applyLoaded(std::move(*loaded));
    else if (!failure.isNull())
        applyLoadFailure(failure);
}

void RepoGraphPaneViewModel::applyLoaded(QList<GraphCommit> graphCommits)
{
    m_cachedGraphCommits = std::move(graphCommits);
    m_rowTexts.clear();
    rebuildRows(m_cachedGraphCommits);
    rebuildSearchTexts();
    Log::graph().info("op=graph.loaded count=%ld", qint64(m_commits.size()));
    setUserDrivenSelection(false);

    const auto kept = m_selectedHash ? m_commitsByHash.constFind(*m_selectedHash) : m_commitsByHash.cend();
    if (kept != m_commitsByHash.cend()) {
        setSelectedCommit(*kept);
    } else {
        const auto head = std::find_if(m_cachedGraphCommits.cbegin(), m_cachedGraphCommits.cend(),
                                       [](const GraphCommit &commit) { return commit.isHead; });
        // A selected commit that is gone (rebased, reset, its branch deleted) is never kept: its
        // panes would go on showing what no longer exists.
        if (head != m_cachedGraphCommits.cend())
            setSelectedHash(head->hash);
        else
            setSelectedHash(std::nullopt);
    }

    // Refreshes come with every change in the working tree, also while the user types a query:
    // the search stays open and takes in the fresh commits, without moving the selection.
    if (m_isSearchVisible && !m_searchQuery.isEmpty()) {
        setMatchingHashes(m_matchingHashes | localMatches(m_searchQuery, m_searchScope));
        orderMatches();
    }
}

void RepoGraphPaneViewModel::applyLoadFailure(const QString &reason)
{
    Log::graph().error("op=graph.load reason=%{public}s", reason);
    m_cachedGraphCommits.clear();
    m_rowTexts.clear();
    m_searchTexts.clear();
    m_commitsByHash.clear();
    m_commits.clear();
    // No row refers to the ref maps any more; they go with the rows.
    m_refsByRow.clear();
    m_refOpacitiesByRow.clear();
    Q_EMIT rowsChanged();
    setSelectedHash(std::nullopt);
    setSelectedNodeFileChanges(std::nullopt);
    setLoadingFileChanges(false);
}

const CommitInfo &RepoGraphPaneViewModel::rowTexts(const GraphCommit &commit, const QDateTime &now)
{
    auto found = m_rowTexts.find(commit.hash);
    if (found == m_rowTexts.end()) {
        CommitInfo info;
        info.message = commit.subject;
        info.author = commit.authors.isEmpty() ? QString() : commit.authors.first().name;
        info.date = m_dates.text(commit.date, now);
        found = m_rowTexts.insert(commit.hash, std::move(info));
    }
    return *found;
}

QString RepoGraphPaneViewModel::wipDateText() const
{
    // U+270E LOWER RIGHT PENCIL, then the counts.
    const QString pencil = u"\u270E "_s;
    if (m_wipUnstagedCount >= 1 && m_wipStagedCount >= 1)
        return pencil + QString::number(m_wipUnstagedCount) + u" / "_s + QString::number(m_wipStagedCount);
    return pencil + QString::number(m_wipUnstagedCount + m_wipStagedCount);
}

void RepoGraphPaneViewModel::rebuildRows(const QList<GraphCommit> &graphCommits)
{
    const QDateTime now = m_clock();

    std::optional<GraphCommit> wip;
    if (m_wipUnstagedCount + m_wipStagedCount > 0) {
        const auto head = std::find_if(graphCommits.cbegin(), graphCommits.cend(),
                                       [](const GraphCommit &commit) { return commit.isHead; });
        if (head != graphCommits.cend()) {
            GraphCommit row;
            row.hash = wipHash;
            row.parentHashes = {head->hash};
            row.subject = u"// WIP"_s;
            row.date = now;
            wip = std::move(row);
        }
    }
    const qsizetype count = graphCommits.size() + (wip ? 1 : 0);
    // The list in row order, without copying the commits.
    auto commitAt = [&](qsizetype i) -> const GraphCommit & {
        if (wip)
            return i == 0 ? *wip : graphCommits.at(i - 1);
        return graphCommits.at(i);
    };

    QHash<QString, GraphCommit> byHash;
    byHash.reserve(count);
    std::vector<DAGNode> nodes;
    nodes.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const GraphCommit &commit = commitAt(i);
        byHash.insert(commit.hash, commit);
        nodes.push_back(DAGNode{commit.hash, commit.parentHashes});
        if (!wip || i > 0)
            rowTexts(commit, now);
    }
    if (wip)
        m_rowTexts.insert(wipHash, CommitInfo{wip->subject, QString(), wipDateText()});

    QList<CommitRow> rows = layoutCommitGraph(nodes, m_rowTexts);

    QHash<QString, int> rowOfHash;
    rowOfHash.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        rowOfHash.insert(rows.at(row).hash, row);

    RefsByRow refs;
    RefOpacitiesByRow opacities;
    for (qsizetype i = 0; i < count; ++i) {
        const GraphCommit &commit = commitAt(i);
        for (const GraphRef &ref : commit.refs) {
            const RefWalkLimits limits = refWalkLimits(ref.type, rows.size());
            const QString key = ref.id();
            const GraphCommit *at = &commit;
            for (int step = 0; step < limits.steps; ++step) {
                const auto row = rowOfHash.constFind(at->hash);
                if (row == rowOfHash.cend())
                    break;
                refs[*row].append(ref);
                opacities[*row].insert(key, std::max(limits.floor, 1.0 + step * -0.1));
                // Only the first parent: the pill follows the branch's own line.
                if (at->parentHashes.isEmpty())
                    break;
                const auto parent = byHash.constFind(at->parentHashes.first());
                if (parent == byHash.cend())
                    break;
                at = &*parent;
            }
        }
    }

    m_commitsByHash = std::move(byHash);
    m_commits = std::move(rows);
    m_refsByRow = std::move(refs);
    m_refOpacitiesByRow = std::move(opacities);
    Q_EMIT rowsChanged();
}

void RepoGraphPaneViewModel::setWIPCounts(int unstaged, int staged)
{
    if (unstaged == m_wipUnstagedCount && staged == m_wipStagedCount)
        return;
    m_wipUnstagedCount = unstaged;
    m_wipStagedCount = staged;
    Q_EMIT wipCountsChanged();
    rebuildRows(m_cachedGraphCommits);
}

void RepoGraphPaneViewModel::presetWIPCounts(int unstaged, int staged)
{
    if (unstaged == m_wipUnstagedCount && staged == m_wipStagedCount)
        return;
    m_wipUnstagedCount = unstaged;
    m_wipStagedCount = staged;
    Q_EMIT wipCountsChanged();
}

void RepoGraphPaneViewModel::setSelectedHash(const std::optional<QString> &hash)
{
    if (hash == m_selectedHash)
        return;
    m_selectedHash = hash;
    std::optional<GraphCommit> commit;
    if (hash) {
        const auto found = m_commitsByHash.constFind(*hash);
        if (found != m_commitsByHash.cend())
            commit = *found;
    }
    Q_EMIT selectedHashChanged(m_selectedHash);
    setSelectedCommit(std::move(commit));
    setSelectedNodeFileChanges(std::nullopt);
}

void RepoGraphPaneViewModel::setSelectedCommit(std::optional<GraphCommit> commit)
{
    m_selectedCommit = std::move(commit);
    Q_EMIT selectedCommitChanged();
}

void RepoGraphPaneViewModel::setUserDrivenSelection(bool userDriven)
{
    if (userDriven == m_isUserDrivenSelection)
        return;
    m_isUserDrivenSelection = userDriven;
    Q_EMIT isUserDrivenSelectionChanged(userDriven);
}

void RepoGraphPaneViewModel::setSelectedNodeFileChanges(std::optional<QList<FileChange>> files)
{
    if (files == m_selectedNodeFileChanges)
        return;
    m_selectedNodeFileChanges = std::move(files);
    Q_EMIT selectedNodeFileChangesChanged();
}

void RepoGraphPaneViewModel::setLoadingFileChanges(bool loading)
{
    if (loading == m_isLoadingFileChanges)
        return;
    m_isLoadingFileChanges = loading;
    Q_EMIT isLoadingFileChangesChanged(loading);
}

void RepoGraphPaneViewModel::selectCommit(const QString &hash)
{
    Log::graph().info("op=commit.select");
    sendUsageSignal(u"commit.select"_s);
    setUserDrivenSelection(true);
    setSelectedHash(hash);
}

QCoro::Task<> RepoGraphPaneViewModel::loadFileChanges(std::stop_token stop)
{
    if (!m_selectedCommit || !m_repo) {
        setSelectedNodeFileChanges(std::nullopt);
        co_return;
    }
    const QString hash = m_selectedCommit->hash;
    // The working-changes row stands for no commit: its placeholder hash never reaches git, where
    // it would fail or name a branch of that name.
    if (isWorkingChangesHash(hash)) {
        setSelectedNodeFileChanges(std::nullopt);
        co_return;
    }
    const auto cached = m_fileChangesCache.constFind(hash);
    if (cached != m_fileChangesCache.cend()) {
        setSelectedNodeFileChanges(*cached);
        co_return;
    }
    const RepoEntry repo = *m_repo;
    const bool isMerge = m_selectedCommit->parentHashes.size() >= 2;
    QPointer self(this);

    // The selection must rest a moment first: stepping through rows with the arrow keys sends no
    // request for the rows passed over.
    QFuture<void> wait = m_scheduler.delay(fileChangesDelayMs);
    {
        std::stop_callback endWait(stop, [wait]() mutable { wait.cancel(); });
        co_await wait;
    }
    if (!self || stop.stop_requested() || !m_selectedCommit || m_selectedCommit->hash != hash)
        co_return;

    Log::graph().info("op=fileChanges.load");
    const quint64 request = ++m_fileChangesRequest;
    const quint64 generation = m_loadGeneration;
    setLoadingFileChanges(true);
    setSelectedNodeFileChanges(std::nullopt);

    std::optional<QList<FileChange>> files;
    QString failure;
    try {
        if (isMerge) {
            // A merge against its first parent: what the merge brought into the branch.
            QFuture<DiffResult> diff = m_service->diff(repo, DiffContext::commit(hash, 0));
            QFuture<void> done(diff);
            co_await done;
            if (std::optional<DiffResult> result = finishedValue(diff)) {
                QList<FileChange> changes;
                changes.reserve(result->files.size());
                for (const FileDiff &file : std::as_const(result->files))
                    changes.append(FileChange::fromDiff(file));
                files = std::move(changes);
            }
        } else {
            QFuture<QList<FileChange>> changes = m_service->commitFileChanges(repo, hash);
            QFuture<void> done(changes);
            co_await done;
            files = finishedValue(changes);
        }
    } catch (const std::exception &error) {
        failure = logSafeDescription(error);
    }
    if (!self)
        co_return;
    const bool stillSelected = m_selectedCommit && m_selectedCommit->hash == hash;
    if (files) {
        // The cache holds only lists fetched since the last load began.
        if (generation == m_loadGeneration)
            m_fileChangesCache.insert(hash, *files);
        Log::graph().info("op=fileChanges.loaded count=%ld", qint64(files->size()));
        if (stillSelected)
            setSelectedNodeFileChanges(std::move(files));
    } else if (!failure.isNull()) {
        Log::graph().error("op=fileChanges.load reason=%{public}s", failure);
        // An empty list, not none: the pane stops waiting.
        if (stillSelected)
            setSelectedNodeFileChanges(QList<FileChange>());
    }
    if (request == m_fileChangesRequest)
        setLoadingFileChanges(false);
}

// --- Commit search

void RepoGraphPaneViewModel::rebuildSearchTexts()
{
    m_searchTexts.clear();
    m_searchTexts.reserve(size_t(m_cachedGraphCommits.size()));
    for (const GraphCommit &commit : std::as_const(m_cachedGraphCommits)) {
        SearchTexts texts;
        texts.hash = commit.hash;
        texts.abbreviatedHash = commit.abbreviatedHash;
        texts.subject = commit.subject.toLower();
        for (const CommitAuthor &author : commit.authors) {
            texts.authors.append(author.name.toLower());
            if (author.email)
                texts.authors.append(author.email->toLower());
        }
        for (const GraphRef &ref : commit.refs)
            texts.refs.append(ref.name.toLower());
        m_searchTexts.push_back(std::move(texts));
    }
}

QSet<QString> RepoGraphPaneViewModel::localMatches(const QString &query, CommitSearchType scope) const
{
    const QString q = query.toLower();
    auto anyContains = [&q](const QStringList &texts) {
        return std::any_of(texts.cbegin(), texts.cend(), [&q](const QString &text) { return text.contains(q); });
    };
    auto hashStarts = [&q](const SearchTexts &texts) {
        return texts.hash.startsWith(q) || texts.abbreviatedHash.startsWith(q);
    };
    QSet<QString> matches;
    if (scope == CommitSearchType::diff || scope == CommitSearchType::filePath)
        return matches;
    for (const SearchTexts &texts : m_searchTexts) {
        bool match = false;
        switch (scope) {
        case CommitSearchType::all:
            match = texts.subject.contains(q) || anyContains(texts.authors) || anyContains(texts.refs)
                    || hashStarts(texts);
            break;
        case CommitSearchType::message:
            match = texts.subject.contains(q);
            break;
        case CommitSearchType::author:
            match = anyContains(texts.authors);
            break;
        case CommitSearchType::ref:
            match = anyContains(texts.refs);
            break;
        case CommitSearchType::hash:
            match = hashStarts(texts);
            break;
        case CommitSearchType::diff:
        case CommitSearchType::filePath:
            break;
        }
        if (match)
            matches.insert(texts.hash);
    }
    return matches;
}

void RepoGraphPaneViewModel::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged(query);
    performSearch();
}

void RepoGraphPaneViewModel::setSearchScope(CommitSearchType scope)
{
    if (scope == m_searchScope)
        return;
    m_searchScope = scope;
    Q_EMIT searchScopeChanged(scope);
    performSearch();
}

void RepoGraphPaneViewModel::setMatchingHashes(QSet<QString> hashes)
{
    m_matchingHashes = std::move(hashes);
    Q_EMIT matchingHashesChanged();
}

void RepoGraphPaneViewModel::setCurrentMatchIndex(int index)
{
    if (index == m_currentMatchIndex)
        return;
    m_currentMatchIndex = index;
    Q_EMIT currentMatchIndexChanged(index);
}

void RepoGraphPaneViewModel::setSearching(bool searching, quint64 generation)
{
    if (searching)
        m_searchingGeneration = generation;
    else if (generation < m_searchingGeneration)
        return; // a newer search is asking git now
    if (searching == m_isSearching)
        return;
    m_isSearching = searching;
    Q_EMIT isSearchingChanged(searching);
}

void RepoGraphPaneViewModel::abandonSearch()
{
    ++m_searchGeneration;
    m_searchWait.cancel();
}

void RepoGraphPaneViewModel::performSearch()
{
    if (m_isClearing)
        return;
    abandonSearch();
    // A hash is found among the loaded commits or not at all; other scopes ask git as well.
    m_searchPending = !m_searchQuery.isEmpty() && m_searchScope != CommitSearchType::hash;
    if (m_searchQuery.isEmpty()) {
        setMatchingHashes({});
        orderMatches();
        setCurrentMatchIndex(0);
        return;
    }
    QSet<QString> local = localMatches(m_searchQuery, m_searchScope);
    setMatchingHashes(local);
    orderMatches();
    if (!m_matchingHashesOrdered.isEmpty()) {
        setCurrentMatchIndex(0);
        setUserDrivenSelection(true);
        m_searchSelectedHash = m_matchingHashesOrdered.first();
        setSelectedHash(m_searchSelectedHash);
    } else if (m_searchSelectedHash && m_selectedHash == m_searchSelectedHash) {
        // The match of a shorter query is no match of this one.
        m_searchSelectedHash.reset();
        setSelectedHash(std::nullopt);
    }
    if (!m_searchPending)
        return;
    runSearch(m_searchQuery, m_searchScope, std::move(local), m_searchGeneration);
}

QCoro::Task<> RepoGraphPaneViewModel::runSearch(QString query, CommitSearchType scope, QSet<QString> local,
                                                quint64 generation)
{
    QPointer self(this);
    // Typing quickly sends only the last query.
    QFuture<void> wait = m_scheduler.delay(searchDelayMs);
    m_searchWait = wait;
    co_await wait;
    if (!self || generation != m_searchGeneration)
        co_return;
    if (!m_repo) {
        setSearchPending(false);
        co_return;
    }
    setSearching(true, generation);
    QFuture<QList<CommitEntry>> request = m_service->searchCommits(*m_repo, query, scope, searchLimit);
    std::optional<QList<CommitEntry>> found;
    QString failure;
    try {
        QFuture<void> done(request);
        co_await done;
        found = finishedValue(request);
    } catch (const std::exception &error) {
        failure = logSafeDescription(error);
    }
    if (!self)
        co_return;
    if (generation == m_searchGeneration) {
        if (found) {
            for (const CommitEntry &entry : std::as_const(*found))
                local.insert(entry.hash);
            setMatchingHashes(std::move(local));
            orderMatches();
        } else if (!failure.isNull()) {
            Log::ui().error("op=search.commits reason=%{public}s", failure);
        }
        setSearchPending(false);
    }
    setSearching(false, generation);
}

void RepoGraphPaneViewModel::orderMatches()
{
    QStringList ordered;
    if (!m_matchingHashes.isEmpty()) {
        for (const CommitRow &row : std::as_const(m_commits)) {
            if (m_matchingHashes.contains(row.hash))
                ordered.append(row.hash);
        }
    }
    if (ordered != m_matchingHashesOrdered) {
        m_matchingHashesOrdered = std::move(ordered);
        Q_EMIT matchingHashesOrderedChanged();
    }
    if (m_currentMatchIndex >= m_matchingHashesOrdered.size())
        setCurrentMatchIndex(0);
    updateSearchFoundNothing();
}

void RepoGraphPaneViewModel::setSearchPending(bool pending)
{
    m_searchPending = pending;
    updateSearchFoundNothing();
}

void RepoGraphPaneViewModel::updateSearchFoundNothing()
{
    const bool nothing = !m_searchQuery.isEmpty() && !m_searchPending && m_matchingHashesOrdered.isEmpty();
    if (nothing == m_searchFoundNothing)
        return;
    m_searchFoundNothing = nothing;
    Q_EMIT searchFoundNothingChanged(nothing);
}

void RepoGraphPaneViewModel::stepMatch(int step)
{
    const int count = int(m_matchingHashesOrdered.size());
    if (count == 0)
        return;
    setCurrentMatchIndex((m_currentMatchIndex + step + count) % count);
    setUserDrivenSelection(true);
    m_searchSelectedHash = m_matchingHashesOrdered.at(m_currentMatchIndex);
    setSelectedHash(m_searchSelectedHash);
}

void RepoGraphPaneViewModel::nextMatch() { stepMatch(1); }

void RepoGraphPaneViewModel::previousMatch() { stepMatch(-1); }

void RepoGraphPaneViewModel::clearSearch()
{
    abandonSearch();
    setMatchingHashes({});
    if (!m_matchingHashesOrdered.isEmpty()) {
        m_matchingHashesOrdered.clear();
        Q_EMIT matchingHashesOrderedChanged();
    }
    setCurrentMatchIndex(0);
    setSearching(false, m_searchGeneration);
    m_searchSelectedHash.reset();
    m_isClearing = true;
    setSearchQuery(QString());
    setSearchScope(CommitSearchType::all);
    m_isClearing = false;
    setSearchPending(false);
}

void RepoGraphPaneViewModel::toggleSearch()
{
    m_isSearchVisible = !m_isSearchVisible;
    Q_EMIT isSearchVisibleChanged(m_isSearchVisible);
}

// --- Commit actions

QCoro::Task<bool> RepoGraphPaneViewModel::hasUncommittedChanges()
{
    if (!m_repo)
        co_return false;
    QFuture<StatusResult> request = m_service->status(*m_repo);
    try {
        QFuture<void> done(request);
        co_await done;
        // A status that cannot be read may hide changes: the user is asked, as for a dirty tree.
        const std::optional<StatusResult> status = finishedValue(request);
        co_return !status || !status->files.isEmpty();
    } catch (const std::exception &) {
        co_return true;
    }
}

std::optional<RepoEntry> RepoGraphPaneViewModel::actionRepo(ToastManager &toasts) const
{
    if (!m_repo)
        toasts.show(u"No repository loaded"_s, ToastType::error, 5);
    return m_repo;
}

namespace {

// The texts of the two actions that replay a commit, which differ only in their words.
struct ReplayTexts
{
    const char *doneLine;
    const char *conflictLine;
    const char *failedLine;
    QString doneSignal;
    QString signal;
    QString donePrefix;
    QString conflictPrefix;
    QString failedPrefix;
};

const ReplayTexts &replayTexts(bool revert)
{
    static const ReplayTexts cherryPick{
        "op=commit.cherryPicked", "op=commit.cherryPick result=conflict conflictCount=%ld",
        "op=commit.cherryPick reason=%{public}s", u"commit.cherryPicked"_s, u"commit.cherryPick"_s,
        u"Cherry-picked "_s, u"Cherry-pick conflict in "_s, u"Cherry-pick failed: "_s};
    static const ReplayTexts reverting{
        "op=commit.reverted", "op=commit.revert result=conflict conflictCount=%ld",
        "op=commit.revert reason=%{public}s", u"commit.reverted"_s, u"commit.revert"_s,
        u"Reverted "_s, u"Revert conflict in "_s, u"Revert failed: "_s};
    return revert ? reverting : cherryPick;
}

const QMap<QString, QString> kErrorParameters{{u"result"_s, u"error"_s}};

} // namespace

QCoro::Task<> RepoGraphPaneViewModel::reset(QString hash, ResetMode mode, ToastManager &toasts)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    std::optional<OperationFailure> failure = co_await failureOf(m_service->reset(*repo, hash, mode));
    if (!self || !toastGuard)
        co_return;
    const QString modeName = rawValue(mode);
    if (failure) {
        Log::ops().error("op=commit.reset reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"commit.reset"_s, kErrorParameters);
        toasts.show(u"Reset failed: "_s + failure->toastText, ToastType::error, 5);
        co_return;
    }
    Log::ops().info("op=commit.reset mode=%s", modeName);
    sendUsageSignal(u"commit.reset"_s, {{u"mode"_s, modeName}});
    toasts.show(u"Reset "_s + modeName + u" to "_s + shortHash(hash), ToastType::notice, 3);
    Q_EMIT resetCompleted();
}

QCoro::Task<> RepoGraphPaneViewModel::cherryPick(QString hash, ToastManager &toasts)
{
    return replay(false, std::move(hash), toasts);
}

QCoro::Task<> RepoGraphPaneViewModel::revert(QString hash, ToastManager &toasts)
{
    return replay(true, std::move(hash), toasts);
}

QCoro::Task<> RepoGraphPaneViewModel::replay(bool revert, QString hash, ToastManager &toasts)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    const ReplayTexts &texts = replayTexts(revert);
    QFuture<OperationResult> request = revert ? m_service->revert(*repo, hash) : m_service->cherryPick(*repo, hash);
    std::optional<OperationResult> result;
    std::optional<OperationFailure> failure;
    try {
        QFuture<void> done(request);
        co_await done;
        result = finishedValue(request);
    } catch (const std::exception &error) {
        failure = OperationFailure::from(error);
    }
    if (!self || !toastGuard || (!result && !failure))
        co_return;
    if (failure) {
        Log::ops().error(texts.failedLine, failure->logSafeDescription);
        sendUsageSignal(texts.signal, kErrorParameters);
        toasts.show(texts.failedPrefix + failure->toastText, ToastType::error, 5);
        co_return;
    }
    if (const auto *conflict = std::get_if<OperationResult::Conflict>(&result->base())) {
        const qint64 count = conflict->files.size();
        Log::ops().info(texts.conflictLine, count);
        sendUsageSignal(texts.signal, {{u"result"_s, u"conflict"_s}, {u"conflictCount"_s, QString::number(count)}});
        toasts.show(texts.conflictPrefix + QString::number(count) + u" file(s). Resolve conflicts and commit."_s,
                    ToastType::warning, 4);
    } else {
        Log::ops().info(texts.doneLine);
        sendUsageSignal(texts.doneSignal);
        toasts.show(texts.donePrefix + shortHash(hash), ToastType::notice, 3);
    }
    Q_EMIT resetCompleted();
}

QCoro::Task<> RepoGraphPaneViewModel::createBranch(QString name, QString hash, ToastManager &toasts)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    std::optional<OperationFailure> failure =
        co_await failureOf(m_service->createBranch(*repo, name, std::optional<QString>(hash)));
    if (!self || !toastGuard)
        co_return;
    if (failure) {
        Log::refs().error("op=branch.createAtCommit reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"branch.createAtCommit"_s, kErrorParameters);
        toasts.show(u"Create branch failed: "_s + failure->toastText, ToastType::error, 5);
        co_return;
    }
    Log::refs().info("op=branch.createAtCommit");
    sendUsageSignal(u"branch.createAtCommit"_s);
    toasts.show(u"Created branch '"_s + name + u"' at "_s + shortHash(hash), ToastType::notice, 3);
}

QCoro::Task<> RepoGraphPaneViewModel::createTag(QString name, QString hash, std::optional<QString> message,
                                                ToastManager &toasts)
{
    const std::optional<RepoEntry> repo = actionRepo(toasts);
    if (!repo)
        co_return;
    QPointer self(this);
    QPointer<ToastManager> toastGuard(&toasts);
    // A message, even an empty one, makes an annotated tag.
    const bool annotated = message.has_value();
    std::optional<OperationFailure> failure =
        co_await failureOf(m_service->createTag(*repo, name, std::optional<QString>(hash), message));
    if (!self || !toastGuard)
        co_return;
    if (failure) {
        Log::refs().error("op=tag.createAtCommit reason=%{public}s", failure->logSafeDescription);
        sendUsageSignal(u"tag.createAtCommit"_s, kErrorParameters);
        toasts.show(u"Create tag failed: "_s + failure->toastText, ToastType::error, 5);
        co_return;
    }
    Log::refs().info("op=tag.createAtCommit annotated=%{bool}d", annotated);
    sendUsageSignal(u"tag.createAtCommit"_s, {{u"annotated"_s, annotated ? u"true"_s : u"false"_s}});
    toasts.show(u"Created tag '"_s + name + u"' at "_s + shortHash(hash), ToastType::notice, 3);
}
