#include "Views/Diff/FileContentView.h"

#include "Views/DesignSystem/TLoadingState.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/FileRowsView.h"
#include "Views/Markdown/MarkdownTextView.h"
#include "Views/Common/CodeTextLayout.h"
#include "HeldReader.h"
#include "support/EventLoop.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QStringList rowTexts(const FileContentView &view)
{
    QStringList texts;
    const FileTextModel *model = view.rowsView()->textModel();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row).data(CodeRowsView::CopyTextRole).toString());
    return texts;
}

QWidget *currentPage(const FileContentView &view)
{
    return static_cast<QStackedLayout *>(view.layout())->currentWidget();
}

bool waitShown(FileContentView &view)
{
    return serveEventsUntil([&view] { return !view.isLoading(); });
}

class FileContentViewTest : public testing::Test
{
protected:
    FileContentViewTest() { WindowTheme::attach(&view, &theme.engine()); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    TestThemeEngine theme;
    QTemporaryDir dir;
    FileContentView view;
};

} // namespace

struct LinesCase
{
    const char *name;
    QByteArray bytes;
    QStringList rows;
};

void PrintTo(const LinesCase &c, std::ostream *os) { *os << c.name; }

class FileContentLines : public FileContentViewTest, public testing::WithParamInterface<LinesCase> {};

