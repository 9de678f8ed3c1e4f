#include "Views/Markdown/MarkdownDocumentBuilder.h"

#include "Views/DesignSystem/TextStyle.h"
#include "Views/Markdown/MarkdownFormats.h"
#include "Views/Markdown/MarkdownRenderModel.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void build(QTextDocument &document, const QString &markdown)
{
    MarkdownDocumentBuilder(QApplication::palette()).build(document, MarkdownRenderModel::parse(markdown));
}

QTextBlock blockWithText(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text() == text)
            return block;
    }
    return {};
}

bool isQuote(const QTextFrame *frame)
{
    return frame->frameFormat().hasProperty(MarkdownFormats::quoteBarProperty);
}

// Frames that are panels (code, tables), not the frames of quotes nor the text tables of rules.
QList<QTextFrame *> panels(const QTextFrame *parent)
{
    QList<QTextFrame *> found;
    for (QTextFrame *frame : parent->childFrames()) {
        if (!qobject_cast<QTextTable *>(frame) && !isQuote(frame))
            found.append(frame);
    }
    return found;
}

// The top level in document order: a block's text ("_" for the empty block of no height before a
// panel, "." for any other empty block, "•" before a list item), a panel as {its text}, a quote as
// <its text>, a rule as <->.
QString outline(const QTextDocument &document)
{
    QStringList parts;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *quote = it.currentFrame(); quote && isQuote(quote)) {
            parts.append(u'<' + quote->firstCursorPosition().block().text() + u'>');
        } else if (qobject_cast<QTextTable *>(it.currentFrame())) {
            parts.append(u"<->"_s);
        } else if (QTextFrame *frame = it.currentFrame()) {
            const QList<QTextFrame *> inner = frame->childFrames();
            auto *cells = inner.isEmpty() ? nullptr : qobject_cast<QTextTable *>(inner.first());
            const QTextCursor first = cells ? cells->cellAt(0, 0).firstCursorPosition() : frame->firstCursorPosition();
            parts.append(u'{' + first.block().text() + u'}');
        } else {
            const QTextBlockFormat format = it.currentBlock().blockFormat();
            const bool noHeight = format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == 0;
            const QString text = it.currentBlock().text();
            const QString marker = it.currentBlock().textList() ? u"•"_s : QString();
            parts.append(marker + (!text.isEmpty() ? text : noHeight ? u"_"_s : u"."_s));
        }
    }
    return parts.join(u' ');
}

struct OutlineCase
{
    const char *name;
    QString markdown;
    QString outline;
};

void PrintTo(const OutlineCase &outlineCase, std::ostream *out)
{
    *out << outlineCase.name;
}

class MarkdownDocumentOutline : public testing::TestWithParam<OutlineCase>
{
};

// Text after a panel takes the empty block the panel leaves; a panel after a panel, or first,
// gets an empty block of no height before it; everything stays in the text's order.
TEST_P(MarkdownDocumentOutline, BlocksAndPanelsFollowTheText)
{
    QTextDocument document;
    build(document, GetParam().markdown);
    EXPECT_EQ(outline(document), GetParam().outline);
}

