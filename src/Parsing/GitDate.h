#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QStringView>

#include <optional>

namespace GitOutputParser {

// The strict ISO 8601 reader of the dates git prints with %aI and friends. It accepts the
// internet date-time form only, "2024-05-01T12:34:56+02:00" or "...Z": no fractions, no space
// for "T", no offset without its colon. It holds no state, so every thread shares the one reader.
class GitDate
{
public:
    // The moment in UTC, or nothing when the text is not in that form or names no real time.
    std::optional<QDateTime> read(QStringView text) const;
    // The same reading of git's bytes before they are decoded: a byte of a longer UTF-8
    // character is never one of the form's ASCII characters.
    std::optional<QDateTime> read(QByteArrayView text) const;

    // 0001-01-01T00:00:00Z: where a parser puts a date that does not read.
    static QDateTime distantPast();
};

// The one reader that every parser of git output shares.
const GitDate &dateFormatter();

} // namespace GitOutputParser
