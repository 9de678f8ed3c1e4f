/*
 * Turns a palette and the app's text styles into the Qt text formats that MarkdownDocumentBuilder
 * applies to blocks, runs, frames and cells. The constructor fills the fixed formats once, for
 * plain and quoted text. Run, block and cell formats are made on first request and kept in hashes
 * whose integer key packs each input that changes the result. A new input must therefore join its
 * key, or two different looks would share one entry. The palette never changes after construction,
 * so the hashes are never cleared.
 */
#include "Views/Markdown/MarkdownFormats.h"

#include "Views/DesignSystem/ForegroundStyle.h"
#include "Views/DesignSystem/TextStyle.h"
#include "Views/DesignSystem/ThemePainting.h"

#include <QtCore/QUrl>

using ThemePainting::withOpacity;

namespace {

constexpr qreal panelPadding = 12;
constexpr qreal tableColumnGap = 16;
constexpr qreal tableRowGap = 6;

const QColor codeOrange(0xFF, 0x95, 0x00);

QFont styled(TextStyle style, bool monospaced, bool bold = false)
{
    QFont font = textStyleFont(style, monospaced);
    if (bold)
        font.setBold(true);
    return font;
}

// Levels 4 to 6 share the headline font; only the first three have a size of their own.
QFont headingFont(int level)
{
    switch (level) {
    case 1:
        return styled(TextStyle::title1, false, true);
    case 2:
        return styled(TextStyle::title2, false, true);
    case 3:
        return styled(TextStyle::title3, false, true);
    default:
        return textStyleFont(TextStyle::headline);
    }
}

} // namespace

MarkdownFormats::MarkdownFormats(const QPalette &palette)
    : m_palette(palette), m_body(textStyleFont(TextStyle::body))
{
    const QBrush secondary = foregroundStyle(m_palette, ForegroundLevel::secondary);
    // Set before the loop, which copies m_text into the other formats. The unquoted entry gets no
    // colour of its own.
    m_text[1].setForeground(secondary);
    for (int quoted = 0; quoted < 2; ++quoted) {
        for (int level = 1; level <= 6; ++level) {
            // Index 0 stays empty: run() takes m_text for heading 0.
            m_heading[quoted][level] = m_text[quoted];
            m_heading[quoted][level].setFont(headingFont(level));
        }
        m_code[quoted] = m_text[quoted];
        // Code and tables read at the size of the text around them.
        m_code[quoted].setFont(textStyleFont(TextStyle::body, true));
        m_code[quoted].setForeground(secondary);
        m_cellBody[quoted] = m_text[quoted];
        m_cellBody[quoted].setFont(textStyleFont(TextStyle::body, true));
        m_cellHeader[quoted] = m_cellBody[quoted];
        m_cellHeader[quoted].setFont(styled(TextStyle::body, true, true));
    }
    // Lacks usedBlockProperty, so the builder's newBlock() can still turn a spacer into a content
    // block.
    m_spacer.setLineHeight(0, QTextBlockFormat::FixedHeight);
}

QTextCharFormat MarkdownFormats::run(const MarkdownRun &run, bool quoted, int heading) const
{
    // Bit 0 is the quote flag, bits 1 to 3 the heading level, bits 4 and 5 the font, then one bit
    // per flag. A quoted run in a level 2 heading starts from 1 | 4 = 5.
    const int key = int(quoted) | heading << 1 | int(run.font) << 4 | int(run.codeColours) << 6
                    | int(run.struckThrough) << 7;
    auto found = m_runs.constFind(key);
    if (found != m_runs.constEnd())
        return *found;
    QTextCharFormat format = heading > 0 ? m_heading[quoted][heading] : m_text[quoted];
    // Only inherit keeps a heading's font; the other cases replace it with one of body size.
    switch (run.font) {
    case MarkdownRunFont::inherit:
        break;
    case MarkdownRunFont::bold: {
        QFont font = m_body;
        font.setBold(true);
        format.setFont(font);
        break;
    }
    case MarkdownRunFont::italic: {
        QFont font = m_body;
        font.setItalic(true);
        format.setFont(font);
        break;
    }
    case MarkdownRunFont::code:
        format.setFont(textStyleFont(TextStyle::body, true));
        break;
    }
    if (run.codeColours) {
        format.setForeground(codeOrange);
        format.setBackground(withOpacity(Qt::white, 0.08));
    }
    // Comes after setFont(), which would overwrite the strike-out with the font's own.
    if (run.struckThrough)
        format.setFontStrikeOut(true);
    return *m_runs.insert(key, format);
}

