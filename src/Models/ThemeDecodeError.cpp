/*
 * Builds the errors for unreadable theme files and words them for display. The named factories are
 * the way in, as the constructor is private; each fills only the parts its kind uses, and
 * errorDescription picks the sentence by kind.
 */
#include "Models/ThemeDecodeError.h"

using namespace Qt::StringLiterals;

ThemeDecodeError::ThemeDecodeError(Kind kind, QString path, QString detail)
    : m_kind(kind), m_path(std::move(path)), m_detail(std::move(detail))
{
}

ThemeDecodeError ThemeDecodeError::notJSON(const QString &reason) { return {Kind::notJSON, {}, reason}; }
ThemeDecodeError ThemeDecodeError::missingKey(const QString &path) { return {Kind::missingKey, path, {}}; }
ThemeDecodeError ThemeDecodeError::nullValue(const QString &path) { return {Kind::nullValue, path, {}}; }
ThemeDecodeError ThemeDecodeError::typeMismatch(const QString &path, const QString &expected)
{
    return {Kind::typeMismatch, path, expected};
}

QString ThemeDecodeError::errorDescription() const
{
    // An empty path means the document itself, which would otherwise leave a gap in the message.
    const QString where = m_path.isEmpty() ? u"the top level"_s : m_path;
    switch (m_kind) {
    case Kind::notJSON:
        return u"Invalid theme file: not JSON ("_s + m_detail + u")"_s;
    case Kind::missingKey:
        return u"Invalid theme file: missing key "_s + m_path;
    case Kind::nullValue:
        return u"Invalid theme file: null value at "_s + where;
    case Kind::typeMismatch:
        // With path "colors" and detail "an object" this ends in "wrong type at colors (expected
        // an object)".
        return u"Invalid theme file: wrong type at "_s + where + u" (expected "_s + m_detail + u")"_s;
    }
    return {};
}
