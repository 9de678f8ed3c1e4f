#include "Parsing/SingleHunkPatch.h"

#include <QtCore/QList>

#include <array>
#include <limits>

namespace {

// A decimal integer: an optional sign, then digits only, within 64 bits.
std::optional<qint64> decimalInteger(QByteArrayView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number, so that the lowest 64-bit value fits too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return std::nullopt;
    return -value;
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isFileHeaderLine(const QByteArray &line)
{
    static constexpr std::array<const char *, 8> prefixes{
        "diff --git", "index ", "--- ", "+++ ", "new file", "deleted file", "old mode", "new mode"};
    for (const char *prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::pair<qint64, qint64>> parseHunkRange(QByteArrayView range)
{
    if (range.isEmpty())
        return std::nullopt;
    const QByteArrayView rest = range.sliced(1); // the "-" or "+"
    const qsizetype comma = rest.indexOf(',');
    const std::optional<qint64> start = decimalInteger(comma < 0 ? rest : rest.first(comma));
    if (!start)
        return std::nullopt;
    qint64 count = 1;
    if (comma >= 0) {
        QByteArrayView second = rest.sliced(comma + 1);
        const qsizetype nextComma = second.indexOf(',');
        if (nextComma >= 0)
            second = second.first(nextComma);
        count = decimalInteger(second).value_or(1);
    }
    return std::pair{*start, count};
}

bool hunkHeaderMatches(QByteArrayView line, const DiffHunk &hunk)
{
    // "@@ -12,5 +12,7 @@ run()": the ranges stand between the first and the second "@@".
    const qsizetype first = line.indexOf("@@");
    if (first < 0)
        return false;
    QByteArrayView ranges = line.sliced(first + 2);
    const qsizetype second = ranges.indexOf("@@");
    if (second >= 0)
        ranges = ranges.first(second);
    ranges = trimmedBlanks(ranges);

    // Split at single spaces; a doubled space leaves an empty piece, which is no range.
    const qsizetype space = ranges.indexOf(' ');
    if (space < 0)
        return false;
    const QByteArrayView oldPiece = ranges.first(space);
    QByteArrayView newPiece = ranges.sliced(space + 1);
    const qsizetype nextSpace = newPiece.indexOf(' ');
    if (nextSpace >= 0)
        newPiece = newPiece.first(nextSpace);
    if (!oldPiece.startsWith('-') || !newPiece.startsWith('+'))
        return false;

    const auto oldRange = parseHunkRange(oldPiece);
    const auto newRange = parseHunkRange(newPiece);
    if (!oldRange || !newRange)
        return false;
    return oldRange->first == hunk.oldStart && oldRange->second == hunk.oldCount
        && newRange->first == hunk.newStart && newRange->second == hunk.newCount;
}

QByteArray singleHunkPatch(const QByteArray &diff, const DiffHunk &hunk)
{
    // Only the line feed separates lines: a carriage return stays with its line, and the final
    // line feed leaves an empty last line, which belongs to the last hunk.
    const QList<QByteArray> lines = diff.split('\n');
    QList<QByteArray> headerLines;
    QList<QByteArray> patchLines;
    bool inTarget = false;
    bool metHunkHeader = false;
    for (const QByteArray &line : lines) {
        if (!metHunkHeader && isFileHeaderLine(line)) {
            headerLines.append(line);
        } else if (line.startsWith("@@")) {
            inTarget = hunkHeaderMatches(line, hunk);
            if (inTarget) {
                patchLines = headerLines;
                patchLines.append(line);
            }
            metHunkHeader = true;
        } else if (inTarget) {
            patchLines.append(line);
        }
    }
    if (patchLines.isEmpty())
        return {};
    QByteArray patch = patchLines.join('\n');
    patch.append('\n');
    return patch;
}
