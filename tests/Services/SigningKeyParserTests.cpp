/*
 * Pins down how SigningKeyService turns gpg's colon-separated key listing, and the names of SSH
 * public key files, into SigningKeyEntry values. Small builders produce the listing lines and the
 * expected entries, and a table of named rows feeds them through parseGPGKeys with a chosen locale
 * and time zone. The rows treat the listing as ordered: a sec record opens a key, and the first
 * later uid record with a non-empty user ID completes it. SSH entries are checked directly,
 * without the table.
 */
#include "Services/SigningKeyService.h"

#include "support/QtPrinters.h"
#include "support/SigningKeyPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// One colon record: the given fields, padded with empty ones to gpg's usual twenty.
QString record(QStringList fields)
{
    // Only short lists are padded; the sec helper passes 12 fields and gets 8 empty ones, giving
    // 19 colons once joined.
    while (fields.size() < 20)
        fields.append(QString());
    return fields.join(u':');
}

// Counting from zero, the key ID sits at index 4 and the expiry at index 6. The default expiry
// leaves that field empty, which stands for a key without an expiry date.
QString sec(const QString &keyID, const QString &expiry = {})
{
    return record({u"sec"_s, u"u"_s, u"4096"_s, u"1"_s, keyID, u"1600000000"_s, expiry, QString(),
                   u"u"_s, QString(), QString(), u"scESC"_s});
}

// The user ID must stay at index 9, the tenth field, because the parser reads it by position.
QString uid(const QString &userID)
{
    return record({u"uid"_s, u"u"_s, QString(), QString(), QString(), u"1600000000"_s, QString(),
                   u"4C1E2D8A9F"_s, QString(), userID});
}

// A gpg entry carries the key ID in both its first and third members, whereas an SSH entry carries
// the file path in both.
SigningKeyEntry gpgKey(const QString &keyID, const QString &label,
                       const std::optional<QString> &expires = std::nullopt)
{
    return SigningKeyEntry{keyID, label, keyID, SigningFormat::gpg, expires};
}

const QString ada = u"Ada Lovelace <ada@example.org>"_s;
const QString key1 = u"ABCDEF0123456789"_s;
const QString key2 = u"0011223344556677"_s;

// Rows are filled by position, so the member order matters; a row that omits the last two gets US
// English and UTC.
struct ParseCase
{
    const char *name;
    QStringList lines;
    QList<SigningKeyEntry> entries;
    QString locale = u"en_US"_s;
    QString timeZone = u"UTC"_s;

    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name instead
    // of a dump of its bytes.
    friend void PrintTo(const ParseCase &row, std::ostream *os) { *os << row.name; }
};

class ParseGPGKeys : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseGPGKeys, MakesOneEntryPerKeyWithAUserID)
{
    const ParseCase &row = GetParam();
    EXPECT_EQ(SigningKeyService::parseGPGKeys(row.lines.join(u'\n'), row.locale, row.timeZone),
              row.entries);
}

