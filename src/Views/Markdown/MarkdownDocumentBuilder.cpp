#include "Views/Markdown/MarkdownDocumentBuilder.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include <algorithm>

namespace {

constexpr qreal headingTopLarge = 6;  // levels 1 and 2
constexpr qreal headingTopSmall = 2;  // levels 3 to 6
constexpr qreal innerSpacing = 4;     // items of a list, blocks of an item or a quote
constexpr qreal ruleMargin = 4;
// The list's own indent, the marker's column and the gap after it.
constexpr qreal listIndent = 8 + 20 + 6;

// Items of a bullet list laid out as one text list.
constexpr int bulletsPerList = 32;

constexpr int usedBlockProperty = MarkdownFormats::usedBlockProperty;

// Whether the last block holds text once the block is laid out (a frame or a table leaves an
// empty block after it). False where unsure.
bool endsWithText(const MarkdownBlock &block)
{
    switch (block.kind) {
    case MarkdownBlockKind::heading:
    case MarkdownBlockKind::paragraph:
    case MarkdownBlockKind::listItem:
    case MarkdownBlockKind::source:
        return true;
    case MarkdownBlockKind::list: {
        if (block.children.isEmpty())
            return false;
        // An item's marker block holds its first paragraph; its other blocks follow it.
        const QList<MarkdownBlock> &item = block.children.last().children;
        if (item.isEmpty() || (item.size() == 1 && item.first().kind == MarkdownBlockKind::paragraph))
            return true;
        return endsWithText(item.last());
    }
    case MarkdownBlockKind::codeBlock:
    case MarkdownBlockKind::thematicBreak:
    case MarkdownBlockKind::quote:
    case MarkdownBlockKind::table:
        return false;
    }
    return false;
}

// A code block or a table: a framed panel of its own.
bool isPanel(const MarkdownBlock &block)
{
    return block.kind == MarkdownBlockKind::codeBlock || block.kind == MarkdownBlockKind::table;
}

// Whether laying the block out inserts a frame (code blocks and tables are framed panels).
bool holdsPanel(const MarkdownBlock &block)
{
    return isPanel(block) || std::any_of(block.children.cbegin(), block.children.cend(), holdsPanel);
}

// The frame (a quote, a panel, a rule) that ends right before the cursor's block, if any.
QTextFrame *frameEndingBefore(const QTextCursor &cursor)
{
    const int position = cursor.block().position();
    if (position == 0)
        return nullptr;
    QTextFrame *frame = cursor.document()->frameAt(position - 1);
    if (!frame || frame == cursor.currentFrame() || frame->lastPosition() + 1 != position)
        return nullptr;
    return frame;
}

// The layout drops the top margin of a block that follows a frame, so the frame keeps the space
// below it instead.
void keepSpaceBelow(QTextFrame &frame, qreal space)
{
    if (space <= 0)
        return;
    QTextFrameFormat format = frame.frameFormat();
    format.setBottomMargin(format.bottomMargin() + space);
    frame.setFrameFormat(format);
}

} // namespace

MarkdownDocumentBuilder::MarkdownDocumentBuilder(const QPalette &palette) : m_formats(palette) {}

void MarkdownDocumentBuilder::build(QTextDocument &document, const MarkdownRenderModel &model) const
{
    // Nothing here is ever undone: an undo record per insertion only costs time and memory. The
    // document's own setting comes back afterwards, with nothing to undo.
    const bool undoRedo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    document.setDefaultFont(m_formats.bodyFont());
    document.setIndentWidth(listIndent);
    document.setDocumentMargin(0);
    // One edit for the whole text: outside an edit the document rescans all its frames after
    // every table or frame inserted (quadratic in long texts), and a layout attached to it
    // redoes its work after every insertion.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    insertTopLevel(document, model.blocks);
    edit.endEditBlock();
    document.setUndoRedoEnabled(undoRedo);
}

