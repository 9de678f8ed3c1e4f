#include "Views/Markdown/MarkdownTextView.h"

#include "Models/AppearancePalettes.h"
#include "support/Screenshots.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextLayout>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Until the document of the latest text is shown: it is built on a worker thread.
void waitForDocument(MarkdownTextView &view)
{
    ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.isBuilding(); }, 60'000));
}

// The middle of the first place the text shows, in viewport coordinates.
QPoint pointOf(MarkdownTextView &view, const QString &text)
{
    const QTextCursor found = view.document()->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor middle(view.document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    return view.cursorRect(middle).center();
}

void click(MarkdownTextView &view, QPoint at)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    settle();
}

const QString sample = u"# Tovik\n\nA **fast** Git client with *care*, `code` and ~~old~~ text.\n"
                       u"Visit [the site](https://e.x/docs) or [run it](file:///usr/bin/xterm).\n\n"
                       u"## Install\n\n1. Clone\n2. Build\n   - with `cmake`\n   - [x] and test\n\n"
                       u"```bash\ncmake -S . -B build\ncmake --build build\n```\n\n"
                       u"> Quoted advice:\n> - keep commits small\n\n---\n\n"
                       u"| Key | Action |\n|---|---|\n| **Ctrl+C** | copy |\n| F5 |\n\n"
                       u"### Notes\n\nA line  \nbroken, and ![logo](logo.png \"Logo\").\n\n<div>raw</div>\n"_s;

} // namespace

TEST(MarkdownTextView, ALinkClickOpensOnlyAWebAddress)
{
    MarkdownTextView view;
    QList<QUrl> opened;
    view.setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
    view.setMarkdownText(sample);
    waitForDocument(view);
    view.resize(640, 700);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();

    click(view, pointOf(view, u"run it"_s));
    EXPECT_TRUE(opened.isEmpty()) << "a file: link is text";

    click(view, pointOf(view, u"the site"_s));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(u"https://e.x/docs"_s));

    click(view, pointOf(view, u"fast"_s));
    EXPECT_EQ(opened.size(), 1) << "plain text opens nothing";
}

TEST(MarkdownTextView, ShowsTheTextSelectableAndParsesOnlyWhenItChanges)
{
    MarkdownTextView view;
    view.setMarkdownText(sample);
    waitForDocument(view);
    const QString shown = view.document()->toPlainText();
    EXPECT_TRUE(shown.contains(u"[image: Logo]"_s));
    EXPECT_TRUE(shown.contains(u"cmake -S . -B build"_s));
    EXPECT_TRUE(shown.contains(u"**Ctrl+C**"_s)) << "cells keep their markers";
    EXPECT_TRUE(shown.contains(u"<div>raw</div>"_s));
    EXPECT_FALSE(shown.contains(u"logo"_s)) << "the alt text is never shown";

    view.selectAll();
    view.copy();
    EXPECT_TRUE(view.textCursor().hasSelection());

    // A palette change lays the text out again from what was parsed.
    const MarkdownRenderModel before = view.renderModel();
    setScheme(view, ColorScheme::light);
    waitForDocument(view);
    EXPECT_EQ(view.renderModel(), before);
    EXPECT_EQ(view.document()->toPlainText(), shown);
}

