#pragma once

#include <QtCore/QRect>

class QFont;

// Where the parts of a merge line row go inside the row's rectangle: 6 px of padding left and
// right and 1 px above and below, then a 16 px checkbox column (kept empty without a checkbox,
// so numbers line up), a 32 px number column and the text, 6 px apart. Pure geometry.
struct MergeLineRowLayout
{
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 1;
    static constexpr int spacing = 6;
    static constexpr int checkboxWidth = 16;
    static constexpr int checkboxSymbolSize = 11;
    static constexpr int numberWidth = 32;

    // The whole checkbox column, also where a click counts as a click on the box.
    QRect checkbox;
    QRect number;
    // Never of negative width: a row narrower than its fixed columns has an empty text column.
    QRect text;

    static MergeLineRowLayout of(const QRect &row);
    // One line of the font and the padding above and below it.
    static int rowHeight(const QFont &font);
};
