/*
 * Tests the commit search of the graph pane: which loaded commits a query matches at once, when
 * git is asked for more, and what happens to the selected commit and the match counter. A query or
 * scope set on model.search() gives local matches immediately; after a pause on the hand-moved
 * scheduler git is asked, and its answer joins them in the order of the commit list. The
 * CommitSearch tests hold the searchCommits calls of a fake git service and answer them by index,
 * so time and answers come in the order a test chooses. The last tests search a real temporary
 * repository, where events must be served and two isSearchingChanged signals mark the start and
 * the end of one search.
 */
#include "GraphPaneFixture.h"

#include "Models/CommitEntry.h"
#include "Models/GitServiceError.h"
#include "ViewModels/GraphSearch.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/TempRepo.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

// The email is optional so that the data can hold an author without an address, such as Émile,
// next to ones with an address.
CommitAuthor author(const QString &name, const std::optional<QString> &email)
{
    CommitAuthor a;
    a.name = name;
    a.email = email;
    return a;
}

// Three commits with texts to find, top to bottom: a fix on main, a refactor tagged v1.0 whose
// body mentions a fix, and a commit by an author with accents on a branch with accents.
QList<GraphCommit> searchable()
{
    // The authors stay as commit() sets them. The "example.org" and "ex" searches count on that:
    // nothing else set here contains those texts, yet both expect this commit among the matches.
    GraphCommit fix = commit(u"1a2b3c4d5e6f"_s, {u"9f8e7d6c5b4a"_s}, {localBranch(u"main"_s, true)}, true);
    fix.subject = u"Fix crash on start"_s;
    GraphCommit refactor = commit(u"9f8e7d6c5b4a"_s, {u"abcdef012345"_s}, {tag(u"v1.0"_s)});
    refactor.subject = u"Refactor the loader"_s;
    // Only the body holds "fix" and "last week", the subject holds neither. A message search that
    // read the body would find this commit for "FIX" as well, and the cases below would fail.
    refactor.body = u"This also fixes the fix of last week."_s;
    refactor.authors = {author(u"Grace"_s, u"grace@navy.mil"_s)};
    GraphCommit accents = commit(u"abcdef012345"_s, {}, {localBranch(u"feature/ÉTÉ"_s)});
    accents.subject = u"Straße names"_s;
    // The second author makes the co-author case possible: "bo@" is found only if the authors
    // after the first are compared too.
    accents.authors = {author(u"Émile"_s, std::nullopt), author(u"Bo"_s, u"bo@example.org"_s)};
    return {fix, refactor, accents};
}

// These repeat the hashes written in searchable() and must be changed together with them, as must
// the prefixes used in the hash cases.
const QString kFix = u"1a2b3c4d5e6f"_s;
const QString kRefactor = u"9f8e7d6c5b4a"_s;
const QString kAccents = u"abcdef012345"_s;

// One query in one scope and the hashes it must find among the commits of searchable(). The result
// is a set, so these cases say nothing about order.
struct MatchCase
{
    const char *name;
    CommitSearchType scope;
    QString query;
    QSet<QString> expected;

    // GoogleTest finds this function by argument lookup and prints the short name in its messages
    // instead of the bytes of the struct.
    friend void PrintTo(const MatchCase &c, std::ostream *os) { *os << c.name; }
};

class LocalMatching : public Test, public testing::WithParamInterface<MatchCase>
{
};

// Calls localMatches() directly, so no query is set on the search, no pause runs and git plays no
// part in the result.
TEST_P(LocalMatching, ComparesTheLowerCasedFieldsOfTheScope)
{
    // Gives the pane uncommitted changes before the load, so that the "wip" case has a row it
    // could wrongly match.
    model.setWIPCounts(2, 1);
    loadWith(searchable());
    EXPECT_EQ(model.search()->localMatches(GetParam().query, GetParam().scope), GetParam().expected);
}

