/*
 * Drives the sidebar's search from typed text to finished results, with a fake git service and a
 * clock the tests move by hand. The sidebar model is loaded first and a SidebarSearch is built
 * over it. Typed text waits out the debounce on the scheduler, a worker does the matching, and the
 * results are written back on the test's own thread once events are served. After typing, a test
 * therefore has to advance the clock, wait for the worker and then settle before it reads results.
 * Warnings are read from the toast manager that the fixture hands to the search.
 */
#include "ViewModels/SidebarSearch.h"

#include "Models/SearchMatcher.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/Gate.h"
#include "support/ManualScheduler.h"
#include "support/SidebarSamples.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList names(const QList<BranchEntry> &branches)
{
    // Keeps the order of the list, so comparing with these names checks the order of the results
    // as well as their content.
    QStringList out;
    for (const BranchEntry &branch : branches)
        out.append(branch.name);
    return out;
}

class SidebarSearchTest : public testing::Test
{
protected:
    SidebarSearchTest() : git(std::make_shared<FakeGitService>()), model(git, scheduler)
    {
        repo.path = u"/r"_s;
        // The branches are set before load() so that the fake can answer with them, and the search
        // is created last, over a model that is already filled.
        git->branchEntries = sampleSidebarBranches();
        load();
        search = std::make_unique<SidebarSearch>(model, scheduler, &toasts);
    }
    ~SidebarSearchTest() override
    {
        // The search goes first, while the model, scheduler and toasts it was given still exist.
        // Failing the unanswered git calls and settling then lets whatever waits on them end
        // before the members are destroyed.
        search.reset();
        git->failPending();
        ManualScheduler::settle();
    }

    void load(const QList<TagEntry> &tags = sampleSidebarTags())
    {
        loadSidebar(model, *git, repo, tags, sampleSidebarStashes(QDateTime::currentDateTimeUtc()), {});
    }

    // Lets the debounce end and the run finish.
    void settleSearch()
    {
        // After typing, the clock has to move first: until the debounce ends there is no run for
        // waitForWorker() to wait for.
        scheduler.advance(SidebarSearch::debounceMilliseconds);
        search->waitForWorker();
        // The worker has posted its end; the run resumes on this thread.
        ManualScheduler::settle();
    }

    void typeAndSettle(const QString &text)
    {
        search->setSearchQuery(text);
        settleSearch();
    }

    QStringList messages() const
    {
        QStringList out;
        for (const ToastItem &toast : toasts.toasts())
            out.append(toast.message);
        return out;
    }

    // Declaration order matters: toasts and model are constructed from the scheduler, so it stands
    // before them, and search is last because it is given both.
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model;
    RepoEntry repo;
    std::unique_ptr<SidebarSearch> search;
};

TEST_F(SidebarSearchTest, TheQueryReachesTheFilterOnlyAfterTheLastKeystroke)
{
    QSignalSpy runs(search.get(), &SidebarSearch::runStarted);
    search->setSearchQuery(u"mai"_s);
    scheduler.advance(150);
    search->setSearchQuery(u"main"_s);
    // By now 300 ms have passed since "mai" but only 150 since "main", so a debounce that did not
    // start over would already have fired. The 50 ms further down complete the 200.
    scheduler.advance(150);
    EXPECT_EQ(search->debouncedQuery(), QString()) << "0.2 s have not passed since the last change";
    EXPECT_EQ(runs.count(), 0);
    scheduler.advance(50);
    ASSERT_EQ(runs.count(), 1);
    EXPECT_EQ(runs.at(0).at(0).value<FilterKey>().query, u"main"_s);
    search->waitForWorker();
    // The end of the worker is not yet the end of the run: the results appear only when this
    // thread serves the event the worker posted.
    ASSERT_TRUE(serveEventsUntil([&] { return !search->results().isEmpty(); }));
    EXPECT_EQ(names(search->results().localBranches), QStringList{u"main"_s});
    EXPECT_EQ(names(search->results().remoteBranches), QStringList{u"origin/main"_s});

    // A character typed and deleted again within the debounce starts nothing.
    runs.clear();
    search->setSearchQuery(u"mainx"_s);
    scheduler.advance(100);
    search->setSearchQuery(u"main"_s);
    // 300 ms outlast the debounce, so a run that was still due would have started by now.
    scheduler.advance(300);
    EXPECT_EQ(runs.count(), 0);
}

