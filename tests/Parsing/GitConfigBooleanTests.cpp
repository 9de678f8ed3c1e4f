/*
 * Runs gitConfigBooleanIsTrue over a table of texts, one test per row, and compares the answer
 * with the row's expected value. Words count in mixed case, and a whole number counts as true
 * unless it is zero. Text that is neither, such as "1.5", "y" or a word with a leading blank,
 * reads as false.
 */
#include "Parsing/GitConfigBoolean.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// --- git's booleans

struct BooleanCase
{
    QString text;
    bool value;

    // The quotes keep an empty text or a leading blank visible in a failure message.
    friend void PrintTo(const BooleanCase &row, std::ostream *os) { *os << '"' << row.text.toStdString() << '"'; }
};

class GitConfigBoolean : public testing::TestWithParam<BooleanCase> {};

TEST_P(GitConfigBoolean, ReadsAsGitDoes)
{
    EXPECT_EQ(gitConfigBooleanIsTrue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GitConfigBoolean,
    testing::Values(BooleanCase{u"true"_s, true}, BooleanCase{u"TRUE"_s, true}, BooleanCase{u"yes"_s, true},
                    BooleanCase{u"On"_s, true}, BooleanCase{u"1"_s, true}, BooleanCase{u"2"_s, true},
                    BooleanCase{u"-1"_s, true}, BooleanCase{u"007"_s, true},
                    BooleanCase{u"false"_s, false}, BooleanCase{u"no"_s, false}, BooleanCase{u"off"_s, false},
                    BooleanCase{u"0"_s, false}, BooleanCase{u"000"_s, false}, BooleanCase{u"-0"_s, false},
                    BooleanCase{u""_s, false}, BooleanCase{u"-"_s, false}, BooleanCase{u"1.5"_s, false},
                    BooleanCase{u" true"_s, false}, BooleanCase{u"y"_s, false}, BooleanCase{u"enabled"_s, false}));
