#pragma once

#include <QtCore/QString>

#include <optional>

// How far a reset goes. The raw text is the case's name; the reset command takes it as "--" + raw.
enum class ResetMode { soft, mixed, hard, merge, keep };

QString rawValue(ResetMode mode);
// Only an exact, case-sensitive raw text gives a mode.
std::optional<ResetMode> resetModeFromRawValue(const QString &raw);
// The option of `git reset`: "--soft", "--mixed", ...
QString resetFlag(ResetMode mode);
