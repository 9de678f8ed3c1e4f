#pragma once

#include "Models/KeyBindingID.h"

#include <QtCore/QString>

// The command's name in the keyboard settings, translated; no trailing ellipsis.
QString keyBindingTitle(KeyBindingID id);