QTextCharFormat MarkdownFormats::link(const MarkdownRun &run, bool quoted, int heading) const
{
    // The link is built on a copy, so the shared run format never carries a target. The link
    // colour replaces the code's orange, while a code background stays.
    QTextCharFormat format = this->run(run, quoted, heading);
    format.setAnchor(true);
    format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
    format.setForeground(m_palette.color(QPalette::Link));
    format.setFontUnderline(true);
    return format;
}

QTextBlockFormat MarkdownFormats::block(qreal topMargin, int indentSteps) const
{
    // The margin is counted in 1/64 pixel above the low 32 bits: margin 10 at one step gives 640
    // << 32 | 1.
    const quint64 key = quint64(topMargin * 64) << 32 | quint32(indentSteps);
    auto found = m_blocks.constFind(key);
    if (found != m_blocks.constEnd())
        return *found;
    QTextBlockFormat format;
    format.setTopMargin(topMargin);
    format.setIndent(indentSteps);
    format.setProperty(usedBlockProperty, true);
    return *m_blocks.insert(key, format);
}

bool MarkdownFormats::isSpacer(const QTextBlockFormat &format)
{
    // Both checks are needed, as a default format also reports a line height of 0.
    return format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == 0;
}

QTextTableCellFormat MarkdownFormats::cell(int row, int rows, int column, int columns) const
{
    const bool top = row == 0;
    const bool bottom = row == rows - 1;
    const bool left = column == 0;
    const bool right = column == columns - 1;
    // Four edge flags make at most 16 formats for tables of any size. The top left cell of a 3 by
    // 2 table gets 1 | 4 = 5.
    const int key = int(top) | int(bottom) << 1 | int(left) << 2 | int(right) << 3;
    auto found = m_cells.constFind(key);
    if (found != m_cells.constEnd())
        return *found;
    QTextTableCellFormat format;
    // Neighbours each give half the gap, 8 + 8 = 16 between columns and 3 + 3 = 6 between rows;
    // outer edges add nothing to the panel's padding.
    format.setLeftPadding(left ? 0 : tableColumnGap / 2);
    format.setRightPadding(right ? 0 : tableColumnGap / 2);
    format.setTopPadding(top ? 0 : tableRowGap / 2);
    format.setBottomPadding(bottom ? 0 : tableRowGap / 2);
    if (top) {
        // The divider under the header row.
        format.setBottomBorder(1);
        format.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBottomBorderBrush(foregroundStyle(m_palette, ForegroundLevel::quaternary));
    }
    return *m_cells.insert(key, format);
}

QTextFrameFormat MarkdownFormats::panel(qreal fillOpacity)
{
    QTextFrameFormat format;
    format.setPadding(panelPadding);
    format.setBackground(withOpacity(Qt::white, fillOpacity));
    format.setBorder(1);
    format.setBorderBrush(withOpacity(Qt::white, 0.08));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    return format;
}

QTextTableCellFormat MarkdownFormats::ruleLine() const
{
    QTextTableCellFormat line;
    line.setTopBorder(1);
    line.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    line.setTopBorderBrush(foregroundStyle(m_palette, ForegroundLevel::quaternary));
    return line;
}

QTextFrameFormat MarkdownFormats::quote(qreal indent, qreal barLeft) const
{
    QTextFrameFormat format;
    format.setBorder(0);
    format.setPadding(0);
    // With indent 34 the text starts at 34 + 3 + 12 = 49, which leaves the margin free for the
    // bar.
    format.setLeftMargin(indent + quoteBarWidth + quotePadding);
    format.setProperty(quoteBarProperty, QBrush(withOpacity(foregroundStyle(m_palette, ForegroundLevel::secondary), 0.4)));
    format.setProperty(quoteBarLeftProperty, barLeft);
    return format;
}
