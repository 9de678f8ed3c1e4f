#pragma once

#include <QtCore/QString>

class KeybindingStore;

// The key the welcome screen shows beside "open": the binding of Open Repository…, the one
// command of the screen that has a shortcut. Empty when it is unbound; without a store, the
// default binding.
QString welcomeOpenKeyHint(const KeybindingStore *bindings);
