#pragma once

#include "Views/Common/CodeTextLayout.h"

#include <QtCore/QRect>
#include <QtGui/QFont>

class CodeRowsView;

// Fonts and measures the hunk rows are drawn and measured with, taken once per change of the
// theme's fonts instead of on every row.
struct HunkBlockStyle
{
    // Header text (the theme's caption role).
    QFont captionFont;
    qreal captionLineHeight = 14;
    // Line numbers and markers (the theme's monospaced role).
    QFont numberFont;
    qreal numberLineHeight = 16;
    qreal numberAscent = 12;
    // A marker ("+", "-", " ", "\\") in the number font.
    qreal markerAdvance = 8;
    // The width of the number font's digit.
    qreal digitAdvance = 8;
    // The code itself, in the highlighter's font.
    CodeTextLayout code;
    qreal codeAscent = 12;

    // Unified rows. A number column is this wide, or wider when the file's largest number and the
    // gap need more, so that an old and a new number of five digits never run together.
    static constexpr int unifiedPadding = 4;
    static constexpr int unifiedNumberWidth = 40;
    static constexpr int unifiedNumberGap = 8;
    static constexpr int unifiedNumberSpacing = 8;
    static constexpr int unifiedHeaderPaddingX = 12;
    static constexpr int unifiedHeaderPaddingY = 4;
    // Side-by-side rows.
    static constexpr int splitPadding = 4;
    static constexpr int splitNumberWidth = 36;
    static constexpr int splitNumberGap = 4;
    static constexpr int splitNumberSpacing = 6;
    static constexpr int splitHeaderPaddingX = 8;
    static constexpr int splitHeaderPaddingY = 3;
    static constexpr int splitDividerWidth = 1;
    // The hunk buttons.
    static constexpr int buttonSpacing = 6;
    // The hovered hunk's outline.
    static constexpr qreal borderWidth = 1.5;
    static constexpr qreal borderRadius = 4;
    static constexpr qreal borderOpacity = 0.6;
    // Row backgrounds.
    static constexpr qreal changeOpacity = 0.1;
    static constexpr qreal emptyCellOpacity = 0.04;
    static constexpr qreal headerOpacity = 0.08;

    // The view's theme fonts and its highlighter's code font.
    static HunkBlockStyle make(const CodeRowsView &view);

    // A number column `base` wide, widened until `largest` fits with `gap` pixels to its left.
    int numberColumnWidth(int base, int gap, qint64 largest) const;

    // The top of a row's first line of code: one line is centred in its row, a wrapped line fills
    // the row from its top.
    qreal firstLineTop(const QRect &row) const;
    // The baseline of a line number or marker: centred on the row's first line, so the number of a
    // wrapped line stands beside the line's beginning.
    qreal numberBaseline(const QRect &row) const;
};
