#include "Services/FetchSettings.h"

#include "Services/Preferences.h"

using namespace Qt::StringLiterals;

namespace FetchSettings {

bool autoPruneEnabled(const Preferences &preferences)
{
    return preferences.boolean(u"autoPrune"_s).value_or(true);
}

} // namespace FetchSettings
