#pragma once

#include "Models/SigningFormat.h"

#include <QtCore/QString>

#include <optional>

// A key that the user may choose for signing commits and tags.
struct SigningKeyEntry
{
    // What identifies the key to git: a GPG key ID, or the full path of an SSH public-key file.
    QString id;
    // What the user reads: a GPG key's first user ID, or the SSH file name without ".pub".
    QString label;
    // The same text as id.
    QString keyID;
    SigningFormat type = SigningFormat::gpg;
    // A GPG key's expiry as a medium date in the chosen language; absent when it never expires.
    std::optional<QString> expires;

    friend bool operator==(const SigningKeyEntry &, const SigningKeyEntry &) = default;
};
