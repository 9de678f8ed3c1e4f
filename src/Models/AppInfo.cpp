/*
 * Picks the program's name from the first text present.
 */
#include "Models/AppInfo.h"

using namespace Qt::StringLiterals;

QString AppInfo::appName() const
{
    if (displayName)
        return *displayName;
    if (bundleName)
        return *bundleName;
    return u"Tovik"_s;
}
