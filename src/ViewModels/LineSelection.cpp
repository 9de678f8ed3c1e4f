/*
 * Hashes both flag lists, so selections that compare equal hash equal.
 */
#include "ViewModels/LineSelection.h"

#include <QtCore/QHash>

size_t qHash(const LineSelection &selection, size_t seed)
{
    return qHashMulti(seed, selection.oursIncluded, selection.theirsIncluded);
}
