#include "Views/Diff/HunkListView.h"

#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/ThemePainting.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "support/DiffSamples.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;
using PixelProbe::blended;
using PixelProbe::near;
using PixelProbe::pixelAt;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Shown off screen at a fixed size in the dark palette, rows laid out.
void show(HunkListView &view, QSize size = {760, 420})
{
    view.resize(size);
    setScheme(view, ColorScheme::dark);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    view.doItemsLayout();
    settle();
}

QRect rowRect(const HunkListView &view, int row) { return view.visualRect(view.rowModel()->index(row)); }

// A pointer move with no button held, delivered as the window system would.
void hoverRow(HunkListView &view, int row)
{
    const QPoint at = rowRect(view, row).center();
    QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
}

// The buttons a user can see, left to right.
QList<TButton *> visibleButtons(HunkListView &view)
{
    QList<TButton *> buttons;
    for (TButton *button : view.findChildren<TButton *>()) {
        if (button->isVisible())
            buttons.append(button);
    }
    std::sort(buttons.begin(), buttons.end(), [&view](TButton *a, TButton *b) {
        return a->mapTo(view.viewport(), QPoint()).x() < b->mapTo(view.viewport(), QPoint()).x();
    });
    return buttons;
}

QStringList texts(const QList<TButton *> &buttons)
{
    QStringList result;
    for (TButton *button : buttons)
        result.append(button->text());
    return result;
}

struct Recorder
{
    QList<DiffHunk> stage;
    QList<DiffHunk> unstage;
    QList<DiffHunk> discard;

    HunkListView::HunkAction onStage() { return [this](const DiffHunk &h) { stage.append(h); }; }
    HunkListView::HunkAction onUnstage() { return [this](const DiffHunk &h) { unstage.append(h); }; }
    HunkListView::HunkAction onDiscard() { return [this](const DiffHunk &h) { discard.append(h); }; }
};

class HunkListViewTest : public testing::Test
{
protected:
    HunkListViewTest()
    {
        WindowTheme::attach(&view, &theme.engine());
        view.setHoverFadeDuration(0);
        view.setFile(file, SourceLanguage::swift);
    }

    TestThemeEngine theme;
    FileDiff file = DiffSamples::twoHunks();
    HunkListView view;
    Recorder recorder;
};

} // namespace

TEST_F(HunkListViewTest, HoverShowsTheSetButtonsOverTheHoveredHunksHeader)
{
    view.setHunkActions(recorder.onStage(), nullptr, recorder.onDiscard());
    show(view);
    EXPECT_TRUE(visibleButtons(view).isEmpty()) << "nothing is hovered yet";

    const int header = view.rowModel()->headerRow(1);
    hoverRow(view, header + 2);
    EXPECT_EQ(view.hoveredHunk(), 1);
    const QList<TButton *> buttons = visibleButtons(view);
    ASSERT_EQ(texts(buttons), (QStringList{u"Stage"_s, u"Discard Changes..."_s}));
    EXPECT_EQ(buttons[0]->toolTip(), u"Stage this hunk"_s);
    EXPECT_EQ(buttons[1]->toolTip(), u"Discard changes in this hunk"_s);
    for (TButton *button : buttons) {
        const QRect placed(button->mapTo(view.viewport(), QPoint()), button->size());
        EXPECT_TRUE(rowRect(view, header).contains(placed)) << "the buttons sit in the second hunk's header";
        EXPECT_GT(placed.left(), view.viewport()->width() / 2) << "at its right end";
    }

    // A click hands over the hunk under the buttons, as the view received it, once.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_EQ(recorder.stage.size(), 1);
    EXPECT_EQ(recorder.stage[0].id, file.hunks[1].id);
    EXPECT_EQ(recorder.stage[0].lines.size(), file.hunks[1].lines.size());
    EXPECT_EQ(recorder.stage[0].oldStart, 40);
    EXPECT_TRUE(recorder.discard.isEmpty());

    // The first hunk's rows move the buttons to its header; leaving the rows hides them.
    hoverRow(view, 1);
    EXPECT_EQ(view.hoveredHunk(), 0);
    QTest::mouseClick(visibleButtons(view).at(1), Qt::LeftButton);
    ASSERT_EQ(recorder.discard.size(), 1);
    EXPECT_EQ(recorder.discard[0].id, file.hunks[0].id);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(view.hoveredHunk(), -1);
    EXPECT_TRUE(visibleButtons(view).isEmpty());
}

