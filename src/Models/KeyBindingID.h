#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The commands whose keyboard shortcut the user can change, in the order the keyboard settings
// list them.
enum class KeyBindingID { searchHistory, fetch, pull, push, newBranch, newTag, stashChanges, openRepository };

const QList<KeyBindingID> &allKeyBindingIDs();
// "searchHistory", "fetch", ...: the name in stored bindings and in object names.
QString rawValue(KeyBindingID id);
// Only an exact, case-sensitive raw value gives an id.
std::optional<KeyBindingID> keyBindingIDFromRawValue(const QString &text);
