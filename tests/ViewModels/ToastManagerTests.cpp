/*
 * Checks the list of toasts and its timing on a scheduler whose clock moves only when a test
 * advances it. A message with the same text and type as the newest toast, shown less than 1000 ms
 * after that toast first appeared, raises its count; any other message adds a toast. At most five
 * are kept, the oldest going first, and a toast leaves once its duration has passed since its
 * first showing. The table of steps drives show() and the clock together and compares the whole
 * list after each step, while the single tests cover signals, removal, lifetime and display text.
 */
#include "ViewModels/ToastManager.h"

#include "Models/Theme.h"
#include "Services/ThemeEngine.h"

#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One toast as a test sees it: which toast it is (counted in order of creation) and its text.
struct Seen
{
    int toast;
    QString text;
    friend bool operator==(const Seen &, const Seen &) = default;
};

void PrintTo(const Seen &seen, std::ostream *os) { *os << '#' << seen.toast << ' ' << seen.text.toStdString(); }

struct Show
{
    QString message;
    // With the default, Show{u"A"_s} is a notice, which stays for 3 seconds.
    ToastType type = ToastType::notice;
};

// At a time (milliseconds), optionally show a toast, then the list must be `expected`.
struct Step
{
    // Counted from the start of the row and not from the previous step, so the times within a row
    // must not go down.
    qint64 at;
    std::optional<Show> show;
    QList<Seen> expected;
};

struct DedupeCase
{
    const char *name;
    QList<Step> steps;
};

void PrintTo(const DedupeCase &row, std::ostream *os) { *os << row.name; }

class ToastQueue : public testing::TestWithParam<DedupeCase>
{
};

TEST_P(ToastQueue, FollowsEveryStep)
{
    ManualScheduler scheduler;
    ToastManager manager(scheduler);
    // Ids are random, so toasts are numbered by first appearance. Entries stay after a toast has
    // gone, which keeps its number from being given out again.
    std::map<QUuid, int> numbers;
    for (const Step &step : GetParam().steps) {
        // Turns the absolute time into a difference: a step at 300 after one at 0 advances by 300.
        // Dismissals that come due run during the advance, so they take effect before this step's
        // toast is shown.
        scheduler.advance(step.at - scheduler.now());
        if (step.show)
            manager.show(step.show->message, step.show->type, toastDuration(step.show->type));
        QList<Seen> seen;
        for (const ToastItem &toast : manager.toasts()) {
            // A known id keeps its number; a new one gets the map's size before the insertion,
            // which is the next free number. As a step shows at most one toast, new ids are met in
            // order of creation.
            const auto [it, added] = numbers.try_emplace(toast.id, int(numbers.size()));
            seen.append({it->second, toast.displayText()});
        }
        EXPECT_EQ(seen, step.expected) << "at " << step.at << " ms";
        EXPECT_LE(manager.toasts().size(), 5);
    }
}

const Show X{u"X"_s};
const Show Y{u"Y"_s};

