/*
 * Turns a stored key and its modifier bits into a Qt shortcut in one pass, giving an empty
 * sequence when the key yields no usable character.
 */
#include "Views/Common/ShortcutSequence.h"

#include "Support/TextScanning.h"

namespace ShortcutSequence {

QKeySequence fromBinding(const QString &key, quint64 modifiers)
{
    const QList<QStringView> first = graphemes(key, 1);
    if (first.isEmpty())
        return {};
    const QString character = first.front().toString().toUpper();
    // Upper-casing can lengthen the text: "ß" becomes "SS", two units, and gives no shortcut.
    if (character.size() != 1)
        return {};
    Qt::KeyboardModifiers keyModifiers;
    if (modifiers & shiftBit)
        keyModifiers |= Qt::ShiftModifier;
    if (modifiers & controlBit)
        keyModifiers |= Qt::MetaModifier;
    if (modifiers & optionBit)
        keyModifiers |= Qt::AltModifier;
    if (modifiers & commandBit)
        keyModifiers |= Qt::ControlModifier;
    return QKeySequence(QKeyCombination(keyModifiers, Qt::Key(character.front().unicode())));
}

} // namespace ShortcutSequence
