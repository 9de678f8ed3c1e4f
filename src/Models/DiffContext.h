#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

// What a diff compares: the working tree, the index, a commit, a stash entry or two revisions.
struct DiffContext
{
    // The working tree against the index; only `paths` when any are given (a rename needs both
    // of its names there, or git sees a deletion and an addition).
    struct Unstaged
    {
        QStringList paths;
        friend bool operator==(const Unstaged &, const Unstaged &) = default;
    };
    // The index against the current commit; only `paths` when any are given, as above.
    struct Staged
    {
        QStringList paths;
        friend bool operator==(const Staged &, const Staged &) = default;
    };
    // One commit: as git shows it, or against its parent number parentIndex (counted from 0).
    struct Commit
    {
        QString hash;
        std::optional<qint64> parentIndex;
        friend bool operator==(const Commit &, const Commit &) = default;
    };
    // A stash entry against its base.
    struct Stash
    {
        QString hash;
        friend bool operator==(const Stash &, const Stash &) = default;
    };
    // The tree of `to` against the tree of `from`.
    struct CommitRange
    {
        QString from;
        QString to;
        friend bool operator==(const CommitRange &, const CommitRange &) = default;
    };

    using Case = std::variant<Unstaged, Staged, Commit, Stash, CommitRange>;

    static DiffContext unstaged(const QStringList &paths = {}) { return {Unstaged{paths}}; }
    static DiffContext staged(const QStringList &paths = {}) { return {Staged{paths}}; }
    static DiffContext commit(const QString &hash, std::optional<qint64> parentIndex = std::nullopt)
    {
        return {Commit{hash, parentIndex}};
    }
    static DiffContext stash(const QString &hash) { return {Stash{hash}}; }
    static DiffContext commitRange(const QString &from, const QString &to)
    {
        return {CommitRange{from, to}};
    }

    // The form written in log lines: unstaged, staged(paths: ["a"]), commit(hash: "H",
    // parentIndex: nil), ...
    QString description() const;

    friend bool operator==(const DiffContext &, const DiffContext &) = default;

    Case value;
};

// Covers the case and every payload field, an absent parentIndex included.
size_t qHash(const DiffContext &context, size_t seed = 0) noexcept;
