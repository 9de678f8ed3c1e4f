#pragma once

#include <QtCore/QtGlobal>

class Preferences;

// The two large-file limits of the settings, read anew on every call so that an applied change
// takes effect at the next inspection.
namespace LargeFileLimits {

// `largeFileSizeMB` clamped to 1...100, times 1,000,000; 10,000,000 when unset or not an integer.
qint64 sizeLimitBytes(const Preferences &preferences);
// `largeFileLineCountK` clamped to 10...30, times 1,000; 15,000 when unset or not an integer.
qint64 lineLimit(const Preferences &preferences);

} // namespace LargeFileLimits
