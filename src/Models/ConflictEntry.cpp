#include "Models/ConflictEntry.h"

namespace {

// A present/absent marker ahead of the text, so an absent value never hashes like an empty one.
size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

} // namespace

size_t qHash(const ConflictEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.id, entry.path, entry.conflictType);
    for (const auto *field : {&entry.baseMode, &entry.oursMode, &entry.theirsMode, &entry.baseHash,
                              &entry.oursHash, &entry.theirsHash})
        seed = hashOptional(*field, seed);
    return seed;
}