TEST_F(HunkListViewTest, TheIndexSideShowsUnstageAlone)
{
    view.setHunkActions(nullptr, recorder.onUnstage(), nullptr);
    view.setHunkLayout(HunkLayout::split);
    show(view);
    hoverRow(view, view.rowModel()->lastRow(1));
    EXPECT_EQ(texts(visibleButtons(view)), QStringList{u"Unstage"_s});
    EXPECT_EQ(visibleButtons(view).at(0)->toolTip(), u"Unstage this hunk"_s);
    QTest::mouseClick(visibleButtons(view).at(0), Qt::LeftButton);
    ASSERT_EQ(recorder.unstage.size(), 1);
    EXPECT_EQ(recorder.unstage[0].id, file.hunks[1].id);
}

// A commit's diff has no actions: the hover still moves, but nothing is drawn for it.
TEST_F(HunkListViewTest, WithoutActionsNeitherButtonsNorOutlineAppear)
{
    show(view);
    const int row = view.rowModel()->headerRow(1) + 1; // a deleted line
    const QRect rect = rowRect(view, row);
    const QPoint edge(0, rect.center().y());
    const QPoint inside(12, rect.center().y());

    hoverRow(view, row);
    EXPECT_EQ(view.hoveredHunk(), 1);
    EXPECT_TRUE(visibleButtons(view).isEmpty());
    const QColor background = pixelAt(view, inside);
    EXPECT_TRUE(near(pixelAt(view, edge), background));
    const ThemeTokens &tokens = theme->tokens(ColorScheme::dark);
    EXPECT_TRUE(near(background, blended(ThemePainting::withOpacity(tokens.del, 0.1), tokens.window)));

    // The same place with an action: the outline's edge in the accent colour.
    view.setHunkActions(recorder.onStage(), nullptr, nullptr);
    settle();
    hoverRow(view, row);
    const QColor accent = ThemePainting::withOpacity(view.palette().color(QPalette::Highlight), 0.6);
    EXPECT_TRUE(near(pixelAt(view, edge), blended(accent, background), 3));
}

TEST_F(HunkListViewTest, CopyPutsTheSelectedLinesContentsOnTheClipboard)
{
    show(view);
    // From the first header to the third line: the header is no text and is left out.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowRect(view, 0).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowRect(view, 3).center());
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"let name = \"world\"\nprint(\"hello\")\nprint(\"hello, \\(name)\") // greet"_s);

    // Side by side a row gives its new side, or its old side where the new one is empty.
    view.setHunkLayout(HunkLayout::split);
    settle();
    view.selectAll();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"let name = \"world\"\nprint(\"hello, \\(name)\") // greet\nreturn 2 }\n}\n\\ No newline at end of file"_s);
}

TEST_F(HunkListViewTest, LongLinesWrapInsideTheirColumn)
{
    FileDiff longLines = file;
    longLines.hunks[0].lines[1].content = u"let message = \""_s + QString(400, u'x') + u"\""_s;
    longLines.hunks[0].lines[2].content = QStringList(60, u"word"_s).join(u' ');
    view.setFile(longLines, SourceLanguage::swift);
    show(view, {600, 400});
    const int oneLine = rowRect(view, 1).height();
    EXPECT_GT(rowRect(view, 2).height(), 3 * oneLine);
    EXPECT_GT(rowRect(view, 3).height(), oneLine);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(rowRect(view, 2).width(), view.viewport()->width());

    // Side by side each cell wraps in half the width: the row is as tall as its taller side.
    view.setHunkLayout(HunkLayout::split);
    settle();
    view.doItemsLayout();
    settle();
    EXPECT_GT(rowRect(view, 2).height(), 6 * oneLine);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    // A narrower view wraps into more lines.
    const int before = rowRect(view, 2).height();
    view.resize(400, 400);
    settle();
    view.doItemsLayout();
    settle();
    EXPECT_GT(rowRect(view, 2).height(), before);
}

