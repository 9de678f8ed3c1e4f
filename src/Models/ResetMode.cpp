/*
 * Gives each reset mode its text and its command option, and finds a mode by running the same text
 * function over allModes, so each word is written in one place.
 */
#include "Models/ResetMode.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {
// A mode missing here would still have a text but could not be read back from it.
constexpr std::array allModes{ResetMode::soft, ResetMode::mixed, ResetMode::hard, ResetMode::merge,
                              ResetMode::keep};
}

QString rawValue(ResetMode mode)
{
    switch (mode) {
    case ResetMode::soft:
        return u"soft"_s;
    case ResetMode::mixed:
        return u"mixed"_s;
    case ResetMode::hard:
        return u"hard"_s;
    case ResetMode::merge:
        return u"merge"_s;
    case ResetMode::keep:
        return u"keep"_s;
    }
    return {};
}

std::optional<ResetMode> resetModeFromRawValue(const QString &raw)
{
    for (ResetMode mode : allModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString resetFlag(ResetMode mode) { return u"--"_s + rawValue(mode); }
