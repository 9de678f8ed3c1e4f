/*
 * Checks how a path is turned into text that fits on one line, with control characters and Unicode
 * line breaks replaced by backslash escapes. Each row is compared exactly, then scanned for
 * characters that are not printable.
 */
#include "Models/ShownPath.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ShownCase
{
    std::string name;
    QString path;
    QString shown;
};

void PrintTo(const ShownCase &row, std::ostream *os) { *os << row.name; }

class ShownPathOf : public testing::TestWithParam<ShownCase>
{
};

TEST_P(ShownPathOf, ShowsTheNameOnOneLineAsGitQuotesIt)
{
    const QString shown = shownPath(GetParam().path);
    EXPECT_EQ(shown, GetParam().shown);
    // Nothing left that a text layout would break a line at or draw as nothing.
    for (const QChar c : shown) {
        // This looks at single UTF-16 units, and half of a surrogate pair is not printable, so a
        // row with an emoji would fail here.
        EXPECT_TRUE(c.isPrint()) << "U+" << std::hex << int(c.unicode());
    }
}

// Octal escapes spell the UTF-8 bytes: U+2028 is E2 80 A8, hence \342\200\250. The literal is
// split after \x1b because the compiler would read the "de" of "del" as more hex digits.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownPathOf,
    testing::Values(
        ShownCase{"plain", u"src/main.c"_s, u"src/main.c"_s},
        ShownCase{"spaces_and_quotes", u"a \"b\" c.txt"_s, u"a \"b\" c.txt"_s},
        ShownCase{"backslash_alone_stays", u"back\\slash"_s, u"back\\slash"_s},
        ShownCase{"non_ascii_stays", u"caf\u00e9/\u65e5\u672c.txt"_s, u"caf\u00e9/\u65e5\u672c.txt"_s},
        ShownCase{"line_feed", u"new\nline.txt"_s, u"new\\nline.txt"_s},
        ShownCase{"named_escapes", u"\a\b\t\v\f\r"_s, u"\\a\\b\\t\\v\\f\\r"_s},
        ShownCase{"other_controls_in_octal", u"esc\x1b" "del\x7f" "nul\x01"_s, u"esc\\033del\\177nul\\001"_s},
        ShownCase{"backslash_doubled_beside_an_escape", u"a\\b\nc"_s, u"a\\\\b\\nc"_s},
        ShownCase{"unicode_line_breaks_as_utf8_octal", u"a\u2028b\u2029c\u0085d"_s,
                  u"a\\342\\200\\250b\\342\\200\\251c\\302\\205d"_s},
        ShownCase{"folder_with_break", u"two\nparts/file"_s, u"two\\nparts/file"_s},
        ShownCase{"empty", QString(), QString()}),
    [](const testing::TestParamInfo<ShownCase> &info) { return info.param.name; });

} // namespace
