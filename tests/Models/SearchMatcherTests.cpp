/*
 * Checks text search in its three modes, plain, whole word and regular expression, both through
 * the one-shot function with a time budget and through a matcher that is prepared once and reused.
 * Table rows run through both ways and must agree. The later tests cover the time budget, with a
 * fake clock where exact timing matters, and the length limits, which count user-perceived
 * characters and not UTF-16 units.
 */
#include "Models/SearchMatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace Qt::StringLiterals;

// Found by GoogleTest for failure messages.
void PrintTo(MatchResult result, std::ostream *out);
// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// which searches the namespace of MatchResult.
void PrintTo(MatchResult result, std::ostream *out)
{
    *out << (result == MatchResult::matched ? "matched" : result == MatchResult::noMatch ? "noMatch" : "timedOut");
}

namespace {

struct MatchCase
{
    // Becomes the last part of the test name, so it must be unique among the rows and hold only
    // letters, digits or underscores.
    const char *name;
    QString query;
    QString text;
    bool useRegex;
    bool wholeWord;
    MatchResult expected;
};

class SearchMatcherTest : public testing::TestWithParam<MatchCase>
{
};

TEST_P(SearchMatcherTest, AnswersTheSameAloneAndPrepared)
{
    const MatchCase &row = GetParam();
    EXPECT_EQ(matchWithDeadline(row.query, row.text, row.useRegex, row.wholeWord, 100), row.expected);
    // The same query made ready once and used on two texts answers the same for the second.
    SearchMatcher prepared(row.query, row.useRegex, row.wholeWord);
    // The result is ignored: this call is there so that state left over from a first search would
    // show in the second.
    prepared.match(u"unrelated/text"_s);
    EXPECT_EQ(prepared.match(row.text), row.expected);
}

// With the pattern (a+)+$ a backtracking engine can split the run of a's in exponentially many
// ways, and the final b makes each attempt to reach the end fail.
const QString catastrophic = QString(1000, u'a') + u'b';

// Whole-word mode compares the query with the pieces between slashes. "a//b/" has the pieces "a",
// "", "b" and "", so "b" matches, while a query with a slash can equal no piece. That is also why
// regexWinsOverWord tells the modes apart: "feature/.*" could match only as a pattern. The pattern
// "[" gives noMatch although the text contains that character, so a broken pattern does not fall
// back to plain search.
INSTANTIATE_TEST_SUITE_P(
    Rows, SearchMatcherTest,
    testing::Values(
        MatchCase{"plainIgnoresCase", u"MAIN"_s, u"feature/main-fix"_s, false, false, MatchResult::matched},
        MatchCase{"plainEmptyQuery", QString(), u"x"_s, false, false, MatchResult::noMatch},
        MatchCase{"plainNormalizesAccents", u"\u00e9"_s, u"cafe\u0301"_s, false, false, MatchResult::matched},
        MatchCase{"plainMisses", u"zzz"_s, u"main"_s, false, false, MatchResult::noMatch},
        MatchCase{"wordFirstPiece", u"feature"_s, u"feature/login"_s, false, true, MatchResult::matched},
        MatchCase{"wordLastPiece", u"feature"_s, u"origin/feature"_s, false, true, MatchResult::matched},
        MatchCase{"wordPrefixOfPiece", u"feature"_s, u"features/login"_s, false, true, MatchResult::noMatch},
        MatchCase{"wordDashIsNoBoundary", u"feature"_s, u"feature-login"_s, false, true, MatchResult::noMatch},
        MatchCase{"wordIgnoresCase", u"Login"_s, u"feature/LOGIN"_s, false, true, MatchResult::matched},
        MatchCase{"wordWithSlashNeverMatches", u"feature/login"_s, u"feature/login"_s, false, true,
                  MatchResult::noMatch},
        MatchCase{"wordKeepsSpaces", u" main"_s, u"main"_s, false, true, MatchResult::noMatch},
        MatchCase{"wordAmongEmptyPieces", u"b"_s, u"a//b/"_s, false, true, MatchResult::matched},
        MatchCase{"regexIgnoresCase", u"^main$"_s, u"Main"_s, true, false, MatchResult::matched},
        MatchCase{"regexAnchored", u"^main$"_s, u"main-2"_s, true, false, MatchResult::noMatch},
        MatchCase{"regexWinsOverWord", u"feature/.*"_s, u"feature/x"_s, true, true, MatchResult::matched},
        MatchCase{"regexThatDoesNotCompile", u"["_s, u"[anything"_s, true, false, MatchResult::noMatch},
        MatchCase{"regexCatastrophic", u"(a+)+$"_s, catastrophic, true, false, MatchResult::timedOut}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

TEST(SearchMatcherBudget, ZeroOrNegativeIsTheDefault)
{
    // A budget of 0 would time out at once; it counts as 100 ms and this search ends well within it.
    for (int budget : {0, -5})
        EXPECT_EQ(matchWithDeadline(u"^ma.n$"_s, u"main"_s, true, false, budget), MatchResult::matched) << budget;
}

TEST(SearchMatcherBudget, AMatchFoundOnlyAfterTheDeadlineIsATimeOut)
{
    // A clock that jumps past the budget after the deadline was set: the engine ends its search
    // between two of its checks, so only the result tells that the time ran out.
    using Time = std::chrono::steady_clock::time_point;
    const struct
    {
        const char *name;
        // Offset of each clock read after the first; 101 ms is just past the budget of 100 ms.
        std::chrono::milliseconds late;
        QString text;
        MatchResult expected;
    } cases[] = {
        {"match in time", std::chrono::milliseconds(0), u"main"_s, MatchResult::matched},
        {"match past the deadline", std::chrono::milliseconds(101), u"main"_s, MatchResult::timedOut},
        {"no match past the deadline", std::chrono::milliseconds(101), u"develop"_s, MatchResult::noMatch},
    };
    for (const auto &c : cases) {
        // The first read returns time zero, which puts the deadline at 100 ms; later reads return
        // the late offset. The lambda holds this counter by reference, so it must be declared
        // before the matcher and outlive it.
        int reads = 0;
        SearchMatcher matcher(u"^ma.n$"_s, true, false,
                              [&] { return Time() + (reads++ == 0 ? Time::duration() : Time::duration(c.late)); });
        EXPECT_EQ(matcher.match(c.text, 100), c.expected) << c.name;
        // Makes the next search start at time zero again. Without it a late row would set its
        // deadline from 101 ms, at 201 ms, and further reads of 101 ms would count as in time.
        reads = 0;
        EXPECT_EQ(matcher.match(c.text, 100), c.expected) << c.name << ", prepared and used again";
    }
}

TEST(SearchMatcherLimits, QueryAndTextLengthsAreCountedInCharacters)
{
    // 256 user-perceived characters, each two code units.
    const QString e = u"e\u0301"_s;
    // These are 512 code units, so a limit counted in code units would refuse this query.
    const QString longest = e.repeated(SearchMatcher::maximumQueryLength);
    EXPECT_TRUE(SearchMatcher(longest, false, false).canMatch());
    EXPECT_EQ(matchWithDeadline(longest, longest, false, false, 100), MatchResult::matched);
    // One character more makes 257: the matcher reports that it cannot match, and the search below
    // gives noMatch even though query and text are equal.
    EXPECT_FALSE(SearchMatcher(longest + e, false, false).canMatch());
    EXPECT_EQ(matchWithDeadline(longest + e, longest + e, false, false, 100), MatchResult::noMatch);

    // A name found only after the first 1024 characters is not found.
    const QString padding = e.repeated(SearchMatcher::maximumTextLength);
    EXPECT_EQ(matchWithDeadline(u"tail"_s, padding + u"tail"_s, false, false, 100), MatchResult::noMatch);
    // 1020 characters and the four of "tail" make exactly 1024, so the name still lies fully
    // inside the limit.
    EXPECT_EQ(matchWithDeadline(u"tail"_s, e.repeated(1020) + u"tail"_s, false, false, 100), MatchResult::matched);
    EXPECT_EQ(SearchMatcher::boundedText(padding + u"x"_s), padding);
}

} // namespace
