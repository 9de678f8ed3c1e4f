#include "Support/TextScanning.h"

#include <QtCore/QTextBoundaryFinder>

#include <limits>

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

HexScan scanHex64(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    // "0x" counts as a prefix only when a digit follows; "0xZ" reads as the number 0.
    if (at + 2 < text.size() && text.at(at) == u'0'
        && (text.at(at + 1) == u'x' || text.at(at + 1) == u'X')
        && hexDigitValue(text.at(at + 2)) >= 0)
        at += 2;

    HexScan scan;
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    for (; at < text.size(); ++at) {
        const int digit = hexDigitValue(text.at(at));
        if (digit < 0)
            break;
        scan.found = true;
        if (scan.value > (max >> 4))
            scan.value = max;
        else
            scan.value = (scan.value << 4) | quint64(digit);
    }
    return scan;
}

QList<QStringView> graphemes(QStringView text, qsizetype limit)
{
    QList<QStringView> out;
    if (isAscii(text)) {
        // Every ASCII character stands alone except a CR LF pair.
        qsizetype i = 0;
        while (i < text.size() && out.size() < limit) {
            const qsizetype length = text.sliced(i).startsWith(u"\r\n") ? 2 : 1;
            out.append(text.sliced(i, length));
            i += length;
        }
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (out.size() < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next <= start)
            break;
        out.append(text.sliced(start, next - start));
        start = next;
    }
    return out;
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

qsizetype graphemeCount(QStringView text)
{
    // Large outputs are mostly ASCII, where only a CR LF pair joins two characters.
    if (isAscii(text)) {
        qsizetype pairs = 0;
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i] == u'\r' && text[i + 1] == u'\n')
                ++pairs;
        return text.size() - pairs;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}