TEST_F(HunkListViewTest, HeadersAreOneElidedLineUnifiedAndWrapSideBySide)
{
    FileDiff longHeader = file;
    longHeader.hunks[0].sectionHeader = QStringList(40, u"parameter"_s).join(u", "_s);
    view.setFile(longHeader, SourceLanguage::swift);
    show(view, {600, 400});
    const int unified = rowRect(view, 0).height();
    EXPECT_EQ(rowRect(view, view.rowModel()->headerRow(1)).height(), unified) << "an absent header is one line too";
    view.setHunkLayout(HunkLayout::split);
    settle();
    view.doItemsLayout();
    settle();
    EXPECT_GT(rowRect(view, 0).height(), 2 * unified);
}

TEST_F(HunkListViewTest, AThemeChangeRepaintsInTheNewColoursWithoutTokenizingAgain)
{
    show(view);
    const QPoint added(12, rowRect(view, 3).center().y());
    const QColor before = pixelAt(view, added);
    const qsizetype tokenized = view.rowModel()->tokenizedLineCount();
    EXPECT_GT(tokenized, 0);

    theme->preview(TovikTheme::shoq());
    const ThemeTokens &shoq = theme->tokens(ColorScheme::dark);
    EXPECT_TRUE(near(pixelAt(view, added), blended(ThemePainting::withOpacity(shoq.add, 0.1), shoq.window)));
    EXPECT_FALSE(near(pixelAt(view, added), before));

    // The light palette: the light tokens.
    setScheme(view, ColorScheme::light);
    const ThemeTokens &light = theme->tokens(ColorScheme::light);
    EXPECT_TRUE(near(pixelAt(view, added), blended(ThemePainting::withOpacity(light.add, 0.1), light.window)));
    EXPECT_EQ(view.rowModel()->tokenizedLineCount(), tokenized);
}

struct LazyCase
{
    const char *name;
    HunkLayout layout;
    int hunks;
};

class HunkListViewLaziness : public testing::TestWithParam<LazyCase> {};