QString alternating(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"p%1\n\n```\nc%1\n```\n\n"_s.arg(i);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownDocumentOutline,
    testing::Values(
        OutlineCase{"TextAroundAPanel", u"a\n\n```\nc\n```\n\nb\n"_s, u"a {c} b"_s},
        OutlineCase{"PanelFirstAndLast", u"```\na\n```\n\nb\n\n```\nc\n```\n"_s, u"_ {a} b {c} ."_s},
        OutlineCase{"PanelAfterPanel", u"```\na\n```\n\n```\nb\n```\n"_s, u"_ {a} _ {b} ."_s},
        OutlineCase{"QuoteRuleAndTableInARow", u"> q\n\n---\n\n| x |\n|---|\n| y |\n\nt\n"_s,
                    u"_ <q> _ <-> _ {x} t"_s},
        OutlineCase{"HeadingAfterAListEndingInAPanel", u"- i\n\n  ```\n  c\n  ```\n\n# h\n\nt\n"_s,
                    u"•i {c} h t"_s},
        OutlineCase{"PanelAfterAListEndingInText", u"- a\n\n  ```\n  c\n  ```\n\n  more\n\n```\nd\n```\n"_s,
                    u"•a {c} more {d} ."_s},
        OutlineCase{"ItemAfterANestedPanel", u"1. a\n\n   - b\n\n     | t |\n     |---|\n     | u |\n\n2. c\n\nend\n"_s,
                    u"•a •b {t} •c end"_s},
        OutlineCase{"QuoteAfterAList", u"- i\n- j\n\n> q\n\nt\n"_s, u"•i •j <q> t"_s},
        OutlineCase{"ListAfterAPanel", u"```\nc\n```\n\n- a\n- b\n"_s, u"_ {c} •a •b"_s},
        OutlineCase{"RowOfPanels", u"```\na\n```\n\n| t |\n|---|\n| u |\n\n```\nb\n```\n\n```\nc\n```\n\n# h\n"_s,
                    u"_ {a} _ {t} _ {b} _ {c} h"_s},
        OutlineCase{"ManyPanelsBetweenText", alternating(6),
                    u"p0 {c0} p1 {c1} p2 {c2} p3 {c3} p4 {c4} p5 {c5} ."_s}),
    [](const testing::TestParamInfo<OutlineCase> &info) { return std::string(info.param.name); });

TEST(MarkdownDocumentBuilder, KeepsTheDocumentsUndoSettingWithNothingToUndo)
{
    for (bool enabled : {true, false}) {
        QTextDocument document;
        document.setUndoRedoEnabled(enabled);
        build(document, u"# Title\n\n```\ncode\n```\n\n| a |\n|---|\n| b |\n"_s);
        EXPECT_EQ(document.isUndoRedoEnabled(), enabled);
        EXPECT_FALSE(document.isUndoAvailable());
        EXPECT_EQ(document.availableUndoSteps(), 0);
    }
}

TEST(MarkdownDocumentBuilder, PanelsSitBetweenTheirNeighboursWithTheirFormats)
{
    QTextDocument document;
    build(document, u"- item\n\n  ```\n  code\n  ```\n- two\n\n| a |\n|---|\n| b |\n\nafter\n"_s);

    // The list goes on around the code block in its item.
    const QTextBlock item = blockWithText(document, u"item"_s);
    const QTextBlock two = blockWithText(document, u"two"_s);
    ASSERT_TRUE(item.isValid() && two.isValid());
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList(), two.textList());
    EXPECT_EQ(item.textList()->count(), 2);

    const QList<QTextFrame *> found = panels(document.rootFrame());
    ASSERT_EQ(found.size(), 2);
    QTextFrame *code = found.at(0);
    QTextFrame *table = found.at(1);
    EXPECT_EQ(code->frameFormat().padding(), 12);
    EXPECT_EQ(code->frameFormat().border(), 1);
    EXPECT_GT(code->frameFormat().leftMargin(), 0); // indented with its item
    EXPECT_EQ(code->firstCursorPosition().block().text(), u"code"_s);
    EXPECT_GT(code->firstPosition(), item.position());
    EXPECT_LT(code->lastPosition(), two.position());
    ASSERT_EQ(table->childFrames().size(), 1);
    auto *cells = qobject_cast<QTextTable *>(table->childFrames().first());
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cellAt(1, 0).firstCursorPosition().block().text(), u"b"_s);
    EXPECT_GT(blockWithText(document, u"after"_s).position(), table->lastPosition());
}

