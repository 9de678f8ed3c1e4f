#pragma once

#include "Models/FileChange.h"

#include <QtCore/QList>
#include <QtCore/QSharedData>
#include <QtCore/QSharedDataPointer>

#include <optional>

// The changed paths of a graph commit, absent until they are loaded. It reads like
// std::optional<QList<FileChange>> but takes one pointer: a long history holds one per commit,
// and nearly all of them stay absent. Copies share the list until one of them changes it.
class CommitFileChanges
{
public:
    CommitFileChanges() = default;
    CommitFileChanges(std::nullopt_t) {}
    CommitFileChanges(QList<FileChange> changes);
    CommitFileChanges(const std::optional<QList<FileChange>> &changes);

    CommitFileChanges &operator=(std::nullopt_t)
    {
        reset();
        return *this;
    }

    bool has_value() const { return bool(m_data); }
    explicit operator bool() const { return has_value(); }

    // Only when present.
    const QList<FileChange> &operator*() const { return m_data->changes; }
    const QList<FileChange> *operator->() const { return &m_data->changes; }
    QList<FileChange> &operator*() { return m_data->changes; }
    QList<FileChange> *operator->() { return &m_data->changes; }

    // Throws std::bad_optional_access when absent.
    const QList<FileChange> &value() const;
    QList<FileChange> value_or(QList<FileChange> fallback) const;

    // Present from now on, holding the given list.
    QList<FileChange> &emplace(QList<FileChange> changes = {});
    void reset() { m_data.reset(); }

    std::optional<QList<FileChange>> toOptional() const;

    // Both absent, or both present with equal lists.
    friend bool operator==(const CommitFileChanges &a, const CommitFileChanges &b);
    friend bool operator==(const CommitFileChanges &a, std::nullopt_t) { return !a.has_value(); }

private:
    struct Data : QSharedData
    {
        QList<FileChange> changes;
    };

    QSharedDataPointer<Data> m_data;
};
