/*
 * Turns what conflictSideHolding says of one side into a localized phrase, or into none.
 * sideWithoutFile leaves the case of a side that never had the file to soleHolder.
 */
#include "ViewModels/ConflictWording.h"

#include "Services/LocalizationManager.h"

using namespace Qt::StringLiterals;

namespace ConflictWording {

std::optional<QString> soleHolder(ConflictType type)
{
    // The flag true asks about their side: a file they never had is ours alone.
    if (conflictSideHolding(type, true) == ConflictSideHolding::neverHad)
        return localized(u"Only our side has this file"_s);
    if (conflictSideHolding(type, false) == ConflictSideHolding::neverHad)
        return localized(u"Only their side has this file"_s);
    return std::nullopt;
}

std::optional<QString> sideWithoutFile(ConflictType type, bool theirs)
{
    switch (conflictSideHolding(type, theirs)) {
    case ConflictSideHolding::file:
        break;
    case ConflictSideHolding::deleted:
        return localized(u"Deleted on this side"_s);
    case ConflictSideHolding::neverHad:
        // The side never had it, so it did not delete it: say who has it.
        return soleHolder(type);
    }
    return std::nullopt;
}

} // namespace ConflictWording
