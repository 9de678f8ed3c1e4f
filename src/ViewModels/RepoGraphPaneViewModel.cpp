/*
 * Loads a repository's commits from the git service, lays them out as graph rows with fading ref
 * pills, and tracks the selected commit and its changed files. A load raises a generation counter
 * and runs as a coroutine whose answer goes to applyLoaded or applyLoadFailure, unless a newer
 * load has begun. The rows, the lookup by hash and the ref maps are all derived in rebuildRows
 * from the cached commits, which also runs when the working changes or the wording change, without
 * asking git. Selecting a commit sets state and emits signals; its files are fetched by a separate
 * call to loadFileChanges.
 */
#include "ViewModels/RepoGraphPaneViewModel.h"

#include "Models/CommitGraphLayout.h"
#include "Models/DiffContext.h"
#include "Models/DiffResult.h"
#include "Services/GitServiceProtocol.h"
#include "Services/RelativeDateFormatter.h"
#include "Services/Scheduler.h"
#include "Services/UsageAnalytics.h"
#include "Support/HeapWarmUp.h"
#include "Support/Log.h"
#include "Support/LogRedaction.h"
#include "Support/ToastErrorText.h"
#include "ViewModels/GraphCommitActions.h"
#include "ViewModels/GraphSearch.h"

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
    // The callers have already awaited the call, so this does not block; it is here to rethrow a
    // stored error.
    future.waitForFinished();
    if (future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

// How far a ref's pill is carried down the first parents, and how faint it may become.
struct RefWalkLimits
{
    // Most rows the pill appears on, its own commit's row included.
    int steps;
    // Lowest opacity, applied once the loss of 0.1 per row would go below it.
    double floor;
};

// What a row of a large graph takes in all: its lanes, texts, refs and the lookups by hash.
constexpr std::size_t warmBytesPerRow = 2048;

RefWalkLimits refWalkLimits(GraphRefType type, qsizetype rowCount)
{
    // A tag marks a release: its pill stays faintly visible far down the history; a branch tip
    // fades out within ten rows.
    if (type == GraphRefType::tag)
        return {int(std::min<qsizetype>(rowCount, 200)), 0.05};
    // The tenth row is step 9 with opacity 0.1, so the floor of 0.0 does not come into play.
    return {10, 0.0};
}

} // namespace

