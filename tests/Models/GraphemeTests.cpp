/*
 * Checks that counting user-perceived characters and splitting a text into them agree. Each row is
 * counted, split with a small limit, and split again with a limit beyond its length.
 */
#include "Support/TextScanning.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// User-perceived characters. ASCII takes a short path of its own; the rows with a non-ASCII
// character check that both paths count a CR LF pair as one.

struct GraphemeCase
{
    // Used as the test's name suffix, so it must be unique and free of blanks and punctuation.
    const char *name;
    QString text;
    // Counts graphemes, not UTF-16 units: the flag row has five units but a count of 2.
    qsizetype count;
    QStringList firstThree;
};

class Graphemes : public testing::TestWithParam<GraphemeCase> {};

TEST_P(Graphemes, CountsAndSplitsUserPerceivedCharacters)
{
    const GraphemeCase &row = GetParam();
    EXPECT_EQ(graphemeCount(row.text), row.count);
    QStringList firstThree;
    // The limit caps the pieces, so a shorter text gives fewer than three.
    for (const QStringView piece : graphemes(row.text, 3))
        firstThree.append(piece.toString());
    EXPECT_EQ(firstThree, row.firstThree);
    // No row comes near 1000 pieces, so this split is complete and must match the count.
    EXPECT_EQ(graphemes(row.text, 1000).size(), row.count);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Graphemes,
    testing::Values(
        GraphemeCase{"empty", QString(), 0, {}},
        GraphemeCase{"ascii", u"abcd"_s, 4, {u"a"_s, u"b"_s, u"c"_s}},
        GraphemeCase{"crLfIsOne", u"a\r\nb"_s, 3, {u"a"_s, u"\r\n"_s, u"b"_s}},
        GraphemeCase{"lfCrIsTwo", u"\n\r"_s, 2, {u"\n"_s, u"\r"_s}},
        GraphemeCase{"loneCrThenPair", u"\r\r\n"_s, 2, {u"\r"_s, u"\r\n"_s}},
        GraphemeCase{"crLfBesideNonAscii", u"a\r\nb\u00e9"_s, 4, {u"a"_s, u"\r\n"_s, u"b"_s}},
        GraphemeCase{"combiningAccent", u"e\u0301x"_s, 2, {u"e\u0301"_s, u"x"_s}},
        GraphemeCase{"flag", u"\U0001F1E9\U0001F1EA!"_s, 2, {u"\U0001F1E9\U0001F1EA"_s, u"!"_s}},
        GraphemeCase{"statusLetters", u"M."_s, 2, {u"M"_s, u"."_s}}),
    [](const testing::TestParamInfo<GraphemeCase> &info) { return std::string(info.param.name); });

} // namespace
