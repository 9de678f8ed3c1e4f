/*
 * Turns hexadecimal text into a colour: hashes are stripped from both ends, the rest is scanned as
 * one number, and its character count picks how the bytes are cut out.
 */
#include "Models/HexColor.h"

#include "Support/TextScanning.h"

namespace {

QStringView stripHashes(QStringView text)
{
    while (!text.isEmpty() && text.front() == u'#')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    return text;
}

int byteAt(quint64 value, int shift) { return int((value >> shift) & 0xFF); }

} // namespace

QColor colorFromHex(QStringView text)
{
    const QStringView stripped = stripHashes(text);
    const HexScan scan = scanHex64(stripped);
    if (!scan.found)
        return kHexFallbackGrey;
    switch (graphemeCount(stripped)) {
    case 8:
        // For "11223380" the shifts give red 0x11, green 0x22, blue 0x33 and alpha 0x80.
        return QColor::fromRgb(byteAt(scan.value, 24), byteAt(scan.value, 16), byteAt(scan.value, 8),
                               byteAt(scan.value, 0));
    case 6:
        return QColor::fromRgb(byteAt(scan.value, 16), byteAt(scan.value, 8), byteAt(scan.value, 0));
    default:
        return kHexFallbackGrey;
    }
}
