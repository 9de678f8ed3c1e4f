/*
 * Checks the raw texts of the signing formats in both directions, and the content and order of the
 * list of formats.
 */
#include "Models/SigningFormat.h"

#include "support/QtPrinters.h"
#include "support/SigningKeyPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

// --- Signing formats

TEST(SigningFormat, RawTextsAreThoseOfGpgFormat)
{
    EXPECT_EQ(rawValue(SigningFormat::gpg), u"openpgp"_s);
    EXPECT_EQ(rawValue(SigningFormat::ssh), u"ssh"_s);
    EXPECT_TRUE(std::ranges::equal(allSigningFormats, std::array{SigningFormat::gpg, SigningFormat::ssh}));
}

TEST(SigningFormat, IsBuiltFromAnExactRawTextOnly)
{
    EXPECT_EQ(signingFormatFromRawValue(u"openpgp"_s), SigningFormat::gpg);
    EXPECT_EQ(signingFormatFromRawValue(u"ssh"_s), SigningFormat::ssh);
    // "gpg" is refused although the enum value has that name, because its raw text is "openpgp";
    // other letter case and a leading space are refused as well.
    for (const QString &text : {u"SSH"_s, u"OpenPGP"_s, u"x509"_s, u"gpg"_s, u""_s, u" ssh"_s})
        EXPECT_EQ(signingFormatFromRawValue(text), std::nullopt) << text.toStdString();
}
