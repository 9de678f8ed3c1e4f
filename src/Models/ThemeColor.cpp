#include "Models/ThemeColor.h"

#include "Support/TextScanning.h"

namespace {

QColor convert(QStringView text)
{
    while (!text.isEmpty() && text.front() == u'#')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    const quint64 n = scanHex64(text).value;
    const auto byte = [n](int shift) { return int((n >> shift) & 0xFF); };
    if (graphemeCount(text) == 8)
        return QColor::fromRgb(byte(24), byte(16), byte(8), byte(0));
    // Any other length: the low 24 bits, so "#FFF" is not widened and extra digits are dropped.
    return QColor::fromRgb(byte(16), byte(8), byte(0));
}

} // namespace

ThemeColor::ThemeColor(const QString &text)
    : m_hex(text.startsWith(u'#') ? text : QChar(u'#') + text), m_color(convert(m_hex))
{
}

size_t qHash(const ThemeColor &color, size_t seed) noexcept { return qHash(color.hex(), seed); }
