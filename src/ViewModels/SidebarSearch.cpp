/*
 * Turns typed text, two exclusive modes and the sidebar's lists into filtered results. Text passes
 * through a debounce, while modes and list changes act at once, but all of them end in
 * restartIfKeyChanged(), which starts a run only when the resulting key differs from the last one.
 * A run copies the lists on the GUI thread, matches them on the pool's single thread and resumes
 * on the GUI thread to publish. Generation numbers and a cancel flag for each run keep outdated
 * waits and runs from writing anything.
 */
#include "ViewModels/SidebarSearch.h"

#include "Models/SearchMatcher.h"
#include "Services/LocalizationManager.h"
#include "Services/Scheduler.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCryptographicHash>

using namespace Qt::StringLiterals;

// The cheap fields are compared first, so queries are normalized only when everything else is
// equal.
bool operator==(const FilterKey &a, const FilterKey &b)
{
    return a.wordMatch == b.wordMatch && a.useRegex == b.useRegex && a.listsFingerprint == b.listsFingerprint
           && a.query.normalized(QString::NormalizationForm_C) == b.query.normalized(QString::NormalizationForm_C);
}

SidebarSearch::SidebarSearch(SidebarViewModel &model, Scheduler &scheduler, ToastManager *toasts, QObject *parent)
    : QObject(parent), m_model(model), m_scheduler(scheduler), m_toasts(toasts)
{
    // One run at a time; a newer one waits only for the candidate in hand.
    m_pool.setMaxThreadCount(1);
    // Taken before the signals are connected, so that the first one is compared with the lists as
    // they are now.
    m_fingerprint = listsFingerprint(model);
    for (auto signal : {&SidebarViewModel::branchesChanged, &SidebarViewModel::tagsChanged,
                        &SidebarViewModel::stashesChanged})
        connect(&model, signal, this, &SidebarSearch::listsChanged);
}

// The flag is raised before the wait, so the worker stops ahead of its next candidate instead of
// going through the remaining lists while the GUI thread blocks.
SidebarSearch::~SidebarSearch()
{
    if (m_cancelRun)
        m_cancelRun->store(true);
    if (m_debounceDelay.isRunning())
        m_debounceDelay.cancel();
    m_pool.waitForDone();
}

// Only the matching is done when this returns; the results are published later, when runFilter()
// resumes.
void SidebarSearch::waitForWorker()
{
    m_pool.waitForDone();
}

quint64 SidebarSearch::listsFingerprint(const SidebarViewModel &model)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const QString &text) {
        // The size counts 16-bit units, hence twice as many bytes. The zero byte after each text
        // keeps neighbours apart, so "ab", "c" and "a", "bc" hash differently.
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        hash.addData(QByteArrayView("\0", 1));
    };
    for (const QList<BranchEntry> *list : {&model.localBranches(), &model.remoteBranches()}) {
        // The count in front of each list marks where it begins, so an entry moving from one list
        // to the next changes the hash.
        add(QString::number(list->size()));
        for (const BranchEntry &branch : *list) {
            add(branch.fullRefName);
            add(branch.hash);
        }
    }
    add(QString::number(model.localTags().size()));
    for (const TagEntry &tag : model.localTags())
        add(tag.id());
    add(QString::number(model.stashEntries().size()));
    for (const StashEntry &stash : model.stashEntries()) {
        add(QString::number(stash.index));
        add(stash.hash);
        add(stash.message);
        add(stash.branchName.value_or(QString()));
    }
    const QByteArray digest = hash.result();
    quint64 value = 0;
    // Packs the first eight bytes of the digest into the number, the first byte ending up highest.
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return value;
}

FilterKey SidebarSearch::currentKey() const
{
    return FilterKey{m_debouncedQuery, m_isWordMatch, m_isRegexSearch, m_fingerprint};
}

void SidebarSearch::setSearchQuery(const QString &text)
{
    if (text == m_searchQuery)
        return;
    m_searchQuery = text;
    Q_EMIT searchQueryChanged();
    if (m_debounceDelay.isRunning())
        m_debounceDelay.cancel();
    // With "m" typed at 0 ms and "ma" at 100 ms, the first wait is cancelled and the second ends
    // at about 300 ms, so the filter sees only "ma".
    runDebounce(++m_debounceGeneration);
}

QCoro::Task<> SidebarSearch::runDebounce(quint64 generation)
{
    const QPointer<SidebarSearch> self(this);
    m_debounceDelay = m_scheduler.delay(debounceMilliseconds);
    QFuture<void> delay = m_debounceDelay;
    co_await delay;
    // A newer keystroke or the clear button took over.
    if (!self || delay.isCanceled() || generation != self->m_debounceGeneration)
        co_return;
    self->setDebouncedQuery(self->m_searchQuery);
}

void SidebarSearch::clear()
{
    // The new number also turns away a wait that has run out but not resumed yet, which a cancel
    // no longer reaches.
    ++m_debounceGeneration;
    if (m_debounceDelay.isRunning())
        m_debounceDelay.cancel();
    if (!m_searchQuery.isEmpty()) {
        m_searchQuery.clear();
        Q_EMIT searchQueryChanged();
    }
    setDebouncedQuery(QString());
}

