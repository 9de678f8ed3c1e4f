#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QChar>
#include <QtCore/QStringView>

#include <optional>

// The small tokens that several readers of git output share. Each has one reader here, so two
// parsers can never disagree about what a number, a blank or a hunk header is. The byte forms
// read git's output before it is decoded (patches), the text forms after. User-perceived
// characters are counted in Support/TextScanning.h, which the models use too.
namespace TokenReaders {

// A decimal integer: an optional sign, then ASCII digits only, within 64 bits. Nothing else
// counts, white space included.
std::optional<qint64> decimal(QStringView text);
std::optional<qint64> decimal(QByteArrayView text);
// A decimal integer that counts something (commits, an index, a line number): as decimal, but a
// value below zero is no count.
std::optional<qint64> count(QStringView text);

// LF, VT, FF, CR, NEL and the line and paragraph separators.
bool isLineBreak(QChar c);
// Tab and the space separators (U+0020, U+00A0, U+2000...).
bool isBlank(QChar c);

// One range of a hunk header after its sign ("12,3" of "-12,3"). Each number is absent when it
// is not a decimal integer; a count that is left out is 1. A second comma ends the count.
struct HunkRange
{
    std::optional<qint64> start;
    std::optional<qint64> count = 1;
};
HunkRange hunkRange(QStringView text);
HunkRange hunkRange(QByteArrayView text);

// What a line beginning with "@@" says: "@@ -12,5 +12,7 @@ heading". The ranges stand between
// the opening "@@" and the first " @@", blanks around them ignored, one space apart. git reads
// no range after a doubled space (`git apply` rejects "@@ -1,2  +1,3 @@"), so reading stops at
// one; it stops too once a new range follows an old one. Out of git's order, a later range of a
// side replaces an earlier one.
template <class View>
struct HunkHeader
{
    std::optional<HunkRange> oldRange;
    std::optional<HunkRange> newRange;
    // The header begins with git's two ranges, old then new, all four numbers readable: only
    // such a header names a hunk.
    bool wellFormed = false;
    // The text after the closing " @@" without blanks around it; empty when there is none.
    View section;
};
HunkHeader<QStringView> hunkHeader(QStringView line);
HunkHeader<QByteArrayView> hunkHeader(QByteArrayView line);

} // namespace TokenReaders
