#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <mutex>
#include <optional>

// The remote names of each repository, by path, as "git remote" last gave them. The graph needs
// them to tell remote branches from local ones. Shared between the service and its queued
// steps, which may outlive it. Safe to use from any thread.
class RemoteNameCache
{
public:
    // Absent until the names have been stored.
    std::optional<QSet<QString>> names(const QString &repoPath) const;
    void store(const QString &repoPath, const QSet<QString> &names);
    // After a remote was added or removed, so that the next reader runs "remote" again.
    void forget(const QString &repoPath);

private:
    mutable std::mutex m_mutex;
    QHash<QString, QSet<QString>> m_names;
};