// Notices last 3000 ms and errors 5000 ms. In the strict row the repeat at 1000 is no longer
// inside the window, so it becomes toast 1 and leaves at 1000 + 3000 = 4000. In the row measured
// from the first showing, the repeat at 1200 comes 600 ms after the last one but 1200 after the
// first, so it is a new toast and leaves at 4200. The error shown at 100 leaves at 5100. In the
// last row F, shown at 500, is the last to go, at 3500.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToastQueue,
    testing::Values(
        DedupeCase{"three within the window merge and leave after the first's duration",
                   {{0, X, {{0, u"X"_s}}},
                    {300, X, {{0, u"X (x2)"_s}}},
                    {600, X, {{0, u"X (x3)"_s}}},
                    {2999, std::nullopt, {{0, u"X (x3)"_s}}},
                    {3000, std::nullopt, {}}}},
        DedupeCase{"the window is strict",
                   {{0, X, {{0, u"X"_s}}},
                    {999, std::nullopt, {{0, u"X"_s}}},
                    {1000, X, {{0, u"X"_s}, {1, u"X"_s}}},
                    {3000, std::nullopt, {{1, u"X"_s}}},
                    {4000, std::nullopt, {}}}},
        DedupeCase{"a repeat is measured from the first showing",
                   {{0, X, {{0, u"X"_s}}},
                    {600, X, {{0, u"X (x2)"_s}}},
                    {1200, X, {{0, u"X (x2)"_s}, {1, u"X"_s}}},
                    {3000, std::nullopt, {{1, u"X"_s}}},
                    {4200, std::nullopt, {}}}},
        DedupeCase{"another kind is another toast",
                   {{0, X, {{0, u"X"_s}}},
                    {100, Show{u"X"_s, ToastType::error}, {{0, u"X"_s}, {1, u"X"_s}}},
                    {3000, std::nullopt, {{1, u"X"_s}}},
                    {5099, std::nullopt, {{1, u"X"_s}}},
                    {5100, std::nullopt, {}}}},
        DedupeCase{"only the newest toast absorbs a repeat",
                   {{0, X, {{0, u"X"_s}}},
                    {200, Y, {{0, u"X"_s}, {1, u"Y"_s}}},
                    {400, X, {{0, u"X"_s}, {1, u"Y"_s}, {2, u"X"_s}}}}},
        DedupeCase{"a repeat after the list has emptied is a new toast",
                   {{0, X, {{0, u"X"_s}}}, {3000, std::nullopt, {}}, {3500, X, {{1, u"X"_s}}}}},
        DedupeCase{"a repeat of the newest of five removes nothing",
                   {{0, Show{u"A"_s}, {{0, u"A"_s}}},
                    {100, Show{u"B"_s}, {{0, u"A"_s}, {1, u"B"_s}}},
                    {200, Show{u"C"_s}, {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}}},
                    {300, Show{u"D"_s}, {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}}},
                    {400, Show{u"E"_s}, {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}, {4, u"E"_s}}},
                    {500, Show{u"E"_s},
                     {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}, {4, u"E (x2)"_s}}}}},
        DedupeCase{"a sixth drops the oldest, whose own dismissal later removes nothing",
                   {{0, Show{u"A"_s}, {{0, u"A"_s}}},
                    {100, Show{u"B"_s}, {{0, u"A"_s}, {1, u"B"_s}}},
                    {200, Show{u"C"_s}, {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}}},
                    {300, Show{u"D"_s}, {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}}},
                    {400, Show{u"E"_s}, {{0, u"A"_s}, {1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}, {4, u"E"_s}}},
                    {500, Show{u"F"_s}, {{1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}, {4, u"E"_s}, {5, u"F"_s}}},
                    // A's dismissal comes due here: the toast that took its place stays.
                    {3000, std::nullopt, {{1, u"B"_s}, {2, u"C"_s}, {3, u"D"_s}, {4, u"E"_s}, {5, u"F"_s}}},
                    {3100, std::nullopt, {{2, u"C"_s}, {3, u"D"_s}, {4, u"E"_s}, {5, u"F"_s}}},
                    {3500, std::nullopt, {}}}}));