// The expiry 1735689600 is midnight UTC on January 1, 2025, so New York, five hours behind,
// expects December 31, 2024. An expiry that is not wholly a finite number still yields an entry,
// only without a date. A line needs at least ten fields: nine are skipped, ten are enough. Row
// names become test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseGPGKeys,
    testing::Values(
        ParseCase{"emptyText", {}, {}},
        ParseCase{"emptyExpiryGivesNone", {sec(key1), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"expiryIsAMediumDate",
                  {sec(key1, u"1735689600"_s), uid(ada)},
                  {gpgKey(key1, ada, u"Jan 1, 2025"_s)}},
        ParseCase{"expiryInTheGivenTimeZone",
                  {sec(key1, u"1735689600"_s), uid(ada)},
                  {gpgKey(key1, ada, u"Dec 31, 2024"_s)},
                  u"en_US"_s,
                  u"America/New_York"_s},
        ParseCase{"expiryInTheGivenLanguage",
                  {sec(key1, u"1735689600"_s), uid(ada)},
                  {gpgKey(key1, ada, u"01.01.2025"_s)},
                  u"de-DE"_s},
        ParseCase{"fractionalSeconds",
                  {sec(key1, u"1735689600.5"_s), uid(ada)},
                  {gpgKey(key1, ada, u"Jan 1, 2025"_s)}},
        ParseCase{"wordExpiryGivesNone", {sec(key1, u"soon"_s), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"leadingSpaceGivesNone", {sec(key1, u" 1735689600"_s), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"trailingSpaceGivesNone", {sec(key1, u"1735689600 "_s), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"trailingTextGivesNone", {sec(key1, u"1735689600x"_s), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"infinityGivesNone", {sec(key1, u"inf"_s), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"notANumberGivesNone", {sec(key1, u"nan"_s), uid(ada)}, {gpgKey(key1, ada)}},
        ParseCase{"firstNonEmptyUserIDWins",
                  {sec(key1), uid(QString()), uid(ada), uid(u"Second <s@example.org>"_s)},
                  {gpgKey(key1, ada)}},
        ParseCase{"userIDBeforeAnyKeyGivesNothing", {uid(ada), sec(key1)}, {}},
        ParseCase{"aSecondKeyReplacesOneWithoutUserID",
                  {sec(key1, u"1735689600"_s), sec(key2), uid(ada)},
                  {gpgKey(key2, ada)}},
        ParseCase{"keysComeInTheOrderOfTheirRecords",
                  {sec(key2, u"1735689600"_s), uid(u"B"_s), sec(key1), uid(u"A"_s)},
                  {gpgKey(key2, u"B"_s, u"Jan 1, 2025"_s), gpgKey(key1, u"A"_s)}},
        ParseCase{"subkeyFingerprintAndKeygripRecordsAreSkipped",
                  {sec(key1),
                   record({u"fpr"_s, {}, {}, {}, {}, {}, {}, {}, {}, u"FINGERPRINT"_s}),
                   record({u"grp"_s, {}, {}, {}, {}, {}, {}, {}, {}, u"KEYGRIP"_s}),
                   record({u"ssb"_s, u"u"_s, u"4096"_s, u"1"_s, key2, {}, {}, {}, {}, u"SUBKEY"_s}),
                   uid(ada)},
                  {gpgKey(key1, ada)}},
        ParseCase{"recordTypesMatchExactly",
                  {record({u"SEC"_s, {}, {}, {}, key1}), record({u"sec "_s, {}, {}, {}, key2}),
                   uid(ada)},
                  {}},
        ParseCase{"nineFieldLinesAreSkipped",
                  {sec(key1), u"uid:u::::1600000000::H:"_s, uid(ada)},
                  {gpgKey(key1, ada)}},
        ParseCase{"nineFieldKeyLineStartsNothing",
                  {u"sec:u:4096:1:ABCDEF0123456789:1600000000:::u"_s, uid(ada)},
                  {}},
        ParseCase{"escapesAreKept",
                  {sec(key1), uid(u"Ada\\x3a Lovelace"_s)},
                  {gpgKey(key1, u"Ada\\x3a Lovelace"_s)}},
        ParseCase{"exactlyTenFieldsAreEnough",
                  {sec(key1), u"uid:::::::::Ten Fields"_s},
                  {gpgKey(key1, u"Ten Fields"_s)}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SSHKeyEntry, NamesTheFileAndDropsTheLastPub)
{
    // The parentheses around the expected entry keep the macro from splitting its braced list at
    // the commas.
    EXPECT_EQ(SigningKeyService::sshKeyEntry(u"id_ed25519.pub"_s, u"/home/ada/.ssh"_s),
              (SigningKeyEntry{u"/home/ada/.ssh/id_ed25519.pub"_s, u"id_ed25519"_s,
                               u"/home/ada/.ssh/id_ed25519.pub"_s, SigningFormat::ssh, std::nullopt}));
    EXPECT_EQ(SigningKeyService::sshKeyEntry(u"a.pub.pub"_s, u"/h/.ssh"_s).label, u"a.pub"_s);
    // A file named just .pub leaves an empty label; Qt compares null and empty strings as equal,
    // so either passes.
    EXPECT_EQ(SigningKeyService::sshKeyEntry(u".pub"_s, u"/h/.ssh"_s).label, QString());
}

} // namespace
