/*
 * Checks the readers for decimal integers, blank and line-break characters, hunk headers and
 * single ranges by running each over a table of cases. Numbers, headers and ranges are read twice,
 * as text and as UTF-8 bytes, and both readings must agree with the row. The header table feeds
 * three tests: the reader's own result, the numbers the diff parser reports, and whether the
 * matcher accepts the header. A smaller table runs real git on a patch, so the matcher's verdict
 * is held against git's exit code.
 */
#include "Parsing/TokenReaders.h"

#include "Parsing/DiffParser.h"
#include "Parsing/SingleHunkPatch.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// --- Decimal integers: the text and the byte form read every row alike.

struct DecimalCase
{
    // Becomes the last part of the test's name through the lambda at the end of the table.
    // GoogleTest wants it unique within the table and made of ASCII letters, digits or
    // underscores.
    const char *name;
    const char *text; // UTF-8
    // nullopt means the whole text is refused. A readable beginning does not count: "12a" gives no
    // value, not 12.
    std::optional<qint64> value;
};

class DecimalReader : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalReader, ReadsSignAndAsciiDigitsOnly)
{
    // Built from a C string, so it ends at the first NUL and a row cannot contain one. The byte
    // view below borrows from this buffer.
    const QByteArray bytes(GetParam().text);
    EXPECT_EQ(TokenReaders::decimal(QString::fromUtf8(bytes)), GetParam().value);
    EXPECT_EQ(TokenReaders::decimal(QByteArrayView(bytes)), GetParam().value);
}

// The 64-bit edges are tested from both sides: 9223372036854775807 is read, one more is refused
// rather than wrapped. The negative side reaches one further, so a reader that parsed the
// magnitude first and then negated it would lose the lowest value. The last two rows hold Unicode
// digits, which QChar::isDigit would accept but this reader must not.
INSTANTIATE_TEST_SUITE_P(
    Rows, DecimalReader,
    testing::Values(
        DecimalCase{"zero", "0", 0},
        DecimalCase{"plain", "12", 12},
        DecimalCase{"leadingZeros", "007", 7},
        DecimalCase{"plusSign", "+12", 12},
        DecimalCase{"minusSign", "-3", -3},
        DecimalCase{"negativeZero", "-0", 0},
        DecimalCase{"largest", "9223372036854775807", std::numeric_limits<qint64>::max()},
        DecimalCase{"oneBeyondLargest", "9223372036854775808", std::nullopt},
        DecimalCase{"lowest", "-9223372036854775808", std::numeric_limits<qint64>::min()},
        DecimalCase{"oneBelowLowest", "-9223372036854775809", std::nullopt},
        DecimalCase{"manyDigits", "99999999999999999999", std::nullopt},
        DecimalCase{"empty", "", std::nullopt},
        DecimalCase{"signOnly", "-", std::nullopt},
        DecimalCase{"twoSigns", "+-1", std::nullopt},
        DecimalCase{"leadingSpace", " 12", std::nullopt},
        DecimalCase{"trailingLineEnd", "12\n", std::nullopt},
        DecimalCase{"trailingLetter", "12a", std::nullopt},
        DecimalCase{"fraction", "1.5", std::nullopt},
        DecimalCase{"hexadecimal", "0x1F", std::nullopt},
        DecimalCase{"arabicIndicDigits", "\xd9\xa3", std::nullopt},
        DecimalCase{"fullWidthDigits", "\xef\xbc\x91\xef\xbc\x92", std::nullopt}),
    [](const testing::TestParamInfo<DecimalCase> &info) { return std::string(info.param.name); });

// --- Blanks and line breaks

struct CharacterCase
{
    const char *name;
    // One UTF-16 unit, so characters that need a surrogate pair cannot be rows here.
    char16_t character;
    // A row may have both flags false, as the letter does, but no row has both true: a character
    // that ends a line is not also a blank.
    bool blank;
    bool lineBreak;
};

class CharacterClass : public testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterClass, TellsBlanksFromLineBreaks)
{
    EXPECT_EQ(TokenReaders::isBlank(QChar(GetParam().character)), GetParam().blank);
    EXPECT_EQ(TokenReaders::isLineBreak(QChar(GetParam().character)), GetParam().lineBreak);
}

