#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// How a pull joins the fetched branch. The raw text is the case's name.
enum class PullStrategy { merge, rebase, fastForwardOnly, useConfig };

// Every strategy, in the order the settings list them.
QList<PullStrategy> allPullStrategies();
QString rawValue(PullStrategy strategy);
// Only an exact, case-sensitive raw text gives a strategy ("Rebase" gives none).
std::optional<PullStrategy> pullStrategyFromRawValue(const QString &raw);
// The option `git pull` gets; none for useConfig, where the repository's configuration decides.
std::optional<QString> pullFlag(PullStrategy strategy);
