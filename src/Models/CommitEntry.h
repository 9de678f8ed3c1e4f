#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One commit of a linear history: what the history, file-history and search lists hold and what
// commit and amend return.
struct CommitEntry
{
    QString hash;
    QString abbreviatedHash;
    QString authorName;
    QString authorEmail;
    // UTC; the offset that git printed is applied and not kept.
    QDateTime authorDate;
    QString subject;
    // As git prints it, so it may end with a line break.
    QString body;
    // git's order; empty for a root commit.
    QStringList parentHashes;
    // The decorations verbatim ("HEAD -> main", "origin/main", "tag: v1").
    QStringList refs;

    const QString &id() const { return hash; }

    // A commit re-read with other decorations is still the same commit.
    friend bool operator==(const CommitEntry &a, const CommitEntry &b) { return a.hash == b.hash; }
};

inline size_t qHash(const CommitEntry &entry, size_t seed = 0) noexcept
{
    return qHash(entry.hash, seed);
}
