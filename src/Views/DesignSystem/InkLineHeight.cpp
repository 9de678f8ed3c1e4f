#include "Views/DesignSystem/InkLineHeight.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <algorithm>

int inkLineHeight(const QFont &font)
{
    const QFontMetrics metrics(font);
    // A glyph's bounding rectangle is relative to the baseline; its bottom is its lowest row.
    return std::max(metrics.height(), metrics.ascent() + metrics.boundingRect(QLatin1Char('_')).bottom() + 1);
}
