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
class RelativeDateFormatter;
class Scheduler;
class ToastManager;

// The model behind one tab's commit graph: it loads at most 2000 commits, lays them out as the
// rows of the graph table (with a working-changes row on top while the working tree has
// changes), spreads the ref pills along first parents with fading, keeps the selected commit and
// loads its changed files. It also holds the commit search (matches among the loaded rows at once,
// through git after a pause in typing) and carries out the commit actions of the graph's context
// menu. Lives on the GUI thread.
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
    Q_PROPERTY(bool isSearchVisible READ isSearchVisible NOTIFY isSearchVisibleChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(CommitSearchType searchScope READ searchScope WRITE setSearchScope NOTIFY searchScopeChanged)
    Q_PROPERTY(QSet<QString> matchingHashes READ matchingHashes NOTIFY matchingHashesChanged)
    Q_PROPERTY(QStringList matchingHashesOrdered READ matchingHashesOrdered NOTIFY matchingHashesOrderedChanged)
    Q_PROPERTY(int currentMatchIndex READ currentMatchIndex NOTIFY currentMatchIndexChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool searchFoundNothing READ searchFoundNothing NOTIFY searchFoundNothingChanged)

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
    static constexpr qint64 searchDelayMs = 300;
    static constexpr int searchLimit = 500;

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

    // Called by the commit actions once they have changed the repository.

    // Starts loading the repository's graph and returns at once. A newer load replaces this one:
    // only the newest answer is applied.
    void load(const RepoEntry &repo);
    // Replaces the rows, the commit map and the ref maps from the list, in the service's order.
    // The selection is not touched.
    void rebuildRows(const QList<GraphCommit> &graphCommits);
    // The working tree's change counts; a change rebuilds the rows from the last loaded list.
    void setWIPCounts(int unstaged, int staged);
    // The same counts without a rebuild, for a load about to build the rows anyway.
    void presetWIPCounts(int unstaged, int staged);
    // Selects a commit on the user's behalf.
    void selectCommit(const QString &hash);
    // Loads the selected commit's changed files into selectedNodeFileChanges, from the cache at
    // once, otherwise after the selection has rested for a moment. A stop requested during that
    // moment, or a selection that moves on, sends no request.
    QCoro::Task<> loadFileChanges(std::stop_token stop = {});

    // Commit search. Writing a different query or scope searches again: the loaded commits at
    // once (the first match in row order is selected), then git after a pause in typing.
    bool isSearchVisible() const { return m_isSearchVisible; }
    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    CommitSearchType searchScope() const { return m_searchScope; }
    void setSearchScope(CommitSearchType scope);
    // Every hash found for the query, also those beyond the loaded rows.
    const QSet<QString> &matchingHashes() const { return m_matchingHashes; }
    // The matches that have rows, top to bottom: only these are stepped through and counted.
    const QStringList &matchingHashesOrdered() const { return m_matchingHashesOrdered; }
    int currentMatchIndex() const { return m_currentMatchIndex; }
    // A search in git is running.
    bool isSearching() const { return m_isSearching; }
    // The query has been searched to the end, among the loaded commits and in git, and no
    // commit with a row matches it.
    bool searchFoundNothing() const { return m_searchFoundNothing; }

    void performSearch();
    // The loaded commits (never the working-changes row) that match the query in the scope.
    QSet<QString> localMatches(const QString &query, CommitSearchType scope) const;
    void orderMatches();
    // Step to the next or previous match, wrapping around; nothing without matches.
    void nextMatch();
    void previousMatch();
    // Abandons the running search and resets the query, the scope and the matches; the bar stays.
    void clearSearch();
    void toggleSearch();

    // The commit actions of the graph's context menu. Each reports its outcome through a log
    // line, a usage signal and a toast; reset, cherry-pick and revert then emit resetCompleted.
    // Whether the working tree has any change (untracked files count); false when it cannot tell.
    QCoro::Task<bool> hasUncommittedChanges();
    QCoro::Task<> reset(QString hash, ResetMode mode, ToastManager &toasts);
    QCoro::Task<> cherryPick(QString hash, ToastManager &toasts);
    QCoro::Task<> revert(QString hash, ToastManager &toasts);
    QCoro::Task<> createBranch(QString name, QString hash, ToastManager &toasts);
    QCoro::Task<> createTag(QString name, QString hash, std::optional<QString> message, ToastManager &toasts);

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
    void isSearchVisibleChanged(bool visible);
    void searchQueryChanged(const QString &query);
    void searchScopeChanged(CommitSearchType scope);
    void matchingHashesChanged();
    void matchingHashesOrderedChanged();
    void currentMatchIndexChanged(int index);
    void isSearchingChanged(bool searching);
    void searchFoundNothingChanged(bool foundNothing);
    // After a reset, a cherry-pick or a revert that changed the repository (a conflict too).
    void resetCompleted();

private:
    QCoro::Task<> runLoad(RepoEntry repo, quint64 generation);
    void applyLoaded(QList<GraphCommit> graphCommits);
    void applyLoadFailure(const QString &reason);
    void setSelectedCommit(std::optional<GraphCommit> commit);
    void setSelectedNodeFileChanges(std::optional<QList<FileChange>> files);
    void setLoadingFileChanges(bool loading);
    // The message, author and date texts of a loaded commit, worded once per applied load.
    const CommitInfo &rowTexts(const GraphCommit &commit, const QDateTime &now);
    QString wipDateText() const;
    void rebuildSearchTexts();
    void abandonSearch();
    void setSearchPending(bool pending);
    void updateSearchFoundNothing();
    QCoro::Task<> runSearch(QString query, CommitSearchType scope, QSet<QString> local, quint64 generation);
    void setMatchingHashes(QSet<QString> hashes);
    void setCurrentMatchIndex(int index);
    void setSearching(bool searching, quint64 generation);
    void stepMatch(int step);
    // The repository of an action, or the "No repository loaded" toast.
    std::optional<RepoEntry> actionRepo(ToastManager &toasts) const;
    // Cherry-pick or revert: the same course in other words.
    QCoro::Task<> replay(bool revert, QString hash, ToastManager &toasts);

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
    QList<GraphCommit> m_cachedGraphCommits;
    quint64 m_loadGeneration = 0;
    // Only the newest file-list request clears the loading flag.
    quint64 m_fileChangesRequest = 0;
    // Keyed by hash; the working-changes row's texts are made on every rebuild instead.
    QHash<QString, CommitInfo> m_rowTexts;

    // The lower-cased texts of a loaded commit that a search compares, made once per load.
    struct SearchTexts
    {
        QString hash;
        QString abbreviatedHash;
        QString subject;
        // Every author's name and e-mail.
        QStringList authors;
        QStringList refs;
    };
    std::vector<SearchTexts> m_searchTexts;
    bool m_isSearchVisible = false;
    QString m_searchQuery;
    CommitSearchType m_searchScope = CommitSearchType::all;
    QSet<QString> m_matchingHashes;
    QStringList m_matchingHashesOrdered;
    int m_currentMatchIndex = 0;
    bool m_isSearching = false;
    bool m_isClearing = false;
    // Raised by every search and clear: a search task whose number is no longer current is
    // abandoned.
    quint64 m_searchGeneration = 0;
    // The task that last set isSearching; only it, or a newer one, clears the flag.
    quint64 m_searchingGeneration = 0;
    QFuture<void> m_searchWait;
    // A search in git is waiting out its delay or running.
    bool m_searchPending = false;
    bool m_searchFoundNothing = false;
    // The match the search itself selected last; a query that no longer matches lets it go.
    std::optional<QString> m_searchSelectedHash;
};
