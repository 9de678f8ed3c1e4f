/*
 * Compares one optional deadline with the caller's time; firing also clears it.
 */
#include "Services/Debouncer.h"

std::optional<Debouncer::Clock::duration> Debouncer::timeLeft(Clock::time_point now) const
{
    if (!m_deadline)
        return std::nullopt;
    return *m_deadline > now ? *m_deadline - now : Clock::duration::zero();
}

bool Debouncer::fire(Clock::time_point now)
{
    // A time equal to the deadline fires, matching timeLeft's zero.
    if (!m_deadline || now < *m_deadline)
        return false;
    m_deadline.reset();
    return true;
}
