#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// How the code diff pane shows a file: its hunks unified or side by side, or the whole file.
enum class CodeDiffMode { diff, split, file };

// "Diff", "Split", "File".
QString rawValue(CodeDiffMode mode);
// Only the exact texts count ("diff" is none).
std::optional<CodeDiffMode> codeDiffModeFromRawValue(QStringView text);
// In the order the mode picker offers them.
const QList<CodeDiffMode> &allCodeDiffModes();

inline size_t qHash(CodeDiffMode mode, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(mode), seed); }
