/*
 * Keeps one check per thread; nested scopes swap it, so they must end in reverse order, on the
 * thread that made them.
 */
#include "Services/RunCancellation.h"

#include <utility>

namespace {

thread_local RunCancellation::Check currentCheck;

} // namespace

bool RunCancellation::requested()
{
    // Calling an empty std::function would throw.
    return currentCheck && currentCheck();
}

RunCancellation::Check RunCancellation::current()
{
    return currentCheck;
}

RunCancellation::Scope::Scope(Check check) : m_previous(std::exchange(currentCheck, std::move(check))) {}

RunCancellation::Scope::~Scope()
{
    currentCheck = std::move(m_previous);
}
