#pragma once

#include <QtCore/QList>
#include <QtGui/QColor>

// The design tokens every themed widget paints with: surfaces, text, borders, accent, status
// colours and the graph's lane colours. A widget asks the theme engine for the set of its colour
// scheme when it paints.
struct ThemeTokens
{
    QColor window;      // the outermost surface
    QColor panel;       // panes laid on the window; secondary button fill
    QColor raised;      // surfaces above a panel; pressed secondary button
    QColor input;       // text-field fill
    QColor fg;          // primary text and icons
    QColor fg2;         // secondary text
    QColor fg3;         // muted text: hints, subtitles
    QColor stroke;      // hairline borders and separators
    QColor strokeSoft;  // the second, stronger border
    QColor accent;
    QColor accentBright;
    QColor accentText;  // text in the accent hue
    QColor add;
    QColor del;
    QColor mod;
    QColor info;
    QList<QColor> lanes; // graph lanes, in order

    friend bool operator==(const ThemeTokens &, const ThemeTokens &) = default;

    // What a widget paints with when it has no theme engine: Dala's dark set.
    static const ThemeTokens &defaultTokens();
};
