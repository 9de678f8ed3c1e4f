/*
 * Checks how a diff's hunks become a flat list of rows, in unified and in side-by-side layout, and
 * when the lines get tokenized. The tests load a sample file into the model, then reduce its rows
 * to small comparable values or to one string per row and compare the whole list at once. Rows
 * depend on the layout, while tokens are asked for by hunk and line, so a layout switch changes
 * the former and leaves the latter.
 */
#include "Views/Diff/HunkRowModel.h"

#include "support/DiffSamples.h"
#include "Views/Common/CodeRowsView.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = HunkRowModel::RowKind;

namespace {

struct RowShape
{
    int hunk;
    // Index into the hunk's lines, or -1 where that side has no line. A header has -1 on both
    // sides, and a unified row repeats one index in both, even for a deleted or added line.
    int left;
    int right;
    Kind kind;
    friend bool operator==(const RowShape &, const RowShape &) = default;
};

std::vector<RowShape> shapes(const HunkRowModel &model)
{
    std::vector<RowShape> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        const HunkRowModel::Row &row = model.row(r);
        rows.push_back({row.hunk, row.left, row.right, row.kind});
    }
    return rows;
}

QStringList column(const HunkRowModel &model, int role)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        // An invalid value becomes a marker of its own, so that a role with no data is told apart
        // from an empty string.
        const QVariant value = model.index(r).data(role);
        texts.append(value.isValid() ? value.toString() : u"<none>"_s);
    }
    return texts;
}

// GoogleTest finds this by argument-dependent lookup, so it has to share the namespace of
// RowShape; a failed comparison then prints rows such as {0 1|2}.
void PrintTo(const RowShape &row, std::ostream *os)
{
    *os << '{' << row.hunk << ' ' << row.left << '|' << row.right << (row.kind == Kind::header ? " header}" : "}");
}

} // namespace

TEST(HunkRowModel, UnifiedRowsAreEachHunksHeaderThenItsLines)
{
    HunkRowModel model;
    // Attached before the file is set, so that the tester also follows the change of rows; in
    // Fatal mode a broken model rule aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFile(DiffSamples::twoHunks(), SourceLanguage::swift);

    const std::vector<RowShape> expected{{0, -1, -1, Kind::header}, {0, 0, 0, Kind::line}, {0, 1, 1, Kind::line},
                                         {0, 2, 2, Kind::line},     {1, -1, -1, Kind::header}, {1, 0, 0, Kind::line},
                                         {1, 1, 1, Kind::line},     {1, 2, 2, Kind::line},     {1, 3, 3, Kind::line}};
    EXPECT_EQ(shapes(model), expected);
    // The first hunk takes rows 0 to 3, a header and three lines, so the second header is row 4
    // and its four lines end at row 8.
    EXPECT_EQ(model.headerRow(1), 4);
    EXPECT_EQ(model.lastRow(0), 3);
    EXPECT_EQ(model.lastRow(1), 8);

    // Headers show the section header (empty when there is none) and are no text to copy.
    EXPECT_EQ(column(model, Qt::DisplayRole).at(4), u""_s);
    EXPECT_EQ(column(model, Qt::DisplayRole).at(0), u"func greet()"_s);
    EXPECT_EQ(column(model, CodeRowsView::CopyTextRole),
              (QStringList{u"<none>"_s, u"let name = \"world\""_s, u"print(\"hello\")"_s,
                           u"print(\"hello, \\(name)\") // greet"_s, u"<none>"_s, u"return 1"_s, u"}"_s,
                           u"return 2 }"_s, u"\\ No newline at end of file"_s}));
    EXPECT_FALSE(model.flags(model.index(0)).testFlag(Qt::ItemIsSelectable));
    EXPECT_TRUE(model.flags(model.index(1)).testFlag(Qt::ItemIsSelectable));
}

TEST(HunkRowModel, SideBySideRowsPairTheLinesOfEachHunk)
{
    HunkRowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFile(DiffSamples::twoHunks(), SourceLanguage::swift);
    model.setLayout(HunkLayout::split);

    const std::vector<RowShape> expected{{0, -1, -1, Kind::header}, {0, 0, 0, Kind::line},
                                         {0, 1, 2, Kind::line},     {1, -1, -1, Kind::header},
                                         {1, 0, 2, Kind::line},     {1, 1, -1, Kind::line},
                                         {1, 3, 3, Kind::line}};
    EXPECT_EQ(shapes(model), expected);
    EXPECT_EQ(model.lastRow(1), 6);
    // The new side, or the old one where the new side is empty.
    EXPECT_EQ(column(model, CodeRowsView::CopyTextRole),
              (QStringList{u"<none>"_s, u"let name = \"world\""_s, u"print(\"hello, \\(name)\") // greet"_s,
                           u"<none>"_s, u"return 2 }"_s, u"}"_s, u"\\ No newline at end of file"_s}));
}

TEST(HunkRowModel, TokenizesLinesOnDemandAndKeepsThemAcrossLayouts)
{
    HunkRowModel model;
    model.setFile(DiffSamples::twoHunks(), SourceLanguage::swift);
    EXPECT_EQ(model.tokenizedLineCount(), 0);

    const auto tokens = model.tokens(0, 2);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().type(), SyntaxTokenType::comment);
    // The no-newline line is not code.
    EXPECT_TRUE(model.tokens(1, 3).empty());
    EXPECT_EQ(model.tokenizedLineCount(), 1);

    model.setLayout(HunkLayout::split);
    // Asking for the same line after the switch must not raise the count.
    model.tokens(0, 2);
    EXPECT_EQ(model.tokenizedLineCount(), 1);

    // Setting a file drops the tokens, even when its text is the same as before.
    model.setFile(DiffSamples::twoHunks(), SourceLanguage::swift);
    EXPECT_EQ(model.tokenizedLineCount(), 0);
}

TEST(HunkRowModel, AFileWithoutHunksHasNoRows)
{
    HunkRowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFile(FileDiff{}, SourceLanguage::unknown);
    EXPECT_EQ(model.rowCount(), 0);
    model.setLayout(HunkLayout::split);
    EXPECT_EQ(model.rowCount(), 0);

    FileDiff headerOnly;
    headerOnly.hunks = {DiffHunk{}};
    model.setFile(headerOnly, SourceLanguage::unknown);
    // A hunk without lines still has its header, which is then also its last row.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.lastRow(0), 0);
}
