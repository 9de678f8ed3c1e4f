#pragma once

#include <QtCore/QStringView>
#include <QtGui/QColor>

// The colour of a hexadecimal text that is no six- or eight-digit colour.
inline const QColor kHexFallbackGrey = QColor::fromRgb(128, 128, 128);

// "#RRGGBB" or "#RRGGBBAA" (any leading and trailing "#" ignored) as an sRGB colour; anything else
// is kHexFallbackGrey. The length decides, not the digits read: "#12345G" is six characters and
// reads as 0x12345.
QColor colorFromHex(QStringView text);
