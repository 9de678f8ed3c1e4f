#pragma once

#include "Support/LocalizedError.h"

// An operation whose caller asked it to stop: it never ran, or its git was ended.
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