// QChar::isSpace is true for the blanks and the line breaks alike, so it could not stand in for
// either function. Vertical tab and form feed count as line breaks, while the zero-width space and
// the byte order mark are neither.
INSTANTIATE_TEST_SUITE_P(
    Rows, CharacterClass,
    testing::Values(CharacterCase{"tab", u'\t', true, false},
                    CharacterCase{"space", u' ', true, false},
                    CharacterCase{"noBreakSpace", u'\u00A0', true, false},
                    CharacterCase{"emSpace", u'\u2003', true, false},
                    CharacterCase{"ideographicSpace", u'\u3000', true, false},
                    CharacterCase{"lineFeed", u'\n', false, true},
                    CharacterCase{"verticalTab", u'\v', false, true},
                    CharacterCase{"formFeed", u'\f', false, true},
                    CharacterCase{"carriageReturn", u'\r', false, true},
                    CharacterCase{"nextLine", u'\u0085', false, true},
                    CharacterCase{"lineSeparator", u'\u2028', false, true},
                    CharacterCase{"paragraphSeparator", u'\u2029', false, true},
                    CharacterCase{"letter", u'a', false, false},
                    CharacterCase{"zeroWidthSpace", u'\u200B', false, false},
                    CharacterCase{"byteOrderMark", u'\uFEFF', false, false},
                    CharacterCase{"nul", u'\0', false, false}),
    [](const testing::TestParamInfo<CharacterCase> &info) { return std::string(info.param.name); });

// --- Hunk headers. One table for the reader and both of its users: the diff parser (which
// numbers a hunk shows) and the hunk matcher (which header a staged hunk is found by) must agree
// on every line, or a hunk the user sees could never be staged, or another one would be.