TEST(MarkdownTextView, ALongTextIsShownFromItsStart)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += u"## Part %1\n\nText %1.\n\n```\ncode %1\n```\n\n> note %1\n\n"_s.arg(i);
    MarkdownTextView view;
    view.resize(640, 300);
    view.setMarkdownText(text);
    waitForDocument(view);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    EXPECT_EQ(view.textCursor().position(), 0);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    // Laid out again for a new palette: still from the start.
    setScheme(view, ColorScheme::dark);
    waitForDocument(view);
    settle();
    EXPECT_EQ(view.textCursor().position(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST(MarkdownTextViewScreenshots, RenderSampleReadme)
{
    MarkdownTextView view;
    view.setMarkdownText(sample);
    view.resize(640, 760);
    // Laid out again on a worker thread for each scheme.
    for (const auto &[scheme, name] : {std::pair{ColorScheme::light, u"markdown-text-light"_s},
                                       std::pair{ColorScheme::dark, u"markdown-text-dark"_s}}) {
        setScheme(view, scheme);
        waitForDocument(view);
        saveScreenshot(view, name);
    }
}

// Each quote has its bar at its left, painted from its top to its bottom in the gap before its
// text; a nested quote's bar stands inside the outer one's.
TEST(MarkdownTextView, PaintsABarAtTheLeftOfEveryQuote)
{
    MarkdownTextView view;
    view.resize(640, 300);
    view.setMarkdownText(u"before\n\n> outer\n>\n> > inner\n> >\n> > more\n>\n> last\n\nafter\n"_s);
    waitForDocument(view);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    settle();
    const QImage shown = view.grab().toImage();

    const QList<MarkdownTextView::QuoteBar> bars = view.quoteBars();
    ASSERT_EQ(bars.size(), 2);
    const QRectF outer = bars[0].rect.left() < bars[1].rect.left() ? bars[0].rect : bars[1].rect;
    const QRectF inner = bars[0].rect.left() < bars[1].rect.left() ? bars[1].rect : bars[0].rect;
    const auto textRect = [&view](const QString &text) {
        QTextCursor found = view.document()->find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        found.setPosition(found.selectionStart());
        return QRectF(view.cursorRect(found));
    };
    EXPECT_GT(outer.width(), 0);
    EXPECT_GE(outer.left(), textRect(u"before"_s).left() - 1);
    EXPECT_LT(outer.right() + 8, textRect(u"outer"_s).left());
    EXPECT_LT(outer.right() + 8, inner.left());
    EXPECT_LT(inner.right() + 8, textRect(u"inner"_s).left());
    EXPECT_LE(outer.top(), textRect(u"outer"_s).top());
    EXPECT_GE(outer.bottom(), textRect(u"last"_s).bottom() - 1);
    EXPECT_LE(outer.bottom(), textRect(u"after"_s).top());
    EXPECT_LE(outer.top(), inner.top());
    EXPECT_GE(outer.bottom(), inner.bottom());
    EXPECT_LE(inner.top(), textRect(u"inner"_s).top());
    EXPECT_GE(inner.bottom(), textRect(u"more"_s).bottom() - 1);

    // Painted: the bar's middle differs from the gap after it.
    for (const QRectF &bar : {outer, inner}) {
        const QPoint middle = bar.center().toPoint();
        EXPECT_NE(shown.pixel(middle), shown.pixel(middle + QPoint(6, 0)));
    }
}

namespace {

// A quote's bar in the document: from the top of the line that holds `first` to the bottom of the
// line that holds the end of `last`, or of the panel `last` stands in.
struct ExpectedBar
{
    QString first;
    QString last;
    bool lastInPanel = false;
};

struct QuoteCase
{
    const char *name;
    QString markdown;
    // In the text's order: a quote before those inside it.
    QList<ExpectedBar> bars;
};

// The rectangle of the line that holds the character at `position`, in document coordinates.
QRectF lineRect(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    EXPECT_TRUE(line.isValid());
    // The layout reports the block with its first line at its top, and gives each line whole
    // pixels: the next one starts at its height rounded up.
    const QRectF blockRect = document.documentLayout()->blockBoundingRect(block);
    QRectF rect = line.rect().translated(0, blockRect.top() - layout->boundingRect().top());
    rect.setHeight(std::ceil(line.height()));
    return rect;
}

QTextCursor found(const QTextDocument &document, const QString &text)
{
    const QTextCursor cursor = document.find(text);
    EXPECT_FALSE(cursor.isNull()) << text.toStdString();
    return cursor;
}

// Quotes nested past the deepest indent share the sixth quote's frame and bar.
const QString cappedQuote = u"> > > > > > > > deepest\n"_s;
const QList<ExpectedBar> cappedBars(6, ExpectedBar{u"deepest"_s, u"deepest"_s});

} // namespace

// Whatever follows a quote, and however deep it is nested, its bar reaches from its first line's
// top to its last line's bottom and no further: the list or text after it starts below the bar.
TEST(MarkdownTextView, AQuoteBarIsExactlyAsTallAsTheQuote)
{
    const QList<QuoteCase> cases{
        {"capped quote then list", cappedQuote + u"\n- item\n"_s, cappedBars},
        {"capped quote then paragraph", cappedQuote + u"\nafter\n"_s, cappedBars},
        {"capped quote with text before it, then list", u"> first\n>\n"_s + cappedQuote + u"\n- item\n"_s,
         QList<ExpectedBar>{{u"first"_s, u"deepest"_s}} + QList<ExpectedBar>(5, {u"deepest"_s, u"deepest"_s})},
        {"capped quote ending in a list, then list",
         cappedQuote + u"> > > > > > > > - inner item\n\n- item\n"_s,
         QList<ExpectedBar>(6, {u"deepest"_s, u"inner item"_s})},
        {"uncapped nested quote then list",
         u"> > > nested\n\n- item\n"_s,
         {{u"nested"_s, u"nested"_s}, {u"nested"_s, u"nested"_s}, {u"nested"_s, u"nested"_s}}},
        {"nested quote then another quote",
         u"> > one\n\n> two\n"_s,
         {{u"one"_s, u"one"_s}, {u"one"_s, u"one"_s}, {u"two"_s, u"two"_s}}},
        {"quote at the end of the text",
         u"before\n\n> > inner\n>\n> end of it\n"_s,
         {{u"inner"_s, u"end of it"_s}, {u"inner"_s, u"inner"_s}}},
        {"quote ending in a code block, then list",
         u"> > text\n> > ```\n> > code\n> > ```\n\n- item\n"_s,
         {{u"text"_s, u"code"_s, true}, {u"text"_s, u"code"_s, true}}},
        {"quote inside a list item",
         u"- item\n\n  > > quoted\n- next\n"_s,
         {{u"quoted"_s, u"quoted"_s}, {u"quoted"_s, u"quoted"_s}}},
        {"quote inside lists past the deepest indent",
         u"- a\n  - b\n    - c\n      - d\n        - e\n          - f\n\n            > > deep quote\n- after\n"_s,
         {{u"deep quote"_s, u"deep quote"_s}}},
    };
    for (const QuoteCase &c : cases) {
        SCOPED_TRACE(c.name);
        MarkdownTextView view;
        view.resize(640, 400);
        view.setMarkdownText(c.markdown);
        waitForDocument(view);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        settle();
        const QTextDocument &document = *view.document();

        const QList<MarkdownTextView::QuoteBar> bars = view.quoteBars();
        ASSERT_EQ(bars.size(), c.bars.size());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(i);
            const ExpectedBar &expected = c.bars[i];
            const QRectF first = lineRect(document, found(document, expected.first).selectionStart());
            const QTextCursor last = found(document, expected.last);
            const qreal bottom = expected.lastInPanel
                                     ? document.documentLayout()->frameBoundingRect(last.currentFrame()).bottom()
                                     : lineRect(document, last.selectionEnd() - 1).bottom();
            EXPECT_GT(bars[i].rect.width(), 0);
            EXPECT_DOUBLE_EQ(bars[i].rect.top(), first.top());
            EXPECT_DOUBLE_EQ(bars[i].rect.bottom(), bottom);
        }
    }
}

// Quotes nested past the deepest indent with a list after them, and a quote inside lists nested
// as deep: each bar ends with its quote's last line, above what follows.
TEST(MarkdownTextViewScreenshots, RenderQuotesNestedPastTheDeepestIndent)
{
    const QString text = u"Quotes nested past the deepest indent:\n\n> Outer quote\n>\n"_s
                         + u"> > > > > > > > Deepest quote, all its bars end here\n\n"_s
                         + u"- A\n- B, the list after them\n\nA quote inside lists as deep:\n\n"_s
                         + u"- one\n  - two\n    - three\n      - four\n        - five\n          - six\n\n"_s
                         + u"            > Quoted at the sixth level\n\nThe end.\n"_s;
    MarkdownTextView view;
    view.setMarkdownText(text);
    view.resize(640, 420);
    for (const auto &[scheme, name] : {std::pair{ColorScheme::light, u"markdown-deep-quotes-light"_s},
                                       std::pair{ColorScheme::dark, u"markdown-deep-quotes-dark"_s}}) {
        SCOPED_TRACE(name.toStdString());
        setScheme(view, scheme);
        waitForDocument(view);
        saveScreenshot(view, name);
        const QImage shown = view.viewport()->grab().toImage();
        const QTextDocument &document = *view.document();

        const QList<MarkdownTextView::QuoteBar> bars = view.quoteBars();
        ASSERT_EQ(bars.size(), 7);
        const QTextCursor deepest = found(document, u"all its bars end here"_s);
        const qreal deepestBottom = lineRect(document, deepest.selectionEnd() - 1).bottom();
        // The first item, "A": short, so the item's text leaves the bars' places below them free.
        const QTextCursor item =
            document.find(u"A"_s, 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
        ASSERT_NE(item.block().textList(), nullptr);
        const qreal listTop = lineRect(document, item.selectionStart()).top();
        const QTextCursor sixth = found(document, u"Quoted at the sixth level"_s);
        const QRectF sixthLine = lineRect(document, sixth.selectionStart());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(i);
            const QRectF &bar = bars[i].rect;
            EXPECT_DOUBLE_EQ(bar.bottom(), i < 6 ? deepestBottom : sixthLine.bottom());
            if (i < 6) {
                EXPECT_LE(bar.bottom(), listTop);
            }
            // Painted down to its bottom, and not below it.
            const int x = int(bar.center().x());
            const QRgb background = shown.pixel(shown.width() - 4, int(bar.bottom()) + 3);
            EXPECT_NE(shown.pixel(x, int(bar.bottom()) - 2), background);
            EXPECT_EQ(shown.pixel(x, int(bar.bottom()) + 3), background);
        }
        // The quote inside the lists stands where the sixth item's text does, its bar before it.
        QTextCursor six = found(document, u"six"_s);
        six.setPosition(six.selectionStart());
        QTextCursor quotedStart = sixth;
        quotedStart.setPosition(sixth.selectionStart());
        const QRectF quoted = view.cursorRect(quotedStart);
        EXPECT_NEAR(quoted.left(), view.cursorRect(six).left(), 1);
        EXPECT_LT(bars[6].rect.right() + 8, quoted.left());
    }
}

TEST(MarkdownTextView, LaysOutTextsNestedThousandsOfLevelsDeep)
{
    const QStringList texts{QString(10'000, u'>') + u" deepest\n"_s, u"- "_s.repeated(5'000) + u"deepest\n"_s};
    for (const QString &text : texts) {
        MarkdownTextView view;
        view.resize(640, 480);
        view.setMarkdownText(text);
        waitForDocument(view);
        view.grab();
        EXPECT_FALSE(view.document()->find(u"deepest"_s).isNull());
    }
}

namespace {

// 10,000 nested quotes, 10,000 open brackets and 20,000 asterisks, again and again up to 152 KB:
// cmark-gfm alone takes a good part of a second over it, and laying it out more.
QString markdownBomb()
{
    const QString part = QString(10'000, u'>') + u" deepest\n\n"_s + QString(10'000, u'[') + u"\n\n"_s
                         + QString(20'000, u'*') + u"\n\n"_s;
    QString text;
    while (text.size() < 152'000)
        text += part;
    return text;
}

} // namespace

TEST(MarkdownTextView, TheWindowKeepsTurningWhileACraftedTextIsBuilt)
{
    MarkdownTextView view;
    view.resize(640, 480);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    waitForDocument(view);
    int turns = 0;
    QTimer watchdog;
    watchdog.setInterval(0);
    QObject::connect(&watchdog, &QTimer::timeout, [&turns] { ++turns; });
    watchdog.start();

    view.setMarkdownText(markdownBomb());

    // Shown only when it is complete; the event loop went on meanwhile.
    const auto shown = [&view] { return !view.document()->find(u"deepest"_s).isNull(); };
    ASSERT_TRUE(QTest::qWaitFor(shown, 600'000));
    EXPECT_GT(turns, 1);
    EXPECT_FALSE(view.isBuilding());
    view.grab();
}

TEST(MarkdownTextView, OnlyTheLatestTextIsShown)
{
    MarkdownTextView view;
    view.setMarkdownText(markdownBomb());
    view.setMarkdownText(u"# First\n"_s);
    view.setMarkdownText(u"# Second\n"_s);
    waitForDocument(view);
    EXPECT_EQ(view.document()->toPlainText(), u"Second"_s);
    EXPECT_EQ(view.markdownText(), u"# Second\n"_s);
    // A build that ended after it was replaced changes nothing.
    for (int i = 0; i < 20; ++i)
        settle();
    EXPECT_EQ(view.document()->toPlainText(), u"Second"_s);
}

TEST(MarkdownTextView, AViewClosedWhileItsTextIsBuiltLeavesNothingBehind)
{
    {
        MarkdownTextView view;
        view.setMarkdownText(u"# Title\n"_s);
    }
    // The worker's document, which nobody takes, is deleted on this thread: the sanitizer build
    // reports a use after free here, or a leak at exit.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(600'000));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
}

namespace {

struct AfterFrameCase
{
    const char *name;
    QString markdown;
    // The last text of the frame, or none when the frame is a panel (the bottom of its fill counts).
    QString frameText;
    QString next;
    // The next block's own addition to the spacing (a heading's top padding).
    qreal extra;
};

// The distance from the bottom of a panel's fill, or of the line that holds the end of `text`,
// to the top of the line that holds `next`.
qreal gapBefore(const QTextDocument &document, const QString &text, const QString &next)
{
    const qreal top = lineRect(document, found(document, next).selectionStart()).top();
    if (!text.isEmpty())
        return top - lineRect(document, found(document, text).selectionEnd() - 1).bottom();
    const QTextFrame *panel = document.rootFrame()->childFrames().constFirst();
    const QTextFrameFormat format = panel->frameFormat();
    return top - (document.documentLayout()->frameBoundingRect(const_cast<QTextFrame *>(panel)).bottom()
                  - format.bottomMargin());
}

} // namespace

// After a quote, a code block or a table the next block stands as far below it as a paragraph
// stands below a paragraph: it must not read as part of the frame.
TEST(MarkdownTextView, ABlockAfterAFrameKeepsTheSpacingOfTheBlocks)
{
    const QList<AfterFrameCase> cases{
        {"quote, paragraph", u"> quoted\n\nafter\n"_s, u"quoted"_s, u"after"_s, 0},
        {"quote, list", u"> quoted\n\n- item\n"_s, u"quoted"_s, u"item"_s, 0},
        {"quote, heading", u"> quoted\n\n## Title\n"_s, u"quoted"_s, u"Title"_s, 6},
        {"quote, small heading", u"> quoted\n\n#### Title\n"_s, u"quoted"_s, u"Title"_s, 2},
        {"nested quote, paragraph", u"> > inner\n\nafter\n"_s, u"inner"_s, u"after"_s, 0},
        {"quote after text, paragraph", u"before\n\n> quoted\n\nafter\n"_s, u"quoted"_s, u"after"_s, 0},
        {"code block, paragraph", u"```\ncode\n```\n\nafter\n"_s, QString(), u"after"_s, 0},
        {"table, paragraph", u"| a |\n|---|\n| b |\n\nafter\n"_s, QString(), u"after"_s, 0},
    };
    MarkdownTextView reference;
    reference.resize(640, 400);
    reference.setMarkdownText(u"one\n\ntwo\n"_s);
    waitForDocument(reference);
    const qreal spacing = gapBefore(*reference.document(), u"one"_s, u"two"_s);
    EXPECT_NEAR(spacing, 10, 1);
    for (const AfterFrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        MarkdownTextView view;
        view.resize(640, 400);
        view.setMarkdownText(c.markdown);
        waitForDocument(view);
        EXPECT_NEAR(gapBefore(*view.document(), c.frameText, c.next), spacing + c.extra, 1);
    }
}

TEST(MarkdownTextViewScreenshots, RenderBlocksAfterFrames)
{
    MarkdownTextView view;
    view.setMarkdownText(u"A paragraph.\n\nAnother paragraph.\n\n> A quote\n\nThe paragraph after the quote.\n\n"
                         u"> Another quote\n\n- A list after it\n- Second item\n\n> A third quote\n\n## A heading after it\n\n"
                         u"```\ncode\n```\n\nThe paragraph after the code.\n"_s);
    view.resize(480, 420);
    for (const auto &[scheme, name] : {std::pair{ColorScheme::light, u"markdown-after-frames-light"_s},
                                       std::pair{ColorScheme::dark, u"markdown-after-frames-dark"_s}}) {
        setScheme(view, scheme);
        waitForDocument(view);
        saveScreenshot(view, name);
        const QTextDocument &document = *view.document();
        EXPECT_NEAR(gapBefore(document, u"A quote"_s, u"The paragraph after the quote"_s),
                    gapBefore(document, u"A paragraph."_s, u"Another paragraph."_s), 1);
    }
}
