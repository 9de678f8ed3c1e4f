#include "Services/MallocTunables.h"

#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString topPad = u"glibc.malloc.top_pad=16777216"_s;
const QString trimThreshold = u"glibc.malloc.trim_threshold=33554432"_s;

struct TunablesCase
{
    const char *name;
    std::map<QString, QString> inherited;
    // GLIBC_TUNABLES as git gets it; absent: the run adds nothing.
    std::optional<QString> expected;

    friend void PrintTo(const TunablesCase &row, std::ostream *os) { *os << row.name; }
};

class KeepingFreedMemory : public testing::TestWithParam<TunablesCase> {};

} // namespace

TEST_P(KeepingFreedMemory, AddsOnlyWhatTheUserHasNotSet)
{
    const TunablesCase &row = GetParam();
    QProcessEnvironment inherited;
    for (const auto &[name, value] : row.inherited)
        inherited.insert(name, value);
    const std::map<QString, QString> added = MallocTunables::keepingFreedMemory(inherited);
    if (!row.expected) {
        EXPECT_TRUE(added.empty());
        return;
    }
    EXPECT_EQ(added, (std::map<QString, QString>{{u"GLIBC_TUNABLES"_s, *row.expected}}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeepingFreedMemory,
    testing::Values(
        TunablesCase{"nothingInherited", {}, topPad + u':' + trimThreshold},
        TunablesCase{"anEmptyValue", {{u"GLIBC_TUNABLES"_s, u""_s}}, topPad + u':' + trimThreshold},
        TunablesCase{"otherTunablesComeFirst",
                     {{u"GLIBC_TUNABLES"_s, u"glibc.cpu.hwcaps=-AVX2:glibc.malloc.check=0"_s}},
                     u"glibc.cpu.hwcaps=-AVX2:glibc.malloc.check=0:"_s + topPad + u':' + trimThreshold},
        TunablesCase{"aTrailingColonIsNotDoubled",
                     {{u"GLIBC_TUNABLES"_s, u"glibc.malloc.check=0:"_s}},
                     u"glibc.malloc.check=0:"_s + topPad + u':' + trimThreshold},
        TunablesCase{"theUsersThresholdWins",
                     {{u"GLIBC_TUNABLES"_s, u"glibc.malloc.trim_threshold=0"_s}},
                     u"glibc.malloc.trim_threshold=0:"_s + topPad},
        // glibc would take whichever of the two forms comes first in the environment.
        TunablesCase{"theUsersOlderVariableWins", {{u"MALLOC_TOP_PAD_"_s, u"0"_s}}, trimThreshold},
        TunablesCase{"bothSetAddsNothing",
                     {{u"GLIBC_TUNABLES"_s, u"glibc.malloc.top_pad=1"_s}, {u"MALLOC_TRIM_THRESHOLD_"_s, u"1"_s}},
                     std::nullopt},
        // A name that merely starts like ours is another tunable.
        TunablesCase{"aLongerNameIsAnother",
                     {{u"GLIBC_TUNABLES"_s, u"glibc.malloc.top_pad_x=1"_s}},
                     u"glibc.malloc.top_pad_x=1:"_s + topPad + u':' + trimThreshold}),
    [](const testing::TestParamInfo<TunablesCase> &info) { return std::string(info.param.name); });