void MarkdownDocumentBuilder::insertTopLevel(QTextDocument &document, const QList<MarkdownBlock> &blocks) const
{
    // The document files each new frame among the frames before it by walking them from the
    // first, so frames appended one after another make a long text quadratic. Built from the
    // last run of blocks to the first instead, each frame lands before all the frames of later
    // runs and the walk stops there.
    //
    // A run starts after a block that leaves text in the last block, or right after a panel.
    // After text, how the run begins does not depend on that text, so the run is built first,
    // after an empty block that stands in for it, and the earlier runs then put the text in
    // before the run. After a panel the run starts in the empty block the panel leaves: the
    // run is built in the document's first block, and the earlier run's panel goes in at the
    // start of that block. Runs without a frame gain nothing from the order, so a run ends
    // after text only once it holds one.
    struct Run
    {
        qsizetype begin = 0;
        bool afterPanel = false;
    };
    QList<Run> runs{Run{}};
    bool framed = false;
    for (qsizetype i = 0; i + 1 < blocks.size(); ++i) {
        framed = framed || holdsPanel(blocks[i]);
        if (isPanel(blocks[i])) {
            runs.append(Run{i + 1, true});
            framed = false;
        } else if (framed && endsWithText(blocks[i])) {
            runs.append(Run{i + 1, false});
            framed = false;
        }
    }
    QTextDocument *doc = &document;
    // The start of the run built last: every earlier run goes in before it. A document that holds
    // nothing yet has no such place.
    QTextCursor next(&document);
    const auto markNext = [&] {
        if (document.characterCount() > 1)
            next.setPosition(1);
    };
    for (qsizetype run = runs.size() - 1; run >= 0; --run) {
        const bool last = run == runs.size() - 1;
        qsizetype end = last ? blocks.size() : runs[run + 1].begin;
        Context context;
        if (last) {
            context.end = [doc] { return doc->rootFrame()->lastCursorPosition(); };
        } else {
            context.end = [doc, &next] {
                QTextCursor cursor(doc);
                cursor.setPosition(next.position() - 1);
                return cursor;
            };
        }
        const bool endsInPanel = !last && runs[run + 1].afterPanel;
        if (endsInPanel) {
            // The run's panel goes in at the start of the first block, which then follows it as
            // the block the panel leaves. Its formats stay at the front, so they are set again
            // where the block now is (its text format sits in the panel's end mark there).
            --end;
            const QTextBlockFormat followingFormat = document.begin().blockFormat();
            const QTextCharFormat followingText = document.begin().charFormat();
            Context atStart = context;
            atStart.atDocumentStart = true;
            insertBlock(atStart, blocks[end], end == 0);
            // The panel's first block carries the panel's start mark as its text format.
            const QTextCharFormat mark = document.begin().next().charFormat();
            if (auto *panel = qobject_cast<QTextFrame *>(document.objectForFormat(mark))) {
                QTextCursor following(&document);
                following.setPosition(panel->lastPosition() + 1);
                following.setBlockFormat(followingFormat);
                following.setBlockCharFormat(followingText);
                keepSpaceBelow(*panel, followingFormat.topMargin());
            }
        }
        // The first block: the document's own for the first run, as the text starts; a stand-in
        // holding text after text; an empty block after a panel.
        QTextCursor first(&document);
        QTextBlockFormat firstFormat;
        if (run > 0 && !runs[run].afterPanel)
            firstFormat.setProperty(usedBlockProperty, true);
        first.setBlockFormat(firstFormat);
        first.setBlockCharFormat(QTextCharFormat());
        markNext();
        for (qsizetype i = runs[run].begin; i < end; ++i)
            insertBlock(context, blocks[i], i == 0);
        // The block before the panel is complete now: empty, it takes no height, as before any
        // frame.
        if (endsInPanel)
            frameCursor(context);
        markNext();
    }
}

void MarkdownDocumentBuilder::insertBlocks(const Context &context, const QList<MarkdownBlock> &blocks) const
{
    for (qsizetype i = 0; i < blocks.size(); ++i)
        insertBlock(context, blocks[i], i == 0);
}

QTextCursor MarkdownDocumentBuilder::frameCursor(const Context &context) const
{
    QTextCursor cursor = context.end();
    if (context.atDocumentStart) {
        cursor.setPosition(0);
        return cursor;
    }
    // After text the frame follows its block. An empty block (the start of a frame or cell, or
    // what follows a frame) stays in front of the frame: it is made to take no height.
    if (!cursor.blockFormat().boolProperty(usedBlockProperty) && !cursor.block().textList())
        cursor.setBlockFormat(m_formats.spacer());
    return cursor;
}

QTextCursor MarkdownDocumentBuilder::newBlock(const Context &context, qreal topMargin) const
{
    QTextCursor cursor = context.end();
    const QTextBlockFormat format = m_formats.block(topMargin, context.indentSteps);
    const QTextCharFormat &text = m_formats.text(context.quoted);
    if (!cursor.blockFormat().boolProperty(usedBlockProperty) && !cursor.block().textList()) {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(text);
        if (QTextFrame *before = frameEndingBefore(cursor))
            keepSpaceBelow(*before, topMargin);
    } else {
        cursor.insertBlock(format, text);
    }
    return cursor;
}

