#pragma once

#include <QtCore/QString>

class Preferences;

namespace BranchNameValidator {

// The preference that holds what a space typed into a branch name becomes.
inline constexpr auto spaceReplacementKey = "branchSpaceReplacement";

// Read on every call, so a change in the settings applies to the next keystroke. Absent or empty
// gives "-"; any other text is used as it stands.
QString spaceReplacement(const Preferences &preferences);
QString spaceReplacement();

} // namespace BranchNameValidator
