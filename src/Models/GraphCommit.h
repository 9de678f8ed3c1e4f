#pragma once

#include "Models/CommitAuthors.h"
#include "Models/CommitFileChanges.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

enum class GraphRefType { localBranch, remoteBranch, tag };

// The case name ("localBranch", "remoteBranch", "tag"), as ref identities spell it.
QString graphRefTypeName(GraphRefType type);

inline size_t qHash(GraphRefType type, size_t seed = 0) noexcept
{
    return qHash(static_cast<int>(type), seed);
}

// A ref shown on a graph commit.
struct GraphRef
{
    // As git decorates it: "main", "origin/main", or a tag's name without "tag: ".
    QString name;
    GraphRefType type = GraphRefType::localBranch;
    // Only the branch HEAD points at.
    bool isCurrent = false;

    // "localBranch:main", "remoteBranch:origin/main".
    QString id() const { return graphRefTypeName(type) + QLatin1Char(':') + name; }

    friend bool operator==(const GraphRef &, const GraphRef &) = default;
};

inline size_t qHash(const GraphRef &ref, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ref.name, ref.type, ref.isCurrent);
}

// One commit of the history graph.
struct GraphCommit
{
    QString hash;
    QString abbreviatedHash;
    // First parent first; empty for a root commit.
    QStringList parentHashes;
    QString subject;
    QString body;
    CommitAuthors authors;
    // The author date in UTC.
    QDateTime date;
    // In git's decoration order.
    QList<GraphRef> refs;
    bool isHead = false;
    // Absent until the commit's changed paths are loaded.
    CommitFileChanges fileChanges;

    const QString &id() const { return hash; }

    // A commit re-read with other refs or another subject still equals its earlier copy.
    friend bool operator==(const GraphCommit &a, const GraphCommit &b) { return a.hash == b.hash; }
};

inline size_t qHash(const GraphCommit &commit, size_t seed = 0) noexcept
{
    return qHash(commit.hash, seed);
}