// An empty clock is replaced by the current UTC time, so m_clock can be called without a test.
RepoGraphPaneViewModel::RepoGraphPaneViewModel(std::shared_ptr<GitServiceProtocol> service,
                                               Scheduler &scheduler, Clock clock, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_scheduler(scheduler)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_dates(RelativeDateFormatter::shared())
    , m_search(new GraphSearch(*this, scheduler, this))
    , m_actions(new GraphCommitActions(*this, this))
{
}

RepoGraphPaneViewModel::~RepoGraphPaneViewModel() = default;

void RepoGraphPaneViewModel::load(const RepoEntry &repo)
{
    m_repo = repo;
    Q_EMIT repoChanged();
    // Emptied together with the raised generation below: a file request still running from before
    // then sees another generation and does not put its list into the new cache.
    m_fileChangesCache.clear();
    // A load still running is abandoned: its answer meets a newer generation and is dropped.
    const quint64 generation = ++m_loadGeneration;
    Log::graph().info("op=graph.load");
    // The task runs at once up to its first wait, so git has the request before the warm-up below
    // begins.
    runLoad(repo, generation);
    // The first date worded loads the language's data (milliseconds): done while git answers,
    // not after.
    const QDateTime now = m_clock();
    m_dates.text(now, now);
    // So is the memory the first rows will take, once the tab's views are built; later loads
    // reuse what the rows they replace give back.
    if (m_commits.isEmpty())
        QMetaObject::invokeMethod(
            this, [] { HeapWarmUp::prepare(std::size_t(graphLimit) * warmBytesPerRow); }, Qt::QueuedConnection);
}

QCoro::Task<> RepoGraphPaneViewModel::runLoad(RepoEntry repo, quint64 generation)
{
    QPointer self(this);
    QFuture<QList<GraphCommit>> request = m_service->commitGraph(repo, graphLimit);
    std::optional<QList<GraphCommit>> loaded;
    QString failure;
    QString description;
    try {
        // Awaiting the call as a QFuture<void> waits for its end without reading a value, which a
        // cancelled call may not have; finishedValue then checks for one.
        QFuture<void> done(request);
        co_await done;
        loaded = finishedValue(request);
    } catch (const std::exception &error) {
        failure = logSafeDescription(error);
        description = toastErrorText(error);
    }
    // self is tested first, because m_loadGeneration can't be read once this object is gone.
    if (!self || generation != m_loadGeneration)
        co_return;
    // A call cancelled without a value sets neither loaded nor failure, and the rows shown so far
    // stay.
    if (loaded)
        applyLoaded(std::move(*loaded));
    else if (!failure.isNull())
        applyLoadFailure(failure, description);
}

void RepoGraphPaneViewModel::setLoadFailure(const std::optional<QString> &failure)
{
    if (m_loadFailure == failure)
        return;
    m_loadFailure = failure;
    Q_EMIT loadFailureChanged();
}

void RepoGraphPaneViewModel::applyLoaded(QList<GraphCommit> graphCommits)
{
    setLoadFailure(std::nullopt);
    m_cachedGraphCommits = std::move(graphCommits);
    // With no texts kept, rebuildRows words each date again and restarts m_datesWordedAt.
    m_rowTexts.clear();
    rebuildRows(m_cachedGraphCommits);
    Log::graph().info("op=graph.loaded count=%ld", qint64(m_commits.size()));
    // Cleared before the selection is touched, so that listeners to the selection signals below
    // already see it as not made by the user.
    setUserDrivenSelection(false);

    // Relies on rebuildRows having just refilled m_commitsByHash with the new commits.
    const auto kept = m_selectedHash ? m_commitsByHash.constFind(*m_selectedHash) : m_commitsByHash.cend();
    if (kept != m_commitsByHash.cend()) {
        // The hash is unchanged, so setSelectedHash would return early; the commit is replaced
        // directly to pick up new data such as moved refs, and the file list shown stays.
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

    // Comes last, when rows and selection both belong to the new load.
    Q_EMIT commitsLoaded();
}

void RepoGraphPaneViewModel::applyLoadFailure(const QString &reason, const QString &description)
{
    Log::graph().error("op=graph.load reason=%{public}s", reason);
    setLoadFailure(description);
    // The cached commits go as well as the rows: a later change of the working-changes counts
    // rebuilds from them and would bring the old rows back.
    m_cachedGraphCommits.clear();
    m_rowTexts.clear();
    m_commitsByHash.clear();
    m_commits.clear();
    // No row refers to the ref maps any more; they go with the rows.
    m_refsByRow.clear();
    m_refOpacitiesByRow.clear();
    Q_EMIT rowsChanged();
    setSelectedHash(std::nullopt);
    // setSelectedHash returns early when nothing was selected and does not touch the loading flag,
    // so both are reset here.
    setSelectedNodeFileChanges(std::nullopt);
    setLoadingFileChanges(false);
    Q_EMIT loadFailed();
}

void RepoGraphPaneViewModel::rewordRows()
{
    if (m_commits.isEmpty())
        return;
    // Dropping the texts makes rebuildRows word them again from the cached commits, without a new
    // request to git.
    m_rowTexts.clear();
    rebuildRows(m_cachedGraphCommits);
}

// Returns the kept texts of a commit, or words them on first use; for a kept entry now has no
// effect. The reference points into m_rowTexts and may dangle after the next insertion.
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
    // With 3 unstaged and 2 staged the text ends in "3 / 2"; with 3 and 0 it is the sum, "3".
    // During an operation without changes it is "0".
    if (m_wipUnstagedCount >= 1 && m_wipStagedCount >= 1)
        return pencil + QString::number(m_wipUnstagedCount) + u" / "_s + QString::number(m_wipStagedCount);
    return pencil + QString::number(m_wipUnstagedCount + m_wipStagedCount);
}

// Puts the working-changes row on top where there is one, lays out the graph, then spreads each
// ref down its first parents. The results are built in locals and moved into the members together
// at the end.
void RepoGraphPaneViewModel::rebuildRows(const QList<GraphCommit> &graphCommits)
{
    const QDateTime now = m_clock();
    // Set when all dates are about to be worded. If texts are kept, they date from the earlier
    // moment, and refreshDates has to measure from that one.
    if (m_rowTexts.isEmpty())
        m_datesWordedAt = now;

    std::optional<GraphCommit> wip;
    // An operation in progress brings up the row even with both counts at zero. It hangs on the
    // head commit, so there is none when the loaded list has no head.
    if (m_wipUnstagedCount + m_wipStagedCount > 0 || m_operationInProgress) {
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
        // With the extra row in place, i = 0 is that row and i = 1 is graphCommits.at(0).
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
        // The working-changes row is left out because its date column holds counts, which are
        // written below.
        if (!wip || i > 0)
            rowTexts(commit, now);
    }
    // Overwritten on each rebuild, since the counts may have changed, while rowTexts would keep an
    // existing entry.
    if (wip)
        m_rowTexts.insert(wipHash, CommitInfo{wip->subject, QString(), wipDateText()});

    QList<CommitRow> rows = layoutCommitGraph(nodes, m_rowTexts);

    // Rows are matched to commits by hash, so the layout's order is not relied on; a hash without
    // a row gives -1 below.
    QHash<QString, int> rowOfHash;
    rowOfHash.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        rowOfHash.insert(rows.at(row).hash, row);

    // A pill walks down its branch's own line, the first parents, for a few rows: by row number,
    // so that the walks of all refs cost no lookups by hash.
    std::vector<int> rowOfCommit(size_t(count), -1);
    // -1 ends a walk: the commit has no parent, or its first parent is not among the rows.
    std::vector<int> firstParentRow(size_t(rows.size()), -1);
    for (qsizetype i = 0; i < count; ++i) {
        const GraphCommit &commit = commitAt(i);
        const int row = rowOfHash.value(commit.hash, -1);
        rowOfCommit[size_t(i)] = row;
        if (row >= 0 && !commit.parentHashes.isEmpty())
            firstParentRow[size_t(row)] = rowOfHash.value(commit.parentHashes.first(), -1);
    }
    std::vector<QList<GraphRef>> refsOfRow(size_t(rows.size()));
    std::vector<RefOpacities> opacitiesOfRow(size_t(rows.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const GraphCommit &commit = commitAt(i);
        for (const GraphRef &ref : commit.refs) {
            const RefWalkLimits limits = refWalkLimits(ref.type, rows.size());
            const QString key = ref.id();
            int row = rowOfCommit[size_t(i)];
            // A branch tip on row 4 whose first parents lie on rows 6 and 7 is added to rows 4, 6
            // and 7 with opacities 1.0, 0.9 and 0.8.
            for (int step = 0; step < limits.steps && row >= 0; ++step) {
                refsOfRow[size_t(row)].append(ref);
                // For a tag, step 10 works out at 0.0 and is raised to 0.05, which then holds for
                // the rest of its walk.
                opacitiesOfRow[size_t(row)].insert(key, std::max(limits.floor, 1.0 + step * -0.1));
                row = firstParentRow[size_t(row)];
            }
        }
    }
    RefsByRow refs;
    RefOpacitiesByRow opacities;
    for (int row = 0; row < rows.size(); ++row) {
        // Rows without refs get no entry in either map, so a reader must expect a row to be
        // missing.
        if (refsOfRow[size_t(row)].isEmpty())
            continue;
        refs.insert(row, std::move(refsOfRow[size_t(row)]));
        opacities.insert(row, std::move(opacitiesOfRow[size_t(row)]));
    }

    // All four members change before the signal, so that a listener finds rows, commits and pills
    // that match.
    m_commitsByHash = std::move(byHash);
    m_commits = std::move(rows);
    m_refsByRow = std::move(refs);
    m_refOpacitiesByRow = std::move(opacities);
    Q_EMIT rowsChanged();
}

void RepoGraphPaneViewModel::refreshDates()
{
    if (m_commits.isEmpty() || !m_datesWordedAt.isValid())
        return;
    const QDateTime now = m_clock();
    // Negative when the clock was set back, in which case the test below skips no row. Otherwise a
    // date due to change 40 s after the last wording is passed over when 30 s have gone by.
    const qint64 elapsed = m_datesWordedAt.msecsTo(now);
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_commits.size(); ++row) {
        CommitRow &commitRow = m_commits[row];
        const auto commit = m_commitsByHash.constFind(commitRow.hash);
        // The working-changes row shows counts in its date column and must not be given a date
        // text.
        if (isWorkingChangesHash(commitRow.hash) || commit == m_commitsByHash.cend())
            continue;
        // Most dates read the same for minutes or days: only those due are worded again.
        if (elapsed >= 0 && RelativeDateFormatter::msecsUntilChange(commit->date, m_datesWordedAt) > elapsed)
            continue;
        QString text = m_dates.text(commit->date, now);
        if (text == commitRow.date)
            continue;
        // The kept text changes along with the row; otherwise the next rebuildRows would bring the
        // old wording back.
        m_rowTexts[commitRow.hash].date = text;
        commitRow.date = std::move(text);
        // The signal carries one span: if rows 2 and 7 changed, it reports 2 to 7, unchanged rows
        // between included.
        first = first < 0 ? row : first;
        last = row;
    }
    // Moved on even if no text changed, since the rows passed over still read correctly at this
    // moment.
    m_datesWordedAt = now;
    if (first >= 0)
        Q_EMIT rowDatesChanged(first, last);
}

// Gives nullopt until dates have been worded once. Rows without a commit date, the working-changes
// row among them, are passed on as an invalid QDateTime.
std::optional<qint64> RepoGraphPaneViewModel::msecsUntilDatesChange() const
{
    if (!m_datesWordedAt.isValid())
        return std::nullopt;
    return RelativeDateFormatter::msecsUntilAnyChange(m_commits, m_clock(), [this](const CommitRow &row) {
        const auto commit = m_commitsByHash.constFind(row.hash);
        return isWorkingChangesHash(row.hash) || commit == m_commitsByHash.cend() ? QDateTime() : commit->date;
    });
}

void RepoGraphPaneViewModel::setWIPCounts(int unstaged, int staged)
{
    setWorkingChanges(unstaged, staged, m_operationInProgress);
}

void RepoGraphPaneViewModel::setWorkingChanges(int unstaged, int staged, bool operationInProgress)
{
    const bool countsChanged = unstaged != m_wipUnstagedCount || staged != m_wipStagedCount;
    // Equal values cost no rebuild, which would lay out the whole graph again.
    if (!countsChanged && operationInProgress == m_operationInProgress)
        return;
    m_wipUnstagedCount = unstaged;
    m_wipStagedCount = staged;
    m_operationInProgress = operationInProgress;
    // A change of the operation flag alone can add or remove the row but leaves the counts as they
    // were, so it goes unannounced here.
    if (countsChanged)
        Q_EMIT wipCountsChanged();
    rebuildRows(m_cachedGraphCommits);
}

// Stores and announces the counts without rebuilding the rows, which take them up at the next
// rebuild. A later setWorkingChanges with the same values and flag returns early and does not
// rebuild either.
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
    // The hash is kept even if no row has it; the selected commit is then empty.
    m_selectedHash = hash;
    std::optional<GraphCommit> commit;
    if (hash) {
        const auto found = m_commitsByHash.constFind(*hash);
        if (found != m_commitsByHash.cend())
            commit = *found;
    }
    // Sent before the commit is replaced, so a listener that reads the selected commit here still
    // gets the previous one.
    Q_EMIT selectedHashChanged(m_selectedHash);
    setSelectedCommit(std::move(commit));
    setSelectedNodeFileChanges(std::nullopt);
}

