#pragma once

#include "Models/FileChange.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

// What one side of a conflict holds of the file.
enum class ConflictSideHolding {
    // A version of its own.
    file,
    // No version, though the common ancestor had one: the side deleted it.
    deleted,
    // No version and no common ancestor: only the other side added the file.
    neverHad,
};

ConflictSideHolding conflictSideHolding(ConflictType type, bool theirs);

// One unmerged path with the mode and blob of each of its three index stages.
struct ConflictEntry
{
    // Not derived from the path: each writer decides it, so two parses of one status differ here.
    QUuid id;
    QString path;
    ConflictType conflictType = ConflictType::bothModified;
    // Modes as git prints them ("000000" for a missing stage).
    std::optional<QString> baseMode;
    std::optional<QString> oursMode;
    std::optional<QString> theirsMode;
    // Blob names; absent when the stage does not exist.
    std::optional<QString> baseHash;
    std::optional<QString> oursHash;
    std::optional<QString> theirsHash;

    ConflictSideHolding oursHolding() const { return conflictSideHolding(conflictType, false); }
    ConflictSideHolding theirsHolding() const { return conflictSideHolding(conflictType, true); }
    // The side has no version of the file while the other has one: it deleted the file or
    // never had it, so taking that side removes the file.
    bool oursIsDeleted() const;
    bool theirsIsDeleted() const;

    bool operator==(const ConflictEntry &) const = default;
};

size_t qHash(const ConflictEntry &entry, size_t seed = 0);
