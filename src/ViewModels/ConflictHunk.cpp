#include "ViewModels/ConflictHunk.h"

#include <QtCore/QHash>

size_t qHash(const ConflictHunkKind &kind, size_t seed)
{
    if (const auto *clean = kind.clean())
        return qHashMulti(seed, 0, clean->lines);
    const auto &conflict = *kind.conflict();
    // A present/absent marker first, so a missing base never hashes like an empty one.
    seed = qHashMulti(seed, 1, conflict.ours, conflict.theirs, conflict.base.has_value());
    return conflict.base ? qHash(*conflict.base, seed) : seed;
}

size_t qHash(const ConflictHunk &hunk, size_t seed)
{
    return qHashMulti(seed, hunk.id, hunk.kind);
}
