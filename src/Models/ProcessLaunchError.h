#pragma once

#include "Support/LocalizedError.h"

// git could not be started (missing, not executable) or its pipes failed. Kept apart from
// GitServiceError: it is not git's own failure, and callers that test for that type pass it on.
class ProcessLaunchError : public LocalizedError
{
public:
    explicit ProcessLaunchError(QString reason);

    // The system's reason, as the process facility words it.
    QString errorDescription() const override;

    void raise() const override { throw *this; }
    ProcessLaunchError *clone() const override { return new ProcessLaunchError(*this); }

private:
    QString m_reason;
};
