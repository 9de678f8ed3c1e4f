/*
 * Converts a signing format to its git setting text and back; the gpg case is written and read as
 * "openpgp", so "gpg" gives no format.
 */
#include "Models/SigningFormat.h"

using namespace Qt::StringLiterals;

QString rawValue(SigningFormat format)
{
    switch (format) {
    case SigningFormat::gpg:
        return u"openpgp"_s;
    case SigningFormat::ssh:
        return u"ssh"_s;
    }
    return {};
}

std::optional<SigningFormat> signingFormatFromRawValue(const QString &raw)
{
    for (const SigningFormat format : allSigningFormats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}
