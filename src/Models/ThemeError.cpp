/*
 * Builds theme file errors through one factory per kind, then turns kind and detail into a
 * message.
 */
#include "Models/ThemeError.h"

using namespace Qt::StringLiterals;

// The detail is a reason for two kinds and the id for the third, so its meaning depends on the
// kind.
ThemeError::ThemeError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

ThemeError ThemeError::readFailed(const QString &reason) { return {Kind::readFailed, reason}; }
ThemeError ThemeError::invalidID(const QString &id) { return {Kind::invalidID, id}; }
ThemeError ThemeError::writeFailed(const QString &reason) { return {Kind::writeFailed, reason}; }

QString ThemeError::errorDescription() const
{
    switch (m_kind) {
    case Kind::readFailed:
        return u"Could not read the theme file: "_s + m_detail;
    case Kind::invalidID:
        return u"Invalid theme id: "_s + m_detail;
    case Kind::writeFailed:
        return u"Could not save the theme file: "_s + m_detail;
    }
    return {};
}
