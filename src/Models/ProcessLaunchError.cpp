/*
 * Keeps the reason given at construction and returns it unchanged as the error's description.
 */
#include "Models/ProcessLaunchError.h"

ProcessLaunchError::ProcessLaunchError(QString reason)
    : m_reason(std::move(reason))
{
}

QString ProcessLaunchError::errorDescription() const
{
    return m_reason;
}
