/*
 * Loads the stored shortcuts once at construction, fills the gaps with defaults and from then on
 * answers from memory. Each change takes one path: update the map, log and report it, write the
 * whole map to the preferences, then emit bindingsChanged. Because the signal comes last, a
 * directly connected slot already reads the new binding. Conflict checks compare key sequences
 * rather than the stored bindings.
 */
#include "Services/KeybindingStore.h"

#include "Services/KeyBindingTitle.h"
#include "Services/LocalizationManager.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

const QString KeybindingStore::preferencesKey = u"com.tovik.keybindings"_s;

namespace {

// Every member must be a binding, whatever its name; a single bad one drops the whole value.
std::map<KeyBindingID, KeyBinding> storedBindings(const Preferences &preferences)
{
    const std::optional<QByteArray> bytes = preferences.bytes(KeybindingStore::preferencesKey);
    if (!bytes)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    std::map<KeyBindingID, KeyBinding> bindings;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<KeyBinding> binding = KeyBinding::fromJson(it.value());
        if (!binding)
            return {};
        // A name that is no known command is skipped, but only after its value has parsed, so an
        // unknown name with a malformed value still empties the result.
        if (const std::optional<KeyBindingID> id = keyBindingIDFromRawValue(it.key()))
            bindings[*id] = *binding;
    }
    return bindings;
}

} // namespace

KeybindingStore::KeybindingStore(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_bindings(storedBindings(preferences))
{
    // try_emplace leaves a loaded binding alone and adds the default only where none was loaded:
    // with just fetch stored, fetch keeps its binding and the others get their defaults.
    for (KeyBindingID id : allKeyBindingIDs())
        m_bindings.try_emplace(id, KeyBinding::defaultFor(id));
}

KeyBinding KeybindingStore::binding(KeyBindingID id) const
{
    const auto it = m_bindings.find(id);
    return it != m_bindings.end() ? it->second : KeyBinding::defaultFor(id);
}

QKeySequence KeybindingStore::shortcut(KeyBindingID id) const { return keySequence(binding(id)); }

std::optional<QString> KeybindingStore::conflictingCommand(KeyBindingID id, const KeyBinding &binding) const
{
    // Compared as Qt matches them: "F" and "f" are one key.
    const QKeySequence sequence = keySequence(binding);
    // A key that cannot be a shortcut gives an empty sequence; without this return, two such
    // bindings would compare equal and be reported as a conflict.
    if (sequence.isEmpty())
        return std::nullopt;
    for (const FixedShortcut &fixed : fixedShortcuts()) {
        if (keySequence(fixed.binding) == sequence)
            return localized(fixed.title);
    }
    for (KeyBindingID other : allKeyBindingIDs()) {
        // The command's own binding is skipped, so entering again the shortcut it already has is
        // no conflict.
        if (other != id && shortcut(other) == sequence)
            return keyBindingTitle(other);
    }
    return std::nullopt;
}

void KeybindingStore::rebind(KeyBindingID id, const KeyBinding &binding)
{
    m_bindings[id] = binding;
    Log::app().info("op=settings.keybinding.rebound bindingId=%{public}s", rawValue(id));
    sendUsageSignal(u"settings.keybinding.rebound"_s, {{u"bindingId"_s, rawValue(id)}});
    persist();
    Q_EMIT bindingsChanged();
}

void KeybindingStore::reset(KeyBindingID id)
{
    m_bindings[id] = KeyBinding::defaultFor(id);
    Log::app().info("op=settings.keybinding.reset bindingId=%{public}s", rawValue(id));
    sendUsageSignal(u"settings.keybinding.reset"_s, {{u"bindingId"_s, rawValue(id)}});
    persist();
    Q_EMIT bindingsChanged();
}

void KeybindingStore::resetAll()
{
    const QList<KeyBindingID> &ids = allKeyBindingIDs();
    for (KeyBindingID id : ids)
        m_bindings[id] = KeyBinding::defaultFor(id);
    Log::app().info("op=settings.keybinding.resetAll count=%ld", ids.size());
    sendUsageSignal(u"settings.keybinding.resetAll"_s, {{u"count"_s, QString::number(ids.size())}});
    persist();
    Q_EMIT bindingsChanged();
}

void KeybindingStore::persist()
{
    QJsonObject object;
    for (const auto &[id, binding] : m_bindings)
        object.insert(rawValue(id), binding.toJson());
    // The whole object is replaced, so members with unknown names, which loading skipped, are gone
    // after the first write.
    m_preferences.setValue(preferencesKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