TEST(MarkdownDocumentBuilder, APanelFirstLeavesAnEmptyBlockOfNoHeightBeforeIt)
{
    QTextDocument document;
    build(document, u"```\nx\n```\n\ntext\n"_s);
    const QTextBlockFormat first = document.begin().blockFormat();
    EXPECT_EQ(document.begin().text(), QString());
    EXPECT_EQ(first.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    EXPECT_EQ(first.lineHeight(), 0);
    ASSERT_EQ(panels(document.rootFrame()).size(), 1);
    EXPECT_EQ(panels(document.rootFrame()).first()->firstCursorPosition().block().text(), u"x"_s);
}

// A long bullet list is laid out in several text lists in a row (Qt slows down with the square of a
// list's length); every item still shows a bullet at the same indent. A numbered list keeps one
// count from its first item to its last.
TEST(MarkdownDocumentBuilder, LongListsKeepTheirMarkers)
{
    QString bullets;
    QString numbers;
    for (int i = 1; i <= 100; ++i) {
        bullets += u"- b%1\n"_s.arg(i);
        numbers += u"%1. n%1\n"_s.arg(i);
    }
    QTextDocument document;
    build(document, bullets + u"\nmiddle\n\n"_s + numbers);

    int bulletItems = 0;
    QStringList numberMarkers;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextList *list = block.textList();
        if (block.text().startsWith(u'b')) {
            ASSERT_NE(list, nullptr) << block.text().toStdString();
            EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
            EXPECT_EQ(list->format().indent(), 1);
            ++bulletItems;
        } else if (block.text().startsWith(u'n')) {
            ASSERT_NE(list, nullptr) << block.text().toStdString();
            numberMarkers.append(list->itemText(block));
        } else {
            EXPECT_EQ(list, nullptr) << block.text().toStdString();
        }
    }
    EXPECT_EQ(bulletItems, 100);
    ASSERT_EQ(numberMarkers.size(), 100);
    EXPECT_EQ(numberMarkers.first(), u"1."_s);
    EXPECT_EQ(numberMarkers.last(), u"100."_s);
}

// How many frames and tables lie around the block, and how many lists and quotes move its text
// to the right of the page's edge.
int framesAround(const QTextBlock &block)
{
    int frames = 0;
    for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame && frame->parentFrame(); frame = frame->parentFrame())
        ++frames;
    return frames;
}

struct DeepCase
{
    const char *name;
    QString markdown;
};

void PrintTo(const DeepCase &deepCase, std::ostream *out)
{
    *out << deepCase.name;
}

class MarkdownDeepNesting : public testing::TestWithParam<DeepCase>
{
};

