/*
 * Converts shortcuts between their stored key and modifier bits, JSON, display text and Qt's
 * QKeySequence. A key is either a character or a name such as "Del" or "F5", and namedKeyCode is
 * the test that decides which; keyName is its inverse over the same table and function key range.
 * Both displayString and keySequence ask namedKeyCode first, so the text shown and the shortcut
 * triggered agree on what counts as a name.
 */
#include "Models/KeyBinding.h"

#include "Support/TextScanning.h"

#include <QtCore/QJsonValue>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct NamedKey
{
    Qt::Key key;
    const char *name;
};

// Keys that give no character but make good shortcuts; the names are Qt's portable ones.
constexpr NamedKey namedKeys[] = {
    {Qt::Key_Left, "Left"}, {Qt::Key_Right, "Right"}, {Qt::Key_Up, "Up"},
    {Qt::Key_Down, "Down"}, {Qt::Key_Delete, "Del"},  {Qt::Key_Backspace, "Backspace"},
};

// Bounds both directions, so that a function key name written by keyName can be read back by
// namedKeyCode.
constexpr int functionKeyCount = 35;

std::optional<Qt::Key> namedKeyCode(const QString &name)
{
    for (const NamedKey &named : namedKeys) {
        if (name == QLatin1StringView(named.name))
            return named.key;
    }
    // A lone "F" is the letter, so a function key needs at least one more character.
    if (name.size() >= 2 && name.front() == u'F') {
        bool ok = false;
        const int number = QStringView(name).sliced(1).toInt(&ok);
        // Writing the number back and comparing rejects spellings that toInt accepts but keyName
        // never gives: "F05" reads as 5, yet "F5" is not "F05".
        if (ok && number >= 1 && number <= functionKeyCount && name == u'F' + QString::number(number))
            return Qt::Key(Qt::Key_F1 + number - 1);
    }
    return std::nullopt;
}

} // namespace

QString KeyBinding::keyName(int qtKey)
{
    for (const NamedKey &named : namedKeys) {
        if (qtKey == named.key)
            return QString::fromLatin1(named.name);
    }
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + functionKeyCount)
        return u'F' + QString::number(qtKey - Qt::Key_F1 + 1);
    return {};
}

const QList<FixedShortcut> &fixedShortcuts()
{
    static const QList<FixedShortcut> shortcuts{
        {KeyBinding{u","_s, KeyBinding::command}, u"Settings"_s},
        {KeyBinding{u"q"_s, KeyBinding::command}, u"Quit"_s},
    };
    return shortcuts;
}

KeyBinding KeyBinding::defaultFor(KeyBindingID id)
{
    switch (id) {
    case KeyBindingID::searchHistory:
        // Shares its letter with fetch; only the shift bit keeps the two apart.
        return {u"f"_s, command};
    case KeyBindingID::fetch:
        return {u"f"_s, shift | command};
    case KeyBindingID::pull:
        return {u"l"_s, shift | command};
    case KeyBindingID::push:
        return {u"p"_s, shift | command};
    case KeyBindingID::newBranch:
        return {u"n"_s, shift | command};
    case KeyBindingID::newTag:
        return {u"t"_s, shift | command};
    case KeyBindingID::stashChanges:
        return {u"s"_s, shift | command};
    case KeyBindingID::openRepository:
        return {u"o"_s, shift | command};
    }
    return {};
}

QString KeyBinding::displayString() const
{
    QString text;
    if (modifiers & control)
        text += u"Meta+"_s;
    if (modifiers & command)
        text += u"Ctrl+"_s;
    if (modifiers & option)
        text += u"Alt+"_s;
    if (modifiers & shift)
        text += u"Shift+"_s;
    // A named key keeps its case, so "Del" stays "Del" while "f" becomes "F".
    return text + (namedKeyCode(key) ? key : key.toUpper());
}

QJsonObject KeyBinding::toJson() const
{
    // A JSON number holds every whole number up to 2^63 exactly as an integer; beyond that only
    // hand-made data could reach, and a double keeps its magnitude.
    const QJsonValue number = modifiers <= quint64(std::numeric_limits<qint64>::max())
                                  ? QJsonValue(qint64(modifiers))
                                  : QJsonValue(double(modifiers));
    return {{u"key"_s, key}, {u"modifiers"_s, number}};
}

std::optional<KeyBinding> KeyBinding::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(u"key"_s);
    const QJsonValue modifiers = object.value(u"modifiers"_s);
    if (!key.isString() || !modifiers.isDouble())
        return std::nullopt;
    const double number = modifiers.toDouble();
    // The negated comparison makes NaN fail too. The upper bound keeps the cast to quint64 below
    // defined, since 2^64 itself no longer fits.
    if (!(number >= 0) || number != std::floor(number) || number >= 0x1p64)
        return std::nullopt;
    // Gives -1 for a number outside qint64, such as 2^63, which is then taken from the double.
    // Smaller ones stay exact, where a double may lose digits above 2^53.
    const qint64 exact = modifiers.toInteger(-1);
    return KeyBinding{key.toString(), exact >= 0 ? quint64(exact) : quint64(number)};
}

bool operator==(const KeyBinding &a, const KeyBinding &b)
{
    if (a.modifiers != b.modifiers)
        return false;
    // Plain equality settles identical texts without normalizing either one.
    return a.key == b.key
           || a.key.normalized(QString::NormalizationForm_C) == b.key.normalized(QString::NormalizationForm_C);
}

QKeySequence keySequence(const KeyBinding &binding)
{
    std::optional<Qt::Key> key = namedKeyCode(binding.key);
    if (!key) {
        const QList<QStringView> first = graphemes(binding.key, 1);
        if (first.isEmpty())
            return {};
        // Composing first lets "e" plus a combining acute pass the one-unit test below as "É"; "ß"
        // fails it, as upper-casing makes it "SS".
        const QString character = first.front().toString().normalized(QString::NormalizationForm_C).toUpper();
        if (character.size() != 1)
            return {};
        // Qt's codes for character keys are the Unicode values of their upper-case forms, hence
        // the upper-casing above.
        key = Qt::Key(character.front().unicode());
    }
    Qt::KeyboardModifiers qtModifiers;
    if (binding.modifiers & KeyBinding::command)
        qtModifiers |= Qt::ControlModifier;
    if (binding.modifiers & KeyBinding::control)
        qtModifiers |= Qt::MetaModifier;
    if (binding.modifiers & KeyBinding::option)
        qtModifiers |= Qt::AltModifier;
    if (binding.modifiers & KeyBinding::shift)
        qtModifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(qtModifiers, *key));
}