// Query and field are both lower-cased before they are compared. "STRASSE" becomes "strasse",
// which is not in "straße names", while the capital sharp s of "STRAẞE" becomes "ß" and matches.
// Hashes are compared from the start only: "1A2B" finds 1a2b3c4d5e6f, but "2b3c", which stands two
// characters in, does not. The scopes diff and filePath give an empty set, since only git can
// answer them. The names end up in the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Scopes, LocalMatching,
    testing::Values(
        MatchCase{"messageInAnyCase", CommitSearchType::message, u"FIX"_s, {kFix}},
        MatchCase{"messageNeverTheBody", CommitSearchType::message, u"last week"_s, {}},
        MatchCase{"messageWithNonAscii", CommitSearchType::message, u"STRASSE"_s, {}},
        MatchCase{"messageFullLowerCase", CommitSearchType::message, u"STRAẞE"_s, {kAccents}},
        MatchCase{"authorName", CommitSearchType::author, u"GRACE"_s, {kRefactor}},
        MatchCase{"authorEmail", CommitSearchType::author, u"navy.mil"_s, {kRefactor}},
        MatchCase{"coAuthor", CommitSearchType::author, u"bo@"_s, {kAccents}},
        MatchCase{"authorWithAccents", CommitSearchType::author, u"ÉMILE"_s, {kAccents}},
        MatchCase{"refName", CommitSearchType::ref, u"v1."_s, {kRefactor}},
        MatchCase{"refWithAccents", CommitSearchType::ref, u"été"_s, {kAccents}},
        MatchCase{"hashPrefixInCapitals", CommitSearchType::hash, u"1A2B"_s, {kFix}},
        MatchCase{"hashOnlyAtTheStart", CommitSearchType::hash, u"2b3c"_s, {}},
        MatchCase{"allBySubject", CommitSearchType::all, u"loader"_s, {kRefactor}},
        MatchCase{"allByEmail", CommitSearchType::all, u"example.org"_s, {kFix, kAccents}},
        MatchCase{"allByRef", CommitSearchType::all, u"main"_s, {kFix}},
        MatchCase{"allByHash", CommitSearchType::all, u"abcd"_s, {kAccents}},
        MatchCase{"allNeverTheWorkingChangesRow", CommitSearchType::all, u"wip"_s, {}},
        MatchCase{"diffHasNoLocalMatches", CommitSearchType::diff, u"fix"_s, {}},
        MatchCase{"filePathHasNoLocalMatches", CommitSearchType::filePath, u"a"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Starts each test with the three commits loaded, the search bar open and git's search calls held.
// A test therefore sees a search as running until it answers the call itself.
class CommitSearch : public Test
{
protected:
    void SetUp() override
    {
        // A held call waits until finish() or fail() is given its index. Answered calls keep their
        // index and still count in heldCount(), so the count is the number of searches sent so
        // far.
        git->hold(u"searchCommits"_s);
        loadWith(searchable());
        model.search()->toggleSearch();
        // Drops what loading has logged, so that a test can compare the exact lines of its own
        // search.
        log.clear();
    }

    // Only the hash is filled in, which is what these tests expect the search to use from git's
    // answer.
    CommitEntry entry(const QString &hash)
    {
        CommitEntry e;
        e.hash = hash;
        return e;
    }
};

TEST_F(CommitSearch, SelectsTheFirstLocalMatchAtOnceAndAsksGitAfterAPause)
{
    // Starts on a match that is not the first, with the user flag down, so that both the move to
    // the first match and the raised flag can be seen.
    model.setSelectedHash(kAccents);
    model.setUserDrivenSelection(false);

    model.search()->setSearchQuery(u"e"_s);
    // The second query comes 100 ms into the pause of the first. After 299 ms more, 399 ms have
    // passed since "e" and nothing was sent, so a new query starts the pause afresh.
    scheduler.advance(100);
    model.search()->setSearchQuery(u"ex"_s);
    scheduler.advance(299);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 0);

    // The local matches are there before git is asked: "ex" is in the author addresses of the
    // first and the last commit, and in no searched field of the refactor.
    EXPECT_EQ(model.search()->matchingHashesOrdered(), (QStringList{kFix, kAccents}));
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
    EXPECT_EQ(model.selectedHash(), kFix);
    EXPECT_TRUE(model.isUserDrivenSelection());

    // The last millisecond completes the pause of 300 ms, and one call goes out, for "ex" only.
    scheduler.advance(1);
    ASSERT_EQ(git->heldCount(u"searchCommits"_s), 1);
    EXPECT_EQ(git->heldCall(u"searchCommits"_s, 0).arguments,
              (QStringList{u"/work/app"_s, u"ex"_s, QString(), u"500"_s}));
    EXPECT_TRUE(model.search()->isSearching());
}

// Local matching finds only the lowest commit for "names" and selects it. Git then adds one above
// it, which must shift the counter but not the selection.
TEST_F(CommitSearch, GitMatchesJoinTheLocalOnesWithoutMovingTheSelection)
{
    model.search()->setSearchScope(CommitSearchType::message);
    model.search()->setSearchQuery(u"names"_s);
    ASSERT_EQ(model.selectedHash(), kAccents);
    scheduler.advance(GraphSearch::searchDelayMs);

    // The hash "beyond" belongs to no loaded commit. It joins the set of matches but not the
    // ordered list, because that list holds only commits the pane can step to.
    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{entry(kFix), entry(u"beyond"_s)});
    ManualScheduler::settle();

    EXPECT_EQ(model.search()->matchingHashes(), (QSet<QString>{kFix, kAccents, u"beyond"_s}));
    EXPECT_EQ(model.search()->matchingHashesOrdered(), (QStringList{kFix, kAccents}));
    // The selected match stays, and the counter gives its place below the one git added above.
    EXPECT_EQ(model.search()->currentMatchIndex(), 1);
    EXPECT_EQ(model.selectedHash(), kAccents);
    EXPECT_FALSE(model.search()->isSearching());
}

// Hashes are matched locally alone. Even after a second no call is made, and the searching flag
// does not change in between, so code that waits for that flag must leave out the hash scope.
TEST_F(CommitSearch, AHashSearchNeverAsksGit)
{
    QSignalSpy searching(model.search(), &GraphSearch::isSearchingChanged);
    model.search()->setSearchScope(CommitSearchType::hash);
    model.search()->setSearchQuery(u"9F8E"_s);
    scheduler.advance(1000);

    EXPECT_EQ(model.selectedHash(), kRefactor);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 0);
    EXPECT_EQ(searching.count(), 0);
}

