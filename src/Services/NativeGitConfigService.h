#pragma once

#include "Services/GitConfigProtocol.h"
#include "Services/GitExecutorProtocol.h"

#include <QtCore/QStringList>

#include <memory>

// Runs `git config` through the process runner. Not queued behind repository operations and
// without a cache: every call asks git, and calls may overlap. Writes no log lines. Safe to call
// from any thread.
class NativeGitConfigService final : public GitConfigProtocol
{
public:
    explicit NativeGitConfigService(std::shared_ptr<GitExecutorProtocol> executor);

    QFuture<std::optional<QString>> get(const QString &key, GitConfigScope scope,
                                        const std::optional<RepoEntry> &repo) override;
    QFuture<void> set(const QString &key, const QString &value, GitConfigScope scope,
                      const std::optional<RepoEntry> &repo) override;
    QFuture<void> unset(const QString &key, GitConfigScope scope,
                        const std::optional<RepoEntry> &repo) override;

    // The folder git runs in: the repository's path, else "/".
    static QString directory(const std::optional<RepoEntry> &repo);
    // Drops line breaks (LF, VT, FF, CR, NEL, LS, PS) at both ends; spaces and tabs stay.
    static QString trimLineBreaks(const QString &text);

private:
    const std::shared_ptr<GitExecutorProtocol> m_executor;
};
