/*
 * Stores values under `branchSpaceReplacement` in a temporary preferences file and checks what
 * BranchNameValidator::spaceReplacement returns. The table covers single reads; the last test
 * changes one Preferences object between reads.
 */
#include "Services/BranchSpaceReplacement.h"
#include "Services/Preferences.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct ReplacementCase
{
    const char *name;
    // Absent: the key is not written at all.
    std::optional<QString> stored;
    QString expected;
};

class SpaceReplacement : public testing::TestWithParam<ReplacementCase> {};

TEST_P(SpaceReplacement, ReadsTheStoredTextWithHyphenAsFallback)
{
    QTemporaryDir dir;
    Preferences preferences(dir.path() + u"/p.ini"_s);
    // Leaves the key out for the "absent" row, so that a missing key and a stored empty text are
    // tested apart. Both give a hyphen.
    if (GetParam().stored)
        preferences.setValue(u"branchSpaceReplacement"_s, *GetParam().stored);
    EXPECT_EQ(BranchNameValidator::spaceReplacement(preferences), GetParam().expected);
}

// The "+" row shows that other text comes back as stored, not only the hyphen, underscore and dot.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpaceReplacement,
    testing::Values(ReplacementCase{"absent", std::nullopt, u"-"_s},
                    ReplacementCase{"empty", u""_s, u"-"_s},
                    ReplacementCase{"hyphen", u"-"_s, u"-"_s},
                    ReplacementCase{"underscore", u"_"_s, u"_"_s},
                    ReplacementCase{"dot", u"."_s, u"."_s},
                    ReplacementCase{"otherText", u"+"_s, u"+"_s}),
    [](const testing::TestParamInfo<ReplacementCase> &info) { return std::string(info.param.name); });

TEST(SpaceReplacementReads, EveryCallSeesTheCurrentSetting)
{
    QTemporaryDir dir;
    Preferences preferences(dir.path() + u"/p.ini"_s);
    preferences.setValue(u"branchSpaceReplacement"_s, u"_"_s);
    EXPECT_EQ(BranchNameValidator::spaceReplacement(preferences), u"_"_s);
    preferences.setValue(u"branchSpaceReplacement"_s, u"."_s);
    EXPECT_EQ(BranchNameValidator::spaceReplacement(preferences), u"."_s);
    // After the removal the hyphen must return, so neither "_" nor "." may be remembered from the
    // earlier calls.
    preferences.remove(u"branchSpaceReplacement"_s);
    EXPECT_EQ(BranchNameValidator::spaceReplacement(preferences), u"-"_s);
}

} // namespace