// A diff search has no local matches, so typing must leave the selection where it is, and git is
// still asked after the usual pause.
TEST_F(CommitSearch, WithoutLocalMatchesTheSelectionStays)
{
    model.setSelectedHash(kRefactor);
    model.search()->setSearchScope(CommitSearchType::diff);
    model.search()->setSearchQuery(u"parseHeader"_s);

    EXPECT_TRUE(model.search()->matchingHashes().isEmpty());
    EXPECT_EQ(model.selectedHash(), kRefactor);
    scheduler.advance(GraphSearch::searchDelayMs);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 1);
}

// A query that finds the commit in match, and the same query with one character more, which finds
// nothing. The added "x" is no hexadecimal digit, so "9fx" cannot begin a hash.
struct NarrowingCase
{
    const char *name;
    CommitSearchType scope;
    QString query;
    QString narrowed;
    QString match;

    friend void PrintTo(const NarrowingCase &c, std::ostream *os) { *os << c.name; }
};

class NarrowedToNothing : public CommitSearch, public testing::WithParamInterface<NarrowingCase>
{
};

// The user typed one character too many: the commit the shorter query found stays selected and
// shown, and the bar says that nothing matches once the search is over.
TEST_P(NarrowedToNothing, KeepsTheSelectedCommitAndEndsInNoResults)
{
    const NarrowingCase &c = GetParam();
    // The hash scope is finished as soon as the query is set; the other scopes are finished only
    // when git has answered.
    const bool asksGit = c.scope != CommitSearchType::hash;
    GraphSearch &search = *model.search();
    search.setSearchScope(c.scope);
    search.setSearchQuery(c.query);
    ASSERT_EQ(model.selectedHash(), c.match);
    EXPECT_FALSE(search.searchFoundNothing());

    // The spies are made after the first query has selected its match, so they must stay at zero:
    // the selection may not even be dropped and set again.
    QSignalSpy selections(&model, &RepoGraphPaneViewModel::selectedHashChanged);
    QSignalSpy commits(&model, &RepoGraphPaneViewModel::selectedCommitChanged);
    search.setSearchQuery(c.narrowed);
    EXPECT_TRUE(search.matchingHashesOrdered().isEmpty());
    EXPECT_EQ(search.searchFoundNothing(), !asksGit) << "a hash search is over at once; others wait for git";
    if (asksGit) {
        scheduler.advance(GraphSearch::searchDelayMs);
        // Takes the newest call by its index instead of assuming that there is exactly one, and
        // checks its query, the second argument, before it is answered.
        const qsizetype asked = git->heldCount(u"searchCommits"_s);
        ASSERT_GE(asked, 1);
        EXPECT_EQ(git->heldCall(u"searchCommits"_s, asked - 1).arguments.at(1), c.narrowed);
        // With the call still out, git might yet find something, so the bar must not report an
        // empty result too early.
        EXPECT_FALSE(search.searchFoundNothing());
        git->finish(u"searchCommits"_s, asked - 1, QList<CommitEntry>{});
        ManualScheduler::settle();
    }

    EXPECT_TRUE(search.searchFoundNothing());
    EXPECT_EQ(model.selectedHash(), c.match);
    // The commit shown is checked apart from the selected hash, since the two have signals of
    // their own and one could be lost without the other.
    ASSERT_TRUE(model.selectedCommit().has_value());
    EXPECT_EQ(model.selectedCommit()->hash, c.match);
    EXPECT_EQ(selections.count(), 0);
    EXPECT_EQ(commits.count(), 0);

    // A match again ends it; so does clearing, which leaves the selection alone as well.
    search.setSearchQuery(c.query);
    EXPECT_FALSE(search.searchFoundNothing());
    EXPECT_EQ(model.selectedHash(), c.match);
    search.clearSearch();
    EXPECT_FALSE(search.searchFoundNothing());
    EXPECT_EQ(model.selectedHash(), c.match);
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, NarrowedToNothing,
    testing::Values(NarrowingCase{"hash", CommitSearchType::hash, u"9f"_s, u"9fx"_s, kRefactor},
                    NarrowingCase{"message", CommitSearchType::message, u"loader"_s, u"loaderx"_s, kRefactor},
                    NarrowingCase{"all", CommitSearchType::all, u"ab"_s, u"abx"_s, kAccents},
                    NarrowingCase{"author", CommitSearchType::author, u"grace"_s, u"gracex"_s, kRefactor},
                    NarrowingCase{"ref", CommitSearchType::ref, u"v1"_s, u"v1x"_s, kRefactor}),
    [](const auto &info) { return std::string(info.param.name); });

