/*
 * Holds one set of names per repository path, with a single mutex held throughout each call.
 */
#include "Services/RemoteNameCache.h"

std::optional<QSet<QString>> RemoteNameCache::names(const QString &repoPath) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_names.constFind(repoPath);
    if (it == m_names.cend())
        return std::nullopt;
    // Copied under the lock; a stored empty set is returned, not nullopt.
    return *it;
}

void RemoteNameCache::store(const QString &repoPath, const QSet<QString> &names)
{
    std::lock_guard lock(m_mutex);
    m_names.insert(repoPath, names);
}

void RemoteNameCache::forget(const QString &repoPath)
{
    std::lock_guard lock(m_mutex);
    m_names.remove(repoPath);
}
