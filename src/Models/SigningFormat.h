#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

// How a key signs commits and tags.
enum class SigningFormat { gpg, ssh };

inline constexpr std::array<SigningFormat, 2> allSigningFormats{SigningFormat::gpg, SigningFormat::ssh};

// The value of gpg.format: "openpgp" or "ssh".
QString rawValue(SigningFormat format);
// Exact texts only: "SSH" or "x509" give none.
std::optional<SigningFormat> signingFormatFromRawValue(const QString &raw);