void MarkdownDocumentBuilder::insertBlock(const Context &context, const MarkdownBlock &block, bool first) const
{
    const qreal top = first ? 0 : context.spacing;
    switch (block.kind) {
    case MarkdownBlockKind::heading: {
        QTextCursor cursor = newBlock(context, top + (block.level <= 2 ? headingTopLarge : headingTopSmall));
        const int level = std::clamp(block.level, 1, 6);
        cursor.setBlockCharFormat(m_formats.heading(context.quoted, level));
        insertRuns(cursor, block.runs, context.quoted, level);
        break;
    }
    case MarkdownBlockKind::paragraph:
    case MarkdownBlockKind::listItem:
    case MarkdownBlockKind::source: {
        QTextCursor cursor = newBlock(context, top);
        insertRuns(cursor, block.runs, context.quoted, 0);
        break;
    }
    case MarkdownBlockKind::codeBlock:
        insertCode(context, block, first);
        break;
    case MarkdownBlockKind::list:
        insertList(context, block, first);
        break;
    case MarkdownBlockKind::thematicBreak: {
        // One empty cell whose top border is the divider (cell borders are drawn only in a
        // bordered, collapsed table).
        QTextTableFormat rule;
        rule.setBorder(1);
        rule.setBorderBrush(Qt::transparent);
        rule.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        rule.setBorderCollapse(true);
        rule.setCellPadding(0);
        rule.setCellSpacing(0);
        rule.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        rule.setTopMargin(top + ruleMargin);
        rule.setBottomMargin(ruleMargin);
        rule.setLeftMargin(context.indent);
        QTextTable *table = frameCursor(context).insertTable(1, 1, rule);
        table->cellAt(0, 0).setFormat(m_formats.ruleLine());
        table->cellAt(0, 0).firstCursorPosition().setBlockFormat(m_formats.spacer());
        break;
    }
    case MarkdownBlockKind::quote:
        insertQuote(context, block, first);
        break;
    case MarkdownBlockKind::table:
        insertTable(context, block, first);
        break;
    }
}

