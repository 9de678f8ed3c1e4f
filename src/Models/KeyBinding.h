#pragma once

#include "Models/KeyBindingID.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

#include <optional>

// One keyboard shortcut: a key and the modifiers held with it. The modifier bits are the stored
// form and stay as they are on every platform; on Linux the command bit is Ctrl and the control
// bit is Meta (the Super key), since Ctrl is taken.
struct KeyBinding
{
    static constexpr quint64 shift = 2;
    static constexpr quint64 control = 4;
    static constexpr quint64 option = 8;
    static constexpr quint64 command = 16;

    // One character (lower-case where the character has a lower case), or the name of a key that
    // gives none, as Qt writes it: "F5", "Left", "Right", "Up", "Down", "Del", "Backspace".
    QString key;
    quint64 modifiers = 0;

    static KeyBinding defaultFor(KeyBindingID id);

    // "Ctrl+Shift+F": the modifiers present, in the order Qt's own shortcut text uses, then the
    // whole key upper-cased ("Ctrl+F5", "Alt+Left" for a named key). Bits other than the four
    // modifiers are ignored.
    QString displayString() const;

    // The name a key without a character is stored by, or empty for any other Qt key.
    static QString keyName(int qtKey);

    // {"key": text, "modifiers": non-negative whole number}; both are required, other members
    // are ignored.
    QJsonObject toJson() const;
    static std::optional<KeyBinding> fromJson(const QJsonValue &value);

    // Keys are compared by canonical equivalence: "é" typed either way is one key.
    friend bool operator==(const KeyBinding &a, const KeyBinding &b);
};

// The shortcut a menu item gets: the first user-perceived character of the key, upper-cased, or
// the named key, with the modifiers mapped to Qt's. A key that is no single UTF-16 unit and no
// name gives no shortcut.
QKeySequence keySequence(const KeyBinding &binding);

// A shortcut of the program that the user cannot change, with the English title of its command.
struct FixedShortcut
{
    KeyBinding binding;
    QString title;
};
// Settings (Ctrl+,) and Quit (Ctrl+Q).
const QList<FixedShortcut> &fixedShortcuts();