void SidebarSearch::setDebouncedQuery(const QString &text)
{
    if (text != m_debouncedQuery) {
        m_debouncedQuery = text;
        Q_EMIT debouncedQueryChanged();
    }
    // Called even for unchanged text; the key comparison decides whether there is anything to run.
    restartIfKeyChanged();
}

void SidebarSearch::toggleWordMatch()
{
    m_isWordMatch = !m_isWordMatch;
    if (m_isWordMatch)
        m_isRegexSearch = false;
    // Sent after both flags are settled, so listeners never see the two modes on together.
    Q_EMIT modesChanged();
    restartIfKeyChanged();
}

void SidebarSearch::toggleRegexSearch()
{
    m_isRegexSearch = !m_isRegexSearch;
    if (m_isRegexSearch)
        m_isWordMatch = false;
    Q_EMIT modesChanged();
    restartIfKeyChanged();
}

// A signal that leaves the fingerprint as it was starts no run, so reloading identical lists costs
// one hash.
void SidebarSearch::listsChanged()
{
    const quint64 fingerprint = listsFingerprint(m_model);
    if (fingerprint == m_fingerprint)
        return;
    m_fingerprint = fingerprint;
    restartIfKeyChanged();
}

// With no last key yet, the first call starts a run even for an empty query.
void SidebarSearch::restartIfKeyChanged()
{
    const FilterKey key = currentKey();
    if (m_lastKey && *m_lastKey == key)
        return;
    m_lastKey = key;
    // Must come before runFilter(), which replaces or drops m_cancelRun; afterwards the old run's
    // flag could not be reached from here.
    if (m_cancelRun)
        m_cancelRun->store(true);
    runFilter(key, ++m_runGeneration);
}

void SidebarSearch::setResults(const SidebarSearchResults &results)
{
    if (results == m_results)
        return;
    m_results = results;
    Q_EMIT resultsChanged();
}

// After a cancel or a time-out the matches found so far are returned; runFilter() discards them in
// both cases.
SidebarSearchResults SidebarSearch::filter(const SidebarSearchResults &lists, SearchMatcher &matcher,
                                           const std::atomic_bool &cancelled, bool *timedOut)
{
    SidebarSearchResults found;
    *timedOut = false;
    if (!matcher.canMatch())
        return found;
    // True to go on; false once cancelled or timed out.
    const auto consider = [&](const QString &text, bool *matched) {
        if (cancelled.load())
            return false;
        const MatchResult answer = matcher.match(text);
        if (answer == MatchResult::timedOut) {
            *timedOut = true;
            return false;
        }
        *matched = answer == MatchResult::matched;
        return true;
    };
    bool matched = false;
    for (const BranchEntry &branch : lists.localBranches) {
        if (!consider(branch.name, &matched))
            return found;
        if (matched)
            found.localBranches.append(branch);
    }
    for (const BranchEntry &branch : lists.remoteBranches) {
        if (!consider(branch.name, &matched))
            return found;
        if (matched)
            found.remoteBranches.append(branch);
    }
    for (const TagEntry &tag : lists.tags) {
        if (!consider(tag.name, &matched))
            return found;
        if (matched)
            found.tags.append(tag);
    }
    for (const StashEntry &stash : lists.stashes) {
        if (!consider(stash.message, &matched))
            return found;
        // The branch name is tried only when the message failed, because a second call overwrites
        // matched and could undo a hit. For the query "main", a stash "fix login" on branch "main"
        // is found this way.
        if (!matched && stash.branchName && !consider(*stash.branchName, &matched))
            return found;
        if (matched)
            found.stashes.append(stash);
    }
    return found;
}

QCoro::Task<> SidebarSearch::runFilter(FilterKey key, quint64 generation)
{
    Q_EMIT runStarted(key);
    if (key.query.isEmpty()) {
        // An older run was already told to stop by restartIfKeyChanged(), so its flag can be let
        // go and the results emptied without a worker.
        m_cancelRun.reset();
        setResults({});
        co_return;
    }
    const QPointer<SidebarSearch> self(this);
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelRun = cancelled;
    // The run works on copies: a later change of the lists starts a run of its own.
    SidebarSearchResults lists{m_model.localBranches(), m_model.remoteBranches(), m_model.localTags(),
                               m_model.stashEntries()};
    struct Outcome
    {
        SidebarSearchResults found;
        bool timedOut = false;
    };
    // Shared by the worker, which fills it, and this coroutine, which reads it only after the
    // worker has finished, so it needs no lock.
    auto outcome = std::make_shared<Outcome>();
    std::function<void()> hook = m_workerHook;
    QFuture<void> worker = QtConcurrent::run(&m_pool, [lists = std::move(lists), key, cancelled, outcome, hook] {
        if (hook)
            hook();
        SearchMatcher matcher(key.query, key.useRegex, key.wordMatch);
        outcome->found = filter(lists, matcher, *cancelled, &outcome->timedOut);
    });
    m_worker = worker;
    co_await worker;
    // The pointer is tested first because the generation is read through it.
    if (!self || cancelled->load() || generation != self->m_runGeneration)
        co_return;
    if (outcome->timedOut) {
        // A partial list would look like a complete answer, so a time-out shows none.
        self->setResults({});
        if (self->m_toasts)
            self->m_toasts->show(localized(u"Search timed out; try a simpler pattern"_s), ToastType::warning,
                                 toastDuration(ToastType::warning));
        co_return;
    }
    self->setResults(outcome->found);
}
