#include "Services/RunCancellation.h"

#include <utility>

namespace {

thread_local RunCancellation::Check current;

} // namespace

bool RunCancellation::requested()
{
    return current && current();
}

RunCancellation::Scope::Scope(Check check) : m_previous(std::exchange(current, std::move(check))) {}

RunCancellation::Scope::~Scope()
{
    current = std::move(m_previous);
}
