#include "Parsing/GitDate.h"

namespace GitOutputParser {

namespace {

// The text and byte forms share one reading; only a code unit is read differently.
char16_t unit(QChar c) { return c.unicode(); }
char16_t unit(char c) { return char16_t(uchar(c)); }

// The value of `count` ASCII digits at `at`, or -1 when any of them is not a digit.
template <class View>
int digits(View text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = unit(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
qint64 daysSinceEpoch(int year, int month, int day)
{
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

template <class View>
std::optional<QDateTime> readDate(View text)
{
    // YYYY-MM-DDTHH:MM:SS then "Z" (20 characters) or ±HH:MM (25 characters).
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (unit(text[4]) != u'-' || unit(text[7]) != u'-' || unit(text[10]) != u'T' || unit(text[13]) != u':'
        || unit(text[16]) != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (unit(text[19]) != u'Z')
            return std::nullopt;
    } else {
        const char16_t sign = unit(text[19]);
        if ((sign != u'+' && sign != u'-') || unit(text[22]) != u':')
            return std::nullopt;
        const int offsetHours = digits(text, 20, 2);
        const int offsetMinutes = digits(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }

    // No year 0 (QDate has none), and no day or time that does not exist.
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    // Built from its count of seconds: a history reads a date per commit, and going through
    // QDate and QTime cost most of a commit's parse.
    const qint64 seconds = daysSinceEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second
        - offsetSeconds;
    // Set on a copy of a UTC moment, so the time zone is settled once rather than for every date.
    static const QDateTime utc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    QDateTime moment = utc;
    moment.setMSecsSinceEpoch(seconds * 1000);
    return moment;
}

} // namespace

std::optional<QDateTime> GitDate::read(QStringView text) const
{
    return readDate(text);
}

std::optional<QDateTime> GitDate::read(QByteArrayView text) const
{
    return readDate(text);
}

QDateTime GitDate::distantPast()
{
    static const QDateTime moment(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return moment;
}

const GitDate &dateFormatter()
{
    // Built once on first use; C++ makes that safe when several threads arrive together.
    static const GitDate reader;
    return reader;
}

} // namespace GitOutputParser