// The kept selection is no match of the longer query: git's first match still takes its place.
TEST_F(CommitSearch, GitsMatchesForANarrowedQuerySelectTheFirstOfThem)
{
    model.search()->setSearchScope(CommitSearchType::message);
    model.search()->setSearchQuery(u"crash"_s);
    ASSERT_EQ(model.selectedHash(), kFix);
    // No subject contains "crash!", so the local matches are gone while the fix commit stays
    // selected, though it no longer matches.
    model.search()->setSearchQuery(u"crash!"_s);
    ASSERT_EQ(model.selectedHash(), kFix);

    scheduler.advance(GraphSearch::searchDelayMs);
    const qsizetype asked = git->heldCount(u"searchCommits"_s);
    ASSERT_GE(asked, 1);
    // The answer names the lower commit first. The refactor is still the first match, because the
    // order is that of the commit list and not that of git's answer.
    git->finish(u"searchCommits"_s, asked - 1, QList<CommitEntry>{entry(kAccents), entry(kRefactor)});
    ManualScheduler::settle();

    EXPECT_EQ(model.search()->matchingHashesOrdered(), (QStringList{kRefactor, kAccents}));
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
    EXPECT_EQ(model.selectedHash(), kRefactor);
}

// What is selected before the search, what git finds, and the commit and counter that must follow.
// The index counts from 0 in the order of the commit list.
struct GitAnswerCase
{
    const char *name;
    CommitSearchType scope;
    QString query;
    // Selected before the query is typed; none for no selection.
    std::optional<QString> selected;
    QList<QString> found;
    QString expectedSelection;
    int expectedIndex;

    friend void PrintTo(const GitAnswerCase &c, std::ostream *os) { *os << c.name; }
};

class GitAnswerSelection : public CommitSearch, public testing::WithParamInterface<GitAnswerCase>
{
};

// When git's matches arrive, a selected commit that is one of them stays selected and the
// counter gives its place; git's first match is selected only when nothing is selected that
// matches.
TEST_P(GitAnswerSelection, KeepsASelectedMatchAndCountsItsPlace)
{
    const GitAnswerCase &c = GetParam();
    GraphSearch &search = *model.search();
    model.setUserDrivenSelection(true);
    // Comes before the scope and the query, as a user would pick a commit first. In the message
    // case the local match then takes the selection from kRefactor even before git answers.
    model.setSelectedHash(c.selected);
    search.setSearchScope(c.scope);
    search.setSearchQuery(c.query);
    scheduler.advance(GraphSearch::searchDelayMs);
    const qsizetype asked = git->heldCount(u"searchCommits"_s);
    ASSERT_GE(asked, 1);
    QList<CommitEntry> answer;
    for (const QString &hash : c.found)
        answer.append(entry(hash));
    git->finish(u"searchCommits"_s, asked - 1, answer);
    ManualScheduler::settle();

    EXPECT_EQ(model.selectedHash(), c.expectedSelection);
    EXPECT_EQ(search.currentMatchIndex(), c.expectedIndex);
    // Stops the test here if the list is too short, since at() in the next line needs a valid
    // index.
    ASSERT_LT(c.expectedIndex, search.matchingHashesOrdered().size());
    EXPECT_EQ(search.matchingHashesOrdered().at(c.expectedIndex), c.expectedSelection);
    // The next step goes on from the shown match.
    search.nextMatch();
    const qsizetype count = search.matchingHashesOrdered().size();
    // The step must start from the expected place and wrap at the end. For the last of three
    // matches, (2 + 1) % 3 is 0, so the first match follows; for the middle one, (1 + 1) % 3 is 2.
    EXPECT_EQ(model.selectedHash(), search.matchingHashesOrdered().at((c.expectedIndex + 1) % count));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GitAnswerSelection,
    testing::Values(
        GitAnswerCase{"filePathSelectedMiddleMatch", CommitSearchType::filePath, u"file.txt"_s, kRefactor,
                      {kFix, kRefactor, kAccents}, kRefactor, 1},
        GitAnswerCase{"filePathSelectedLastMatch", CommitSearchType::filePath, u"file.txt"_s, kAccents,
                      {kFix, kRefactor, kAccents}, kAccents, 2},
        GitAnswerCase{"diffSelectedMatch", CommitSearchType::diff, u"parse"_s, kAccents, {kFix, kAccents},
                      kAccents, 1},
        GitAnswerCase{"filePathSelectedFirstMatch", CommitSearchType::filePath, u"file.txt"_s, kFix,
                      {kFix, kAccents}, kFix, 0},
        GitAnswerCase{"filePathSelectionNotAMatch", CommitSearchType::filePath, u"file.txt"_s, kRefactor,
                      {kFix, kAccents}, kFix, 0},
        GitAnswerCase{"diffNothingSelected", CommitSearchType::diff, u"parse"_s, std::nullopt,
                      {kRefactor, kAccents}, kRefactor, 0},
        // The local match the search selected is among git's, below one only git found.
        GitAnswerCase{"messageLocalMatchBelowGitsMatch", CommitSearchType::message, u"names"_s, kRefactor,
                      {kFix, kAccents}, kAccents, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommitSearch, AnEmptyQueryEmptiesTheMatchesAndAsksNothing)
{
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{entry(kFix)});
    ManualScheduler::settle();
    // With a single match the step wraps onto the same commit. The selection is then moved off the
    // matches, so that the emptied query can be seen to leave it alone.
    model.search()->nextMatch();
    model.setSelectedHash(kRefactor);

    model.search()->setSearchQuery(QString());
    scheduler.advance(1000);

    EXPECT_TRUE(model.search()->matchingHashes().isEmpty());
    EXPECT_TRUE(model.search()->matchingHashesOrdered().isEmpty());
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
    EXPECT_EQ(model.selectedHash(), kRefactor);
    // The one call is the search for "fix", which still counts after its answer. The empty query
    // has added none, even after a full second.
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 1);
}

