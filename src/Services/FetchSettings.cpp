/*
 * Reads the fetch preferences, each with its own fallback.
 */
#include "Services/FetchSettings.h"

#include "Services/Preferences.h"

using namespace Qt::StringLiterals;

namespace FetchSettings {

bool autoPruneEnabled(const Preferences &preferences)
{
    return preferences.boolean(u"autoPrune"_s).value_or(true);
}

qint64 autoFetchIntervalMinutes(const Preferences &preferences)
{
    // A stored 0 is still a value, so it comes back as 0, not 5.
    return preferences.integer(u"autoFetchInterval"_s).value_or(5);
}

} // namespace FetchSettings
