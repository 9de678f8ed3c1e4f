#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

// A present/absent marker ahead of the text, so an absent value never hashes like an empty one.
inline size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}