// Setting a value that is already set must be without effect. The scope is "all" from the start,
// so the second setter changes nothing either, and the search that is out stays the only one.
TEST_F(CommitSearch, TheSameQueryOrScopeAgainStartsNothing)
{
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    QSignalSpy matches(model.search(), &GraphSearch::matchingHashesChanged);

    model.search()->setSearchQuery(u"fix"_s);
    model.search()->setSearchScope(CommitSearchType::all);
    scheduler.advance(1000);

    EXPECT_EQ(matches.count(), 0);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 1);
}

// A failed search ends the searching state just as an answer does, keeps what was found locally
// and writes a single error line that carries git's own message.
TEST_F(CommitSearch, AFailureKeepsTheLocalMatchesAndLogsOnce)
{
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    git->fail(u"searchCommits"_s, 0, GitServiceError::commandFailed(u"log"_s, u"fatal: bad pattern"_s, 128));
    ManualScheduler::settle();

    EXPECT_EQ(model.search()->matchingHashes(), QSet<QString>{kFix});
    EXPECT_FALSE(model.search()->isSearching());
    EXPECT_EQ(log.lines(u"ui"_s, Log::Level::error),
              QStringList{u"op=search.commits reason=git log failed: fatal: bad pattern"_s});
}

TEST_F(CommitSearch, StepsWrapAroundAndANewQueryStartsAtItsFirstMatch)
{
    model.search()->setSearchQuery(u"a"_s);
    // The letter "a" is in all three subjects: "crash", "Refactor" and "names". Three matches give
    // the steps below room to wrap at both ends.
    ASSERT_EQ(model.search()->matchingHashesOrdered(), (QStringList{kFix, kRefactor, kAccents}));

    model.search()->nextMatch();
    model.search()->nextMatch();
    EXPECT_EQ(model.search()->currentMatchIndex(), 2);
    EXPECT_EQ(model.selectedHash(), kAccents);
    // From index 2 the next step goes to 0, and the previous step from 0 goes back to 2.
    model.search()->nextMatch();
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
    EXPECT_EQ(model.selectedHash(), kFix);
    model.search()->previousMatch();
    EXPECT_EQ(model.search()->currentMatchIndex(), 2);
    EXPECT_EQ(model.selectedHash(), kAccents);

    // Lowers the flag again, so that it must be the new query that raises it when it selects its
    // first match.
    model.setUserDrivenSelection(false);
    model.search()->setSearchQuery(u"ref"_s);
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
    EXPECT_EQ(model.selectedHash(), kRefactor);
    EXPECT_TRUE(model.isUserDrivenSelection());
}

// An index of 0 does not prove that there is a match: the counter also reads 0 when the list is
// empty, and a step must check for that before it picks a commit.
TEST_F(CommitSearch, StepsDoNothingWithoutMatches)
{
    model.setSelectedHash(kRefactor);
    model.search()->setSearchQuery(u"nothing like it"_s);
    model.search()->nextMatch();
    model.search()->previousMatch();
    EXPECT_EQ(model.selectedHash(), kRefactor);
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
}

TEST_F(CommitSearch, ClearingResetsEverythingButTheBar)
{
    model.search()->setSearchScope(CommitSearchType::author);
    model.search()->setSearchQuery(u"grace"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    ASSERT_TRUE(model.search()->isSearching());
    // Moves off the match the search selected, so that a clear which touched the selection would
    // show.
    model.setSelectedHash(kAccents);
    QSignalSpy matches(model.search(), &GraphSearch::matchingHashesChanged);

    model.search()->clearSearch();
    // Answers the search that the clear has abandoned. Its commit must not turn up among the
    // matches.
    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{entry(kFix)});
    scheduler.advance(1000);

    EXPECT_EQ(model.search()->searchQuery(), QString());
    EXPECT_EQ(model.search()->searchScope(), CommitSearchType::all);
    EXPECT_TRUE(model.search()->matchingHashes().isEmpty());
    EXPECT_TRUE(model.search()->matchingHashesOrdered().isEmpty());
    EXPECT_EQ(model.search()->currentMatchIndex(), 0);
    EXPECT_FALSE(model.search()->isSearching());
    EXPECT_TRUE(model.search()->isSearchVisible());
    EXPECT_EQ(model.selectedHash(), kAccents);
    // Once by the clear; the late answer changes nothing, and the reset query starts no search.
    EXPECT_EQ(matches.count(), 1);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 1);
}

// A clear also ends the pause that is running: nothing is sent afterwards, and no delay is left
// waiting in the scheduler.
TEST_F(CommitSearch, AClearDuringThePauseSendsNothing)
{
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(100);
    model.search()->clearSearch();
    scheduler.advance(1000);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 0);
    EXPECT_EQ(scheduler.pendingDelays(), 0);
}

