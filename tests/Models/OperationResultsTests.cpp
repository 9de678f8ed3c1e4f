/*
 * Pins the exact texts that description() gives for the results of merges, rebases, interactive
 * rebases and single operations, and checks that a result can be queried like a std::variant. Each
 * table row holds a lambda that builds one result and describes it, so four result types share a
 * single test that just compares strings.
 */
#include "Models/OperationResults.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct DescriptionCase
{
    QString name;
    // Runs inside the test body, so the result is built when the row is tested and not when the
    // table is registered. It also hides the result type from the table.
    std::function<QString()> describe;
    QString expected;
};

class ResultDescription : public testing::TestWithParam<DescriptionCase> {};

TEST_P(ResultDescription, NamesTheCaseWithItsLabelledValues)
{
    EXPECT_EQ(GetParam().describe(), GetParam().expected);
}

// Parentheses make this a list of two default-constructed entries; the descriptions show the count
// alone, so the content doesn't matter.
QList<ConflictEntry> twoFiles() { return QList<ConflictEntry>(2); }

// Texts appear in quotes and numbers without; an empty hash prints as "" but an absent one as nil.
// The name of a row becomes part of the test's name, so it must be unique here and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResultDescription,
    testing::Values(
        DescriptionCase{u"mergeUpToDate"_s, [] { return MergeResult::alreadyUpToDate().description(); },
                        u"alreadyUpToDate"_s},
        DescriptionCase{u"mergeFastForward"_s,
                        [] { return MergeResult::fastForward(u"f00d"_s).description(); },
                        u"fastForward(newHead: \"f00d\")"_s},
        DescriptionCase{u"mergeMerged"_s, [] { return MergeResult::merged(u"abc"_s).description(); },
                        u"merged(commitHash: \"abc\")"_s},
        DescriptionCase{u"mergeConflict"_s,
                        [] { return MergeResult::conflict(twoFiles()).description(); },
                        u"conflict(files: 2)"_s},
        DescriptionCase{u"rebaseSuccess"_s, [] { return RebaseResult::success().description(); },
                        u"success"_s},
        DescriptionCase{u"rebaseUpToDate"_s,
                        [] { return RebaseResult::alreadyUpToDate().description(); },
                        u"alreadyUpToDate"_s},
        DescriptionCase{u"rebaseConflict"_s,
                        [] { return RebaseResult::conflict({}, 0, 0, twoFiles()).description(); },
                        u"conflict(stoppedAtHash: \"\", currentStep: 0, totalSteps: 0, files: 2)"_s},
        DescriptionCase{u"interactiveSuccess"_s,
                        [] { return InteractiveRebaseResult::success().description(); },
                        u"success"_s},
        DescriptionCase{u"interactiveConflict"_s,
                        [] {
                            // 3 and 7 differ, so swapped step numbers would show in the text; the
                            // rebaseConflict row with 0 and 0 can't reveal that.
                            return InteractiveRebaseResult::conflict(u"c0ffee"_s, 3, 7, QList<ConflictEntry>(1))
                                .description();
                        },
                        u"conflict(stoppedAtHash: \"c0ffee\", currentStep: 3, totalSteps: 7, files: 1)"_s},
        DescriptionCase{u"interactiveEditStop"_s,
                        [] {
                            // The label here is hash, where the conflict case says stoppedAtHash.
                            return InteractiveRebaseResult::editStop(u"beef"_s, 2, 5)
                                .description();
                        },
                        u"editStop(hash: \"beef\", currentStep: 2, totalSteps: 5)"_s},
        DescriptionCase{u"operationSuccessWithoutHash"_s,
                        [] { return OperationResult::success().description(); },
                        u"success(commitHash: nil)"_s},
        DescriptionCase{u"operationSuccessWithHash"_s,
                        [] { return OperationResult::success(u"abc"_s).description(); },
                        u"success(commitHash: \"abc\")"_s},
        DescriptionCase{u"operationConflict"_s,
                        [] { return OperationResult::conflict(twoFiles()).description(); },
                        u"conflict(files: 2)"_s}),
    [](const testing::TestParamInfo<DescriptionCase> &info) { return info.param.name.toStdString(); });

TEST(OperationResults, CasesAreTellableApartByType)
{
    const MergeResult result = MergeResult::fastForward(u"abc"_s);
    // An ASSERT, because std::get on the wrong alternative throws; the test has to end here first.
    ASSERT_TRUE(std::holds_alternative<MergeResult::FastForward>(result));
    EXPECT_EQ(std::get<MergeResult::FastForward>(result).newHead, u"abc"_s);
    EXPECT_FALSE(std::holds_alternative<MergeResult::Merged>(result));
}

} // namespace
