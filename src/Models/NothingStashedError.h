#pragma once

#include "Support/LocalizedError.h"

// A stash push that git answered with success but that made no entry: only changes git does not
// stash were there (a submodule's), or none at all.
class NothingStashedError : public LocalizedError
{
public:
    QString errorDescription() const override { return QStringLiteral("No local changes to save"); }

    void raise() const override { throw *this; }
    NothingStashedError *clone() const override { return new NothingStashedError(*this); }
};