// Two searches are out at once and the older one is answered first. Its answer must be dropped
// whole: it may neither add matches to the newer query nor end the searching state while the newer
// call is open.
TEST_F(CommitSearch, OnlyTheNewestSearchEndsTheSearchingState)
{
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    model.search()->setSearchQuery(u"fixes"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    ASSERT_EQ(git->heldCount(u"searchCommits"_s), 2);

    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{entry(kRefactor)});
    ManualScheduler::settle();
    EXPECT_TRUE(model.search()->isSearching());
    EXPECT_FALSE(model.search()->matchingHashes().contains(kRefactor));

    git->finish(u"searchCommits"_s, 1, QList<CommitEntry>{entry(kAccents)});
    ManualScheduler::settle();
    EXPECT_FALSE(model.search()->isSearching());
    EXPECT_TRUE(model.search()->matchingHashes().contains(kAccents));
}

// An emptied query sends no call that could end the searching state later. The state therefore
// stays up until the abandoned call returns, whose matches are dropped all the same.
TEST_F(CommitSearch, AnAbandonedSearchStillEndsTheSearchingStateWhenNoOtherAsks)
{
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    model.search()->setSearchQuery(QString());
    ASSERT_TRUE(model.search()->isSearching());

    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{entry(kRefactor)});
    ManualScheduler::settle();

    EXPECT_FALSE(model.search()->isSearching());
    EXPECT_TRUE(model.search()->matchingHashes().isEmpty());
}

TEST_F(CommitSearch, AReloadKeepsTheOpenSearchAndTakesInNewMatches)
{
    QList<GraphCommit> list = searchable();
    model.search()->setSearchScope(CommitSearchType::message);
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(GraphSearch::searchDelayMs);
    git->finish(u"searchCommits"_s, 0, QList<CommitEntry>{entry(kFix), entry(kAccents)});
    ManualScheduler::settle();
    ASSERT_EQ(model.search()->matchingHashesOrdered(), (QStringList{kFix, kAccents}));
    // The accents commit matches "fix" only because git said so. It is selected here to show that
    // a reload keeps both git's matches and a selection among them.
    model.setSelectedHash(kAccents);

    GraphCommit newer = commit(u"77aa"_s, {kFix});
    newer.subject = u"Fix the fix"_s;
    // The new commit goes on top and takes over as head, so the mark moves with it and the list
    // has one head as before.
    list[0].isHead = false;
    list.prepend(newer);
    list[0].isHead = true;
    loadWith(list);

    EXPECT_TRUE(model.search()->isSearchVisible());
    EXPECT_EQ(model.search()->searchQuery(), u"fix"_s);
    // The new commit is found by local matching during the reload. Git's earlier match is kept
    // without a new call, as the count below shows.
    EXPECT_EQ(model.search()->matchingHashesOrdered(), (QStringList{u"77aa"_s, kFix, kAccents}));
    EXPECT_EQ(model.selectedHash(), kAccents);
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 1);
}

// The new commit would match "fix", yet with the bar closed the reload does not match again, so
// the set still holds only the commit found before.
TEST_F(CommitSearch, AReloadWithTheBarClosedLeavesTheMatchesAlone)
{
    model.search()->setSearchScope(CommitSearchType::message);
    model.search()->setSearchQuery(u"fix"_s);
    model.search()->toggleSearch();
    ASSERT_FALSE(model.search()->isSearchVisible());

    QList<GraphCommit> list = searchable();
    GraphCommit newer = commit(u"77aa"_s, {kFix});
    newer.subject = u"Fix the fix"_s;
    list.prepend(newer);
    loadWith(list);

    EXPECT_EQ(model.search()->matchingHashes(), QSet<QString>{kFix});
}

// Builds its own model and loads nothing into it. There are no commits to match and no repository
// to ask, so even a long wait sends no call and the searching state stays down.
TEST(CommitSearchWithoutRepository, SearchesTheLoadedCommitsOnlyAndAsksNothing)
{
    auto git = std::make_shared<FakeGitService>();
    git->hold(u"searchCommits"_s);
    ManualScheduler scheduler;
    RepoGraphPaneViewModel model(git, scheduler);
    model.search()->setSearchQuery(u"fix"_s);
    scheduler.advance(1000);
    EXPECT_TRUE(model.search()->matchingHashes().isEmpty());
    EXPECT_EQ(git->heldCount(u"searchCommits"_s), 0);
    EXPECT_FALSE(model.search()->isSearching());
}

// Closing the bar hides it but keeps the query and the matches, so opening it again shows the same
// search.
TEST_F(CommitSearch, ToggleOnlyFlipsTheBar)
{
    model.search()->setSearchQuery(u"fix"_s);
    model.search()->toggleSearch();
    EXPECT_FALSE(model.search()->isSearchVisible());
    EXPECT_EQ(model.search()->searchQuery(), u"fix"_s);
    EXPECT_EQ(model.search()->matchingHashes(), QSet<QString>{kFix});
    model.search()->toggleSearch();
    EXPECT_TRUE(model.search()->isSearchVisible());
}

