#pragma once

#include "Models/KeyBinding.h"
#include "Models/KeyBindingID.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <map>
#include <optional>

class Preferences;

// The one store of the rebindable shortcuts: exactly one binding per command, kept in the
// preferences as a JSON object under "com.tovik.keybindings". A missing or unreadable value means
// the defaults. Lives on the GUI thread; the application makes one and hands it to the menus and
// the keyboard settings.
class KeybindingStore : public QObject
{
    Q_OBJECT

public:
    static const QString preferencesKey;

    explicit KeybindingStore(Preferences &preferences, QObject *parent = nullptr);

    KeyBinding binding(KeyBindingID id) const;
    // The binding as a menu shortcut (empty when its key cannot be one).
    QKeySequence shortcut(KeyBindingID id) const;

    // The translated title of the command that already answers to the binding as a shortcut:
    // another rebindable command, or a fixed one (Settings, Quit). Two actions with one shortcut
    // would make Qt run neither.
    std::optional<QString> conflictingCommand(KeyBindingID id, const KeyBinding &binding) const;

    // None of them checks the binding: an empty key, or one another command has, is kept as given;
    // callers ask conflictingCommand first.
    void rebind(KeyBindingID id, const KeyBinding &binding);
    void reset(KeyBindingID id);
    void resetAll();

    // Writes all eight bindings.
    void persist();

Q_SIGNALS:
    void bindingsChanged();

private:
    Preferences &m_preferences;
    std::map<KeyBindingID, KeyBinding> m_bindings;
};
