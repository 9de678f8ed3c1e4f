#pragma once

#include "Support/LocalizedError.h"

#include <optional>

// The one error of the git layer. Its description is what the user reads when a git operation
// fails; payloads are kept exactly as raised (never trimmed, never localised).
class GitServiceError : public LocalizedError
{
public:
    enum class Kind {
        invalidGitPath,
        commandFailed,
        parseFailed,
        invalidInput,
        unknownRemote,
        gitNotFound,
        detachedHead,
        notARepository,
    };

    static GitServiceError invalidGitPath(const QString &path);
    // exitCode: git's own exit status, when it ended by itself (not by a signal or a kill).
    // explanation: what the description says in place of git's standard error (a held lock), or
    // of an empty one.
    static GitServiceError commandFailed(const QString &command, const QString &standardError,
                                         std::optional<int> exitCode = std::nullopt,
                                         const QString &explanation = {});
    static GitServiceError parseFailed(const QString &command, const QString &detail);
    // A hunk action found no hunk with the shown hunk's lines in git's diff of the moment: the
    // parseFailed case for "apply" with "target hunk not found — …".
    static GitServiceError hunkNotFound();
    static GitServiceError invalidInput(const QString &text);
    static GitServiceError unknownRemote(const QString &name);
    static GitServiceError gitNotFound();
    static GitServiceError detachedHead();
    // The folder is neither a repository nor inside one.
    static GitServiceError notARepository(const QString &path);

    // What a refusal caused by a lock file that another git process holds, or left behind when
    // it was killed, says: the file and how to clear it, short enough to be read whole.
    static QString heldLockAdvice(const QString &lockPath);

    Kind kind() const { return m_kind; }
    bool isHunkNotFound() const;
    // commandFailed and parseFailed: the git command. Empty for the other kinds.
    const QString &command() const { return m_command; }
    // commandFailed: what git wrote to standard error. Empty for the other kinds.
    const QString &standardError() const { return m_standardError; }
    // commandFailed: the exit status git ended with by itself, when known. Absent otherwise.
    std::optional<int> exitCode() const { return m_exitCode; }
    // parseFailed: what was wrong; invalidGitPath and notARepository: the path; invalidInput: the text;
    // unknownRemote: the name; commandFailed: the explanation shown for the failure, if any. Empty
    // for the other kinds.
    const QString &detail() const { return m_detail; }

    // git's words as a terminal shows them: progress that git redraws in place and its terminal
    // codes do not reach the screen. The log keeps them as git wrote them.
    QString errorDescription() const override;
    QString logDescription() const override;

    void raise() const override { throw *this; }
    GitServiceError *clone() const override { return new GitServiceError(*this); }

private:
    explicit GitServiceError(Kind kind);
    QString description(bool asTerminalShows) const;

    Kind m_kind;
    QString m_command;
    QString m_standardError;
    QString m_detail;
    std::optional<int> m_exitCode;
};
