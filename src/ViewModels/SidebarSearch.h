#pragma once

#include "Models/BranchEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class Scheduler;
class SearchMatcher;
class SidebarViewModel;
class ToastManager;

// What one filter run is for. Queries are compared in NFC, so two spellings of "é" are one key.
struct FilterKey
{
    QString query;
    bool wordMatch = false;
    bool useRegex = false;
    quint64 listsFingerprint = 0;

    friend bool operator==(const FilterKey &a, const FilterKey &b);
};

// The entries of the sidebar's lists that match a query, each list in the model's order.
struct SidebarSearchResults
{
    QList<BranchEntry> localBranches;
    QList<BranchEntry> remoteBranches;
    QList<TagEntry> tags;
    QList<StashEntry> stashes;

    bool isEmpty() const { return localBranches.isEmpty() && remoteBranches.isEmpty() && tags.isEmpty() && stashes.isEmpty(); }
    friend bool operator==(const SidebarSearchResults &, const SidebarSearchResults &) = default;
};

// The sidebar's search: the typed text, which reaches the filter 0.2 s after the last keystroke,
// the whole-word and regular-expression modes, and the filter runs over the model's lists. A
// run is one task on a thread of its own pool; a newer run, a mode change or a change of the
// lists supersedes it, and a superseded run writes nothing. GUI thread only.
class SidebarSearch final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 debounceMilliseconds = 200;

    // The model and the scheduler must outlive the search; the toast manager may be null.
    SidebarSearch(SidebarViewModel &model, Scheduler &scheduler, ToastManager *toasts, QObject *parent = nullptr);
    ~SidebarSearch() override;

    const QString &searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &text);
    // The clear button: both texts empty at once.
    void clear();
    const QString &debouncedQuery() const { return m_debouncedQuery; }
    // Results replace the ref sections while this holds.
    bool isActive() const { return !m_debouncedQuery.isEmpty(); }

    bool isWordMatch() const { return m_isWordMatch; }
    bool isRegexSearch() const { return m_isRegexSearch; }
    // Turning one mode on turns the other off.
    void toggleWordMatch();
    void toggleRegexSearch();

    const SidebarSearchResults &results() const { return m_results; }
    FilterKey currentKey() const;

    // Every local and remote ref with its tip, every tag, every stash with its message and branch:
    // a renamed or re-created entry changes it.
    static quint64 listsFingerprint(const SidebarViewModel &model);
    // The body of a run: the four lists matched in order (local, remote, tags, stashes; a stash by
    // its message, then by its branch name). Stops before the next candidate once `cancelled`
    // is set, and at the first time-out, which it reports.
    static SidebarSearchResults filter(const SidebarSearchResults &lists, SearchMatcher &matcher,
                                       const std::atomic_bool &cancelled, bool *timedOut);

    // For tests: runs on the worker's thread before the matching starts.
    void setWorkerHook(std::function<void()> hook) { m_workerHook = std::move(hook); }
    // Waits for the running worker, if any (tests and shutdown).
    void waitForWorker();

Q_SIGNALS:
    void searchQueryChanged();
    void debouncedQueryChanged();
    void modesChanged();
    void resultsChanged();
    // A filter run started for the key (an empty query included).
    void runStarted(const FilterKey &key);

private:
    QCoro::Task<> runDebounce(quint64 generation);
    QCoro::Task<> runFilter(FilterKey key, quint64 generation);
    void setDebouncedQuery(const QString &text);
    void restartIfKeyChanged();
    void setResults(const SidebarSearchResults &results);
    void listsChanged();

    SidebarViewModel &m_model;
    Scheduler &m_scheduler;
    QPointer<ToastManager> m_toasts;
    QString m_searchQuery;
    QString m_debouncedQuery;
    bool m_isWordMatch = false;
    bool m_isRegexSearch = false;
    SidebarSearchResults m_results;
    quint64 m_fingerprint = 0;
    std::optional<FilterKey> m_lastKey;
    quint64 m_debounceGeneration = 0;
    QFuture<void> m_debounceDelay;
    quint64 m_runGeneration = 0;
    std::shared_ptr<std::atomic_bool> m_cancelRun;
    QThreadPool m_pool;
    QFuture<void> m_worker;
    std::function<void()> m_workerHook;
};
