/*
 * Checks that git's dates are read strictly and come out in UTC. A table gives texts with the
 * moment each must yield, or an empty text where the reader must return nothing, and each row is
 * read both as a string and as UTF-8 bytes. Two further tests fix the value of the distant past
 * and compare the reader with Qt's own date arithmetic over the years 1 to 9999.
 */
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
    // git's bytes, before they are decoded, read the same.
    EXPECT_EQ(dateFormatter().read(QByteArrayView(GetParam().text.toUtf8())), date);
    // A rejected row ends here, because the checks below dereference the optional. The message
    // after EXPECT_FALSE dereferences it too, but it is evaluated just when the check fails, that
    // is, when a date is there.
    if (GetParam().utc.isEmpty()) {
        EXPECT_FALSE(date.has_value()) << date->toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(date.has_value());
    // Equal moments can have different time specs, so UTC is checked on its own.
    EXPECT_EQ(date->timeSpec(), Qt::UTC);
    EXPECT_EQ(date->toString(Qt::ISODate), GetParam().utc);
}

// Accepted rows are shifted by their offset: 12:34:56-05:30 becomes 18:04:56Z, and 23:30 at -01:00
// on 31 December lands in the next year. Rejected ones include fractions, surrounding white space,
// a missing zone, an offset without its colon, second 60, year 0 and 29 February 1900, which was
// no leap year.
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
        DateCase{u"0001-01-01T00:00:00Z"_s, u"0001-01-01T00:00:00Z"_s},
        DateCase{u"1969-12-31T23:59:59-00:01"_s, u"1970-01-01T00:00:59Z"_s},
        DateCase{u"2000-02-29T12:00:00Z"_s, u"2000-02-29T12:00:00Z"_s},
        DateCase{u"1900-02-29T12:00:00Z"_s, {}},
        DateCase{u"2024-04-31T00:00:00Z"_s, {}},
        DateCase{u"2024-00-10T00:00:00Z"_s, {}},
        DateCase{u"2024-05-00T00:00:00Z"_s, {}},
        DateCase{u"2024-05-01T12:34:60Z"_s, {}},
        DateCase{u"2024-05-01T12:34:56\u00B102:00"_s, {}},
        DateCase{u"\u0662\u0660\u0662\u0664-05-01T12:34:56Z"_s, {}},
        DateCase{{}, {}}));

TEST(GitDate, DistantPastIsTheFirstMomentOfYearOne)
{
    EXPECT_EQ(GitDate::distantPast(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(GitDate::distantPast().timeSpec(), Qt::UTC);
}

// Every day of the calendar reads as QDate and QTime count it, with and without an offset.
TEST(GitDate, AgreesWithQtsCalendarOnEveryKindOfDay)
{
    int mismatches = 0;
    const QDate first(1, 1, 1);
    // 3'652'059 days reach from 0001-01-01 to 9999-12-31. The step of 13 shares no factor with 24,
    // 60 or 1440, so the samples still run through all hours, minutes, seconds and offsets from
    // -12:00 to +11:59. Five mismatches end the loop, which keeps a broken reader from flooding
    // the output.
    for (qint64 day = 0; day < 3'652'059 && mismatches < 5; day += 13) {
        const QDate date = first.addDays(day);
        const QTime time(int(day % 24), int(day % 60), int((day * 7) % 60));
        const int offsetMinutes = int(day % 1440) - 720;
        // The sign is written apart from the digits, since an offset of -30 minutes divided by 60
        // gives hour 0 and would lose it. Day 13 gives 0001-01-14T13:13:31-11:47.
        const QString text = u"%1-%2-%3T%4%5%6:%7"_s.arg(date.year(), 4, 10, QChar(u'0'))
                                 .arg(date.month(), 2, 10, QChar(u'0'))
                                 .arg(date.day(), 2, 10, QChar(u'0'))
                                 .arg(time.toString(u"HH:mm:ss"_s))
                                 .arg(offsetMinutes < 0 ? u"-"_s : u"+"_s)
                                 .arg(std::abs(offsetMinutes) / 60, 2, 10, QChar(u'0'))
                                 .arg(std::abs(offsetMinutes) % 60, 2, 10, QChar(u'0'));
        // UTC is local time minus the offset, so day 13 with its -707 minutes is expected at
        // 0001-01-15T01:00:31Z.
        const QDateTime expected = QDateTime(date, time, Qt::UTC).addSecs(-offsetMinutes * 60);
        const std::optional<QDateTime> read = dateFormatter().read(text);
        if (!read || *read != expected || read->timeSpec() != Qt::UTC) {
            ++mismatches;
            ADD_FAILURE() << text.toStdString() << " read as "
                          << (read ? read->toString(Qt::ISODate).toStdString() : std::string("nothing"));
        }
    }
}
