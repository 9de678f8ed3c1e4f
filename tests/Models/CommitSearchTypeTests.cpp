/*
 * Ties the search scopes to their raw texts. One parameterised suite converts each listed scope to
 * text and back, another feeds texts that must give no scope, and a plain test fixes the order of
 * the full list.
 */
#include "Models/CommitSearchType.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ScopeCase
{
    CommitSearchType type;
    QString raw;
};

class CommitSearchTypeRow : public testing::TestWithParam<ScopeCase> {};

TEST_P(CommitSearchTypeRow, RawTextRoundTrips)
{
    // Both directions are checked against the same row, so a text changed in only one of the two
    // conversions fails here.
    EXPECT_EQ(rawValue(GetParam().type), GetParam().raw);
    EXPECT_EQ(commitSearchTypeFromRawValue(GetParam().raw), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Rows, CommitSearchTypeRow,
                         testing::Values(ScopeCase{CommitSearchType::all, u"All"_s},
                                         ScopeCase{CommitSearchType::message, u"Message"_s},
                                         ScopeCase{CommitSearchType::author, u"Author"_s},
                                         ScopeCase{CommitSearchType::ref, u"Branch / Tag"_s},
                                         ScopeCase{CommitSearchType::hash, u"Hash"_s},
                                         ScopeCase{CommitSearchType::diff, u"Code Changes"_s},
                                         ScopeCase{CommitSearchType::filePath, u"File Path"_s}));

TEST(CommitSearchType, ListsEveryScopeInMenuOrder)
{
    // QList equality depends on order, so moving a scope fails as surely as dropping one.
    EXPECT_EQ(allCommitSearchTypes(),
              (QList<CommitSearchType>{CommitSearchType::all, CommitSearchType::message,
                                       CommitSearchType::author, CommitSearchType::ref,
                                       CommitSearchType::hash, CommitSearchType::diff,
                                       CommitSearchType::filePath}));
}

// Raw texts are matched exactly: a case name, other letter case or padding is no scope.
class UnknownScopeText : public testing::TestWithParam<QString> {};

TEST_P(UnknownScopeText, GivesNoScope)
{
    EXPECT_EQ(commitSearchTypeFromRawValue(GetParam()), std::nullopt);
}

// "Branch/Tag" lacks the spaces around the slash that the accepted "Branch / Tag" has. The null
// QString() must give nullopt too, not fall back to the scope for everything.
INSTANTIATE_TEST_SUITE_P(Rows, UnknownScopeText,
                         testing::Values(u"all"_s, u"filePath"_s, u"Branch/Tag"_s, u"MESSAGE"_s,
                                         u" Hash"_s, QString()));

} // namespace
