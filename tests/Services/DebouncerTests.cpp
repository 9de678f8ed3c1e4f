#include "Services/Debouncer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = Debouncer::Clock;
using Millis = std::chrono::milliseconds;

// Runs a debouncer in virtual time over events at the given offsets (ms) and returns when it
// fired. Between events the clock jumps straight to the next event or the deadline, whichever
// comes first, the way the watcher's thread wakes.
std::vector<long> fireTimes(const std::vector<long> &events, Millis interval)
{
    const Clock::time_point zero{};
    Debouncer debouncer(interval);
    std::vector<long> fired;
    auto nextEvent = events.cbegin();
    for (;;) {
        const std::optional<Clock::time_point> deadline = debouncer.deadline();
        if (nextEvent == events.cend() && !deadline)
            return fired;
        const Clock::time_point eventAt = nextEvent != events.cend() ? zero + Millis(*nextEvent) : Clock::time_point::max();
        if (deadline && *deadline < eventAt) {
            // Not due a moment before the deadline.
            EXPECT_FALSE(debouncer.fire(*deadline - 1ns));
            EXPECT_EQ(debouncer.timeLeft(*deadline - 1ms), Clock::duration(1ms));
            EXPECT_TRUE(debouncer.fire(*deadline));
            fired.push_back(long(std::chrono::duration_cast<Millis>(*deadline - zero).count()));
            EXPECT_FALSE(debouncer.fire(*deadline)) << "a deadline fires once";
        } else {
            debouncer.event(eventAt);
            ++nextEvent;
        }
    }
}

std::vector<long> every(long step, long from, long to)
{
    std::vector<long> times;
    for (long t = from; t <= to; t += step)
        times.push_back(t);
    return times;
}

struct DebounceCase
{
    std::string name;
    std::vector<long> events;
    long interval;
    std::vector<long> fires;
};

class DebouncerRuns : public testing::TestWithParam<DebounceCase>
{
};

TEST_P(DebouncerRuns, FireOnceAfterEachQuietInterval)
{
    EXPECT_EQ(fireTimes(GetParam().events, Millis(GetParam().interval)), GetParam().fires);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DebouncerRuns,
    testing::Values(
        // Ten changes within 0.2 s: one run, 0.5 s after the last.
        DebounceCase{"burst", {0, 22, 44, 66, 88, 111, 133, 155, 177, 200}, 500, {700}},
        // A steady stream closer than the interval postpones the run until it pauses.
        DebounceCase{"steadyStream", every(400, 0, 2000), 500, {2500}},
        DebounceCase{"noEvent", {}, 500, {}},
        DebounceCase{"single", {1000}, 500, {1500}},
        // A pause longer than the interval ends the first burst.
        DebounceCase{"twoBursts", {0, 100, 650, 700}, 500, {600, 1200}},
        DebounceCase{"simultaneous", {300, 300, 300}, 50, {350}}),
    [](const testing::TestParamInfo<DebounceCase> &info) { return info.param.name; });

TEST(Debouncer, NothingPendingBeforeTheFirstEventAndAfterCancel)
{
    Debouncer debouncer(500ms);
    const Clock::time_point t{};
    EXPECT_FALSE(debouncer.timeLeft(t));
    EXPECT_FALSE(debouncer.fire(t + 1h));

    debouncer.event(t);
    EXPECT_EQ(debouncer.timeLeft(t + 100ms), Clock::duration(400ms));
    EXPECT_EQ(debouncer.timeLeft(t + 2s), Clock::duration::zero()) << "overdue waits no longer";
    debouncer.cancel();
    EXPECT_FALSE(debouncer.fire(t + 2s));
}

} // namespace
