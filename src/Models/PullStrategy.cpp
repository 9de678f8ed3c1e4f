/*
 * Maps pull strategies to their raw texts and back, and to the option that `git pull` receives.
 * Reading a raw text compares it with rawValue of each listed strategy, so a new strategy needs a
 * place in the list as well as in both switches.
 */
#include "Models/PullStrategy.h"

using namespace Qt::StringLiterals;

QList<PullStrategy> allPullStrategies()
{
    return {PullStrategy::merge, PullStrategy::rebase, PullStrategy::fastForwardOnly, PullStrategy::useConfig};
}

QString rawValue(PullStrategy strategy)
{
    switch (strategy) {
    case PullStrategy::merge:
        return u"merge"_s;
    case PullStrategy::rebase:
        return u"rebase"_s;
    case PullStrategy::fastForwardOnly:
        return u"fastForwardOnly"_s;
    case PullStrategy::useConfig:
        return u"useConfig"_s;
    }
    return {};
}

std::optional<PullStrategy> pullStrategyFromRawValue(const QString &raw)
{
    for (PullStrategy strategy : allPullStrategies()) {
        if (rawValue(strategy) == raw)
            return strategy;
    }
    return std::nullopt;
}

std::optional<QString> pullFlag(PullStrategy strategy)
{
    switch (strategy) {
    case PullStrategy::merge:
        return u"--no-rebase"_s;
    case PullStrategy::rebase:
        return u"--rebase"_s;
    case PullStrategy::fastForwardOnly:
        return u"--ff-only"_s;
    case PullStrategy::useConfig:
        // No option at all, as any of the three above would override the repository's
        // configuration.
        return std::nullopt;
    }
    return std::nullopt;
}
