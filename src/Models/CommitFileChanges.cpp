/*
 * Holds an optional list behind one shared pointer, where null means absent and an empty list
 * still counts as present.
 */
#include "Models/CommitFileChanges.h"

CommitFileChanges::CommitFileChanges(QList<FileChange> changes)
{
    emplace(std::move(changes));
}

CommitFileChanges::CommitFileChanges(const std::optional<QList<FileChange>> &changes)
{
    if (changes)
        emplace(*changes);
}

const QList<FileChange> &CommitFileChanges::value() const
{
    if (!m_data)
        throw std::bad_optional_access();
    return m_data->changes;
}

QList<FileChange> CommitFileChanges::value_or(QList<FileChange> fallback) const
{
    return m_data ? m_data->changes : std::move(fallback);
}

QList<FileChange> &CommitFileChanges::emplace(QList<FileChange> changes)
{
    // A new block replaces the old one instead of being written into it, so copies sharing the
    // previous list are unaffected.
    auto *data = new Data;
    data->changes = std::move(changes);
    m_data.reset(data);
    return m_data->changes;
}

std::optional<QList<FileChange>> CommitFileChanges::toOptional() const
{
    if (!m_data)
        return std::nullopt;
    return m_data->changes;
}

bool operator==(const CommitFileChanges &a, const CommitFileChanges &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both operands are const, so dereferencing them picks the overload that never detaches the
    // shared list.
    return !a.has_value() || *a == *b;
}
