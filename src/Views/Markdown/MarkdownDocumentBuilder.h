#pragma once

#include "Views/Markdown/MarkdownFormats.h"
#include "Views/Markdown/MarkdownRenderModel.h"

#include <QtGui/QPalette>

#include <functional>

class QTextCursor;
class QTextDocument;

// Lays a rendered Markdown text out as one rich-text document: lists as text lists, tables as
// text tables, code blocks in framed panels, quotes in frames whose bar MarkdownTextView paints.
// How each piece looks comes from MarkdownFormats.
class MarkdownDocumentBuilder
{
public:
    explicit MarkdownDocumentBuilder(const QPalette &palette);

    // Replaces the document's content; its default font becomes the body font. The document's
    // undo setting is kept, with nothing to undo.
    void build(QTextDocument &document, const MarkdownRenderModel &model) const;

private:
    struct Context
    {
        // Where the next block goes: the end of the document, a frame or a table cell.
        std::function<QTextCursor()> end;
        // Between this context's blocks.
        qreal spacing = 10;
        // Left margin of frames (list nesting), in pixels.
        qreal indent = 0;
        // Where the context's frame or cell starts on the page, in pixels.
        qreal frameLeft = 0;
        // Block indent in the document's indent steps (list nesting).
        int indentSteps = 0;
        // Lists and quotes around this context that move its text to the right.
        int levels = 0;
        // Inside a quote: text in the secondary colour.
        bool quoted = false;
        // A top-level panel that goes in at the very start of the document, before what is
        // built already (see insertTopLevel).
        bool atDocumentStart = false;
    };

    // Lists and quotes indent their text this many levels at most: deeper ones stay at the last
    // level's indent, so the deepest text of any nesting starts within a narrow view.
    static constexpr int maxIndentLevels = 6;

    void insertTopLevel(QTextDocument &document, const QList<MarkdownBlock> &blocks) const;
    void insertBlocks(const Context &context, const QList<MarkdownBlock> &blocks) const;
    void insertBlock(const Context &context, const MarkdownBlock &block, bool first) const;
    void insertList(const Context &context, const MarkdownBlock &list, bool first) const;
    void insertCode(const Context &context, const MarkdownBlock &block, bool first) const;
    void insertQuote(const Context &context, const MarkdownBlock &block, bool first) const;
    void insertTable(const Context &context, const MarkdownBlock &block, bool first) const;
    // `heading` is the level of the heading the runs make up, 0 for any other block.
    void insertRuns(QTextCursor &cursor, const QList<MarkdownRun> &runs, bool quoted, int heading) const;
    // A cursor in a fresh block at the context's end: the empty block a new frame or cell (or the
    // text after a frame) starts with, or a new one.
    QTextCursor newBlock(const Context &context, qreal topMargin) const;
    // Where a frame or table goes: never inside a block that holds content.
    QTextCursor frameCursor(const Context &context) const;

    MarkdownFormats m_formats;
};
