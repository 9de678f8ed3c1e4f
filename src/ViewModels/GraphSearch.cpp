/*
 * Searches the graph in two stages: at once among the texts of the loaded commits, then in git
 * after a delay, adding git's hashes to the local ones. A changed query or scope leads to
 * performSearch, which shows and selects local matches and starts runSearch for the rest.
 * setMatchingHashes is followed by orderMatches, which turns the set into the list of rows that
 * stepping uses. Since runSearch is suspended twice, a generation number tells it whether its
 * answer is still wanted, and a count of user choices whether it may still move the selection.
 */
#include "ViewModels/GraphSearch.h"

#include "Models/CommitEntry.h"
#include "Models/CommitRow.h"
#include "Models/GraphCommit.h"
#include "Services/GitServiceProtocol.h"
#include "Services/Scheduler.h"
#include "Support/Log.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

GraphSearch::GraphSearch(RepoGraphPaneViewModel &model, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_model(model), m_scheduler(scheduler)
{
    connect(&m_model, &RepoGraphPaneViewModel::commitsLoaded, this, &GraphSearch::commitsLoaded);
    // Without the texts localMatches finds nothing until the next load fills them again; the
    // matches already found stay.
    connect(&m_model, &RepoGraphPaneViewModel::loadFailed, this, [this] { m_searchTexts.clear(); });
    connect(&m_model, &RepoGraphPaneViewModel::selectedHashChanged, this, &GraphSearch::noteUserChoice);
}

// A delay still pending is not cancelled here: the task waiting on it finds its QPointer empty and
// returns.
GraphSearch::~GraphSearch()
{
    // Nobody is left to show the answer.
    m_searchRequest.cancel();
}

void GraphSearch::commitsLoaded()
{
    rebuildSearchTexts();
    // Refreshes come with every change in the working tree, also while the user types a query:
    // the search stays open and takes in the fresh commits, without moving the selection.
    if (m_isSearchVisible && !m_searchQuery.isEmpty()) {
        // The union keeps hashes that git found earlier and the local texts cannot give back.
        // orderMatches then picks up those that have a row by now.
        setMatchingHashes(m_matchingHashes | localMatches(m_searchQuery, m_searchScope));
        orderMatches();
    }
}

void GraphSearch::rebuildSearchTexts()
{
    m_searchTexts.clear();
    m_searchTexts.reserve(size_t(m_model.cachedGraphCommits().size()));
    for (const GraphCommit &commit : std::as_const(m_model.cachedGraphCommits())) {
        SearchTexts texts;
        // The hashes are taken as they come, unlike the other texts. The prefix test against a
        // lower-cased query works because git writes hashes in lower case.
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

// The query must not be empty: every text contains the empty string, so every commit would match
// in most scopes. Both callers here check that first. Hashes match by prefix only, the other texts
// anywhere, so "Fix" finds the subject "Add prefix" while "bc1" does not find the hash "abc1".
QSet<QString> GraphSearch::localMatches(const QString &query, CommitSearchType scope) const
{
    const QString q = query.toLower();
    auto anyContains = [&q](const QStringList &texts) {
        return std::any_of(texts.cbegin(), texts.cend(), [&q](const QString &text) { return text.contains(q); });
    };
    auto hashStarts = [&q](const SearchTexts &texts) {
        return texts.hash.startsWith(q) || texts.abbreviatedHash.startsWith(q);
    };
    QSet<QString> matches;
    // The texts hold neither changes nor file paths, so these two scopes are left to git.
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

void GraphSearch::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged(query);
    performSearch();
}

void GraphSearch::setSearchScope(CommitSearchType scope)
{
    if (scope == m_searchScope)
        return;
    m_searchScope = scope;
    Q_EMIT searchScopeChanged(scope);
    performSearch();
}

// Signals even when the set is unchanged. Callers follow it with orderMatches or clear the ordered
// list themselves, or the list would still show the previous matches.
void GraphSearch::setMatchingHashes(QSet<QString> hashes)
{
    m_matchingHashes = std::move(hashes);
    Q_EMIT matchingHashesChanged();
}

void GraphSearch::setCurrentMatchIndex(int index)
{
    if (index == m_currentMatchIndex)
        return;
    m_currentMatchIndex = index;
    Q_EMIT currentMatchIndexChanged(index);
}

// Suppose search 4 is asking git and search 5 starts asking too: when 4 ends late, 4 < 5 and the
// flag stays up. If 5 is still waiting out its delay, the stored number is 4, and the end of 4
// lowers the flag.
void GraphSearch::setSearching(bool searching, quint64 generation)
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

void GraphSearch::abandonSearch()
{
    // Cancelling alone is not enough, as a task may resume with an answer that was already there.
    // The raised number makes it drop that answer.
    ++m_searchGeneration;
    m_searchWait.cancel();
    m_searchRequest.cancel();
}

void GraphSearch::stopSearch()
{
    abandonSearch();
    // The number was just raised above that of any search that set the flag, so this call is not
    // turned away as outdated.
    setSearching(false, m_searchGeneration);
    setSearchPending(false);
}

void GraphSearch::noteUserChoice()
{
    // What follows from the search's own selection (the panes it closes) is no choice.
    if (!m_isSelecting)
        ++m_userChoices;
}

void GraphSearch::performSearch()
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
    // orderMatches also updates searchFoundNothing, so the pending flag had to be set before it.
    // Otherwise a query without local matches would be reported as fruitless before git was asked.
    orderMatches();
    // Without a local match the selection stays, also the commit a shorter query found: one
    // character too many must not blank the history pane.
    const bool selectsLocal = !m_matchingHashesOrdered.isEmpty();
    if (selectsLocal)
        selectMatch(0);
    if (!m_searchPending)
        return;
    // The arguments are passed by value, as the coroutine outlives this call and the members may
    // change while it is suspended.
    runSearch(m_searchQuery, m_searchScope, std::move(local), m_searchGeneration, !selectsLocal, m_userChoices);
}

QCoro::Task<> GraphSearch::runSearch(QString query, CommitSearchType scope, QSet<QString> local, quint64 generation,
                                     bool selectFirst, quint64 choicesBefore)
{
    // The search may be deleted during either wait, so after each one self is tested before any
    // member is read.
    QPointer self(this);
    // Typing quickly sends only the last query.
    QFuture<void> wait = m_scheduler.delay(searchDelayMs);
    m_searchWait = wait;
    co_await wait;
    if (!self || generation != m_searchGeneration)
        co_return;
    const std::optional<RepoEntry> repo = m_model.repo();
    if (!repo) {
        setSearchPending(false);
        co_return;
    }
    setSearching(true, generation);
    QFuture<QList<CommitEntry>> request = m_model.service()->searchCommits(*repo, query, scope, searchLimit);
    m_searchRequest = request;
    const ServiceAnswer<QList<CommitEntry>> found = co_await answerOf(request);
    if (!self)
        co_return;
    // An outdated answer changes neither matches nor selection, but still goes on to the last line
    // to lower its own isSearching flag.
    if (generation == m_searchGeneration) {
        if (found.value) {
            for (const CommitEntry &entry : std::as_const(*found.value))
                local.insert(entry.hash);
            setMatchingHashes(std::move(local));
            orderMatches();
            // A selected commit that git found too stays, and the counter gives its place. Else,
            // with nothing found locally, git's first match is shown ("1 of n"), and the next step
            // goes to the second.
            const std::optional<QString> selected = m_model.selectedHash();
            // With the ordered matches a, b, c and b selected, the place is 1 and nothing moves
            // but the counter. A selected commit that is no match, or has no row, gives -1.
            const qsizetype place = selected ? m_matchingHashesOrdered.indexOf(*selected) : -1;
            if (place >= 0)
                setCurrentMatchIndex(int(place));
            else if (selectFirst && !m_matchingHashesOrdered.isEmpty() && m_userChoices == choicesBefore)
                selectMatch(0);
        } else if (found.failure) {
            Log::ui().error("op=search.commits reason=%{public}s", found.failure->logSafeDescription);
        }
        // This comes after the matches are in place, so searchFoundNothing is judged on the final
        // list. It also runs after a failure, where the local matches stay.
        setSearchPending(false);
    }
    setSearching(false, generation);
}

// Walking the rows gives the matches their order on screen and drops those without a row: of 12
// hashes found, 9 with rows make a list of 9.
void GraphSearch::orderMatches()
{
    QStringList ordered;
    if (!m_matchingHashes.isEmpty()) {
        for (const CommitRow &row : m_model.commits()) {
            if (m_matchingHashes.contains(row.hash))
                ordered.append(row.hash);
        }
    }
    if (ordered != m_matchingHashesOrdered) {
        m_matchingHashesOrdered = std::move(ordered);
        Q_EMIT matchingHashesOrderedChanged();
    }
    // A shorter list can leave the index past its end: index 7 with 5 matches goes back to 0.
    // stepMatch and its callers rely on the index being in range.
    if (m_currentMatchIndex >= m_matchingHashesOrdered.size())
        setCurrentMatchIndex(0);
    updateSearchFoundNothing();
}

void GraphSearch::setSearchPending(bool pending)
{
    m_searchPending = pending;
    updateSearchFoundNothing();
}

void GraphSearch::updateSearchFoundNothing()
{
    const bool nothing = !m_searchQuery.isEmpty() && !m_searchPending && m_matchingHashesOrdered.isEmpty();
    if (nothing == m_searchFoundNothing)
        return;
    m_searchFoundNothing = nothing;
    Q_EMIT searchFoundNothingChanged(nothing);
}

void GraphSearch::stepMatch(int step)
{
    const int count = int(m_matchingHashesOrdered.size());
    if (count == 0)
        return;
    // Adding count keeps the left side from going negative, as % in C++ keeps the sign. With 3
    // matches, a step back from 0 gives (0 - 1 + 3) % 3 = 2, and a step on from 2 gives 6 % 3 = 0.
    selectMatch((m_currentMatchIndex + step + count) % count);
}

void GraphSearch::selectMatch(int index)
{
    setCurrentMatchIndex(index);
    m_model.setUserDrivenSelection(true);
    // The flag covers just this call, so that a selectedHashChanged sent during it is not counted
    // by noteUserChoice. Counted, the search's own move would keep git's answer from selecting a
    // match.
    m_isSelecting = true;
    m_model.setSelectedHash(m_matchingHashesOrdered.at(index));
    m_isSelecting = false;
}

void GraphSearch::nextMatch() { stepMatch(1); }

void GraphSearch::previousMatch() { stepMatch(-1); }

void GraphSearch::clearSearch()
{
    abandonSearch();
    setMatchingHashes({});
    if (!m_matchingHashesOrdered.isEmpty()) {
        m_matchingHashesOrdered.clear();
        Q_EMIT matchingHashesOrderedChanged();
    }
    setCurrentMatchIndex(0);
    setSearching(false, m_searchGeneration);
    // Both setters end in performSearch, which returns at once while this flag is up. The state is
    // reset by hand around them instead, so no search runs with the query or scope half reset.
    m_isClearing = true;
    setSearchQuery(QString());
    setSearchScope(CommitSearchType::all);
    m_isClearing = false;
    setSearchPending(false);
}

void GraphSearch::toggleSearch()
{
    // Hiding the bar keeps the query and the matches, but commitsLoaded adds no fresh commits to
    // them while it is hidden.
    m_isSearchVisible = !m_isSearchVisible;
    Q_EMIT isSearchVisibleChanged(m_isSearchVisible);
}
