#pragma once

#include "Models/SigningKeyEntry.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

// Finds the keys the user can sign commits and tags with. Neither listing fails: an empty list
// means nothing was found.
class SigningKeyServiceProtocol
{
public:
    virtual ~SigningKeyServiceProtocol() = default;

    // The secret keys that gpg holds, in gpg's order.
    virtual QFuture<QList<SigningKeyEntry>> listGPGKeys() = 0;
    // One entry per "*.pub" name in the user's ~/.ssh, in the folder's listing order.
    virtual QFuture<QList<SigningKeyEntry>> listSSHKeys() = 0;
};
