/*
 * Checks how a hunk's lines become the rows of a side-by-side diff. Small builders make input
 * lines and expected rows, a table pairs them by case, and one parameterised test runs makeRows on
 * each. That test compares the rows exactly and then checks rules that hold for every row whatever
 * the case, so a wrong expectation in the table is caught as well. The printers turn a mismatch
 * into readable text.
 */
#include "Views/Diff/SplitHunkBlock.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Only context lines carry both numbers; a deletion has just the old one and an addition just the
// new one. The fresh id differs on each call, and the expected rows are built without it.
DiffLine context(const QString &text, qint64 oldNumber, qint64 newNumber)
{
    return {QUuid::createUuid(), DiffLineType::context, text, oldNumber, newNumber};
}
DiffLine deleted(const QString &text, qint64 oldNumber)
{
    return {QUuid::createUuid(), DiffLineType::deletion, text, oldNumber, std::nullopt};
}
DiffLine added(const QString &text, qint64 newNumber)
{
    return {QUuid::createUuid(), DiffLineType::addition, text, std::nullopt, newNumber};
}
const QString noNewlineText = u"\\ No newline at end of file"_s;
// Both numbers are absent, since the marker is not a line of either file.
DiffLine noNewline() { return {QUuid::createUuid(), DiffLineType::noNewlineAtEnd, noNewlineText, {}, {}}; }

// Left at its defaults, a side has no number and no text, which is the blank half beside an
// unpaired line.
struct Side
{
    std::optional<qint64> number;
    std::optional<QString> text;
    SplitCellType type = SplitCellType::empty;
};
const Side none{};
Side same(qint64 number, const QString &text) { return {number, text, SplitCellType::context}; }
Side del(qint64 number, const QString &text) { return {number, text, SplitCellType::deletion}; }
Side add(qint64 number, const QString &text) { return {number, text, SplitCellType::addition}; }
// Typed as context because the marker appears on both sides of its row, with text but without a
// number.
const Side marker{std::nullopt, noNewlineText, SplitCellType::context};

SplitDiffRow row(const Side &left, const Side &right)
{
    return {left.number, left.text, left.type, right.number, right.text, right.type};
}

// Without a default label, compilers can warn when an enumerator is added but not handled.
const char *name(SplitCellType type)
{
    switch (type) {
    case SplitCellType::context:
        return "context";
    case SplitCellType::addition:
        return "addition";
    case SplitCellType::deletion:
        return "deletion";
    case SplitCellType::empty:
        return "empty";
    }
    return "?";
}

// Absent parts are left out, so a paired row reads (deletion [11] "b" | addition [11] "B") and a
// blank half is just the word empty.
void printSide(std::optional<qint64> number, const std::optional<QString> &text, SplitCellType type,
               std::ostream *os)
{
    *os << name(type);
    if (number)
        *os << " [" << *number << ']';
    if (text)
        *os << " \"" << text->toStdString() << '"';
}

struct RowsCase
{
    const char *name;
    QList<DiffLine> lines;
    QList<SplitDiffRow> rows;
};

void PrintTo(const RowsCase &c, std::ostream *os) { *os << c.name; }

} // namespace

// Stands outside the unnamed namespace because googletest finds it by argument-dependent lookup,
// which searches the namespace of the row type.
void PrintTo(const SplitDiffRow &row, std::ostream *os)
{
    *os << '(';
    printSide(row.leftLineNumber, row.leftContent, row.leftType, os);
    *os << " | ";
    printSide(row.rightLineNumber, row.rightContent, row.rightType, os);
    *os << ')';
}

class MakeRows : public testing::TestWithParam<RowsCase> {};