TEST_F(SidebarSearchTest, TheModesTurnEachOtherOffAndRestartAtOnce)
{
    // A query is in force before the modes change, and the clock is not advanced afterwards, so a
    // run counted below cannot come from a debounce.
    typeAndSettle(u"feature"_s);
    EXPECT_EQ(names(search->results().localBranches), (QStringList{u"feature/a"_s, u"feature/b"_s}));
    QSignalSpy runs(search.get(), &SidebarSearch::runStarted);
    search->toggleWordMatch();
    EXPECT_TRUE(search->isWordMatch());
    EXPECT_EQ(runs.count(), 1) << "no debounce for a mode";
    search->toggleRegexSearch();
    EXPECT_TRUE(search->isRegexSearch());
    EXPECT_FALSE(search->isWordMatch());
    search->toggleWordMatch();
    EXPECT_TRUE(search->isWordMatch());
    EXPECT_FALSE(search->isRegexSearch());
    search->toggleWordMatch();
    EXPECT_FALSE(search->isWordMatch());
    EXPECT_FALSE(search->isRegexSearch());
}

TEST_F(SidebarSearchTest, AStashIsFoundByItsBranchWhenItsMessageDoesNotMatch)
{
    // The first stash's message names main; the second is on feature/a, which its message names too.
    QList<StashEntry> stashes = sampleSidebarStashes(QDateTime::currentDateTimeUtc());
    // Without the branch in its message, this stash can match only through its branch. The "a"
    // inside "rebase" does not count, because the search below matches whole words.
    stashes[1].message = u"before the rebase"_s;
    git->hold(u"stashList"_s);
    // The number of calls held so far is the index the next one gets, so finish() answers the
    // request made by loadStashes() below.
    const qsizetype call = git->heldCount(u"stashList"_s);
    model.loadStashes(repo);
    ManualScheduler::settle();
    git->finish(u"stashList"_s, call, stashes);
    git->stopHolding(u"stashList"_s);
    ManualScheduler::settle();

    search->toggleWordMatch();
    typeAndSettle(u"a"_s);
    ASSERT_EQ(search->results().stashes.size(), 1);
    EXPECT_EQ(search->results().stashes.at(0).index, 1);
    EXPECT_EQ(names(search->results().localBranches), QStringList{u"feature/a"_s});
}

TEST_F(SidebarSearchTest, QueriesOverTheLengthLimitMatchNothing)
{
    // A branch whose name holds both queries: only the limit can keep the longer one out.
    const QString longest = QString(256, u'a');
    QList<BranchEntry> branches = sampleSidebarBranches();
    // A name of 300 characters contains 256 and 257 of them alike, so plain matching would accept
    // both queries.
    branches[3].name = QString(300, u'a');
    branches[3].fullRefName = u"refs/heads/"_s + branches[3].name;
    git->branchEntries = branches;
    load();
    typeAndSettle(longest);
    EXPECT_EQ(names(search->results().localBranches), QStringList{branches[3].name}) << "256 characters match";

    typeAndSettle(longest + u'a');
    EXPECT_TRUE(search->results().isEmpty()) << "257 characters match nothing";
}

