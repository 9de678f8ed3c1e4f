#pragma once

#include "Models/CommitRow.h"
#include "Models/CommitSearchType.h"
#include "Models/FileChange.h"
#include "Models/OperationResults.h"
#include "Models/GraphCommit.h"
#include "Models/RepoEntry.h"
#include "Models/ResetMode.h"
#include "ViewModels/RefOpacities.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class GitServiceProtocol;
class GraphCommitActions;
class GraphSearch;
class RelativeDateFormatter;
class Scheduler;
class ToastManager;

// The model behind one tab's commit graph: it loads at most 2000 commits, lays them out as the
// rows of the graph table (with a working-changes row on top while the working tree has
// changes), spreads the ref pills along first parents with fading, keeps the selected commit and
// loads its changed files. Its commit search and its commit actions are objects of their own
// that it owns. Lives on the GUI thread.
class RepoGraphPaneViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> selectedHash READ selectedHash WRITE setSelectedHash
                   NOTIFY selectedHashChanged)
    Q_PROPERTY(std::optional<GraphCommit> selectedCommit READ selectedCommit NOTIFY selectedCommitChanged)
    Q_PROPERTY(bool isUserDrivenSelection READ isUserDrivenSelection WRITE setUserDrivenSelection
                   NOTIFY isUserDrivenSelectionChanged)
    Q_PROPERTY(std::optional<RepoEntry> repo READ repo NOTIFY repoChanged)
    Q_PROPERTY(std::optional<QList<FileChange>> selectedNodeFileChanges READ selectedNodeFileChanges
                   NOTIFY selectedNodeFileChangesChanged)
    Q_PROPERTY(bool isLoadingFileChanges READ isLoadingFileChanges NOTIFY isLoadingFileChangesChanged)
    Q_PROPERTY(int wipUnstagedCount READ wipUnstagedCount NOTIFY wipCountsChanged)
    Q_PROPERTY(int wipStagedCount READ wipStagedCount NOTIFY wipCountsChanged)

public:
    using Clock = std::function<QDateTime()>;
    // Row index → the refs shown on that row; rows without pills have no entry.
    using RefsByRow = QHash<int, QList<GraphRef>>;
    // Row index → ref identity ("localBranch:main") → opacity of its pill, 0.05 to 1.
    using RefOpacitiesByRow = QHash<int, RefOpacities>;

    static constexpr int graphLimit = 2000;
    static constexpr qint64 fileChangesDelayMs = 150;
    static inline const QString wipHash = QStringLiteral("wip");
    static bool isWorkingChangesHash(const QString &hash) { return hash == wipHash; }

    // The scheduler times the wait before a file list is fetched; the clock gives the wall-clock
    // time the row dates are worded against (the current UTC time when none is given). The
    // scheduler must outlive the model.
    RepoGraphPaneViewModel(std::shared_ptr<GitServiceProtocol> service, Scheduler &scheduler,
                           Clock clock = {}, QObject *parent = nullptr);
    ~RepoGraphPaneViewModel() override;

    const std::shared_ptr<GitServiceProtocol> &service() const { return m_service; }
    const QList<CommitRow> &commits() const { return m_commits; }
    // Every commit that has a row, the working-changes row included.
    const QHash<QString, GraphCommit> &commitsByHash() const { return m_commitsByHash; }
    const RefsByRow &refsByRow() const { return m_refsByRow; }
    const RefOpacitiesByRow &refOpacitiesByRow() const { return m_refOpacitiesByRow; }
    // The commits of the last applied load as the service returned them, without the
    // working-changes row.
    const QList<GraphCommit> &cachedGraphCommits() const { return m_cachedGraphCommits; }

    const std::optional<QString> &selectedHash() const { return m_selectedHash; }
    // A different value selects the commit of that hash (none when it has no row) and drops the
    // file list of the old selection; the same value again changes nothing.
    void setSelectedHash(const std::optional<QString> &hash);
    const std::optional<GraphCommit> &selectedCommit() const { return m_selectedCommit; }
    bool isUserDrivenSelection() const { return m_isUserDrivenSelection; }
    void setUserDrivenSelection(bool userDriven);

    const std::optional<RepoEntry> &repo() const { return m_repo; }
    const std::optional<QList<FileChange>> &selectedNodeFileChanges() const { return m_selectedNodeFileChanges; }
    bool isLoadingFileChanges() const { return m_isLoadingFileChanges; }
    const QHash<QString, QList<FileChange>> &fileChangesCache() const { return m_fileChangesCache; }
    int wipUnstagedCount() const { return m_wipUnstagedCount; }
    int wipStagedCount() const { return m_wipStagedCount; }
    quint64 loadGeneration() const { return m_loadGeneration; }
    // What git said when the last applied load failed (the repository moved, deleted or broken);
    // none once a load succeeds.
    const std::optional<QString> &loadFailure() const { return m_loadFailure; }

    // Where the graph table was left, for the table built again when the tab is shown again: the
    // row at its top edge (none when scrolled to the very top) and how far that row was scrolled
    // past, the scroll value itself, and the selection the table was showing.
    struct TablePlace
    {
        std::optional<QString> topHash;
        int topOffset = 0;
        int scrollValue = 0;
        std::optional<QString> shownSelection;

        friend bool operator==(const TablePlace &, const TablePlace &) = default;
    };
    const std::optional<TablePlace> &tablePlace() const { return m_tablePlace; }
    void setTablePlace(const std::optional<TablePlace> &place) { m_tablePlace = place; }

    // Called by the commit actions once they have changed the repository.

    // Starts loading the repository's graph and returns at once. A newer load replaces this one:
    // only the newest answer is applied.
    void load(const RepoEntry &repo);
    // Replaces the rows, the commit map and the ref maps from the list, in the service's order.
    // The selection is not touched.
    void rebuildRows(const QList<GraphCommit> &graphCommits);
    // Words the rows' texts again (their dates in the current language), from the last loaded list.
    void rewordRows();
    // The working tree's change counts; a change rebuilds the rows from the last loaded list.
    void setWIPCounts(int unstaged, int staged);
    // The counts and whether a merge, rebase, cherry-pick or revert has stopped in the repository:
    // a stopped operation keeps the working-changes row, the way to its controls, even on a clean
    // working tree. One rebuild when anything changed.
    void setWorkingChanges(int unstaged, int staged, bool operationInProgress);
    bool isOperationInProgress() const { return m_operationInProgress; }
    // The same counts without a rebuild, for a load about to build the rows anyway.
    void presetWIPCounts(int unstaged, int staged);
    // Selects a commit on the user's behalf.
    void selectCommit(const QString &hash);
    // Loads the selected commit's changed files into selectedNodeFileChanges, from the cache at
    // once, otherwise after the selection has rested for a moment. A stop requested during that
    // moment, or a selection that moves on, sends no request.
    QCoro::Task<> loadFileChanges(std::stop_token stop = {});

    // Words the row dates again against the clock, where the time since they were worded has
    // changed their text ("33 sec. ago" becomes "34 sec. ago"); announces the rows it changed.
    void refreshDates();
    // Milliseconds until refreshDates() would change a row date; none without dated rows.
    std::optional<qint64> msecsUntilDatesChange() const;

    // The commit search over this model's rows; it lives as long as the model.
    GraphSearch *search() const { return m_search; }

    // The commit actions of the graph's context menu; they live as long as the model.
    GraphCommitActions *actions() const { return m_actions; }