TEST_P(MakeRows, PairsRunsAndKeepsTheLinesOwnNumbers)
{
    const QList<SplitDiffRow> rows = SplitHunkBlock::makeRows(GetParam().lines);
    EXPECT_EQ(rows, GetParam().rows);

    qsizetype sides = 0;
    for (const SplitDiffRow &r : rows) {
        SCOPED_TRACE(testing::PrintToString(r));
        EXPECT_NE(r.leftType, SplitCellType::addition);
        EXPECT_NE(r.rightType, SplitCellType::deletion);
        // Tests for presence, not for empty text: a blank context line has an empty string as
        // content and is not an empty cell.
        EXPECT_EQ(r.leftType == SplitCellType::empty, !r.leftContent.has_value());
        EXPECT_EQ(r.rightType == SplitCellType::empty, !r.rightContent.has_value());
        // The rule runs one way only. The no-newline marker has content and no number.
        if (!r.leftContent) {
            EXPECT_FALSE(r.leftLineNumber.has_value());
        }
        if (!r.rightContent) {
            EXPECT_FALSE(r.rightLineNumber.has_value());
        }
        EXPECT_EQ(r.leftType == SplitCellType::context, r.rightType == SplitCellType::context);
        EXPECT_FALSE(r.leftType == SplitCellType::empty && r.rightType == SplitCellType::empty);
        // A context row shows one line on both sides; every other side is a line of its own.
        sides += r.leftType == SplitCellType::context ? 1
                                                       : int(r.leftContent.has_value()) + int(r.rightContent.has_value());
    }
    // In the worked example, seven lines give six rows: the b and B row counts two, the other five
    // count one each.
    EXPECT_EQ(sides, GetParam().lines.size()) << "every line lands in exactly one row";
}

// A run of deletions pairs by position with the additions right after it, and the longer run's
// rest gets a blank opposite. So b (11), c (12), B (11) become b beside B, then c alone. Context,
// the marker or an addition before the deletions breaks the pairing: e and f stay on separate
// rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, MakeRows,
    testing::Values(
        RowsCase{"worked example",
                 {context(u"a"_s, 10, 10), deleted(u"b"_s, 11), deleted(u"c"_s, 12), added(u"B"_s, 11),
                  context(u"d"_s, 13, 12), added(u"e"_s, 13), deleted(u"f"_s, 14)},
                 {row(same(10, u"a"_s), same(10, u"a"_s)), row(del(11, u"b"_s), add(11, u"B"_s)),
                  row(del(12, u"c"_s), none), row(same(13, u"d"_s), same(12, u"d"_s)), row(none, add(13, u"e"_s)),
                  row(del(14, u"f"_s), none)}},
        RowsCase{"two deletions, one addition",
                 {deleted(u"a"_s, 1), deleted(u"b"_s, 2), added(u"c"_s, 1)},
                 {row(del(1, u"a"_s), add(1, u"c"_s)), row(del(2, u"b"_s), none)}},
        RowsCase{"one deletion, three additions",
                 {deleted(u"a"_s, 1), added(u"b"_s, 1), added(u"c"_s, 2), added(u"d"_s, 3)},
                 {row(del(1, u"a"_s), add(1, u"b"_s)), row(none, add(2, u"c"_s)), row(none, add(3, u"d"_s))}},
        RowsCase{"addition before deletion is not paired",
                 {added(u"a"_s, 1), deleted(u"b"_s, 1)},
                 {row(none, add(1, u"a"_s)), row(del(1, u"b"_s), none)}},
        RowsCase{"no-newline marker ends the deletion run",
                 {deleted(u"a"_s, 4), noNewline(), added(u"b"_s, 4)},
                 {row(del(4, u"a"_s), none), row(marker, marker), row(none, add(4, u"b"_s))}},
        RowsCase{"deletions end the hunk",
                 {context(u"x"_s, 1, 1), deleted(u"a"_s, 2), deleted(u"b"_s, 3)},
                 {row(same(1, u"x"_s), same(1, u"x"_s)), row(del(2, u"a"_s), none), row(del(3, u"b"_s), none)}},
        RowsCase{"only context",
                 {context(u"a"_s, 5, 7), context(u""_s, 6, 8)},
                 {row(same(5, u"a"_s), same(7, u"a"_s)), row(same(6, u""_s), same(8, u""_s))}},
        RowsCase{"two runs split by context",
                 {deleted(u"a"_s, 1), added(u"A"_s, 1), context(u"c"_s, 2, 2), deleted(u"d"_s, 3), added(u"D"_s, 3),
                  added(u"E"_s, 4)},
                 {row(del(1, u"a"_s), add(1, u"A"_s)), row(same(2, u"c"_s), same(2, u"c"_s)),
                  row(del(3, u"d"_s), add(3, u"D"_s)), row(none, add(4, u"E"_s))}},
        RowsCase{"nothing", {}, {}}),
    [](const testing::TestParamInfo<RowsCase> &info) {
        // Spaces and hyphens become underscores, as test names allow neither. The cast matters
        // because isalnum is undefined for negative char values. Case names must still differ
        // after the replacement.
        std::string text = info.param.name;
        for (char &c : text)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return text;
    });