// A long file costs no more widgets than a short one, and only the rows in view are tokenized.
TEST_P(HunkListViewLaziness, ALongFileBuildsNoMoreWidgetsAndTokenizesOnlyWhatIsShown)
{
    TestThemeEngine theme;
    auto widgetsFor = [&theme](int lines, qsizetype *tokenized, qsizetype *tokenizedBySizeHints) {
        HunkListView view;
        WindowTheme::attach(&view, &theme.engine());
        view.setHunkActions([](const DiffHunk &) {}, nullptr, [](const DiffHunk &) {});
        view.setHunkLayout(GetParam().layout);
        view.setFile(DiffSamples::generated(lines, lines > 100 ? GetParam().hunks : 1), SourceLanguage::cpp);
        view.resize(900, 700);
        // Measuring every row, as a layout does, and the view's own size hint never tokenize.
        QStyleOptionViewItem option;
        for (int row = 0; row < view.rowModel()->rowCount(); ++row)
            view.itemDelegate()->sizeHint(option, view.rowModel()->index(row));
        (void)view.sizeHint();
        *tokenizedBySizeHints = view.rowModel()->tokenizedLineCount();
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        settle();
        view.grab();
        *tokenized = view.rowModel()->tokenizedLineCount();
        return view.findChildren<QWidget *>().size();
    };
    qsizetype shortTokenized = 0;
    qsizetype longTokenized = 0;
    qsizetype bySizeHints = 0;
    const qsizetype shortWidgets = widgetsFor(10, &shortTokenized, &bySizeHints);
    EXPECT_EQ(bySizeHints, 0);
    const qsizetype longWidgets = widgetsFor(50'000, &longTokenized, &bySizeHints);
    EXPECT_EQ(bySizeHints, 0);
    EXPECT_EQ(longWidgets, shortWidgets);
    EXPECT_GT(longTokenized, 10) << "the first screen is highlighted";
    EXPECT_LT(longTokenized, 500);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HunkListViewLaziness,
                         testing::Values(LazyCase{"unified_one_hunk", HunkLayout::unified, 1},
                                         LazyCase{"split_one_hunk", HunkLayout::split, 1},
                                         LazyCase{"unified_many_hunks", HunkLayout::unified, 1000}),
                         [](const auto &info) { return std::string(info.param.name); });

// A minified bundle: one line of about `length` characters.
static QString bundleLine(qsizetype length)
{
    QString line;
    for (int n = 0; line.size() < length; ++n)
        line += u"var v"_s + QString::number(n) + u"=f(a,\"s\");"_s;
    return line;
}

void PrintTo(HunkLayout layout, std::ostream *os) { *os << (layout == HunkLayout::unified ? "unified" : "split"); }

class HunkListViewLongLine : public testing::TestWithParam<HunkLayout> {};

// A line of a hundred thousand characters is laid out, highlighted and drawn only as far as a row
// shows it: its row is the row of a line just past the bound, the same picture, while copying it
// still gives the whole line.
TEST_P(HunkListViewLongLine, IsShownOnlyUpToTheBoundAndCopiedWhole)
{
    TestThemeEngine theme;
    const QString bundle = bundleLine(100'000);
    const QString justPast = bundle.first(CodeTextLayout::maxLineLength + 1);
    auto makeView = [&](const QString &line) {
        auto view = std::make_unique<HunkListView>();
        WindowTheme::attach(view.get(), &theme.engine());
        FileDiff file = DiffSamples::twoHunks();
        file.newPath = file.oldPath = u"dist/app.min.js"_s;
        file.hunks[0].lines[2].content = line;
        view->setHunkLayout(GetParam());
        view->setFile(file, SourceLanguage::javascript);
        show(*view, {760, 600});
        return view;
    };
    const auto longView = makeView(bundle);
    const auto pastView = makeView(justPast);
    // The added line's row: the third unified row, paired with the deletion side by side.
    const int row = GetParam() == HunkLayout::unified ? 3 : 2;
    EXPECT_EQ(rowRect(*longView, row).height(), rowRect(*pastView, row).height());
    EXPECT_GT(rowRect(*longView, row).height(), 4 * rowRect(*longView, 1).height()) << "the shown part wraps";
    EXPECT_EQ(longView->grab().toImage(), pastView->grab().toImage());
    for (const LineTokenCache::Token &token : longView->rowModel()->tokens(0, 2))
        EXPECT_LE(token.start + token.length, CodeTextLayout::maxLineLength);

    QTest::mouseClick(longView->viewport(), Qt::LeftButton, {}, rowRect(*longView, row).center());
    QTest::keyClick(longView.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), bundle);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HunkListViewLongLine, testing::Values(HunkLayout::unified, HunkLayout::split),
                         [](const auto &info) {
                             return std::string(info.param == HunkLayout::unified ? "Unified" : "Split");
                         });

// The widest run of blank columns in [from, to).
static int widestGap(const std::vector<bool> &ink, int from, int to)
{
    int widest = 0;
    int run = 0;
    for (int x = from; x < to; ++x) {
        run = ink[std::size_t(x)] ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

struct GutterCase
{
    const char *name;
    HunkLayout layout;
    qint64 firstLine;
};

void PrintTo(const GutterCase &c, std::ostream *os) { *os << c.name; }

class HunkListViewGutter : public testing::TestWithParam<GutterCase> {};

// Line numbers of five digits and more fit their columns: an old and a new number never run
// together ("1000610006"), and no number reaches past the edge of its row or its side.
TEST_P(HunkListViewGutter, NumbersOfFiveDigitsAndMoreStayApart)
{
    TestThemeEngine theme;
    HunkListView view;
    WindowTheme::attach(&view, &theme.engine());
    const qint64 first = GetParam().firstLine;
    FileDiff file = DiffSamples::twoHunks();
    DiffHunk &hunk = file.hunks[0];
    hunk.oldStart = hunk.newStart = first;
    // Empty lines: the numbers are all a row draws.
    hunk.lines = {DiffSamples::context(QString(), first, first), DiffSamples::context(QString(), first + 8, first + 8)};
    file.hunks.resize(1);
    view.setHunkLayout(GetParam().layout);
    view.setFile(file, SourceLanguage::swift);
    show(view, {760, 300});
    const QImage image = view.grab().toImage();
    const int digit = int(QFontMetricsF(view.monospacedFont()).horizontalAdvance(u'0'));
    for (const int row : {1, 2}) {
        SCOPED_TRACE("row " + std::to_string(row));
        const QRect rect = rowRect(view, row);
        const std::vector<bool> ink = PixelProbe::inkColumns(image, rect);
        const auto firstInk = int(std::find(ink.begin(), ink.end(), true) - ink.begin());
        ASSERT_LT(firstInk, rect.width());
        EXPECT_GE(firstInk, 2) << "the first number is whole";
        if (GetParam().layout == HunkLayout::unified) {
            // Both numbers, and nothing after them: a space of at least a digit between them.
            const auto lastInk = int(ink.rend() - std::find(ink.rbegin(), ink.rend(), true)) - 1;
            EXPECT_GE(widestGap(ink, firstInk, lastInk), digit);
        } else {
            // The new number keeps clear of the divider between the sides.
            const int divider = (rect.width() - HunkBlockStyle::splitDividerWidth) / 2;
            int clear = 0;
            while (divider + 1 + clear < rect.width() && !ink[std::size_t(divider + 1 + clear)])
                ++clear;
            EXPECT_GE(clear, 4) << "blank columns right of the divider";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, HunkListViewGutter,
                         testing::Values(GutterCase{"UnifiedFiveDigits", HunkLayout::unified, 10006},
                                         GutterCase{"UnifiedSixDigits", HunkLayout::unified, 100006},
                                         GutterCase{"SplitFiveDigits", HunkLayout::split, 10006},
                                         GutterCase{"SplitSixDigits", HunkLayout::split, 100006}),
                         [](const auto &info) { return std::string(info.param.name); });

// The first and the last row of ink in the rectangle, counted from its top; none when it is blank.
static std::optional<std::pair<int, int>> inkSpan(const QImage &image, const QRect &rect)
{
    const std::vector<bool> ink = PixelProbe::inkRows(image, rect);
    const auto first = std::find(ink.begin(), ink.end(), true);
    if (first == ink.end())
        return std::nullopt;
    const auto last = std::find(ink.rbegin(), ink.rend(), true);
    return std::pair{int(first - ink.begin()), int(ink.rend() - last) - 1};
}

struct NumberPlaceCase
{
    const char *name;
    HunkLayout layout;
    // The wrapped line's row in the file of the test.
    int row;
    bool oldNumber;
    bool newNumber;
};

void PrintTo(const NumberPlaceCase &c, std::ostream *os) { *os << c.name; }

class HunkListViewNumberPlace : public testing::TestWithParam<NumberPlaceCase> {};

// The numbers of a wrapped line stand on its first line, exactly where a line of one row has
// them, and the rest of the number columns stays blank.
TEST_P(HunkListViewNumberPlace, NumbersOfAWrappedLineSitOnItsFirstLine)
{
    const NumberPlaceCase &c = GetParam();
    TestThemeEngine theme;
    HunkListView view;
    WindowTheme::attach(&view, &theme.engine());
    const QString wrapped = QStringList(50, u"word"_s).join(u' ');
    FileDiff file = DiffSamples::twoHunks();
    file.hunks.resize(1);
    // The context between the deletion and the addition keeps them apart side by side too.
    file.hunks[0].lines = {DiffSamples::context(u"short"_s, 10, 10), DiffSamples::deleted(wrapped, 11),
                           DiffSamples::context(wrapped, 12, 11), DiffSamples::added(wrapped, 12)};
    view.setHunkLayout(c.layout);
    view.setFile(file, SourceLanguage::swift);
    show(view, {600, 900});
    const QImage image = view.viewport()->grab().toImage();

    // The old and the new number column of a row.
    const auto columns = [&view, &c](const QRect &row) {
        const int width = view.numberWidth();
        if (c.layout == HunkLayout::unified) {
            const int left = row.left() + HunkBlockStyle::unifiedPadding;
            return std::pair{QRect(left, row.top(), width, row.height()),
                             QRect(left + width, row.top(), width, row.height())};
        }
        const int right = row.left() + (row.width() - HunkBlockStyle::splitDividerWidth) / 2
                          + HunkBlockStyle::splitDividerWidth;
        return std::pair{QRect(row.left() + HunkBlockStyle::splitPadding, row.top(), width, row.height()),
                         QRect(right + HunkBlockStyle::splitPadding, row.top(), width, row.height())};
    };
    const QRect oneLine = rowRect(view, 1);
    const QRect row = rowRect(view, c.row);
    ASSERT_GT(row.height(), 3 * oneLine.height()) << "the line wraps";
    ASSERT_TRUE(view.viewport()->rect().contains(row));
    const auto [oneLineOld, oneLineNew] = columns(oneLine);
    const auto [rowOld, rowNew] = columns(row);
    for (const auto &[name, expected, reference, column] :
         {std::tuple{"old", c.oldNumber, oneLineOld, rowOld}, std::tuple{"new", c.newNumber, oneLineNew, rowNew}}) {
        SCOPED_TRACE(name);
        const std::optional<std::pair<int, int>> shown = inkSpan(image, column);
        if (!expected) {
            EXPECT_FALSE(shown.has_value()) << "the column stays blank";
            continue;
        }
        const std::optional<std::pair<int, int>> first = inkSpan(image, reference);
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(shown.has_value());
        EXPECT_NEAR(shown->first, first->first, 1) << "the number's top, below the row's top";
        EXPECT_NEAR(shown->second, first->second, 1) << "the number's bottom, below the row's top";
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, HunkListViewNumberPlace,
                         testing::Values(NumberPlaceCase{"UnifiedOldOnly", HunkLayout::unified, 2, true, false},
                                         NumberPlaceCase{"UnifiedBoth", HunkLayout::unified, 3, true, true},
                                         NumberPlaceCase{"UnifiedNewOnly", HunkLayout::unified, 4, false, true},
                                         NumberPlaceCase{"SplitOldOnly", HunkLayout::split, 2, true, false},
                                         NumberPlaceCase{"SplitBoth", HunkLayout::split, 3, true, true},
                                         NumberPlaceCase{"SplitNewOnly", HunkLayout::split, 4, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Pictures to look at: both layouts, light and dark, with a hovered hunk and wrapped lines.
// The same file read again with new identities (as every load parses it anew).
FileDiff reparsed(FileDiff file)
{
    file.id = QUuid::createUuid();
    for (DiffHunk &hunk : file.hunks) {
        hunk.id = QUuid::createUuid();
        for (DiffLine &line : hunk.lines)
            line.id = QUuid::createUuid();
    }
    return file;
}

// The text of the row at the top of the view.
QString topRowText(const HunkListView &view)
{
    const QModelIndex top = view.indexAt(QPoint(0, 0));
    const HunkRowModel::Row &row = view.rowModel()->row(top.row());
    if (row.kind == HunkRowModel::RowKind::header)
        return u"header "_s + QString::number(view.rowModel()->hunk(row.hunk).oldStart);
    const DiffLine &line = view.rowModel()->line(row.hunk, row.left);
    // Every hunk of the sample repeats the same texts: the line numbers tell them apart.
    return QString::number(line.oldLineNumber.value_or(0)) + u' ' + QString::number(line.newLineNumber.value_or(0))
        + u' ' + line.content;
}

struct RereadCase
{
    const char *name;
    std::function<void(FileDiff &)> change;
    // The row at the top afterwards is the one that was there.
    bool keepsTopRow;
};

class HunkListViewReread : public testing::TestWithParam<RereadCase>
{
};

// Reading the shown file again keeps the place the user scrolled to while its hunk is there.
TEST_P(HunkListViewReread, KeepsTheRowAtTheTopWhileItsHunkIsThere)
{
    TestThemeEngine theme;
    HunkListView view;
    WindowTheme::attach(&view, &theme.engine());
    const FileDiff file = DiffSamples::generated(240, 4);
    view.setFile(file, SourceLanguage::cpp);
    show(view);
    const int target = view.rowModel()->headerRow(2) + 10;
    view.scrollTo(view.rowModel()->index(target), QAbstractItemView::PositionAtTop);
    settle();
    const QString before = topRowText(view);
    const int scrolled = view.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    FileDiff next = reparsed(file);
    GetParam().change(next);
    view.setFile(next, SourceLanguage::cpp);
    settle();
    if (GetParam().keepsTopRow)
        EXPECT_EQ(topRowText(view), before);
    else
        EXPECT_EQ(view.verticalScrollBar()->value(), std::min(scrolled, view.verticalScrollBar()->maximum()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HunkListViewReread,
    testing::Values(RereadCase{"Unchanged", [](FileDiff &) {}, true},
                    RereadCase{"LineAppendedBelow",
                               [](FileDiff &f) {
                                   DiffHunk &last = f.hunks.last();
                                   last.lines.append(DiffSamples::added(u"appended"_s, 999));
                                   ++last.newCount;
                               },
                               true},
                    RereadCase{"HunkAboveGone", [](FileDiff &f) { f.hunks.removeFirst(); }, true},
                    RereadCase{"ItsHunkGone", [](FileDiff &f) { f.hunks.removeAt(2); }, false}),
    [](const testing::TestParamInfo<RereadCase> &info) { return std::string(info.param.name); });

TEST(HunkListViewScreenshots, RenderSampleHunks)
{
    TestThemeEngine theme;
    FileDiff sample = DiffSamples::twoHunks();
    sample.hunks[0].lines.append(DiffSamples::added(
        u"let farewell = \"goodbye, \" + name + \", and thanks for all the fish that the long line wraps\""_s, 12));
    for (const HunkLayout layout : {HunkLayout::unified, HunkLayout::split}) {
        HunkListView view;
        WindowTheme::attach(&view, &theme.engine());
        view.setHoverFadeDuration(0);
        view.setHunkActions([](const DiffHunk &) {}, nullptr, [](const DiffHunk &) {});
        view.setHunkLayout(layout);
        view.setFile(sample, SourceLanguage::swift);
        show(view, {720, 340});
        hoverRow(view, view.rowModel()->headerRow(1) + 1);
        const QString name = layout == HunkLayout::unified ? u"hunk-list-unified"_s : u"hunk-list-split"_s;
        saveLightAndDarkScreenshots(view, name, {720, 340});
        EXPECT_EQ(texts(visibleButtons(view)), (QStringList{u"Stage"_s, u"Discard Changes..."_s}));
    }
}
