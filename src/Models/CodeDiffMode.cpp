/*
 * Converts the diff modes to their texts and back by scanning one table, which keeps the two
 * directions in step.
 */
#include "Models/CodeDiffMode.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<CodeDiffMode, QStringView>, 3> modeTexts{{
    {CodeDiffMode::diff, u"Diff"},
    {CodeDiffMode::split, u"Split"},
    {CodeDiffMode::file, u"File"},
}};

} // namespace

QString rawValue(CodeDiffMode mode)
{
    for (const auto &[value, text] : modeTexts) {
        if (value == mode)
            return text.toString();
    }
    return {};
}

std::optional<CodeDiffMode> codeDiffModeFromRawValue(QStringView text)
{
    for (const auto &[value, raw] : modeTexts) {
        if (raw == text)
            return value;
    }
    return std::nullopt;
}

const QList<CodeDiffMode> &allCodeDiffModes()
{
    // Kept apart from modeTexts: a mode added to only one of them would either lack a text or be
    // missing here.
    static const QList<CodeDiffMode> modes{CodeDiffMode::diff, CodeDiffMode::split, CodeDiffMode::file};
    return modes;
}
