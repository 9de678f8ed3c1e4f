#pragma once

#include "Models/GitConfigScope.h"
#include "Models/RepoEntry.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

// Reads, writes and removes one git configuration key at a time. Keys and values pass to git
// unchanged. Without a repository the command does not depend on any repository's settings.
class GitConfigProtocol
{
public:
    virtual ~GitConfigProtocol() = default;

    // The key's value without surrounding line breaks; absent when the key is not set or empty.
    virtual QFuture<std::optional<QString>> get(const QString &key, GitConfigScope scope,
                                                const std::optional<RepoEntry> &repo) = 0;
    virtual QFuture<void> set(const QString &key, const QString &value, GitConfigScope scope,
                              const std::optional<RepoEntry> &repo) = 0;
    // Fails (GitServiceError commandFailed) when the key is not set.
    virtual QFuture<void> unset(const QString &key, GitConfigScope scope,
                                const std::optional<RepoEntry> &repo) = 0;
};
