/*
 * Picks an English word for a rebase action and passes it through localized() during the call,
 * keeping no translated text between calls.
 */
#include "Services/RebaseActionNames.h"

#include "Services/LocalizationManager.h"

using namespace Qt::StringLiterals;

QString displayName(RebaseAction action)
{
    switch (action) {
    case RebaseAction::pick:
        return localized(u"Pick"_s);
    case RebaseAction::reword:
        return localized(u"Reword"_s);
    case RebaseAction::edit:
        return localized(u"Edit"_s);
    case RebaseAction::squash:
        return localized(u"Squash"_s);
    case RebaseAction::fixup:
        return localized(u"Fixup"_s);
    case RebaseAction::drop:
        return localized(u"Drop"_s);
    case RebaseAction::exec:
        return localized(u"Exec"_s);
    }
    // A value that matches no case gives a null string.
    return {};
}
