/*
 * Checks how the two large-file limits are worked out from stored preferences. Table rows store a
 * size in megabytes and a line count in thousands, or leave both unset, and compare the limits
 * that come back. A last test changes the preferences between calls.
 */
#include "Services/LargeFileLimits.h"

#include "Services/Preferences.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LimitCase
{
    const char *name;
    // No value leaves the key unset, which differs from a stored 0: unset gives the default, 0 the
    // lower bound.
    std::optional<QVariant> sizeMB;
    std::optional<QVariant> lineCountK;
    qint64 sizeLimit;
    qint64 lineLimit;
};

void PrintTo(const LimitCase &row, std::ostream *os)
{
    *os << row.name;
}

class LargeFileLimitsRead : public testing::TestWithParam<LimitCase> {};

TEST_P(LargeFileLimitsRead, ClampsStoredIntegers)
{
    QTemporaryDir dir;
    Preferences preferences(dir.path() + u"/p.ini"_s);
    if (GetParam().sizeMB)
        preferences.setValue(u"largeFileSizeMB"_s, *GetParam().sizeMB);
    if (GetParam().lineCountK)
        preferences.setValue(u"largeFileLineCountK"_s, *GetParam().lineCountK);
    EXPECT_EQ(LargeFileLimits::sizeLimitBytes(preferences), GetParam().sizeLimit);
    EXPECT_EQ(LargeFileLimits::lineLimit(preferences), GetParam().lineLimit);
}

// Sizes are held to 1 to 100 and counts to 10 to 30, then multiplied: 500 becomes 100, so
// 100'000'000 bytes, and 5 becomes 10, so 10'000 lines. Text that is not wholly an integer, such
// as "12a" or "1.5", gives the defaults of 10 and 15, not its leading digits.
INSTANTIATE_TEST_SUITE_P(Rows, LargeFileLimitsRead, testing::Values(
    LimitCase{"Unset", {}, {}, 10'000'000, 15'000},
    LimitCase{"InRange", 20, 12, 20'000'000, 12'000},
    LimitCase{"Zero", 0, 0, 1'000'000, 10'000},
    LimitCase{"Negative", -3, -3, 1'000'000, 10'000},
    LimitCase{"AboveRange", 500, 31, 100'000'000, 30'000},
    LimitCase{"Bounds", 100, 30, 100'000'000, 30'000},
    LimitCase{"BelowLineRange", 1, 5, 1'000'000, 10'000},
    LimitCase{"IntegerTexts", u"7"_s, u"25"_s, 7'000'000, 25'000},
    LimitCase{"NotIntegers", u"abc"_s, u"1.5"_s, 10'000'000, 15'000},
    LimitCase{"TrailingJunk", u"12a"_s, u""_s, 10'000'000, 15'000},
    LimitCase{"HugeValue", qint64(9'000'000'000'000), qint64(9'000'000'000'000), 100'000'000, 30'000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LargeFileLimits, ReadsAnewOnEveryCall)
{
    QTemporaryDir dir;
    Preferences preferences(dir.path() + u"/p.ini"_s);
    preferences.setValue(u"largeFileSizeMB"_s, 3);
    preferences.setValue(u"largeFileLineCountK"_s, 11);
    EXPECT_EQ(LargeFileLimits::sizeLimitBytes(preferences), 3'000'000);
    EXPECT_EQ(LargeFileLimits::lineLimit(preferences), 11'000);

    preferences.setValue(u"largeFileSizeMB"_s, 4);
    // Removing the key must bring back the default 15'000, not the 11'000 read before.
    preferences.remove(u"largeFileLineCountK"_s);
    EXPECT_EQ(LargeFileLimits::sizeLimitBytes(preferences), 4'000'000);
    EXPECT_EQ(LargeFileLimits::lineLimit(preferences), 15'000);
}

} // namespace
