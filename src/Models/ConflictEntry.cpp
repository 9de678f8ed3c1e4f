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
