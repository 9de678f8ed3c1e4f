/*
 * Writes a signing key's fields in one line between braces, using the Qt printers for its strings
 * and the word "absent" for a key without an expiry.
 */
#pragma once

#include "Models/SigningKeyEntry.h"
#include "support/QtPrinters.h"

#include <ostream>

// Readable signing keys in GoogleTest's failure messages.
inline void PrintTo(SigningFormat format, std::ostream *os)
{
    *os << (format == SigningFormat::gpg ? "gpg" : "ssh");
}

inline void PrintTo(const SigningKeyEntry &entry, std::ostream *os)
{
    *os << "{id ";
    PrintTo(entry.id, os);
    *os << ", label ";
    PrintTo(entry.label, os);
    *os << ", keyID ";
    PrintTo(entry.keyID, os);
    *os << ", type ";
    PrintTo(entry.type, os);
    *os << ", expires ";
    // The optional is read only when it holds a value.
    if (entry.expires)
        PrintTo(*entry.expires, os);
    else
        *os << "absent";
    *os << '}';
}
