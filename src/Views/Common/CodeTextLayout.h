#pragma once

#include "Views/Common/LineTokenCache.h"

#include <QtCore/QList>
#include <QtCore/QStringView>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <array>
#include <span>

class QPainter;

// Wrapping and drawing one line of code in a column. The text may start further in on its first
// line (after a marker drawn in front of it); later lines start at the column's edge. A line that
// plainly fits is never laid out to be measured: the font is fixed-pitch, so a line of printable
// ASCII fits when its length times the advance does. A line longer than anyone reads on a row (a
// minified bundle is one line of megabytes) is measured and drawn cut, with a mark that it goes on:
// laying out or shaping all of it held the window for seconds on every paint.
class CodeTextLayout
{
public:
    // The most of one line that is measured, highlighted and drawn.
    static constexpr qsizetype maxLineLength = 4'096;
    // Drawn after a cut line.
    static inline const QString cutMark = QStringLiteral("\u2026");

    // The line as a row shows it: whole, or its first maxLineLength characters and the mark.
    // Cutting a shown line again gives the same text.
    static QString shownText(const QString &line);
    static bool isCut(const QString &line) { return line.size() > maxLineLength; }
    // The part of the line a row shows, without the mark: what is highlighted. Shares the line's
    // characters, so it is valid only while the line is.
    static QString shownCode(const QString &line)
    {
        return isCut(line) ? QString::fromRawData(line.constData(), maxLineLength) : line;
    }

    CodeTextLayout() = default;
    explicit CodeTextLayout(const QFont &font);

    const QFont &font() const { return m_font; }
    qreal advance() const { return m_advance; }
    // One wrapped line's height.
    qreal lineHeight() const { return m_lineHeight; }

    // How many lines the shown text takes in `width`, its first line starting `indent` in.
    int lineCount(const QString &text, qreal width, qreal indent = 0) const;
    // The height of that many lines, rounded up to whole pixels.
    int height(const QString &text, qreal width, qreal indent = 0) const;

    // Draws the wrapped shown text with its top-left corner at `origin`; lines below `clipBottom`
    // are neither laid out nor drawn. The cut mark takes the base colour, fainter.
    void draw(QPainter &painter, QPointF origin, qreal width, qreal indent, const QString &text,
              const QList<QTextLayout::FormatRange> &formats, const QColor &base, qreal clipBottom) const;

    // Coloured ranges for a line's tokens, in the colours of the theme's syntax palette.
    static QList<QTextLayout::FormatRange> formats(std::span<const LineTokenCache::Token> tokens,
                                                   const std::array<QColor, 9> &palette);

    // Every character is printable ASCII, one advance wide in a fixed-pitch font.
    static bool isSingleCell(QStringView text);

private:
    void prepare(QTextLayout &layout) const;

    QFont m_font;
    qreal m_advance = 8;
    qreal m_lineHeight = 16;
};
