#pragma once

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>

// Coloured code, ready for a QTextLayout: the whole text in one font and base colour, with
// foreground colours over the ranges that tokens cover. Ranges are in UTF-16 units of the text
// they were made from, sorted by start and never overlapping.
struct HighlightedText
{
    QFont font;
    QColor base;
    QList<QTextLayout::FormatRange> formats;
};
