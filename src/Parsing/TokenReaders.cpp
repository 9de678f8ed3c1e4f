/*
 * Reads numbers and hunk headers out of git output, once for decoded text and once for raw bytes.
 * The templates work on either view type and look at code units through unit(), so both forms
 * follow the same rules. A header line is cut into range pieces, each piece into start and count,
 * and each number goes through readDecimal. Nothing is copied or stored: a header's section is a
 * view into the caller's line and is valid only as long as that line.
 */
#include "Parsing/TokenReaders.h"

#include "Support/TextScanning.h"

#include <limits>

namespace TokenReaders {

namespace {

// The text forms and the byte forms share one reading; only a code unit is read differently.
char16_t unit(QChar c) { return c.unicode(); }
// The step through uchar keeps bytes from 0x80 up from being sign-extended where char is signed:
// 0xE2 must become 0x00E2, not 0xFFE2.
char16_t unit(char c) { return char16_t(uchar(c)); }

template <class View>
qsizetype indexOfUnit(View text, char16_t wanted, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (unit(text[i]) == wanted)
            return i;
    return -1;
}

template <class View>
qsizetype indexOfClosingMarker(View text)
{
    // Written as i + 2 < size so that a text shorter than three units is never indexed.
    for (qsizetype i = 0; i + 2 < text.size(); ++i)
        if (unit(text[i]) == u' ' && unit(text[i + 1]) == u'@' && unit(text[i + 2]) == u'@')
            return i;
    return -1;
}

template <class View>
View trimmedSpacesAndTabs(View text)
{
    const auto blank = [](char16_t u) { return u == u' ' || u == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(unit(text[begin])))
        ++begin;
    while (end > begin && blank(unit(text[end - 1])))
        --end;
    return text.sliced(begin, end - begin);
}

template <class View>
std::optional<qint64> readDecimal(View text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (unit(text[0]) == u'+' || unit(text[0]) == u'-')) {
        negative = unit(text[0]) == u'-';
        i = 1;
    }
    // An empty text or a lone sign has no digits and is no number.
    if (i == text.size())
        return std::nullopt;
    // The magnitude may reach one past the largest value when negative, so the lowest fits.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = unit(text[i]);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const unsigned digit = c - u'0';
        // Tested before multiplying, so magnitude cannot wrap. With the limit 9223372036854775807
        // and magnitude 922337203685477580, a digit 7 still passes, while 8 lowers the quotient to
        // 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return qint64(magnitude);
    // The lowest value is returned directly because its magnitude does not fit a positive qint64
    // that could then be negated.
    return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

template <class View>
HunkRange readHunkRange(View text)
{
    HunkRange range;
    const qsizetype comma = indexOfUnit(text, u',');
    range.start = readDecimal(comma < 0 ? text : text.first(comma));
    if (comma >= 0) {
        View count = text.sliced(comma + 1);
        if (const qsizetype next = indexOfUnit(count, u','); next >= 0)
            count = count.first(next);
        // This replaces the default of 1 even when nothing readable follows the comma: "12," gives
        // no count, while "12" gives 1 and "12,3,4" gives 3.
        range.count = readDecimal(count);
    }
    return range;
}

template <class View>
HunkHeader<View> readHunkHeader(View line)
{
    HunkHeader<View> header;
    if (line.size() < 2 || unit(line[0]) != u'@' || unit(line[1]) != u'@')
        return header;

    View ranges = line.sliced(2);
    // Without a closing marker the whole remainder is read as ranges and the section stays empty.
    if (const qsizetype close = indexOfClosingMarker(ranges); close >= 0) {
        header.section = trimmedSpacesAndTabs(ranges.sliced(close + 3));
        ranges = ranges.first(close);
    }
    ranges = trimmedSpacesAndTabs(ranges);

    bool firstIsOld = false;
    bool secondIsNew = false;
    qsizetype start = 0;
    for (qsizetype index = 0; start <= ranges.size(); ++index) {
        qsizetype end = indexOfUnit(ranges, u' ', start);
        if (end < 0)
            end = ranges.size();
        const View piece = ranges.sliced(start, end - start);
        start = end + 1;
        if (piece.isEmpty())
            break;
        const char16_t sign = unit(piece[0]);
        if (sign == u'-') {
            header.oldRange = readHunkRange(piece.sliced(1));
            firstIsOld = firstIsOld || index == 0;
        } else if (sign == u'+') {
            header.newRange = readHunkRange(piece.sliced(1));
            secondIsNew = index == 1;
            // Stopping here also protects secondIsNew: in "-1,2 +1,3 +9" the third piece would
            // otherwise set it back to false.
            if (header.oldRange)
                break;
        }
    }
    // The order of the tests matters: firstIsOld and secondIsNew are set only after their range is
    // filled, so the optionals are dereferenced only when they hold a value.
    header.wellFormed = firstIsOld && secondIsNew && header.oldRange->start && header.oldRange->count
        && header.newRange->start && header.newRange->count;
    return header;
}

} // namespace

std::optional<qint64> decimal(QStringView text) { return readDecimal(text); }
std::optional<qint64> decimal(QByteArrayView text) { return readDecimal(text); }

std::optional<qint64> count(QStringView text)
{
    const std::optional<qint64> value = readDecimal(text);
    if (value && *value < 0)
        return std::nullopt;
    return value;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isBlank(QChar c)
{
    // The leading :: selects the global function instead of this one of the same name.
    return ::isBlank(c);
}

HunkRange hunkRange(QStringView text) { return readHunkRange(text); }
HunkRange hunkRange(QByteArrayView text) { return readHunkRange(text); }

HunkHeader<QStringView> hunkHeader(QStringView line) { return readHunkHeader(line); }
HunkHeader<QByteArrayView> hunkHeader(QByteArrayView line) { return readHunkHeader(line); }

} // namespace TokenReaders
