#include "Views/Markdown/MarkdownTextView.h"

#include "Models/AppearancePalettes.h"
#include "support/Screenshots.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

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
