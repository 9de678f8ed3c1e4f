#pragma once

#include "Models/RebaseAction.h"
#include "Models/ThemeTokens.h"

#include <QtGui/QColor>

// The colour an action's name is shown in: pick fg2, reword mod, edit fg, squash info, fixup and
// exec fg3, drop del.
QColor rebaseActionColor(RebaseAction action, const ThemeTokens &tokens);
