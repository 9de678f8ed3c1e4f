#include "Models/KeyBinding.h"

#include "Support/TextScanning.h"

#include <QtCore/QJsonValue>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

KeyBinding KeyBinding::defaultFor(KeyBindingID id)
{
    switch (id) {
    case KeyBindingID::searchHistory:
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
    return text + key.toUpper();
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
    if (!(number >= 0) || number != std::floor(number) || number >= 0x1p64)
        return std::nullopt;
    const qint64 exact = modifiers.toInteger(-1);
    return KeyBinding{key.toString(), exact >= 0 ? quint64(exact) : quint64(number)};
}

bool operator==(const KeyBinding &a, const KeyBinding &b)
{
    if (a.modifiers != b.modifiers)
        return false;
    return a.key == b.key
           || a.key.normalized(QString::NormalizationForm_C) == b.key.normalized(QString::NormalizationForm_C);
}

QKeySequence keySequence(const KeyBinding &binding)
{
    const QList<QStringView> first = graphemes(binding.key, 1);
    if (first.isEmpty())
        return {};
    const QString character = first.front().toString().normalized(QString::NormalizationForm_C).toUpper();
    if (character.size() != 1)
        return {};
    Qt::KeyboardModifiers qtModifiers;
    if (binding.modifiers & KeyBinding::command)
        qtModifiers |= Qt::ControlModifier;
    if (binding.modifiers & KeyBinding::control)
        qtModifiers |= Qt::MetaModifier;
    if (binding.modifiers & KeyBinding::option)
        qtModifiers |= Qt::AltModifier;
    if (binding.modifiers & KeyBinding::shift)
        qtModifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(qtModifiers, Qt::Key(character.front().unicode())));
}
