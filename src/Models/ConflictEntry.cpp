#include "Models/ConflictEntry.h"

#include "Support/OptionalHashing.h"

size_t qHash(const ConflictEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.id, entry.path, entry.conflictType);
    for (const auto *field : {&entry.baseMode, &entry.oursMode, &entry.theirsMode, &entry.baseHash,
                              &entry.oursHash, &entry.theirsHash})
        seed = hashOptional(*field, seed);
    return seed;
}

bool ConflictEntry::oursIsDeleted() const
{
    return conflictType == ConflictType::deletedByUs || conflictType == ConflictType::addedByThem;
}

bool ConflictEntry::theirsIsDeleted() const
{
    return conflictType == ConflictType::deletedByThem || conflictType == ConflictType::addedByUs;
}
