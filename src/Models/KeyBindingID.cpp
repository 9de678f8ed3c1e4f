/*
 * Maps the changeable shortcut commands to their stored names and back. The reverse lookup has no
 * table of its own: it walks the list of ids and compares each one's rawValue, so both directions
 * share the same spellings.
 */
#include "Models/KeyBindingID.h"

using namespace Qt::StringLiterals;

const QList<KeyBindingID> &allKeyBindingIDs()
{
    // An id left out here would still have a name, but keyBindingIDFromRawValue would not find it.
    static const QList<KeyBindingID> ids{KeyBindingID::searchHistory, KeyBindingID::fetch,     KeyBindingID::pull,
                                         KeyBindingID::push,          KeyBindingID::newBranch, KeyBindingID::newTag,
                                         KeyBindingID::stashChanges,  KeyBindingID::openRepository};
    return ids;
}

QString rawValue(KeyBindingID id)
{
    switch (id) {
    case KeyBindingID::searchHistory:
        return u"searchHistory"_s;
    case KeyBindingID::fetch:
        return u"fetch"_s;
    case KeyBindingID::pull:
        return u"pull"_s;
    case KeyBindingID::push:
        return u"push"_s;
    case KeyBindingID::newBranch:
        return u"newBranch"_s;
    case KeyBindingID::newTag:
        return u"newTag"_s;
    case KeyBindingID::stashChanges:
        return u"stashChanges"_s;
    case KeyBindingID::openRepository:
        return u"openRepository"_s;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<KeyBindingID> keyBindingIDFromRawValue(const QString &text)
{
    for (KeyBindingID id : allKeyBindingIDs()) {
        if (rawValue(id) == text)
            return id;
    }
    return std::nullopt;
}
