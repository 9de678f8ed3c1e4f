#pragma once

#include <chrono>
#include <optional>

// Decides when a burst of events has gone quiet: every event moves the deadline to its own time
// plus the interval, and the deadline fires once. It reads no clock, so it runs in virtual time.
class Debouncer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit Debouncer(Clock::duration interval) : m_interval(interval) {}

    Clock::duration interval() const { return m_interval; }

    // An event at `now` (re)starts the quiet interval.
    void event(Clock::time_point now) { m_deadline = now + m_interval; }

    // When the pending run is due; none when nothing is pending.
    std::optional<Clock::time_point> deadline() const { return m_deadline; }

    // How long to wait from `now` until the pending run is due (zero when it is overdue); none
    // when nothing is pending.
    std::optional<Clock::duration> timeLeft(Clock::time_point now) const;

    // True once, when a pending run is due at `now`; the run is then no longer pending.
    bool fire(Clock::time_point now);

    void cancel() { m_deadline.reset(); }

private:
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_deadline;
};
