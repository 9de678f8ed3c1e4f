/*
 * Hashes conflict entries and works out what each side of a conflict holds. The deletion checks
 * build on that answer, so a conflict type is interpreted in one place.
 */
#include "Models/ConflictEntry.h"

#include "Support/OptionalHashing.h"

size_t qHash(const ConflictEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.id, entry.path, entry.conflictType);
    // Each result seeds the next, so the order of the six fields affects the hash.
    for (const auto *field : {&entry.baseMode, &entry.oursMode, &entry.theirsMode, &entry.baseHash,
                              &entry.oursHash, &entry.theirsHash})
        seed = hashOptional(*field, seed);
    return seed;
}

ConflictSideHolding conflictSideHolding(ConflictType type, bool theirs)
{
    // The type names one side and the other follows: addedByUs gives file for ours and neverHad
    // for theirs.
    switch (type) {
    case ConflictType::deletedByUs:
        return theirs ? ConflictSideHolding::file : ConflictSideHolding::deleted;
    case ConflictType::deletedByThem:
        return theirs ? ConflictSideHolding::deleted : ConflictSideHolding::file;
    case ConflictType::addedByUs:
        return theirs ? ConflictSideHolding::neverHad : ConflictSideHolding::file;
    case ConflictType::addedByThem:
        return theirs ? ConflictSideHolding::file : ConflictSideHolding::neverHad;
    case ConflictType::bothDeleted:
        return ConflictSideHolding::deleted;
    case ConflictType::bothAdded:
    case ConflictType::bothModified:
        // Both sides have a file here, so the shared return below serves either value of theirs.
        break;
    }
    return ConflictSideHolding::file;
}

bool ConflictEntry::oursIsDeleted() const
{
    // Both deleted is no choice between keeping and deleting.
    return conflictType != ConflictType::bothDeleted && oursHolding() != ConflictSideHolding::file;
}

bool ConflictEntry::theirsIsDeleted() const
{
    // Anything but file counts, so a side that never had the path is reported as deleted too.
    return conflictType != ConflictType::bothDeleted && theirsHolding() != ConflictSideHolding::file;
}