TEST(ToastManager, ARepeatChangesOnlyTheCountAndSignals)
{
    // Starts the clock away from zero, so that createdAt is seen to come from the scheduler and
    // not from a default value.
    ManualScheduler scheduler(10'000);
    ToastManager manager(scheduler);
    QSignalSpy changes(&manager, &ToastManager::toastsChanged);
    manager.show(u"Fetched from origin"_s, ToastType::notice, 3);
    // A copy, because the second show() changes the entry in the manager's list.
    const ToastItem first = manager.toasts().constFirst();
    EXPECT_EQ(first.repeatCount, 0);
    EXPECT_EQ(first.createdAt, 10'000);
    EXPECT_EQ(scheduler.pendingDelays(), 1);

    scheduler.advance(500);
    manager.show(u"Fetched from origin"_s, ToastType::notice, 3);
    // One signal for the new toast and one for the raised count.
    EXPECT_EQ(changes.count(), 2);
    const ToastItem repeated = manager.toasts().constFirst();
    EXPECT_EQ(repeated.id, first.id);
    EXPECT_EQ(repeated.repeatCount, 1);
    EXPECT_EQ(repeated.createdAt, 10'000);
    // The dismissal set by the first showing stays the only one, so a repeat does not prolong the
    // toast.
    EXPECT_EQ(scheduler.pendingDelays(), 1) << "no second timer";
}

TEST(ToastManager, RemoveTakesEveryEntryWithTheIdAndNothingElse)
{
    ManualScheduler scheduler;
    ToastManager manager(scheduler);
    manager.show(u"A"_s, ToastType::notice, 3);
    manager.show(u"B"_s, ToastType::warning, 4);
    // Created after both toasts are shown, so it counts removals only.
    QSignalSpy changes(&manager, &ToastManager::toastsChanged);
    // A copy, so the second remove() can still pass the toast after it has left the list.
    const ToastItem a = manager.toasts().constFirst();
    manager.remove(a);
    ASSERT_EQ(manager.toasts().size(), 1);
    EXPECT_EQ(manager.toasts().constFirst().message, u"B"_s);
    manager.remove(a);
    EXPECT_EQ(changes.count(), 1) << "a removal that finds nothing changes nothing";
}

TEST(ToastManager, AManagerThatGoesFirstLeavesItsDismissalsBehindSafely)
{
    ManualScheduler scheduler;
    {
        ToastManager manager(scheduler);
        manager.show(u"A"_s, ToastType::error, 5);
    }
    // The dismissal was due at 5000 ms, when the manager is already destroyed. It has to run out
    // without reaching for the manager, and nothing may stay pending.
    scheduler.advance(6000);
    EXPECT_EQ(scheduler.pendingDelays(), 0);
}

TEST(ToastManager, FixedLimits)
{
    ManualScheduler scheduler;
    ToastManager manager(scheduler);
    EXPECT_EQ(manager.maxVisible(), 5);
    // In seconds, the 1000 ms on which the step table relies.
    EXPECT_DOUBLE_EQ(manager.dedupWindow(), 1.0);
}

TEST(ToastType, IconsColoursAndDurations)
{
    const Theme theme = ThemeEngine::fallbackTheme();
    const struct
    {
        ToastType type;
        QString symbol;
        QColor color;
        double duration;
    } rows[] = {{ToastType::notice, u"checkmark.circle.fill"_s, theme.colors.toast.notice.color(), 3},
                {ToastType::warning, u"exclamationmark.triangle.fill"_s, theme.colors.toast.warning.color(), 4},
                {ToastType::error, u"xmark.circle.fill"_s, theme.colors.toast.error.color(), 5}};
    for (const auto &row : rows) {
        EXPECT_EQ(toastSymbolName(row.type), row.symbol);
        EXPECT_EQ(toastColor(row.type, theme.colors), row.color);
        EXPECT_EQ(toastDuration(row.type), row.duration);
    }
}

TEST(ToastItem, DisplayTextCountsOccurrences)
{
    ToastItem toast{QUuid::createUuid(), ToastType::notice, u"Pushed"_s, 0, 0};
    EXPECT_EQ(toast.displayText(), u"Pushed"_s);
    // repeatCount leaves out the first showing, so the number displayed is one higher: 1 gives x2
    // and 11 gives x12.
    toast.repeatCount = 1;
    EXPECT_EQ(toast.displayText(), u"Pushed (x2)"_s);
    toast.repeatCount = 11;
    EXPECT_EQ(toast.displayText(), u"Pushed (x12)"_s);
    // An empty message still keeps the space before the count.
    toast.message = QString();
    EXPECT_EQ(toast.displayText(), u" (x12)"_s);
}

} // namespace
