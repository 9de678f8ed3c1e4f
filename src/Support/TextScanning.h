#pragma once

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QStringView>
#include <QtCore/QtGlobal>

// A hexadecimal number read from the start of a text.
struct HexScan
{
    quint64 value = 0;
    // False when no digit could be read; value is then 0.
    bool found = false;
};

// Skips leading white space, accepts a "0x" or "0X" prefix and reads hexadecimal digits of either
// case up to the first other character. A number too large for 64 bits saturates, as strtoull does.
HexScan scanHex64(QStringView text);

// Tab and the space separators (U+0020, U+00A0, U+2000...): white space that is no line break.
bool isBlank(QChar c);

// The number of user-perceived characters: "e" followed by a combining accent counts once, and
// so does a CR LF pair.
qsizetype graphemeCount(QStringView text);

// The user-perceived characters of a text, at most `limit` of them (enough to tell a count).
QList<QStringView> graphemes(QStringView text, qsizetype limit);