// The graph pane over a real repository through the real git service, its load started.
struct GraphOverGit
{
    // Starts the load only. The commits arrive later through the event loop, so a test must serve
    // events until the list is filled before it searches.
    explicit GraphOverGit(const TempRepo &repo) : model(service, scheduler) { model.load(repo.entry()); }
    std::shared_ptr<NativeGitService> service = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    // The pause before a search still runs on the hand-moved clock, while git itself works in real
    // time. Service and scheduler must be declared before the model: members are built in this
    // order, and the model's constructor is given both.
    ManualScheduler scheduler;
    RepoGraphPaneViewModel model;
};

// Matches that only git finds (a file's path) are shown as local ones are: the first is selected
// when they arrive, also after a change of scope, and the next step goes to the second. The
// commit selected before (found by its subject, which names the path) does not touch the path.
TEST(CommitSearchGit, OnlyGitsMatchesSelectTheFirstAfterAScopeChange)
{
    TempRepo temp;
    // Makes fourteen commits, seven for each file in turn. The one whose subject names a.txt
    // changes only b.txt, so it matches the text "a.txt" but not the path.
    for (int n = 1; n <= 7; ++n) {
        temp.write(u"a.txt"_s, QByteArray::number(n) + "\n");
        temp.commitAll(n == 1 ? u"Add the first file"_s : u"Change %1"_s.arg(n));
        temp.write(u"b.txt"_s, QByteArray::number(n) + "\n");
        temp.commitAll(n == 1 ? u"Other 1, beside a.txt"_s : u"Other %1"_s.arg(n));
    }
    GraphOverGit graph(temp);
    RepoGraphPaneViewModel &model = graph.model;
    ManualScheduler &scheduler = graph.scheduler;
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));
    GraphSearch &search = *model.search();
    search.toggleSearch();
    // git is asked after the pause, and the search is over when the flag is down again.
    QSignalSpy searching(&search, &GraphSearch::isSearchingChanged);
    const auto searchInGit = [&] {
        // Forgets the signals of earlier searches. One search gives two changes, up when git is
        // asked and down when it is done, so the count has to start at zero each time.
        searching.clear();
        scheduler.advance(GraphSearch::searchDelayMs);
        return serveEventsUntil([&] { return searching.size() >= 2; });
    };

    search.setSearchQuery(u"a.txt"_s);
    ASSERT_TRUE(searchInGit());
    ASSERT_TRUE(model.selectedCommit().has_value());
    ASSERT_EQ(model.selectedCommit()->subject, u"Other 1, beside a.txt"_s);
    // No author matches "a.txt", so this search ends empty and leaves the commit found before
    // selected. The path search then starts from a selection that is not among its matches.
    search.setSearchScope(CommitSearchType::author);
    ASSERT_TRUE(searchInGit());
    ASSERT_TRUE(search.searchFoundNothing());

    search.setSearchScope(CommitSearchType::filePath);
    ASSERT_TRUE(searchInGit());
    const QStringList touching = search.matchingHashesOrdered();
    // Seven of the fourteen commits write a.txt, one in each round of the loop.
    ASSERT_EQ(touching.size(), 7);
    EXPECT_EQ(search.currentMatchIndex(), 0);
    EXPECT_EQ(model.selectedHash(), touching.first());
    ASSERT_TRUE(model.selectedCommit().has_value());
    EXPECT_EQ(model.selectedCommit()->hash, touching.first());
    EXPECT_TRUE(model.isUserDrivenSelection());

    search.nextMatch();
    EXPECT_EQ(search.currentMatchIndex(), 1);
    EXPECT_EQ(model.selectedHash(), touching.at(1));
}

// A commit the user selected that touches the searched path stays selected when git's matches
// arrive, in either scope that only git answers, and the counter gives its place among them.
TEST(CommitSearchGit, ASelectedCommitAmongGitsMatchesStaysSelected)
{
    TempRepo temp;
    temp.write(u"file.txt"_s, "one\n");
    const QString added = temp.commitAll(u"Add file.txt"_s);
    temp.write(u"file.txt"_s, "one\nfixed\n");
    const QString typo = temp.commitAll(u"Fix typo"_s);
    temp.write(u"other.txt"_s, "other\n");
    temp.commitAll(u"Add other.txt"_s);
    // Takes out the word "Fix typo" put in, so both are among its code changes.
    temp.write(u"file.txt"_s, "one\ntidy\n");
    const QString cleanup = temp.commitAll(u"Cleanup"_s);
    GraphOverGit graph(temp);
    RepoGraphPaneViewModel &model = graph.model;
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));
    GraphSearch &search = *model.search();
    search.toggleSearch();
    QSignalSpy searching(&search, &GraphSearch::isSearchingChanged);
    const auto searchInGit = [&] {
        searching.clear();
        graph.scheduler.advance(GraphSearch::searchDelayMs);
        return serveEventsUntil([&] { return searching.size() >= 2; });
    };
    model.setUserDrivenSelection(true);
    // The commit in the middle of the coming matches is picked, so neither keeping the first match
    // nor jumping to it would give the expected index of 1.
    model.setSelectedHash(typo);

    search.setSearchScope(CommitSearchType::filePath);
    search.setSearchQuery(u"file.txt"_s);
    ASSERT_TRUE(searchInGit());
    // Newest first, as in the graph. The commit that adds other.txt does not touch the path and is
    // left out.
    EXPECT_EQ(search.matchingHashesOrdered(), (QStringList{cleanup, typo, added}));
    EXPECT_EQ(model.selectedHash(), typo);
    EXPECT_EQ(search.currentMatchIndex(), 1);

    search.setSearchScope(CommitSearchType::diff);
    // Scope and query are both set before the clock moves, so the pause ends once and one search
    // goes out, for "fixed" in the diff scope.
    search.setSearchQuery(u"fixed"_s);
    ASSERT_TRUE(searchInGit());
    // The commit that first added file.txt drops out, since its text was only "one". The chosen
    // commit is second in this list too.
    EXPECT_EQ(search.matchingHashesOrdered(), (QStringList{cleanup, typo}));
    EXPECT_EQ(model.selectedHash(), typo);
    EXPECT_EQ(search.currentMatchIndex(), 1);
    ASSERT_TRUE(model.selectedCommit().has_value());
    EXPECT_EQ(model.selectedCommit()->subject, u"Fix typo"_s);
}