struct HeaderCase
{
    const char *name;
    // Holds no line end; the tests that build a diff or a patch add their own.
    const char *line;
    // As the diff parser reports them: a side without a range is 0,0; an unreadable start 0 and
    // an unreadable count 1.
    qint64 oldStart;
    qint64 oldCount;
    qint64 newStart;
    qint64 newCount;
    // Used twice: as the flag the reader must return, and as the answer the matcher must give for
    // a hunk with exactly this row's numbers.
    bool wellFormed;
    // What follows the closing marker, with the blanks around it removed; empty when nothing
    // follows.
    const char *section;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase. A failing row is then printed as its header line.
void PrintTo(const HeaderCase &row, std::ostream *os)
{
    *os << row.line;
}

// Leaves the section unset, so a row such as "@@ -12,5 +12,7 @@ void run()" can match only if the
// four numbers are enough.
DiffHunk hunkOf(const HeaderCase &row)
{
    DiffHunk hunk;
    hunk.oldStart = row.oldStart;
    hunk.oldCount = row.oldCount;
    hunk.newStart = row.newStart;
    hunk.newCount = row.newCount;
    return hunk;
}

// Reduces a header to old start, old count, new start and new count, filling gaps by the parser's
// convention. "@@ -12,y +12,7 @@" becomes 12,1,12,7, and "@@ -12,5 @@" becomes 12,5,0,0.
template <class View>
std::array<qint64, 4> numbersOf(const TokenReaders::HunkHeader<View> &header)
{
    std::array<qint64, 4> numbers{0, 0, 0, 0};
    // This assigns all four slots, so it has to run before the new side is filled in; afterwards
    // it would reset that side to zero.
    if (header.oldRange)
        numbers = {header.oldRange->start.value_or(0), header.oldRange->count.value_or(1), 0, 0};
    if (header.newRange) {
        numbers[2] = header.newRange->start.value_or(0);
        numbers[3] = header.newRange->count.value_or(1);
    }
    return numbers;
}

class HunkHeaderLine : public testing::TestWithParam<HeaderCase> {};

TEST_P(HunkHeaderLine, ReadsTheSameAsTextAndAsBytes)
{
    const HeaderCase &row = GetParam();
    const std::array<qint64, 4> expected{row.oldStart, row.oldCount, row.newStart, row.newCount};
    // Both buffers are named locals because the readers receive views into them, and a view must
    // not outlive its data.
    const QByteArray bytes(row.line);
    const QString text = QString::fromUtf8(bytes);

    const auto fromText = TokenReaders::hunkHeader(QStringView(text));
    const auto fromBytes = TokenReaders::hunkHeader(QByteArrayView(bytes));
    EXPECT_EQ(numbersOf(fromText), expected);
    EXPECT_EQ(numbersOf(fromBytes), expected);
    EXPECT_EQ(fromText.wellFormed, row.wellFormed);
    EXPECT_EQ(fromBytes.wellFormed, row.wellFormed);
    // Both sections are turned into QString before comparing, so the non-ASCII row is compared by
    // characters in either form.
    EXPECT_EQ(fromText.section.toString(), QString::fromUtf8(row.section));
    EXPECT_EQ(QString::fromUtf8(fromBytes.section), QString::fromUtf8(row.section));
}

TEST_P(HunkHeaderLine, TheDiffParserShowsTheseNumbers)
{
    const HeaderCase &row = GetParam();
    // The smallest diff that gives one file and one hunk: a file line, the header under test and
    // one context line. Even "@@ nothing" must open a hunk, with all four numbers 0.
    const DiffResult result = GitOutputParser::parseDiff(
        u"diff --git a/f b/f\n"_s + QString::fromUtf8(row.line) + u"\n x\n"_s);
    // These stop the test on a wrong size, since the lines below index the first element.
    ASSERT_EQ(result.files.size(), 1);
    ASSERT_EQ(result.files[0].hunks.size(), 1);
    const DiffHunk &hunk = result.files[0].hunks[0];
    EXPECT_EQ((std::array<qint64, 4>{hunk.oldStart, hunk.oldCount, hunk.newStart, hunk.newCount}),
              (std::array<qint64, 4>{row.oldStart, row.oldCount, row.newStart, row.newCount}));
    // An absent section and an empty one are treated as equal here.
    EXPECT_EQ(hunk.sectionHeader.value_or(QString()), QString::fromUtf8(row.section));
}

// The hunk the parser showed is found by its header exactly when the header is well formed, and
// a hunk that differs in any one number never is.
TEST_P(HunkHeaderLine, TheMatcherFindsTheShownHunkOnlyWhenWellFormed)
{
    const HeaderCase &row = GetParam();
    const DiffHunk shown = hunkOf(row);
    // For a malformed row the hunk carries the very numbers the parser reported, and the header
    // must still not match. The doubled-space row, shown as 1,2,0,0, is one such case.
    EXPECT_EQ(hunkHeaderMatches(row.line, shown), row.wellFormed);
    // Raises one number at a time in a fresh copy. For "@@ -12,5 +12,7 @@" that tries 13,5,12,7,
    // then 12,6,12,7 and so on, which shows that no field is left out of the comparison.
    for (qint64 DiffHunk::*field : {&DiffHunk::oldStart, &DiffHunk::oldCount, &DiffHunk::newStart,
                                    &DiffHunk::newCount}) {
        DiffHunk other = shown;
        other.*field += 1;
        EXPECT_FALSE(hunkHeaderMatches(row.line, other));
    }
}

// The sign, not the position, decides the side: "+12,5 -12,7" gives old 12,7 and new 12,5, but is
// malformed. After a good pair a further "+3" changes nothing, whereas in "+1,2 -3,4 -5,6" the
// later old range 5,6 replaces 3,4. The first closing marker ends the ranges, so later "@@" stay
// in the section. A header with no closing marker at all still counts as well formed.
INSTANTIATE_TEST_SUITE_P(
    Rows, HunkHeaderLine,
    testing::Values(
        HeaderCase{"plain", "@@ -12,5 +12,7 @@", 12, 5, 12, 7, true, ""},
        HeaderCase{"section", "@@ -12,5 +12,7 @@ void run()", 12, 5, 12, 7, true, "void run()"},
        HeaderCase{"sectionTrimmed", "@@ -7,1 +8 @@\t func bar() \t", 7, 1, 8, 1, true, "func bar()"},
        HeaderCase{"sectionWithAtSigns", "@@ -1 +1 @@ x @@ -9 +9 @@", 1, 1, 1, 1, true, "x @@ -9 +9 @@"},
        HeaderCase{"nonAsciiSection", "@@ -1 +1 @@ caf\xc3\xa9", 1, 1, 1, 1, true, "caf\xc3\xa9"},
        HeaderCase{"countsLeftOut", "@@ -3 +3 @@", 3, 1, 3, 1, true, ""},
        HeaderCase{"newFile", "@@ -0,0 +1,5 @@", 0, 0, 1, 5, true, ""},
        // git reads no range after a doubled space: `git apply` rejects the header.
        HeaderCase{"doubledSpaceBetweenRanges", "@@ -1,2  +1,3 @@", 1, 2, 0, 0, false, ""},
        // git wants " @@" right after the new range.
        HeaderCase{"closingMarkerWithoutSpace", "@@ -1,2 +1,3@@ x", 1, 2, 1, 1, false, ""},
        HeaderCase{"noClosingMarker", "@@ -12,5 +12,7", 12, 5, 12, 7, true, ""},
        HeaderCase{"furtherPiecesIgnored", "@@ -12,5 +12,7 +3 @@", 12, 5, 12, 7, true, ""},
        HeaderCase{"swappedSigns", "@@ +12,5 -12,7 @@", 12, 7, 12, 5, false, ""},
        HeaderCase{"laterRangeOfASideWins", "@@ +1,2 -3,4 -5,6 @@", 5, 6, 1, 2, false, ""},
        HeaderCase{"onlyOneRange", "@@ -12,5 @@", 12, 5, 0, 0, false, ""},
        HeaderCase{"unreadableStart", "@@ -x,5 +12,7 @@", 0, 5, 12, 7, false, ""},
        HeaderCase{"unreadableCount", "@@ -12,y +12,7 @@", 12, 1, 12, 7, false, ""},
        HeaderCase{"startBeyond64Bits", "@@ -99999999999999999999,2 +1 @@", 0, 2, 1, 1, false, ""},
        HeaderCase{"noRanges", "@@ nothing", 0, 0, 0, 0, false, ""}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

// The doubled space is git's own call: real `git apply` decides the same as the matcher.
struct ApplyCase
{
    const char *name;
    const char *header;
    // The expected answer of both git and the matcher.
    bool applies;
};

class HunkHeaderWithGit : public testing::TestWithParam<ApplyCase> {};

TEST_P(HunkHeaderWithGit, MatchesWhatGitApplyAccepts)
{
    TempRepo repo;
    repo.write(u"f"_s, "a\nb\n");
    repo.commitAll(u"base"_s);
    // The body fits the file exactly: two context lines on the old side, and the same two plus one
    // added line on the new. The header is therefore the only part that can make git refuse the
    // patch.
    const QByteArray patch = QByteArray("diff --git a/f b/f\n--- a/f\n+++ b/f\n") + GetParam().header
        + "\n a\n b\n+c\n";
    repo.write(u"p.patch"_s, patch);

    // With --check git only reports whether the patch would apply and leaves the files alone; exit
    // code 0 means yes.
    const TempRepo::Result applied = repo.gitResult({u"apply"_s, u"--check"_s, u"p.patch"_s});
    EXPECT_EQ(applied.exitCode == 0, GetParam().applies) << applied.err.toStdString();

    // The same correct numbers, 1,2 and 1,3, are used for every row, so a refusal comes from how
    // the header is written.
    DiffHunk hunk;
    hunk.oldStart = 1;
    hunk.oldCount = 2;
    hunk.newStart = 1;
    hunk.newCount = 3;
    EXPECT_EQ(hunkHeaderMatches(GetParam().header, hunk), GetParam().applies);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HunkHeaderWithGit,
    testing::Values(ApplyCase{"plain", "@@ -1,2 +1,3 @@", true},
                    ApplyCase{"section", "@@ -1,2 +1,3 @@ heading", true},
                    ApplyCase{"doubledSpaceBetweenRanges", "@@ -1,2  +1,3 @@", false},
                    ApplyCase{"closingMarkerWithoutSpace", "@@ -1,2 +1,3@@", false},
                    ApplyCase{"unreadableCount", "@@ -1,x +1,3 @@", false}),
    [](const testing::TestParamInfo<ApplyCase> &info) { return std::string(info.param.name); });

// --- One range of a header

struct RangeCase
{
    const char *name;
    const char *text;
    // nullopt in either field marks a part that is present but unreadable, or a start that is
    // missing. A count left out together with its comma reads as 1 instead.
    std::optional<qint64> start;
    std::optional<qint64> count;
};

class HunkRangeReader : public testing::TestWithParam<RangeCase> {};

TEST_P(HunkRangeReader, ReadsStartAndCount)
{
    const QByteArray bytes(GetParam().text);
    // One loop covers both overloads, the text form first.
    for (const TokenReaders::HunkRange range :
         {TokenReaders::hunkRange(QString::fromUtf8(bytes)), TokenReaders::hunkRange(QByteArrayView(bytes))}) {
        EXPECT_EQ(range.start, GetParam().start);
        EXPECT_EQ(range.count, GetParam().count);
    }
}

// The comma makes the difference: "7" has count 1, but "7," has none. An empty text has no comma
// either, so it gives no start and a count of 1. A sign is still read here as part of the start,
// so "-5,2" starts at -5.
INSTANTIATE_TEST_SUITE_P(
    Rows, HunkRangeReader,
    testing::Values(RangeCase{"startAndCount", "12,3", 12, 3},
                    RangeCase{"countLeftOut", "7", 7, 1},
                    RangeCase{"emptyCount", "7,", 7, std::nullopt},
                    RangeCase{"unreadableCount", "7,x", 7, std::nullopt},
                    RangeCase{"secondCommaEndsTheCount", "7,3,4", 7, 3},
                    RangeCase{"unreadableStart", "x,3", std::nullopt, 3},
                    RangeCase{"signedStart", "-5,2", -5, 2},
                    RangeCase{"empty", "", std::nullopt, 1}),
    [](const testing::TestParamInfo<RangeCase> &info) { return std::string(info.param.name); });

} // namespace
