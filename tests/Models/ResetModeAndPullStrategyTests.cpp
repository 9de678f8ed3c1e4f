/*
 * Checks the conversions between the reset and pull enums, their raw texts and the git flags, with
 * one table row per case. A row runs from enum to text and flag, then back from text to enum, so
 * it pins both directions at once. A further table feeds unusable texts to both parsers, and a
 * plain test fixes the content and order of the pull list.
 */
#include "Models/PullStrategy.h"
#include "Models/ResetMode.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ResetCase
{
    ResetMode mode;
    QString raw;
    QString flag;
};

class ResetModeRow : public testing::TestWithParam<ResetCase> {};

TEST_P(ResetModeRow, RawTextAndFlagRoundTrip)
{
    const ResetCase &row = GetParam();
    EXPECT_EQ(rawValue(row.mode), row.raw);
    EXPECT_EQ(resetFlag(row.mode), row.flag);
    // The parser returns an optional, which equals a plain enum value only when it holds one, so a
    // failed parse fails here too.
    EXPECT_EQ(resetModeFromRawValue(row.raw), row.mode);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResetModeRow,
                         testing::Values(ResetCase{ResetMode::soft, u"soft"_s, u"--soft"_s},
                                         ResetCase{ResetMode::mixed, u"mixed"_s, u"--mixed"_s},
                                         ResetCase{ResetMode::hard, u"hard"_s, u"--hard"_s},
                                         ResetCase{ResetMode::merge, u"merge"_s, u"--merge"_s},
                                         ResetCase{ResetMode::keep, u"keep"_s, u"--keep"_s}));

struct PullCase
{
    PullStrategy strategy;
    QString raw;
    // No value means that no flag is passed at all, as the useConfig row expects; an empty string
    // would not compare equal to it.
    std::optional<QString> flag;
};

class PullStrategyRow : public testing::TestWithParam<PullCase> {};

TEST_P(PullStrategyRow, RawTextAndFlag)
{
    const PullCase &row = GetParam();
    EXPECT_EQ(rawValue(row.strategy), row.raw);
    EXPECT_EQ(pullFlag(row.strategy), row.flag);
    EXPECT_EQ(pullStrategyFromRawValue(row.raw), row.strategy);
}

INSTANTIATE_TEST_SUITE_P(Rows, PullStrategyRow,
                         testing::Values(PullCase{PullStrategy::merge, u"merge"_s, u"--no-rebase"_s},
                                         PullCase{PullStrategy::rebase, u"rebase"_s, u"--rebase"_s},
                                         PullCase{PullStrategy::fastForwardOnly, u"fastForwardOnly"_s,
                                                  u"--ff-only"_s},
                                         PullCase{PullStrategy::useConfig, u"useConfig"_s, std::nullopt}));

// List equality covers length and order, so adding, dropping or swapping a strategy fails here
// until the expected list follows.
TEST(PullStrategy, ListsEveryCaseInOrder)
{
    EXPECT_EQ(allPullStrategies(), (QList<PullStrategy>{PullStrategy::merge, PullStrategy::rebase,
                                                        PullStrategy::fastForwardOnly, PullStrategy::useConfig}));
}

// Raw texts are compared exactly: another case, a flag or padding is no value.
class UnknownRawText : public testing::TestWithParam<QString> {};

TEST_P(UnknownRawText, GivesNoValue)
{
    EXPECT_EQ(resetModeFromRawValue(GetParam()), std::nullopt);
    EXPECT_EQ(pullStrategyFromRawValue(GetParam()), std::nullopt);
}

// Each text goes through both parsers, so a row must be invalid for both enums.
INSTANTIATE_TEST_SUITE_P(Rows, UnknownRawText,
                         testing::Values(u"Rebase"_s, u"HARD"_s, u"--hard"_s, u" soft"_s, u"fastforwardonly"_s,
                                         QString()));

} // namespace
