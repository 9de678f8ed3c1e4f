#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace ConflictHunkKindCase {
// Lines outside every conflict block, in text order; never empty.
struct Clean
{
    QStringList lines;
    friend bool operator==(const Clean &, const Clean &) = default;
};
// The sections of one conflict block. A block without a "|||||||" section has no base, which is
// not the same as an empty one.
struct Conflict
{
    QStringList ours;
    QStringList theirs;
    std::optional<QStringList> base;
    friend bool operator==(const Conflict &, const Conflict &) = default;
};
} // namespace ConflictHunkKindCase

// The lines of one hunk of a conflicted text: a clean run or a conflict block.
struct ConflictHunkKind : std::variant<ConflictHunkKindCase::Clean, ConflictHunkKindCase::Conflict>
{
    using Clean = ConflictHunkKindCase::Clean;
    using Conflict = ConflictHunkKindCase::Conflict;
    using Base = std::variant<Clean, Conflict>;
    using Base::Base;

    const Base &base() const { return *this; }
    const Clean *clean() const { return std::get_if<Clean>(this); }
    const Conflict *conflict() const { return std::get_if<Conflict>(this); }
    friend bool operator==(const ConflictHunkKind &a, const ConflictHunkKind &b) { return a.base() == b.base(); }
};

// One hunk of a conflicted text; ids count clean and conflict hunks together, from 0, in text order.
struct ConflictHunk
{
    qint64 id = 0;
    ConflictHunkKind kind;

    bool isConflict() const { return kind.conflict() != nullptr; }
    friend bool operator==(const ConflictHunk &, const ConflictHunk &) = default;
};

size_t qHash(const ConflictHunkKind &kind, size_t seed = 0);
size_t qHash(const ConflictHunk &hunk, size_t seed = 0);
