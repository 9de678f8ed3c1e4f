#pragma once

#include "Support/LocalizedError.h"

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
    };

    static GitServiceError invalidGitPath(const QString &path);
    static GitServiceError commandFailed(const QString &command, const QString &stderrText);
    static GitServiceError parseFailed(const QString &command, const QString &detail);
    static GitServiceError invalidInput(const QString &text);
    static GitServiceError unknownRemote(const QString &name);
    static GitServiceError gitNotFound();
    static GitServiceError detachedHead();

    Kind kind() const { return m_kind; }
    // invalidGitPath: the path; commandFailed/parseFailed: the command; invalidInput: the text;
    // unknownRemote: the name.
    const QString &first() const { return m_first; }
    // commandFailed: standard error; parseFailed: the detail.
    const QString &second() const { return m_second; }

    QString errorDescription() const override;

    void raise() const override { throw *this; }
    GitServiceError *clone() const override { return new GitServiceError(*this); }

private:
    GitServiceError(Kind kind, QString first = {}, QString second = {});

    Kind m_kind;
    QString m_first;
    QString m_second;
};
