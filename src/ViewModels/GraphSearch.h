#pragma once

#include "Models/CommitEntry.h"
#include "Models/CommitSearchType.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

class RepoGraphPaneViewModel;
class Scheduler;

// The commit search of one tab's graph: the query and its scope, the matches among the loaded
// rows (found at once, the first one selected), and the matches git finds after a pause in
// typing. A newer query, scope or clear abandons a search still waiting or running. The search
// takes in the commits of every new load of the model. GUI thread only.
class GraphSearch final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSearchVisible READ isSearchVisible NOTIFY isSearchVisibleChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(CommitSearchType searchScope READ searchScope WRITE setSearchScope NOTIFY searchScopeChanged)
    Q_PROPERTY(QSet<QString> matchingHashes READ matchingHashes NOTIFY matchingHashesChanged)
    Q_PROPERTY(QStringList matchingHashesOrdered READ matchingHashesOrdered NOTIFY matchingHashesOrderedChanged)
    Q_PROPERTY(int currentMatchIndex READ currentMatchIndex NOTIFY currentMatchIndexChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool searchFoundNothing READ searchFoundNothing NOTIFY searchFoundNothingChanged)

public:
    static constexpr qint64 searchDelayMs = 300;
    static constexpr int searchLimit = 500;

    // The model's rows, selection, repository and service are the ones searched and moved. The
    // model and the scheduler must outlive the search.
    GraphSearch(RepoGraphPaneViewModel &model, Scheduler &scheduler, QObject *parent = nullptr);
    ~GraphSearch() override;

    bool isSearchVisible() const { return m_isSearchVisible; }
    // Writing a different query or scope searches again.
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
    // Ends the search in git, waiting or running, and applies nothing of it; the query and the
    // matches found so far stay. For a tab that closes.
    void stopSearch();
    // The user chose what the tab shows (a file's diff, the other left pane): git's answer to a
    // search begun before leaves the selection, and so those panes, alone.
    void noteUserChoice();

Q_SIGNALS:
    void isSearchVisibleChanged(bool visible);
    void searchQueryChanged(const QString &query);
    void searchScopeChanged(CommitSearchType scope);
    void matchingHashesChanged();
    void matchingHashesOrderedChanged();
    void currentMatchIndexChanged(int index);
    void isSearchingChanged(bool searching);
    void searchFoundNothingChanged(bool foundNothing);

private:
    // A load of the model applied new commits.
    void commitsLoaded();
    void rebuildSearchTexts();
    void abandonSearch();
    void setSearchPending(bool pending);
    void updateSearchFoundNothing();
    // When git's matches arrive, a selected commit among them stays selected. Else, without a
    // local match to show, the first of them is selected, unless the user has chosen anything
    // since the search began (`choicesBefore` is the count of choices then).
    QCoro::Task<> runSearch(QString query, CommitSearchType scope, QSet<QString> local, quint64 generation,
                            bool selectFirst, quint64 choicesBefore);
    void setMatchingHashes(QSet<QString> hashes);
    void setCurrentMatchIndex(int index);
    void setSearching(bool searching, quint64 generation);
    void stepMatch(int step);
    void selectMatch(int index);

    RepoGraphPaneViewModel &m_model;
    Scheduler &m_scheduler;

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
    // The running request to git: cancelled, it ends its git.
    QFuture<QList<CommitEntry>> m_searchRequest;
    // How often the selection moved other than by the search, or the user chose a pane.
    quint64 m_userChoices = 0;
    // The search itself is moving the selection.
    bool m_isSelecting = false;
    // A search in git is waiting out its delay or running.
    bool m_searchPending = false;
    bool m_searchFoundNothing = false;
};