// Rows split at every line feed, numbered from 1: a final line feed gives a last, empty row.
TEST_P(FileContentLines, OneRowPerLine)
{
    const QString path = write(u"f.txt"_s, GetParam().bytes);
    view.setSource(FileBytes::fromWorkingTree(path), u"f.txt"_s);
    ASSERT_TRUE(waitShown(view));
    EXPECT_EQ(rowTexts(view), GetParam().rows);
    EXPECT_EQ(currentPage(view), view.rowsView());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileContentLines,
    testing::Values(LinesCase{"two_lines_ended", "a\nb\n", {u"a"_s, u"b"_s, u""_s}},
                    LinesCase{"empty", "", {u""_s}},
                    LinesCase{"no_final_newline", "x", {u"x"_s}},
                    LinesCase{"only_newlines", "\n\n", {u""_s, u""_s, u""_s}},
                    LinesCase{"empty_last_line", "a\n\n", {u"a"_s, u""_s, u""_s}},
                    LinesCase{"one_newline", "\n", {u""_s, u""_s}},
                    LinesCase{"latin1", "caf\xE9!\n", {u"café!"_s, u""_s}},
                    LinesCase{"utf16_with_bom", QByteArray("\xFF\xFEh\0i\0\n\0j\0", 10), {u"hi"_s, u"j"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileContentViewTest, NoRepositoryShowsOneRowSaying)
{
    view.setSource(std::nullopt, u"a.swift"_s);
    EXPECT_FALSE(view.isLoading());
    EXPECT_EQ(rowTexts(view), QStringList{u"(no repo path)"_s});
}

struct UnreadableCase
{
    const char *name;
    // Makes the path under the folder and returns it.
    std::function<QString(const QString &folder)> make;
};

void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.name; }

class FileContentUnreadable : public FileContentViewTest, public testing::WithParamInterface<UnreadableCase> {};

// A named pipe would block a plain read for good: it fails at once like a folder.
TEST_P(FileContentUnreadable, ShowsThePlaceholder)
{
    view.setSource(FileBytes::fromWorkingTree(GetParam().make(dir.path())), u"x"_s);
    ASSERT_TRUE(waitShown(view));
    EXPECT_EQ(rowTexts(view), QStringList{u"(binary or unreadable file)"_s});
}

// A read cancelled without bytes (its service went away) is unreadable too, not a crash.
TEST_F(FileContentViewTest, AReadCancelledWithoutBytesShowsThePlaceholder)
{
    HeldReader held;
    view.setSource(held.reader(), u"x"_s);
    ASSERT_EQ(held.calls(), 1);
    held.cancel();
    ASSERT_TRUE(waitShown(view));
    EXPECT_EQ(rowTexts(view), QStringList{u"(binary or unreadable file)"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileContentUnreadable,
    testing::Values(UnreadableCase{"missing", [](const QString &d) -> QString { return d + u"/gone.txt"_s; }},
                    UnreadableCase{"folder",
                                   [](const QString &d) -> QString {
                                       QDir(d).mkdir(u"sub"_s);
                                       return d + u"/sub"_s;
                                   }},
                    UnreadableCase{"named_pipe",
                                   [](const QString &d) -> QString {
                                       const QString path = d + u"/pipe"_s;
                                       EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                                       return path;
                                   }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileContentViewTest, AFailedReadShowsThePlaceholder)
{
    HeldReader held;
    view.setSource(held.reader(), u"f.txt"_s);
    held.fail();
    ASSERT_TRUE(waitShown(view));
    EXPECT_EQ(rowTexts(view), QStringList{u"(binary or unreadable file)"_s});
}

TEST_F(FileContentViewTest, ShowsLoadingUntilTheReadFinishes)
{
    HeldReader held;
    view.setSource(held.reader(), u"f.txt"_s);
    settle();
    EXPECT_TRUE(view.isLoading());
    auto *loading = view.findChild<TLoadingState *>(u"file-content.loading"_s);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(currentPage(view), loading);
    EXPECT_EQ(loading->text(), u"Loading file..."_s);

    held.finish("one\n");
    ASSERT_TRUE(waitShown(view));
    EXPECT_EQ(view.fileContent(), u"one\n"_s);
}

// A read that finishes after another file was set must not replace that file's text, and a new
// file never shows the last one's rows while it loads.
TEST_F(FileContentViewTest, ALateReadOfThePreviousFileIsDropped)
{
    HeldReader first;
    HeldReader second;
    view.setSource(FileBytes::fromWorkingTree(write(u"z.txt"_s, "zero\n")), u"z.txt"_s);
    ASSERT_TRUE(waitShown(view));

    view.setSource(first.reader(), u"a.txt"_s);
    EXPECT_TRUE(view.isLoading());
    EXPECT_NE(rowTexts(view).first(), u"zero"_s);
    view.setSource(second.reader(), u"b.txt"_s);
    second.finish("b\n");
    ASSERT_TRUE(waitShown(view));
    QSignalSpy shown(&view, &FileContentView::contentShown);
    first.finish("a\n");
    settle();
    for (int i = 0; i < 20; ++i)
        settle();
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(view.fileContent(), u"b\n"_s);
    EXPECT_EQ(rowTexts(view), (QStringList{u"b"_s, u""_s}));
}

TEST_F(FileContentViewTest, MarkdownRendersTheSameTextWithoutReadingAgain)
{
    HeldReader held;
    view.setSource(held.reader(), u"notes.txt"_s);
    view.setRenderMarkdown(true);
    held.finish("# Title\n\nSome *text*.\n");
    ASSERT_TRUE(waitShown(view));
    ASSERT_NE(view.markdownView(), nullptr);
    EXPECT_TRUE(view.markdownView()->isVisibleTo(&view));
    EXPECT_EQ(view.markdownView()->markdownText(), u"# Title\n\nSome *text*.\n"_s);
    // Laid out on a worker thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.markdownView()->toPlainText().contains(u"Title"_s); }, 60'000));

    view.setRenderMarkdown(false);
    EXPECT_EQ(currentPage(view), view.rowsView());
    EXPECT_EQ(rowTexts(view).first(), u"# Title"_s);
    view.setRenderMarkdown(true);
    EXPECT_TRUE(view.markdownView()->isVisibleTo(&view));
    EXPECT_EQ(held.calls(), 1);

    // The placeholders are rendered too.
    view.setSource(std::nullopt, u"notes.txt"_s);
    EXPECT_EQ(view.markdownView()->markdownText(), u"(no repo path)"_s);
}

// Rows are measured without highlighting and only painted rows are highlighted, so a long file
// shows its first screen without tokenizing the whole of it.
TEST_F(FileContentViewTest, OnlyRowsInViewAreHighlighted)
{
    QByteArray text;
    for (int i = 0; i < 50'000; ++i)
        text += "    int value" + QByteArray::number(i) + " = compute(value, \"step\"); // step\n";
    view.setSource(FileBytes::fromWorkingTree(write(u"big.cpp"_s, text)), u"big.cpp"_s);
    ASSERT_TRUE(waitShown(view));
    view.resize(800, 600);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    view.grab();
    const qsizetype tokenized = view.rowsView()->textModel()->tokenizedLineCount();
    EXPECT_GT(tokenized, 10);
    EXPECT_LT(tokenized, 500);
    EXPECT_EQ(view.rowsView()->textModel()->rowCount(), 50'001);
}

TEST_F(FileContentViewTest, RendersASourceFile)
{
    const QByteArray source = "// Greets the world.\n"
                              "import Foundation\n"
                              "\n"
                              "struct Greeter {\n"
                              "    let name: String\n"
                              "    func greet() -> String {\n"
                              "        return \"Hello, \\(name)!\" // a long line that wraps when the pane is narrow "
                              "enough to need it\n"
                              "    }\n"
                              "}\n";
    view.setSource(FileBytes::fromWorkingTree(write(u"Greeter.swift"_s, source)), u"Greeter.swift"_s);
    ASSERT_TRUE(waitShown(view));
    saveLightAndDarkScreenshots(view, u"file-content"_s, QSize(560, 300));
    EXPECT_EQ(view.rowsView()->textModel()->rowCount(), 10);
}

TEST_F(FileContentViewTest, RendersACommentAndAStringOverSeveralLines)
{
    const QByteArray source = "#include <stdio.h>\n"
                              "\n"
                              "/* A comment that\n"
                              "   int runs over\n"
                              "   several lines */\n"
                              "int main(void)\n"
                              "{\n"
                              "    return 0; /* and one\n"
                              "    that ends here */ }\n";
    view.setSource(FileBytes::fromWorkingTree(write(u"main.c"_s, source)), u"main.c"_s);
    ASSERT_TRUE(waitShown(view));
    saveLightAndDarkScreenshots(view, u"file-content-comments"_s, QSize(560, 260));
    const FileTextModel *model = view.rowsView()->textModel();
    ASSERT_EQ(model->rowCount(), 10);
    for (int row : {3, 4}) {
        const auto tokens = model->tokens(row);
        ASSERT_EQ(tokens.size(), 1u) << "line " << row + 1;
        EXPECT_EQ(tokens[0].type(), SyntaxTokenType::comment);
        EXPECT_EQ(tokens[0].length, model->lineView(row).size());
    }
}

TEST(FileTextModelRules, ReplacedLinesKeepTheItemModelRules)
{
    FileTextModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setLines(FileTextModel::Lines::index(u"a\nb\n"_s), SourceLanguage::swift);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1).data(CodeRowsView::CopyTextRole).toString(), u"b"_s);
    model.setLines(FileTextModel::Lines::index(u"only"_s), SourceLanguage::python);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0).data(CodeRowsView::CopyTextRole).toString(), u"only"_s);
}

struct WrapCase
{
    const char *name;
    int lines;
    // The first line's length; the others are short.
    qsizetype longLine;
    bool wraps;
};

void PrintTo(const WrapCase &c, std::ostream *os) { *os << c.name; }

class FileContentWrapping : public FileContentViewTest, public testing::WithParamInterface<WrapCase> {};

// Long lines wrap, except in a file of very many lines or of very much text: measuring each of
// millions of rows held the window for a minute, so every row is then one line high and a long
// line is cut at the edge.
TEST_P(FileContentWrapping, WrapsLongLinesUnlessTheFileIsVeryLarge)
{
    const WrapCase &c = GetParam();
    // No final line feed, so every row holds text: the long line, then short ones.
    QByteArray text = QByteArray(c.longLine, 'x') + '\n';
    text += QByteArray("short\n").repeated(c.lines - 2) + "short";
    view.setSource(FileBytes::fromWorkingTree(write(u"log.txt"_s, text)), u"log.txt"_s);
    ASSERT_TRUE(waitShown(view));
    view.resize(800, 600);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    view.grab();
    FileRowsView &rows = *view.rowsView();
    ASSERT_EQ(rows.textModel()->rowCount(), c.lines);
    EXPECT_EQ(rows.wrapsLines(), c.wraps);
    const int longRow = rows.visualRect(rows.textModel()->index(0)).height();
    const int shortRow = rows.visualRect(rows.textModel()->index(1)).height();
    EXPECT_GT(shortRow, 0);
    if (c.wraps)
        EXPECT_GT(longRow, 2 * shortRow);
    else
        EXPECT_EQ(longRow, shortRow);
    // Either way a row shows no more of a line than the bound, and marks that it goes on.
    EXPECT_EQ(rows.textModel()->shownLine(0), QString(CodeTextLayout::maxLineLength, u'x') + CodeTextLayout::cutMark);
    // What is copied is the whole line.
    EXPECT_EQ(rows.textModel()->index(0).data(CodeRowsView::CopyTextRole).toString().size(), c.longLine);
    EXPECT_EQ(rows.textModel()->shownLine(1), u"short"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileContentWrapping,
    testing::Values(WrapCase{"AtTheLineLimit", FileRowsView::wrappedLineLimit, 5000, true},
                    WrapCase{"AboveTheLineLimit", FileRowsView::wrappedLineLimit + 1, 5000, false},
                    // One line of more text than the limit: a minified file shown anyway.
                    WrapCase{"AboveTheTextLimit", 2, FileRowsView::wrappedTextLimit, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A minified bundle: one line of about `length` characters.
static QString bundleLine(qsizetype length)
{
    QString line;
    for (int n = 0; line.size() < length; ++n)
        line += u"var v"_s + QString::number(n) + u"=f(a,\"s\");"_s;
    return line;
}

// Shown off screen at a fixed size, rows laid out.
static void showRows(FileRowsView &rows, QSize size)
{
    rows.resize(size);
    rows.setAttribute(Qt::WA_DontShowOnScreen);
    rows.show();
    settle();
    rows.doItemsLayout();
    settle();
}

class FileRowsLongLine : public testing::TestWithParam<bool> {};

// A file that is one line of a hundred thousand characters, under every size limit, whole or as
// an untracked file's added lines: the line is laid out, highlighted and drawn only as far as a
// row shows it (its row is that of a line just past the bound, the same picture), and copying it
// still gives the whole line.
TEST_P(FileRowsLongLine, IsShownOnlyUpToTheBoundAndCopiedWhole)
{
    TestThemeEngine theme;
    const QString bundle = bundleLine(100'000);
    auto makeRows = [&](const QString &line) {
        auto rows = std::make_unique<FileRowsView>();
        WindowTheme::attach(rows.get(), &theme.engine());
        rows->setShownAsAdded(GetParam());
        rows->setLines(FileTextModel::Lines::index(line), SourceLanguage::javascript);
        showRows(*rows, {760, 600});
        return rows;
    };
    const auto longRows = makeRows(bundle);
    const auto pastRows = makeRows(bundle.first(CodeTextLayout::maxLineLength + 1));
    ASSERT_EQ(longRows->textModel()->rowCount(), 1);
    ASSERT_TRUE(longRows->wrapsLines());
    const QModelIndex line = longRows->textModel()->index(0);
    EXPECT_EQ(longRows->visualRect(line).height(), pastRows->visualRect(pastRows->textModel()->index(0)).height());
    EXPECT_GT(longRows->visualRect(line).height(), 4 * int(longRows->rowStyle().code.lineHeight()))
        << "the shown part wraps";
    EXPECT_EQ(longRows->grab().toImage(), pastRows->grab().toImage());
    ASSERT_FALSE(longRows->textModel()->tokens(0).empty());
    for (const LineTokenCache::Token &token : longRows->textModel()->tokens(0))
        EXPECT_LE(token.start + token.length, CodeTextLayout::maxLineLength);

    QTest::mouseClick(longRows->viewport(), Qt::LeftButton, {}, longRows->visualRect(line).center());
    QTest::keyClick(longRows.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), bundle);
}

INSTANTIATE_TEST_SUITE_P(Gutters, FileRowsLongLine, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Added" : "Whole"); });

class FileRowsGutter : public testing::TestWithParam<bool> {};

// The number column fits the file's last number: a file of over a hundred thousand lines shows
// its last numbers whole, clear of the row's edge, in the untracked file's narrower column too.
TEST_P(FileRowsGutter, TheLastLineNumberIsWhole)
{
    TestThemeEngine theme;
    FileRowsView rows;
    WindowTheme::attach(&rows, &theme.engine());
    rows.setShownAsAdded(GetParam());
    // Empty lines: the number (and the added marker) is all a row draws.
    rows.setLines(FileTextModel::Lines::index(QString(100'005, u'\n')), SourceLanguage::unknown);
    ASSERT_EQ(rows.textModel()->rowCount(), 100'006);
    showRows(rows, {600, 300});
    rows.scrollToBottom();
    settle();
    const QImage image = rows.grab().toImage();
    const QRect last = rows.visualRect(rows.textModel()->index(100'005));
    ASSERT_TRUE(rows.viewport()->rect().contains(last));
    // The background is taken at the row's left edge, where the added colour fills it too.
    const std::vector<bool> ink = PixelProbe::inkColumns(image, last);
    const auto firstInk = int(std::find(ink.begin(), ink.end(), true) - ink.begin());
    ASSERT_LT(firstInk, last.width());
    EXPECT_GE(firstInk, 2);
}

INSTANTIATE_TEST_SUITE_P(Gutters, FileRowsGutter, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Added" : "Whole"); });

class FileRowsNumberPlace : public testing::TestWithParam<bool> {};

// The number of a wrapped line stands on its first line, where a line of one row has it.
TEST_P(FileRowsNumberPlace, TheNumberOfAWrappedLineSitsOnItsFirstLine)
{
    TestThemeEngine theme;
    FileRowsView rows;
    WindowTheme::attach(&rows, &theme.engine());
    rows.setShownAsAdded(GetParam());
    rows.setLines(FileTextModel::Lines::index(u"short\n"_s + QStringList(60, u"word"_s).join(u' ') + u"\nshort"_s),
                  SourceLanguage::unknown);
    showRows(rows, {600, 300});
    const QImage image = rows.viewport()->grab().toImage();
    const FileRowsView::Gutter &gutter = rows.gutter();
    // Where a row's number is drawn: its column, and the marker's when shown as added.
    const auto numberSpan = [&](int row) -> std::pair<int, int> {
        const QRect rect = rows.visualRect(rows.textModel()->index(row));
        const std::vector<bool> ink = PixelProbe::inkRows(
            image, QRect(rect.left() + gutter.paddingX, rect.top(), gutter.numberWidth, rect.height()));
        const auto first = std::find(ink.begin(), ink.end(), true);
        if (first == ink.end())
            return {-1, -1};
        return {int(first - ink.begin()), int(ink.rend() - std::find(ink.rbegin(), ink.rend(), true)) - 1};
    };
    ASSERT_GT(rows.visualRect(rows.textModel()->index(1)).height(),
              3 * rows.visualRect(rows.textModel()->index(0)).height())
        << "the line wraps";
    const auto [top, bottom] = numberSpan(0);
    ASSERT_GE(top, 0);
    const auto [wrappedTop, wrappedBottom] = numberSpan(1);
    EXPECT_NEAR(wrappedTop, top, 1) << "the number's top, below the row's top";
    EXPECT_NEAR(wrappedBottom, bottom, 1) << "the number's bottom, below the row's top";
}

INSTANTIATE_TEST_SUITE_P(Gutters, FileRowsNumberPlace, testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Added" : "Whole"); });
