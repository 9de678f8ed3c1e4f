#pragma once

#include "Models/DiffLineStat.h"

#include <QtCore/QStringView>

namespace GitOutputParser {

// The summary line of "git diff --shortstat" (git runs in the C locale):
// " 3 files changed, 10 insertions(+), 2 deletions(-)"; either count may be missing, and an
// empty diff prints nothing at all (both 0).
DiffLineStat parseShortStat(QStringView output);

} // namespace GitOutputParser