// One scope, a query that finds only the feature commit, and the text that is added to make it
// match nothing.
struct GitNarrowingCase
{
    const char *name;
    CommitSearchType scope;
    // Empty: the first two characters of the feature commit's hash.
    QString query;
    QString extra;

    friend void PrintTo(const GitNarrowingCase &c, std::ostream *os) { *os << c.name; }
};

class NarrowedToNothingInGit : public testing::TestWithParam<GitNarrowingCase>
{
};

// Over a real repository: the user picks a commit, finds the feature commit, and types one more
// character that nothing matches; after git's empty answer the feature commit is still selected.
TEST_P(NarrowedToNothingInGit, KeepsTheSelectedCommitAfterGitsEmptyAnswer)
{
    const GitNarrowingCase &c = GetParam();
    TempRepo temp;
    temp.write(u"readme.txt"_s, "hello\n");
    temp.commitAll(u"Add readme"_s);
    temp.write(u"search.txt"_s, "needle\n");
    // The feature commit lies between two others, so it is neither the newest nor the oldest in
    // the list and has to be found by the search itself.
    const QString feature = temp.commitAll(u"Feature: search bar"_s);
    temp.write(u"readme.txt"_s, "hello again\n");
    const QString tidy = temp.commitAll(u"Tidy the readme"_s);
    GraphOverGit graph(temp);
    RepoGraphPaneViewModel &model = graph.model;
    ManualScheduler &scheduler = graph.scheduler;
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));
    GraphSearch &search = *model.search();
    model.setUserDrivenSelection(true);
    // Starts on another commit, so that the feature commit can only become selected through the
    // search.
    model.setSelectedHash(tidy);
    search.toggleSearch();
    QSignalSpy searching(&search, &GraphSearch::isSearchingChanged);
    // Waits until git has answered. A hash search does not raise the searching flag, so waiting
    // for its two changes would not end well; there the result stands at once.
    const auto answered = [&] {
        if (c.scope == CommitSearchType::hash)
            return true;
        searching.clear();
        scheduler.advance(GraphSearch::searchDelayMs);
        return serveEventsUntil([&] { return searching.size() >= 2; });
    };
    // The hash of a new commit is not known beforehand, so the hash case takes its query from the
    // commit just made.
    const QString query = c.query.isEmpty() ? feature.left(2) : c.query;

    search.setSearchScope(c.scope);
    search.setSearchQuery(query);
    ASSERT_TRUE(answered());
    ASSERT_EQ(search.matchingHashesOrdered(), QStringList{feature});
    // Has to hold before the longer query is typed, because what follows checks that this
    // selection is kept.
    ASSERT_EQ(model.selectedHash(), feature);

    search.setSearchQuery(query + c.extra);
    ASSERT_TRUE(answered());

    EXPECT_TRUE(search.matchingHashes().isEmpty());
    EXPECT_TRUE(search.searchFoundNothing());
    EXPECT_EQ(model.selectedHash(), feature);
    ASSERT_TRUE(model.selectedCommit().has_value());
    EXPECT_EQ(model.selectedCommit()->hash, feature);
    EXPECT_EQ(model.selectedCommit()->subject, u"Feature: search bar"_s);
}

// For message and all, local matching already finds the commit by its subject; for diff and
// filePath the first selection comes with git's answer. Both ways must keep the commit once the
// longer query finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Scopes, NarrowedToNothingInGit,
    testing::Values(GitNarrowingCase{"hash", CommitSearchType::hash, QString(), u"x"_s},
                    GitNarrowingCase{"message", CommitSearchType::message, u"Feature"_s, u"x"_s},
                    GitNarrowingCase{"all", CommitSearchType::all, u"Feature"_s, u"x"_s},
                    GitNarrowingCase{"diff", CommitSearchType::diff, u"needle"_s, u"x"_s},
                    GitNarrowingCase{"filePath", CommitSearchType::filePath, u"search.txt"_s, u"x"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
