#pragma once

#include <QtCore/QString>
#include <QtGui/QKeySequence>

// A stored key binding as the menus' shortcut. The modifier bits are those the bindings are stored
// with: shift 2, control 4, option 8, command 16. Command is Ctrl here and option Alt; control,
// which Ctrl already stands for, becomes Meta (the Super key). Other bits are ignored.
namespace ShortcutSequence {

inline constexpr quint64 shiftBit = 2;
inline constexpr quint64 controlBit = 4;
inline constexpr quint64 optionBit = 8;
inline constexpr quint64 commandBit = 16;

// The first user-perceived character of the key, upper-cased, with the modifiers. Empty (no
// shortcut) for an empty key or one that is not a single UTF-16 unit, which no key code names.
QKeySequence fromBinding(const QString &key, quint64 modifiers);

} // namespace ShortcutSequence
