#include "Models/GitServiceError.h"

using namespace Qt::StringLiterals;

GitServiceError::GitServiceError(Kind kind, QString first, QString second)
    : m_kind(kind), m_first(std::move(first)), m_second(std::move(second))
{
}

GitServiceError GitServiceError::invalidGitPath(const QString &path) { return {Kind::invalidGitPath, path}; }
GitServiceError GitServiceError::commandFailed(const QString &command, const QString &stderrText)
{
    return {Kind::commandFailed, command, stderrText};
}
GitServiceError GitServiceError::parseFailed(const QString &command, const QString &detail)
{
    return {Kind::parseFailed, command, detail};
}
GitServiceError GitServiceError::invalidInput(const QString &text) { return {Kind::invalidInput, text}; }
GitServiceError GitServiceError::unknownRemote(const QString &name) { return {Kind::unknownRemote, name}; }
GitServiceError GitServiceError::gitNotFound() { return {Kind::gitNotFound}; }
GitServiceError GitServiceError::detachedHead() { return {Kind::detachedHead}; }

QString GitServiceError::errorDescription() const
{
    switch (m_kind) {
    case Kind::invalidGitPath:
        return u"Invalid git path: "_s + m_first;
    case Kind::commandFailed:
        return u"git "_s + m_first + u" failed: "_s + m_second;
    case Kind::parseFailed:
        return u"Failed to parse git "_s + m_first + u": "_s + m_second;
    case Kind::invalidInput:
        return u"Invalid input: "_s + m_first;
    case Kind::unknownRemote:
        return u"Cannot push: remote \""_s + m_first + u"\" does not exist."_s;
    case Kind::gitNotFound:
        return u"Git not found. Install git with your package manager or configure path in Settings."_s;
    case Kind::detachedHead:
        return u"Cannot push: HEAD is detached. Check out a branch first."_s;
    }
    return {};
}
