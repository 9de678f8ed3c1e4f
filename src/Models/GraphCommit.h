#pragma once

#include "Models/FileChange.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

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

// An author or co-author of a graph commit.
struct CommitAuthor
{
    // Fresh for every value built; copies keep it.
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> email;
    // The address of an avatar image.
    std::optional<QString> avatar;
    QDateTime date;

    // The same person at the same moment, whatever identifier or avatar each copy carries.
    friend bool operator==(const CommitAuthor &a, const CommitAuthor &b)
    {
        return a.name == b.name && a.email == b.email && a.date == b.date;
    }
};

inline size_t qHash(const CommitAuthor &author, size_t seed = 0) noexcept
{
    return qHashMulti(seed, author.name, author.email.has_value(), author.email.value_or(QString()));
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
    QList<CommitAuthor> authors;
    // The author date in UTC.
    QDateTime date;
    // In git's decoration order.
    QList<GraphRef> refs;
    bool isHead = false;
    // Absent until the commit's changed paths are loaded.
    std::optional<QList<FileChange>> fileChanges;

    const QString &id() const { return hash; }

    // A commit re-read with other refs or another subject still equals its earlier copy.
    friend bool operator==(const GraphCommit &a, const GraphCommit &b) { return a.hash == b.hash; }
};

inline size_t qHash(const GraphCommit &commit, size_t seed = 0) noexcept
{
    return qHash(commit.hash, seed);
}
