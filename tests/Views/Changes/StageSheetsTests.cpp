/*
 * Exercises the blame and history sheets at two levels: first the row model and the short hash on
 * plain data, then whole dialogs on screen. blameOf builds the input entries and rowSummary
 * flattens a model into strings, so that a full model can be compared in one expectation. The
 * dismissal tests open each sheet with no content, close it in the way the parameter names and
 * count the callback. The render test fills both sheets and saves pictures of them.
 */
#include "Views/Changes/BlameRowModel.h"
#include "Views/Changes/BlameSheet.h"
#include "Views/Changes/HistorySheet.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The given line is the number of the entry's first line; the later ones count up from it. The
// list may be empty, and the date is fixed so that each run has the same data.
BlameEntry blameOf(const QString &hash, qint64 line, QStringList lines, const QString &author = u"Ana Lima"_s)
{
    BlameEntry entry;
    entry.hash = hash;
    entry.finalLineNumber = line;
    entry.lines = std::move(lines);
    entry.authorName = author;
    entry.authorDate = QDateTime(QDate(2024, 1, 2), QTime(15, 4), Qt::UTC);
    return entry;
}

// "number header-or-blank" per row.
QStringList rowSummary(const BlameRowModel &rows)
{
    QStringList out;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex index = rows.index(row);
        // The first line of an entry gives "10 0123456/Ana Lima", a later one "11 -".
        out.append(QString::number(index.data(BlameRowModel::LineNumberRole).toLongLong()) + u' '
                   + (index.data(BlameRowModel::IsEntryStartRole).toBool()
                          ? index.data(BlameRowModel::ShortHashRole).toString() + u'/' + index.data(BlameRowModel::AuthorRole).toString()
                          : u"-"_s));
    }
    return out;
}

} // namespace

TEST(BlameRows, OneRowPerLineWithTheCommitOnEachEntrysFirstLine)
{
    BlameRowModel rows;
    // Attached before setEntries, so the tester also watches the model change its rows; in Fatal
    // mode a broken model rule ends the run at once.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Three lines from 10 give rows 10 to 12. The entry without lines gives no row, so 13 belongs
    // to "abc", whose hash is shorter than seven characters and stays whole. The first commit
    // comes back at 20 and shows its header again.
    rows.setEntries({blameOf(u"0123456789abcdef"_s, 10, {u"a"_s, QString(), u"c"_s}),
                     blameOf(u"fedcba9876543210"_s, 13, {}),
                     blameOf(u"abc"_s, 13, {u"d"_s}, u"Bo"_s),
                     blameOf(u"0123456789abcdef"_s, 20, {u"e"_s})});
    EXPECT_EQ(rowSummary(rows), (QStringList{u"10 0123456/Ana Lima"_s, u"11 -"_s, u"12 -"_s, u"13 abc/Bo"_s,
                                             u"20 0123456/Ana Lima"_s}));
    // Row 1 is a blank source line: it keeps its row and has empty text. As it does not start an
    // entry, it has no date either.
    EXPECT_EQ(rows.index(1).data().toString(), QString());
    EXPECT_TRUE(rows.index(1).data(BlameRowModel::DateRole).isNull());
}

TEST(HistoryRows, ShowTheFirstSevenCharactersOfTheHash)
{
    // Both hashes are longer than seven characters and begin alike, so this fixes the length of
    // the result and not which field it is cut from.
    CommitEntry entry;
    entry.hash = u"abcdef1234567"_s;
    entry.abbreviatedHash = u"abcdef1234"_s;
    EXPECT_EQ(HistorySheet::shortHash(entry), u"abcdef1"_s);
}

namespace {

enum class Close { done, escape };

class SheetDismissal : public testing::TestWithParam<Close>
{
};

// The button is found by its text, so renaming "Done" leaves the sheet open and fails the caller's
// checks.
void close(QDialog &sheet, Close how)
{
    if (how == Close::done) {
        for (QPushButton *button : sheet.findChildren<QPushButton *>())
            if (button->text() == u"Done"_s)
                button->click();
    } else {
        QTest::keyClick(&sheet, Qt::Key_Escape);
    }
}

} // namespace

TEST_P(SheetDismissal, RunsOnDismissOnceAndCloses)
{
    TestThemeEngine theme;
    // Declared before the sheet, whose callback holds a reference to it, so that it outlives the
    // sheet.
    int blameDismissals = 0;
    BlameSheet blame(u"main.c"_s, {}, [&] { ++blameDismissals; });
    WindowTheme::attach(&blame, &theme.engine());
    blame.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blame));
    EXPECT_EQ(blame.title()->text(), u"Blame: main.c"_s);
    EXPECT_TRUE(blame.isShowingEmptyState());
    close(blame, GetParam());
    EXPECT_EQ(blameDismissals, 1);
    EXPECT_FALSE(blame.isVisible());

    int historyDismissals = 0;
    HistorySheet history(u"main.c"_s, {}, [&] { ++historyDismissals; });
    history.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    EXPECT_EQ(history.count()->text(), u"0 commits"_s);
    EXPECT_TRUE(history.isShowingEmptyState());
    close(history, GetParam());
    EXPECT_EQ(historyDismissals, 1);
    EXPECT_FALSE(history.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, SheetDismissal, testing::Values(Close::done, Close::escape));

TEST(StageSheets, Render)
{
    TestThemeEngine theme;
    BlameSheet blame(u"main.c"_s,
                     {blameOf(u"0123456789abcdef"_s, 1, {u"#include <stdio.h>"_s, QString(), u"int main(void)"_s}),
                      blameOf(u"fedcba9876543210"_s, 4, {u"{"_s, u"    puts(\"a line long enough to wrap around the right edge of the sheet when it is narrow, which it is here\");"_s, u"}"_s},
                              u"Bartholomew Very-Long-Surname"_s)},
                     {});
    WindowTheme::attach(&blame, &theme.engine());
    saveLightAndDarkScreenshots(blame, u"blame-sheet"_s, QSize(700, 400));
    CommitEntry first;
    first.hash = u"abcdef1234567"_s;
    first.subject = u"Teach the parser about quoted paths, and about the many other odd spellings of a path git prints when asked to"_s;
    first.authorName = u"Ana Lima"_s;
    first.authorDate = QDateTime(QDate(2024, 1, 2), QTime(15, 4), Qt::UTC);
    CommitEntry second = first;
    second.hash = u"0987654321fed"_s;
    second.subject = u"Start"_s;
    HistorySheet history(u"main.c"_s, {first, second}, {});
    EXPECT_EQ(history.count()->text(), u"2 commits"_s);
    // The same text for every number.
    history.setContent(u"main.c"_s, {first});
    EXPECT_EQ(history.count()->text(), u"1 commits"_s);
    history.setContent(u"main.c"_s, {});
    EXPECT_EQ(history.count()->text(), u"0 commits"_s);
    // The content went from two commits to one to none, so it is filled again before the pictures
    // are taken.
    history.setContent(u"main.c"_s, {first, second});
    saveLightAndDarkScreenshots(history, u"history-sheet"_s, QSize(500, 400));
}
