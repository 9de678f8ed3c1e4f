/*
 * Checks the trimming of spaces and tabs at both ends of a text, with one named row per case.
 * Unlike QString::trimmed(), it must leave line breaks alone.
 */
#include "Models/TextTrimming.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

struct TrimCase
{
    const char *name;
    QString text;
    QString trimmed;

    friend void PrintTo(const TrimCase &row, std::ostream *os) { *os << row.name; }
};

} // namespace

class TrimSpacesAndTabs : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimSpacesAndTabs, RemovesSpaceSeparatorsAndTabsAtBothEndsOnly)
{
    EXPECT_EQ(trimSpacesAndTabs(GetParam().text), GetParam().trimmed);
}

// Trimming stops at the first character that is no space separator or tab: "a \n " loses the last
// space but keeps the one before the line feed. No-break and ideographic spaces are separators in
// Unicode; U+200B is a format character and U+2028 a line separator, so both stay.
INSTANTIATE_TEST_SUITE_P(
    Rows, TrimSpacesAndTabs,
    testing::Values(TrimCase{"empty", u""_s, u""_s},
                    TrimCase{"spacesAround", u"  Ann  "_s, u"Ann"_s},
                    TrimCase{"tabsAround", u"\tAnn\t"_s, u"Ann"_s},
                    TrimCase{"onlySpacesAndTabs", u" \t \t"_s, u""_s},
                    TrimCase{"innerSpacesKept", u" my branch "_s, u"my branch"_s},
                    TrimCase{"lineFeedKept", u"ssh -i k\n"_s, u"ssh -i k\n"_s},
                    TrimCase{"carriageReturnKept", u"\r a \r"_s, u"\r a \r"_s},
                    TrimCase{"spaceBeforeLineFeedKept", u"a \n "_s, u"a \n"_s},
                    TrimCase{"noBreakSpace", u"\u00A0a\u00A0"_s, u"a"_s},
                    TrimCase{"ideographicSpace", u"\u3000a\u2003"_s, u"a"_s},
                    TrimCase{"zeroWidthSpaceIsNoSeparator", u"\u200Ba"_s, u"\u200Ba"_s},
                    TrimCase{"lineSeparatorKept", u"a\u2028"_s, u"a\u2028"_s}));
