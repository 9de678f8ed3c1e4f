/*
 * Builds the git layer's errors and turns them into text. The factories set the kind and store any
 * payload in the shared command, standard error, exit code and detail fields, so what the detail
 * means depends on the kind. Both public descriptions run through one switch and differ only in
 * whether git's output passes through terminalText.
 */
#include "Models/GitServiceError.h"

#include "Support/TerminalText.h"

using namespace Qt::StringLiterals;

namespace {

// hunkNotFound() stores this text and isHunkNotFound() compares against it, so both must keep
// using the one constant.
const QString hunkNotFoundDetail = u"target hunk not found \u2014 file may have changed since you viewed the diff"_s;

} // namespace

GitServiceError::GitServiceError(Kind kind) : m_kind(kind) {}

GitServiceError GitServiceError::invalidGitPath(const QString &path)
{
    GitServiceError error(Kind::invalidGitPath);
    error.m_detail = path;
    return error;
}

GitServiceError GitServiceError::commandFailed(const QString &command, const QString &standardError,
                                               std::optional<int> exitCode, const QString &explanation)
{
    GitServiceError error(Kind::commandFailed);
    error.m_command = command;
    error.m_standardError = standardError;
    error.m_exitCode = exitCode;
    // When not empty, this takes the place of standard error in the description; standardError()
    // still returns what git wrote.
    error.m_detail = explanation;
    return error;
}

GitServiceError GitServiceError::parseFailed(const QString &command, const QString &detail)
{
    GitServiceError error(Kind::parseFailed);
    error.m_command = command;
    error.m_detail = detail;
    return error;
}

GitServiceError GitServiceError::hunkNotFound()
{
    return parseFailed(u"apply"_s, hunkNotFoundDetail);
}

bool GitServiceError::isHunkNotFound() const
{
    // This case has no kind of its own: a parseFailed error raised elsewhere with the command
    // "apply" and exactly this detail matches too.
    return m_kind == Kind::parseFailed && m_command == u"apply"_s && m_detail == hunkNotFoundDetail;
}

GitServiceError GitServiceError::invalidInput(const QString &text)
{
    GitServiceError error(Kind::invalidInput);
    error.m_detail = text;
    return error;
}

GitServiceError GitServiceError::unknownRemote(const QString &name)
{
    GitServiceError error(Kind::unknownRemote);
    error.m_detail = name;
    return error;
}

GitServiceError GitServiceError::gitNotFound() { return GitServiceError(Kind::gitNotFound); }
GitServiceError GitServiceError::detachedHead() { return GitServiceError(Kind::detachedHead); }

GitServiceError GitServiceError::notARepository(const QString &path)
{
    GitServiceError error(Kind::notARepository);
    error.m_detail = path;
    return error;
}

QString GitServiceError::heldLockAdvice(const QString &lockPath)
{
    return lockPath + u" is held by another git process, or was left by one that stopped. If none is running, "
                      u"delete that file and try again."_s;
}

QString GitServiceError::errorDescription() const { return description(true); }
QString GitServiceError::logDescription() const { return description(false); }

QString GitServiceError::description(bool asTerminalShows) const
{
    // Only what git wrote goes through: read as a whole, our text before git's on the same line
    // would count as a write that git's next one covers.
    const auto shown = [asTerminalShows](const QString &output) {
        return asTerminalShows ? terminalText(output) : output;
    };
    switch (m_kind) {
    case Kind::invalidGitPath:
        return u"Invalid git path: "_s + m_detail;
    case Kind::commandFailed:
        // In the log, command "push" with standard error "rejected" and no explanation reads "git
        // push failed: rejected"; with an explanation, that follows the colon instead.
        return u"git "_s + m_command + u" failed: "_s + shown(m_detail.isEmpty() ? m_standardError : m_detail);
    case Kind::parseFailed:
        return u"Failed to parse git "_s + m_command + u": "_s + shown(m_detail);
    case Kind::invalidInput:
        return u"Invalid input: "_s + m_detail;
    case Kind::unknownRemote:
        return u"Cannot push: remote \""_s + m_detail + u"\" does not exist."_s;
    case Kind::gitNotFound:
        return u"Git not found. Install git with your package manager or configure path in Settings."_s;
    case Kind::detachedHead:
        return u"Cannot push: HEAD is detached. Check out a branch first."_s;
    case Kind::notARepository:
        return u"No Git repository in \""_s + m_detail + u"\" or in any folder above it."_s;
    }
    // Reached only if m_kind holds none of the listed values. Without a default label, compilers
    // can warn when a new kind has no case here.
    return {};
}