// However deep the text nests, the document nests a few levels at most, no quote is a table
// (the layout measures a table's cells again at each level, twice the time per level), and the
// deepest text stands on one line within a narrow page.
TEST_P(MarkdownDeepNesting, IndentsAFewLevelsAndKeepsTheDeepestTextInsideANarrowPage)
{
    constexpr qreal narrowPage = 320;
    QTextDocument document;
    build(document, GetParam().markdown);
    document.setTextWidth(narrowPage);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    ASSERT_GT(layout->documentSize().height(), 0);

    const QTextBlock deepest = blockWithText(document, u"deepest"_s);
    ASSERT_TRUE(deepest.isValid());
    EXPECT_LE(framesAround(deepest), 6);
    for (QTextFrame *frame = QTextCursor(deepest).currentFrame(); frame; frame = frame->parentFrame())
        EXPECT_EQ(qobject_cast<QTextTable *>(frame), nullptr);
    EXPECT_LE(deepest.blockFormat().indent(), 7);

    const QRectF place = layout->blockBoundingRect(deepest);
    ASSERT_EQ(deepest.layout()->lineCount(), 1);
    const QTextLine line = deepest.layout()->lineAt(0);
    EXPECT_GE(place.left() + line.x(), 0);
    EXPECT_LE(place.left() + line.x() + line.naturalTextWidth(), narrowPage);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MarkdownDeepNesting,
    testing::Values(DeepCase{"quotes", u"> "_s.repeated(10'000) + u"deepest\n"_s},
                    DeepCase{"quotesWithoutSpaces", QString(10'000, u'>') + u" deepest\n"_s},
                    DeepCase{"bullets", u"- "_s.repeated(10'000) + u"deepest\n"_s},
                    DeepCase{"numbers", u"1. "_s.repeated(5'000) + u"deepest\n"_s},
                    DeepCase{"quotesAndLists", u"> - "_s.repeated(3'000) + u"deepest\n"_s},
                    DeepCase{"listsAndQuotes", u"- > "_s.repeated(3'000) + u"deepest\n"_s}),
    [](const testing::TestParamInfo<DeepCase> &info) { return std::string(info.param.name); });

// An item's text stands one indent step (8 points of padding, the marker's 20 and 6 after it) to
// the right of its list's parent, in a list or in a quote; so do the item's later paragraphs.
TEST(MarkdownDocumentBuilder, EachListLevelIndentsItsTextOneStep)
{
    QTextDocument document;
    build(document, u"- a\n  - b\n\n    more b\n\n> - q\n"_s);
    document.setTextWidth(600);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const auto textLeft = [&](const QString &text) {
        const QTextBlock block = blockWithText(document, text);
        EXPECT_TRUE(block.isValid()) << text.toStdString();
        return layout->blockBoundingRect(block).left() + block.layout()->lineAt(0).x();
    };
    EXPECT_EQ(document.indentWidth(), 34);
    EXPECT_EQ(textLeft(u"a"_s), 34);
    EXPECT_EQ(textLeft(u"b"_s), 68);
    EXPECT_EQ(textLeft(u"more b"_s), 68);
    EXPECT_EQ(textLeft(u"q"_s), MarkdownFormats::quoteBarWidth + MarkdownFormats::quotePadding + 34);
}

QStringList &messages()
{
    static QStringList list;
    return list;
}

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        messages().append(message);
}

// Qt warns about a cursor moved where the document has no position; nothing is wrong with the
// result, but every text shown would write one to the log.
TEST(MarkdownDocumentBuilder, BuildsWithoutWarnings)
{
    const QStringList texts{QString(), u"one paragraph"_s, u"```\nc\n```\n"_s, u"# h\n\n| a |\n|---|\n\n> q\n"_s,
                            alternating(3)};
    for (const QString &markdown : texts) {
        messages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        QTextDocument document;
        build(document, markdown);
        build(document, markdown);
        qInstallMessageHandler(previous);
        EXPECT_EQ(messages(), QStringList()) << markdown.toStdString();
    }
}

} // namespace

TEST(MarkdownDocumentBuilder, TaskItemsShowACheckBoxTickedOrNot)
{
    QTextDocument document;
    build(document, u"- [x] done\n- [ ] to do\n- plain\n\n1. [x] numbered\n"_s);
    const struct
    {
        QString text;
        QTextBlockFormat::MarkerType marker;
    } rows[] = {{u"done"_s, QTextBlockFormat::MarkerType::Checked},
                {u"to do"_s, QTextBlockFormat::MarkerType::Unchecked},
                {u"plain"_s, QTextBlockFormat::MarkerType::NoMarker},
                {u"numbered"_s, QTextBlockFormat::MarkerType::Checked}};
    for (const auto &row : rows) {
        const QTextBlock block = blockWithText(document, row.text);
        ASSERT_TRUE(block.isValid()) << row.text.toStdString();
        EXPECT_NE(block.textList(), nullptr) << row.text.toStdString();
        EXPECT_EQ(block.blockFormat().marker(), row.marker) << row.text.toStdString();
    }
}

TEST(MarkdownDocumentBuilder, CodeAndTablesTakeTheBodySize)
{
    QTextDocument document;
    build(document, u"Text\n\n```\ncode line\n```\n\n| Head |\n|---|\n| cell |\n"_s);
    const qreal body = document.defaultFont().pointSizeF();
    ASSERT_GT(body, 0);
    for (const QString &text : {u"code line"_s, u"Head"_s, u"cell"_s}) {
        QTextCursor found = document.find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        EXPECT_EQ(found.charFormat().font().pointSizeF(), body) << text.toStdString();
        EXPECT_EQ(found.charFormat().font().family(), textStyleFont(TextStyle::body, true).family()) << text.toStdString();
    }
}
