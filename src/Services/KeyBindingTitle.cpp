/*
 * Picks the English title that serves as a command's translation key and translates it at the
 * call, so a title asked for after a language change is in the new language.
 */
#include "Services/KeyBindingTitle.h"

#include "Services/LocalizationManager.h"

using namespace Qt::StringLiterals;

QString keyBindingTitle(KeyBindingID id)
{
    switch (id) {
    case KeyBindingID::searchHistory:
        return localized(u"Search Git History"_s);
    case KeyBindingID::fetch:
        return localized(u"Fetch"_s);
    case KeyBindingID::pull:
        return localized(u"Pull"_s);
    case KeyBindingID::push:
        return localized(u"Push"_s);
    case KeyBindingID::newBranch:
        return localized(u"New Branch"_s);
    case KeyBindingID::newTag:
        return localized(u"New Tag"_s);
    case KeyBindingID::stashChanges:
        return localized(u"Stash Changes"_s);
    case KeyBindingID::openRepository:
        return localized(u"Open Repository"_s);
    }
    // Reached only by a value that matches no case.
    return {};
}
