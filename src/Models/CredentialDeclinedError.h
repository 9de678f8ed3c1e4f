#pragma once

#include "Models/OperationCancelledError.h"

// A run ended because the user cancelled its credential prompt. Callers that report a
// cancellation treat it as one; the automatic fetch tells it apart from giving way.
class CredentialDeclinedError : public OperationCancelledError
{
public:
    QString errorDescription() const override
    {
        return QStringLiteral("The credential prompt was cancelled.");
    }

    void raise() const override { throw *this; }
    CredentialDeclinedError *clone() const override { return new CredentialDeclinedError(*this); }
};