Q_SIGNALS:
    // Once per rebuild, after the rows, the commit map and both ref maps are all replaced.
    void rowsChanged();
    void selectedHashChanged(const std::optional<QString> &hash);
    void selectedCommitChanged();
    void isUserDrivenSelectionChanged(bool userDriven);
    void repoChanged();
    void selectedNodeFileChangesChanged();
    void isLoadingFileChangesChanged(bool loading);
    void wipCountsChanged();
    // refreshDates() changed the date texts of rows first to last, and nothing else.
    void rowDatesChanged(int first, int last);
    // After a load applied its commits: the rows, the selection and cachedGraphCommits() are new.
    void commitsLoaded();
    // After a load failed: no commit is left.
    void loadFailed();
    void loadFailureChanged();

private:
    QCoro::Task<> runLoad(RepoEntry repo, quint64 generation);
    void applyLoaded(QList<GraphCommit> graphCommits);
    void applyLoadFailure(const QString &reason, const QString &description);
    void setLoadFailure(const std::optional<QString> &failure);
    void setSelectedCommit(std::optional<GraphCommit> commit);
    void setSelectedNodeFileChanges(std::optional<QList<FileChange>> files);
    void setLoadingFileChanges(bool loading);
    // The message, author and date texts of a loaded commit, worded once per applied load.
    const CommitInfo &rowTexts(const GraphCommit &commit, const QDateTime &now);
    QString wipDateText() const;

    std::shared_ptr<GitServiceProtocol> m_service;
    Scheduler &m_scheduler;
    Clock m_clock;
    RelativeDateFormatter &m_dates;

    QList<CommitRow> m_commits;
    QHash<QString, GraphCommit> m_commitsByHash;
    RefOpacitiesByRow m_refOpacitiesByRow;
    RefsByRow m_refsByRow;
    std::optional<QString> m_selectedHash;
    std::optional<GraphCommit> m_selectedCommit;
    bool m_isUserDrivenSelection = false;
    std::optional<RepoEntry> m_repo;
    std::optional<QList<FileChange>> m_selectedNodeFileChanges;
    bool m_isLoadingFileChanges = false;
    QHash<QString, QList<FileChange>> m_fileChangesCache;
    int m_wipUnstagedCount = 0;
    int m_wipStagedCount = 0;
    bool m_operationInProgress = false;
    QList<GraphCommit> m_cachedGraphCommits;
    quint64 m_loadGeneration = 0;
    std::optional<QString> m_loadFailure;
    // Only the newest file-list request clears the loading flag.
    quint64 m_fileChangesRequest = 0;
    // Keyed by hash; the working-changes row's texts are made on every rebuild instead.
    QHash<QString, CommitInfo> m_rowTexts;
    // The clock's time when the cached row dates were worded.
    QDateTime m_datesWordedAt;
    std::optional<TablePlace> m_tablePlace;

    GraphSearch *m_search;
    GraphCommitActions *m_actions;
};
