/*
 * Hashes an entry over every field its equality compares, so equal entries hash alike.
 */
#include "Models/RebaseTodoEntry.h"

#include "Support/OptionalHashing.h"

size_t qHash(const RebaseTodoEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.id, entry.action, entry.hash, entry.subject, entry.message);
    seed = hashOptional(entry.rewordMessage, seed);
    return hashOptional(entry.execCommand, seed);
}
