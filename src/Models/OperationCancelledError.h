#pragma once

#include "Support/LocalizedError.h"

// An operation submitted by a caller that had already been asked to stop: nothing ran.
class OperationCancelledError : public LocalizedError
{
public:
    QString errorDescription() const override
    {
        return QStringLiteral("The operation was cancelled.");
    }

    void raise() const override { throw *this; }
    OperationCancelledError *clone() const override { return new OperationCancelledError(*this); }
};
