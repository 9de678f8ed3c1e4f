/*
 * Checks how RelativeDateFormatter words the distance between a date and a given present, and how
 * long that wording stays valid. The fixture stacks preferences, localization and formatter on a
 * temporary directory. One table of English texts feeds both the parameterised test and the test
 * that words the same dates repeatedly across language switches.
 */
#include "Services/RelativeDateFormatter.h"

#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// A fixed moment in UTC, passed to the calls as the present, so results depend on neither the
// clock nor daylight saving.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc());

class RelativeDates : public testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed, so the reset happens while
    // preferences and formatter still exist.
    ~RelativeDates() override { resetUsageAnalyticsForTesting(); }

    // Order matters: each later member is built from the one above, and destruction runs
    // backwards, so the directory goes last.
    QTemporaryDir dir;
    Preferences preferences{dir.path() + u"/prefs.ini"_s};
    LocalizationManager localization{preferences};
    RelativeDateFormatter formatter{localization};
};

// The wait until a date reads differently ends exactly where its text changes: never early,
// never late, across every unit and the edges between them (4 wk. to 1 mo. at 30 days).
TEST_F(RelativeDates, TheNextChangeComesWhereTheTextReadsDifferently)
{
    constexpr qint64 day = 86'400'000;
    // Ages in milliseconds, most of them near a change of unit. At 364 days the text is "12 mo.
    // ago" and turns into "1 yr. ago" at 365, so the wait there is one day, 86'400'000.
    for (const qint64 age : {0LL, 999LL, 33'500LL, 59'999LL, 60'000LL, 3'599'000LL, day - 1000, 6 * day,
                             29 * day + 5, 364 * day, 800 * day}) {
        const QDateTime date = kNow.addMSecs(-age);
        const qint64 wait = RelativeDateFormatter::msecsUntilChange(date, kNow);
        // A wait of 0 would claim that the text has already changed, and the check one millisecond
        // earlier would look into the past.
        ASSERT_GE(wait, 1) << age;
        EXPECT_EQ(formatter.text(date, kNow.addMSecs(wait - 1)), formatter.text(date, kNow)) << "early at age " << age;
        EXPECT_NE(formatter.text(date, kNow.addMSecs(wait)), formatter.text(date, kNow)) << "missed at age " << age;
    }
}

// The offset is signed: negative seconds lie in the past, positive ones in the future.
struct OffsetCase
{
    const char *name;
    qint64 seconds;
    QString text;

    friend void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }
};

class RelativeDateOffsets : public RelativeDates, public testing::WithParamInterface<OffsetCase>
{
};

// Remainders are cut, not rounded: 3 minutes and 59 seconds is 239 seconds and still reads "3 min.
// ago".
TEST_P(RelativeDateOffsets, UseTheLargestUnitThatFits)
{
    EXPECT_EQ(formatter.text(kNow.addSecs(GetParam().seconds), kNow), GetParam().text);
}

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// Weeks count 7 days and months 30: 29 days give 4 weeks, 30 give 1 month, 364 give 12 months. The
// names become part of test names, so they must be unique and hold only letters, digits or
// underscores.
const OffsetCase kEnglishOffsets[] = {
    OffsetCase{"now", 0, u"0 sec. ago"_s},
    OffsetCase{"seconds", -5, u"5 sec. ago"_s},
    OffsetCase{"lastSecond", -59, u"59 sec. ago"_s},
    OffsetCase{"firstMinute", -60, u"1 min. ago"_s},
    OffsetCase{"minutes", -3 * kMinute - 59, u"3 min. ago"_s},
    OffsetCase{"hours", -2 * kHour, u"2 hr. ago"_s},
    OffsetCase{"lastHour", -kDay + 1, u"23 hr. ago"_s},
    OffsetCase{"days", -3 * kDay, u"3 days ago"_s},
    OffsetCase{"oneDay", -kDay, u"1 day ago"_s},
    OffsetCase{"weeks", -7 * kDay, u"1 wk. ago"_s},
    OffsetCase{"lastWeek", -29 * kDay, u"4 wk. ago"_s},
    OffsetCase{"thirtyDayMonths", -30 * kDay, u"1 mo. ago"_s},
    OffsetCase{"lastMonth", -364 * kDay, u"12 mo. ago"_s},
    OffsetCase{"years", -365 * kDay, u"1 yr. ago"_s},
    OffsetCase{"fiveMinutes", -5 * kMinute, u"5 min. ago"_s},
    OffsetCase{"future", 5 * kMinute, u"in 5 min."_s},
};

INSTANTIATE_TEST_SUITE_P(English, RelativeDateOffsets, testing::ValuesIn(kEnglishOffsets),
                         [](const auto &info) { return std::string(info.param.name); });

// One formatter words the same dates again and again (a history of thousands of rows): the
// second time reads as the first, a date in the future never as one in the past of the same
// count, and a language switch in between changes every text and back.
TEST_F(RelativeDates, TextsWordedAgainReadTheSame)
{
    // The second pass starts after a switch to Chinese and back, so a text kept from the other
    // language would show.
    for (int pass = 0; pass < 2; ++pass) {
        for (const OffsetCase &c : kEnglishOffsets)
            EXPECT_EQ(formatter.text(kNow.addSecs(c.seconds), kNow), c.text) << c.name << " pass " << pass;
        localization.setLanguage(u"zh-Hans"_s);
        for (const OffsetCase &c : kEnglishOffsets)
            EXPECT_NE(formatter.text(kNow.addSecs(c.seconds), kNow), c.text) << c.name << " in Chinese";
        localization.setLanguage(u"en"_s);
    }
    // Backwards, so that each text follows a different neighbour than before.
    for (auto it = std::rbegin(kEnglishOffsets); it != std::rend(kEnglishOffsets); ++it)
        EXPECT_EQ(formatter.text(kNow.addSecs(it->seconds), kNow), it->text) << it->name << " backwards";
}

TEST_F(RelativeDates, FollowTheChosenLanguage)
{
    const QDateTime date = kNow.addSecs(-3 * kDay);
    ASSERT_EQ(formatter.text(date, kNow), u"3 days ago"_s);

    localization.setLanguage(u"zh-Hans"_s);
    const QString chinese = formatter.text(date, kNow);
    EXPECT_FALSE(chinese.isEmpty());
    EXPECT_NE(chinese, u"3 days ago"_s);
    // The count stays an ordinary digit in the Chinese text.
    EXPECT_TRUE(chinese.contains(u'3'));

    localization.setLanguage(u"en"_s);
    EXPECT_EQ(formatter.text(date, kNow), u"3 days ago"_s);
}

} // namespace
