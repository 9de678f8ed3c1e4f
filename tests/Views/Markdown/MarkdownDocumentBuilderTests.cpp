#include "Views/Markdown/MarkdownDocumentBuilder.h"

#include "Views/Markdown/MarkdownRenderModel.h"

#include <QtGui/QTextBlock>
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

// Frames that are panels (code, tables), not the text tables of quotes and rules.
QList<QTextFrame *> panels(const QTextFrame *parent)
{
    QList<QTextFrame *> found;
    for (QTextFrame *frame : parent->childFrames()) {
        if (!qobject_cast<QTextTable *>(frame))
            found.append(frame);
    }
    return found;
}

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

} // namespace
