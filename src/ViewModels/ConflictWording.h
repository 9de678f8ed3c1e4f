#pragma once

#include "Models/ConflictEntry.h"

#include <QtCore/QString>

#include <optional>

// How a conflict's sides stand to the file, in the words every view of a conflict shares.
namespace ConflictWording {

// "Only our side has this file" for a file that one side added and the other never had; none
// otherwise.
std::optional<QString> soleHolder(ConflictType type);

// What the merge editor shows in place of the lines of a side that has no version of the file:
// that it deleted the file, or that only the other side has it. None for a side with a version.
std::optional<QString> sideWithoutFile(ConflictType type, bool theirs);

} // namespace ConflictWording
