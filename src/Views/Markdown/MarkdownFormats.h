#pragma once

#include "Views/Markdown/MarkdownRenderModel.h"

#include <QtCore/QHash>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtGui/QTextFormat>

// How each piece of a rendered Markdown text looks in a rich-text document: the character
// formats of text, headings, code and table cells, the block, cell and panel formats, in the
// palette's text strengths or in fixed colours (the white panels, the code's orange). Formats are
// made once and shared: the document looks a format up by its hash, which a shared format
// computes only once. One document at a time.
class MarkdownFormats
{
public:
    // Set on every block that holds content, so the next block never takes its place.
    static constexpr int usedBlockProperty = QTextFormat::UserProperty + 1;
    // On a quote's frame: the brush of the bar the view paints at its left, and the bar's left
    // edge from the page's.
    static constexpr int quoteBarProperty = QTextFormat::UserProperty + 2;
    static constexpr int quoteBarLeftProperty = QTextFormat::UserProperty + 3;
    // The bar's width and the gap between it and the quote's text.
    static constexpr qreal quoteBarWidth = 3;
    static constexpr qreal quotePadding = 12;

    explicit MarkdownFormats(const QPalette &palette);

    const QPalette &palette() const { return m_palette; }
    const QFont &bodyFont() const { return m_body; }

    // Each by `quoted`: inside a quote the text is in the secondary colour.
    const QTextCharFormat &text(bool quoted) const { return m_text[quoted]; }
    // Levels 1 to 6.
    const QTextCharFormat &heading(bool quoted, int level) const { return m_heading[quoted][level]; }
    const QTextCharFormat &code(bool quoted) const { return m_code[quoted]; }
    const QTextCharFormat &cellBody(bool quoted) const { return m_cellBody[quoted]; }
    const QTextCharFormat &cellHeader(bool quoted) const { return m_cellHeader[quoted]; }
    // `heading` is the level of the heading the run is part of, 0 for any other block.
    QTextCharFormat run(const MarkdownRun &run, bool quoted, int heading) const;
    // The run's format as a link to its target.
    QTextCharFormat link(const MarkdownRun &run, bool quoted, int heading) const;

    // An empty block that takes no height.
    const QTextBlockFormat &spacer() const { return m_spacer; }
    // Whether the block is such a one. The layout still reports it a line tall, from its top.
    static bool isSpacer(const QTextBlockFormat &format);
    // A block that holds content.
    QTextBlockFormat block(qreal topMargin, int indentSteps) const;
    // A cell of a table of `rows` by `columns`: the gaps between cells, the divider under the
    // header row.
    QTextTableCellFormat cell(int row, int rows, int column, int columns) const;
    // A code block's or a table's panel, white at the given opacity.
    static QTextFrameFormat panel(qreal fillOpacity);
    // The line of a thematic break, as the top border of a cell.
    QTextTableCellFormat ruleLine() const;
    // A quote's frame, its text the bar's width and the padding to the right of `indent`;
    // `barLeft` is where the bar stands on the page.
    QTextFrameFormat quote(qreal indent, qreal barLeft) const;

private:
    QPalette m_palette;
    QFont m_body;
    QTextCharFormat m_text[2];
    QTextCharFormat m_heading[2][7];
    QTextCharFormat m_code[2];
    QTextCharFormat m_cellBody[2];
    QTextCharFormat m_cellHeader[2];
    QTextBlockFormat m_spacer;
    // Built when first used.
    mutable QHash<int, QTextCharFormat> m_runs;
    mutable QHash<quint64, QTextBlockFormat> m_blocks;
    mutable QHash<int, QTextTableCellFormat> m_cells;
};
