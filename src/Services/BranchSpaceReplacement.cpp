/*
 * Reads the replacement text afresh from the given preferences, or from the shared ones.
 */
#include "Services/BranchSpaceReplacement.h"

#include "Services/Preferences.h"

using namespace Qt::StringLiterals;

namespace BranchNameValidator {

QString spaceReplacement(const Preferences &preferences)
{
    const std::optional<QString> stored = preferences.string(QString::fromLatin1(spaceReplacementKey));
    // Absence is tested first, because an empty optional must not be dereferenced.
    if (!stored || stored->isEmpty())
        return u"-"_s;
    return *stored;
}

QString spaceReplacement()
{
    return spaceReplacement(Preferences::shared());
}

} // namespace BranchNameValidator