TEST_F(SidebarSearchTest, ATimeOutEmptiesTheResultsAndWarnsOnce)
{
    typeAndSettle(u"main"_s);
    ASSERT_FALSE(search->results().isEmpty());
    QList<BranchEntry> branches = sampleSidebarBranches();
    // The nested repeats in (a+)+$ can split a run of 1000 letters in exponentially many ways, and
    // the final b makes each of them fail. The earlier search for "main" left results behind, so
    // it shows that the time-out removes them.
    branches[1].name = QString(1000, u'a') + u'b';
    branches[1].fullRefName = u"refs/heads/"_s + branches[1].name;
    git->branchEntries = branches;
    load();
    search->toggleRegexSearch();
    typeAndSettle(u"(a+)+$"_s);
    EXPECT_TRUE(search->results().isEmpty());
    EXPECT_EQ(messages(), QStringList{u"Search timed out; try a simpler pattern"_s});
    EXPECT_EQ(toasts.toasts().at(0).type, ToastType::warning);
}

TEST_F(SidebarSearchTest, ASupersededRunWritesNothing)
{
    Gate gate;
    // Atomic because the hook runs on the workers while this thread owns the variable. Only the
    // first caller sees 0 and waits at the gate; the second run passes straight through.
    std::atomic_int hooked = 0;
    search->setWorkerHook([waiter = gate.waiter(), &hooked] {
        if (hooked.fetch_add(1) == 0)
            waiter.wait();
    });
    QSignalSpy changed(search.get(), &SidebarSearch::resultsChanged);
    search->setSearchQuery(u"feature"_s);
    scheduler.advance(SidebarSearch::debounceMilliseconds);
    // The first run is held in its worker; a second query supersedes it.
    search->setSearchQuery(u"old"_s);
    scheduler.advance(SidebarSearch::debounceMilliseconds);
    gate.open();
    search->waitForWorker();
    ASSERT_TRUE(serveEventsUntil([&] { return !search->results().isEmpty(); }));
    // Serves what is still queued before counting, so that a late write by the first run would
    // show up as a second signal.
    ManualScheduler::settle();
    EXPECT_EQ(changed.count(), 1) << "only the newest run wrote";
    EXPECT_EQ(names(search->results().localBranches), QStringList{u"old"_s});
}

TEST_F(SidebarSearchTest, AListChangeThatKeepsTheCountsStillReplacesStaleResults)
{
    typeAndSettle(u"feat"_s);
    ASSERT_EQ(names(search->results().localBranches), (QStringList{u"feature/a"_s, u"feature/b"_s}));
    // feature/a renamed in the middle of the list: same counts, same first and last branch.
    QList<BranchEntry> branches = sampleSidebarBranches();
    // The query stays "feat" and nothing is typed, so the new results can come only from the
    // model's change. They keep the list's order: feature/c stands where feature/a was, ahead of
    // feature/b.
    branches[1].name = u"feature/c"_s;
    branches[1].fullRefName = u"refs/heads/feature/c"_s;
    git->branchEntries = branches;
    load();
    settleSearch();
    EXPECT_EQ(names(search->results().localBranches), (QStringList{u"feature/c"_s, u"feature/b"_s}));
}

TEST_F(SidebarSearchTest, ClearEmptiesBothTextsAtOnce)
{
    typeAndSettle(u"main"_s);
    ASSERT_TRUE(search->isActive());
    // Neither the clock nor the event loop runs after this call, so the checks below hold only if
    // clearing takes effect before it returns.
    search->clear();
    EXPECT_EQ(search->searchQuery(), QString());
    EXPECT_FALSE(search->isActive());
    EXPECT_TRUE(search->results().isEmpty());
}

TEST(FilterKeys, CompareQueriesInNormalForm)
{
    // The same word in two spellings: one code point for the accented letter, or a plain e
    // followed by a combining accent. The later keys each change a single field, so each one shows
    // that this field alone makes keys differ.
    const FilterKey composed{u"caf\u00e9"_s, false, false, 7};
    const FilterKey decomposed{u"cafe\u0301"_s, false, false, 7};
    EXPECT_EQ(composed, decomposed);
    EXPECT_NE(composed, (FilterKey{u"caf\u00e9"_s, true, false, 7}));
    EXPECT_NE(composed, (FilterKey{u"caf\u00e9"_s, false, true, 7}));
    EXPECT_NE(composed, (FilterKey{u"caf\u00e9"_s, false, false, 8}));
}

} // namespace
