/*
 * Turns two preference integers into byte and line limits, clamping before multiplying: a stored
 * 500 gives 100,000,000 bytes, and a stored 5 gives 10,000 lines.
 */
#include "Services/LargeFileLimits.h"

#include "Services/Preferences.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LargeFileLimits {

qint64 sizeLimitBytes(const Preferences &preferences)
{
    const auto megabytes = preferences.integer(u"largeFileSizeMB"_s);
    return megabytes ? std::clamp<qint64>(*megabytes, 1, 100) * 1'000'000 : 10'000'000;
}

qint64 lineLimit(const Preferences &preferences)
{
    const auto thousands = preferences.integer(u"largeFileLineCountK"_s);
    return thousands ? std::clamp<qint64>(*thousands, 10, 30) * 1'000 : 15'000;
}

} // namespace LargeFileLimits
