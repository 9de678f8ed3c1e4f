#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

// One entry of the stash list.
struct StashEntry
{
    // N of stash@{N}; 0 is the newest.
    qint64 index = 0;
    // Full hash of the stash commit.
    QString hash;
    // The whole reflog subject: "WIP on main: 1a2b3c4 Fix the parser", "On main: before the rebase".
    QString message;
    // The branch named in the subject; absent when the subject names none.
    std::optional<QString> branchName;
    // The commit HEAD named when the stash was made; empty when git lists no parent.
    QString baseHash;
    // The author date, in UTC.
    QDateTime date;
    // The stash holds untracked files (its commit has a third parent).
    bool includesUntracked = false;
    bool includesIndex = false;

    qint64 id() const { return index; }

    friend bool operator==(const StashEntry &, const StashEntry &) = default;
};

inline size_t qHash(const StashEntry &stash, size_t seed = 0) noexcept
{
    seed = qHashMulti(seed, stash.index, stash.hash, stash.message, stash.branchName.has_value(),
                      stash.branchName.value_or(QString()));
    return qHashMulti(seed, stash.baseHash, stash.date, stash.includesUntracked, stash.includesIndex);
}
