#include "ViewModels/GraphSearch.h"

#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/EventLoop.h"
#include "support/HeldSearchGit.h"
#include "support/ManualScheduler.h"
#include "support/Sleepers.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The graph's search over a git that never answers a search for "needle": the search that the
// user no longer wants ends its git, and at most one git search of a tab runs at a time. The
// guards of the waits only keep a broken run from hanging.

namespace {

bool allEnded(const std::vector<pid_t> &ids)
{
    return std::none_of(ids.begin(), ids.end(), processAlive);
}

class SearchInGit : public testing::Test
{
protected:
    void SetUp() override
    {
        repo.write(u"a.txt"_s, "one\n");
        repo.commitAll(u"First"_s);
        model.load(repo.entry());
        ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }, 30s));
        search.toggleSearch();
        search.setSearchScope(CommitSearchType::diff);
    }

    // Types the query and waits until its git runs, as the n-th held search of the test.
    void searchHeld(const QString &query, qsizetype n)
    {
        search.setSearchQuery(query);
        scheduler.advance(GraphSearch::searchDelayMs);
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldIds().size() >= std::size_t(2 * n); }, 30s));
        ASSERT_EQ(git.heldRuns().size(), n);
    }

    TempRepo repo;
    HeldSearchGit git;
    ManualScheduler scheduler;
    RepoGraphPaneViewModel model{git.service(), scheduler};
    GraphSearch &search = *model.search();
};

struct EndingCase
{
    const char *name;
    std::function<void(GraphSearch &)> act;
    // The query searched afterwards; empty when none is.
    QString next;

    friend void PrintTo(const EndingCase &row, std::ostream *os) { *os << row.name; }
};

class SearchNoLongerWanted : public SearchInGit, public testing::WithParamInterface<EndingCase>
{
};

} // namespace

// Its git ends at once, not when git is done; a search that replaces it starts only then.
TEST_P(SearchNoLongerWanted, EndsItsGit)
{
    searchHeld(u"needle"_s, 1);
    const std::vector<pid_t> first = git.heldIds();

    GetParam().act(search);

    EXPECT_TRUE(serveEventsUntil([&] { return allEnded(first); }, 30s)) << "the abandoned search's git still runs";
    scheduler.advance(GraphSearch::searchDelayMs);
    if (GetParam().next.isEmpty()) {
        ManualScheduler::settle();
        EXPECT_EQ(git.heldRuns().size(), 1);
        EXPECT_FALSE(search.isSearching());
        return;
    }
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldRuns().size() == 2; }, 30s));
    EXPECT_TRUE(git.heldRuns().last().contains(GetParam().next));
    EXPECT_TRUE(search.isSearching());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SearchNoLongerWanted,
    testing::Values(
        EndingCase{"newText", [](GraphSearch &s) { s.setSearchQuery(u"needles"_s); }, u"needles"_s},
        EndingCase{"newScope", [](GraphSearch &s) { s.setSearchScope(CommitSearchType::message); },
                   u"--grep=needle"_s},
        EndingCase{"emptyText", [](GraphSearch &s) { s.setSearchQuery(QString()); }, QString()},
        EndingCase{"cleared", [](GraphSearch &s) { s.clearSearch(); }, QString()},
        // The bar's close button and Escape.
        EndingCase{"barClosed",
                   [](GraphSearch &s) {
                       s.toggleSearch();
                       s.clearSearch();
                   },
                   QString()},
        EndingCase{"stopped", [](GraphSearch &s) { s.stopSearch(); }, QString()}),
    [](const auto &info) { return std::string(info.param.name); });

// Typing on while git searches: each new text ends the git of the one before, a text replaced
// during its pause never reaches git, and after Escape no git search runs or starts.
TEST_F(SearchInGit, TypingOnKeepsOneGitSearchAtATime)
{
    searchHeld(u"needle"_s, 1);
    searchHeld(u"needle2"_s, 2);
    EXPECT_TRUE(serveEventsUntil([&] { return git.aliveCount() == 2; }, 30s)) << "two searches run at once";
    search.setSearchQuery(u"needle23"_s);
    scheduler.advance(GraphSearch::searchDelayMs / 2);
    searchHeld(u"needle234"_s, 3);
    EXPECT_TRUE(serveEventsUntil([&] { return git.aliveCount() == 2; }, 30s)) << "two searches run at once";

    search.toggleSearch();
    search.clearSearch();
    EXPECT_TRUE(serveEventsUntil([&] { return git.aliveCount() == 0; }, 30s));
    scheduler.advance(10 * GraphSearch::searchDelayMs);
    settleGitWork();
    ManualScheduler::settle();
    const QStringList runs = git.heldRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(runs.at(2).contains(u"needle234"_s));
    EXPECT_FALSE(std::any_of(runs.begin(), runs.end(), [](const QString &run) { return run.contains(u"needle23 "_s); }));
}

// Closing the tab ends the search's git; the tab's other models go with it.
TEST(SearchInGitOfATab, ClosingTheTabEndsTheSearchsGit)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "one\n");
    repo.commitAll(u"First"_s);
    HeldSearchGit git;
    ManualScheduler scheduler;
    auto tab = std::make_unique<WorkspaceTabState>(repo.entry(), git.service(), scheduler);
    RepoGraphPaneViewModel &graph = *tab->repoGraphPaneViewModel();
    graph.load(repo.entry());
    ASSERT_TRUE(serveEventsUntil([&] { return !graph.commits().isEmpty(); }, 30s));
    graph.search()->toggleSearch();
    graph.search()->setSearchScope(CommitSearchType::filePath);
    graph.search()->setSearchQuery(u"needle"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldIds().size() >= 2; }, 30s));
    const std::vector<pid_t> running = git.heldIds();

    tab->close();

    EXPECT_TRUE(serveEventsUntil([&] { return allEnded(running); }, 30s)) << "the closed tab's search still runs";
    tab.reset();
    settleGitWork();
    ManualScheduler::settle();
}