void MarkdownDocumentBuilder::insertList(const Context &context, const MarkdownBlock &list, bool first) const
{
    // Past the deepest indent a list stands where its parent's items do, markers and all; one
    // right inside a quote still needs its first step for its markers.
    const bool indents = context.levels < maxIndentLevels || context.indentSteps == 0;
    QTextListFormat format;
    format.setStyle(list.ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    Context item = context;
    item.spacing = innerSpacing;
    item.indentSteps = context.indentSteps + (indents ? 1 : 0);
    item.indent = context.indent + (indents ? listIndent : 0);
    item.levels = context.levels + (indents ? 1 : 0);
    format.setIndent(item.indentSteps);
    QTextList *textList = nullptr;
    for (qsizetype i = 0; i < list.children.size(); ++i) {
        const MarkdownBlock &entry = list.children[i];
        const qreal top = i == 0 ? (first ? 0 : context.spacing) : innerSpacing;
        // The list's indent places the marker block: the layout adds the block's own indent to
        // it, so that one stays nought.
        Context marker = context;
        marker.indentSteps = 0;
        QTextCursor cursor = newBlock(marker, top);
        // Qt marks every item of a list as changed when one is added, so a long list costs the
        // square of its length. Bullets look the same from any number of lists in a row; numbers
        // count within their list, so a numbered list stays one.
        if (!textList || (!list.ordered && textList->count() == bulletsPerList))
            textList = cursor.createList(format);
        else
            textList->add(cursor.block());
        // A task item's check box stands in place of its bullet.
        if (entry.task != MarkdownTask::none) {
            QTextBlockFormat task = cursor.blockFormat();
            task.setMarker(entry.task == MarkdownTask::done ? QTextBlockFormat::MarkerType::Checked
                                                            : QTextBlockFormat::MarkerType::Unchecked);
            cursor.setBlockFormat(task);
        }
        // The first paragraph stands beside the marker; everything else follows, indented.
        qsizetype next = 0;
        if (!entry.children.isEmpty() && entry.children.first().kind == MarkdownBlockKind::paragraph) {
            insertRuns(cursor, entry.children.first().runs, context.quoted, 0);
            next = 1;
        }
        for (; next < entry.children.size(); ++next)
            insertBlock(item, entry.children[next], false);
    }
}

void MarkdownDocumentBuilder::insertCode(const Context &context, const MarkdownBlock &block, bool first) const
{
    QTextFrameFormat format = MarkdownFormats::panel(0.05);
    format.setTopMargin(first ? 0 : context.spacing);
    format.setLeftMargin(context.indent);
    QTextFrame *frame = frameCursor(context).insertFrame(format);
    QTextCursor cursor = frame->firstCursorPosition();
    const QTextCharFormat &text = m_formats.code(context.quoted);
    cursor.setBlockCharFormat(text);
    // One block: lines break inside it, so the panel's padding stays around the whole code.
    QString code = block.runs.isEmpty() ? QString() : block.runs.first().text;
    code.replace(u'\n', QChar::LineSeparator);
    cursor.insertText(code, text);
}

void MarkdownDocumentBuilder::insertQuote(const Context &context, const MarkdownBlock &block, bool first) const
{
    Context inner;
    inner.spacing = innerSpacing;
    inner.quoted = true;
    const bool capped = context.levels >= maxIndentLevels;
    // Past the deepest indent a quote's blocks join the quote around it, under its bar.
    if (capped && context.quoted) {
        inner = context;
        inner.quoted = true;
        for (qsizetype i = 0; i < block.children.size(); ++i)
            insertBlock(inner, block.children[i], first && i == 0);
        return;
    }
    // Past it with only lists around (a step of indent at least), the quote still needs a bar of
    // its own: its text stays where the items' text is, and the bar stands in their indent.
    const qreal barRoom = MarkdownFormats::quoteBarWidth + MarkdownFormats::quotePadding;
    const qreal indent = capped ? std::max(context.indent - barRoom, qreal(0)) : context.indent;
    // A frame, not a table with a cell for the bar: the layout measures every table cell at
    // full width before it lays it out, so nested tables cost twice as much per level. The view
    // paints the bar in the frame's margin.
    QTextFrameFormat format = m_formats.quote(indent, context.frameLeft + indent);
    format.setTopMargin(first ? 0 : context.spacing);
    QTextFrame *frame = frameCursor(context).insertFrame(format);
    inner.end = [frame] { return frame->lastCursorPosition(); };
    inner.levels = context.levels + 1;
    inner.frameLeft = context.frameLeft + format.leftMargin();
    insertBlocks(inner, block.children);
    // A quote that ends in a frame (a nested quote, a code block) ends in the empty block after
    // it: that one takes no height, or the bar would go on below the text.
    QTextCursor end = frame->lastCursorPosition();
    if (end.block().length() == 1 && !end.blockFormat().boolProperty(usedBlockProperty) && !end.block().textList())
        end.setBlockFormat(m_formats.spacer());
}

void MarkdownDocumentBuilder::insertTable(const Context &context, const MarkdownBlock &block, bool first) const
{
    QTextFrameFormat panel = MarkdownFormats::panel(0.03);
    panel.setTopMargin(first ? 0 : context.spacing);
    panel.setLeftMargin(context.indent);
    QTextFrame *frame = frameCursor(context).insertFrame(panel);
    if (block.columns == 0 || block.rows.isEmpty())
        return;

    QTextTableFormat format;
    // A border of no colour: cell borders (the header's divider) are drawn only in a bordered,
    // collapsed table.
    format.setBorder(1);
    format.setBorderBrush(Qt::transparent);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(0);
    format.setCellSpacing(0);
    format.setAlignment(Qt::AlignLeft);
    QTextTable *table = frame->firstCursorPosition().insertTable(int(block.rows.size()), block.columns, format);

    const QTextCharFormat &body = m_formats.cellBody(context.quoted);
    const QTextCharFormat &header = m_formats.cellHeader(context.quoted);
    const int rows = int(block.rows.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < block.columns; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            cell.setFormat(m_formats.cell(r, rows, c, block.columns));
            cell.firstCursorPosition().insertText(block.rows[r][c], r == 0 ? header : body);
        }
    }
}

void MarkdownDocumentBuilder::insertRuns(QTextCursor &cursor, const QList<MarkdownRun> &runs, bool quoted,
                                         int heading) const
{
    for (const MarkdownRun &run : runs) {
        QString text = run.text;
        // A hard break stays inside the paragraph.
        text.replace(u'\n', QChar::LineSeparator);
        cursor.insertText(text, run.link.isEmpty() ? m_formats.run(run, quoted, heading)
                                                   : m_formats.link(run, quoted, heading));
    }
}
