#pragma once

#include "Models/RebaseAction.h"

#include <QtCore/QString>

// The name the rebase sheet shows for an action ("Pick", "Reword", ...), in the chosen language;
// looked up anew on every call, so a language switch shows at the next read.
QString displayName(RebaseAction action);
