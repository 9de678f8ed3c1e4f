#include "Parsing/GitDate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using GitOutputParser::dateFormatter;
using GitOutputParser::GitDate;

namespace {

struct DateCase
{
    QString text;
    QString utc; // ISO text of the expected moment in UTC; empty: no date
};

void PrintTo(const DateCase &row, std::ostream *os)
{
    *os << '"' << row.text.toStdString() << '"';
}

class GitDateReader : public testing::TestWithParam<DateCase>
{
};

} // namespace

TEST_P(GitDateReader, AcceptsOnlyTheInternetDateTimeForm)
{
    const std::optional<QDateTime> date = dateFormatter().read(GetParam().text);
    if (GetParam().utc.isEmpty()) {
        EXPECT_FALSE(date.has_value()) << date->toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->timeSpec(), Qt::UTC);
    EXPECT_EQ(date->toString(Qt::ISODate), GetParam().utc);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GitDateReader,
    testing::Values(
        DateCase{u"2024-05-01T12:34:56+02:00"_s, u"2024-05-01T10:34:56Z"_s},
        DateCase{u"2024-05-01T12:34:56Z"_s, u"2024-05-01T12:34:56Z"_s},
        DateCase{u"2024-05-01T12:34:56+00:00"_s, u"2024-05-01T12:34:56Z"_s},
        DateCase{u"2024-05-01T12:34:56-05:30"_s, u"2024-05-01T18:04:56Z"_s},
        DateCase{u"2024-12-31T23:30:00-01:00"_s, u"2025-01-01T00:30:00Z"_s},
        DateCase{u"2024-02-29T00:00:00Z"_s, u"2024-02-29T00:00:00Z"_s},
        DateCase{u"2024-05-01T12:34:56.123Z"_s, {}},
        DateCase{u"2024-05-01 12:34:56Z"_s, {}},
        DateCase{u"2024-05-01T12:34:56+0200"_s, {}},
        DateCase{u"2024-05-01T12:34:56"_s, {}},
        DateCase{u"2024-05-01T12:34:56+02:00\n"_s, {}},
        DateCase{u" 2024-05-01T12:34:56Z"_s, {}},
        DateCase{u"20240501T123456Z"_s, {}},
        DateCase{u"2023-02-29T00:00:00Z"_s, {}},
        DateCase{u"2024-13-01T00:00:00Z"_s, {}},
        DateCase{u"2024-05-01T24:00:00Z"_s, {}},
        DateCase{u"2024-05-01T12:60:00Z"_s, {}},
        DateCase{u"2024-05-01T12:34:56+24:00"_s, {}},
        DateCase{u"0000-01-01T00:00:00Z"_s, {}},
        DateCase{u"2024-05-01T12:34:56\u00B102:00"_s, {}},
        DateCase{u"\u0662\u0660\u0662\u0664-05-01T12:34:56Z"_s, {}},
        DateCase{{}, {}}));

TEST(GitDate, DistantPastIsTheFirstMomentOfYearOne)
{
    EXPECT_EQ(GitDate::distantPast(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(GitDate::distantPast().timeSpec(), Qt::UTC);
}