void RepoGraphPaneViewModel::setSelectedCommit(std::optional<GraphCommit> commit)
{
    // Signals without comparing, because after a reload the same hash can come with different
    // commit data.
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
    // Set before the hash, so that listeners to selectedHashChanged can already tell a user's
    // choice from one made by a load.
    setUserDrivenSelection(true);
    setSelectedHash(hash);
}

// Fills the file list for the selected commit, from the cache or from git. The selection can
// change at either wait, so the hash is copied first and compared again afterwards.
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
        // A stop cancels the delay and so ends the wait early; if it was requested already, the
        // callback runs at once. The inner block unregisters the callback before the code goes on.
        std::stop_callback endWait(stop, [wait]() mutable { wait.cancel(); });
        co_await wait;
    }
    // The last look at stop: once the request is sent it runs to its end, and its answer can still
    // serve the cache.
    if (!self || stop.stop_requested() || !m_selectedCommit || m_selectedCommit->hash != hash)
        co_return;

    Log::graph().info("op=fileChanges.load");
    // Numbers the requests, so that an older one finishing late can be told from the newest.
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
                // Turns each file diff into a FileChange, so that merges and ordinary commits end
                // in the same kind of list.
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
    // An answer for a commit no longer selected may still enter the cache, but it must not replace
    // the list of the commit now shown.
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
    // If request 4 ends while request 5 is running, the flag stays on; request 5 clears it.
    if (request == m_fileChangesRequest)
        setLoadingFileChanges(false);
}
