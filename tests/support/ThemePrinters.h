/*
 * Prints theme values readably when a GoogleTest assertion fails.
 */
#pragma once

#include "Models/ThemeCategory.h"
#include "support/QtPrinters.h"

#include <QtGui/QColor>

#include <ostream>

// Readable colours in GoogleTest's failure messages: "#RRGGBB alpha=A/65535".
inline void PrintTo(const QColor &color, std::ostream *os)
{
    if (!color.isValid()) {
        *os << "invalid colour";
        return;
    }
    // Alpha keeps 16 bits, so differences lost in 8-bit rounding still show.
    const QRgba64 rgba = color.rgba64();
    *os << color.name(QColor::HexRgb).toUpper().toStdString() << " alpha=" << rgba.alpha() << "/65535";
    // QColor equality compares specs too, so colours with matching RGB can differ.
    if (color.spec() != QColor::Rgb)
        *os << " spec=" << int(color.spec());
}

inline void PrintTo(ThemeCategory category, std::ostream *os)
{
    *os << rawValue(category).toStdString();
}
