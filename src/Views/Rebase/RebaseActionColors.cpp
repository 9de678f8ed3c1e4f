/*
 * Picks the theme token for a rebase action with a plain switch, where fixup and exec share one.
 */
#include "Views/Rebase/RebaseActionColors.h"

QColor rebaseActionColor(RebaseAction action, const ThemeTokens &tokens)
{
    switch (action) {
    case RebaseAction::pick:
        return tokens.fg2;
    case RebaseAction::reword:
        return tokens.mod;
    case RebaseAction::edit:
        return tokens.fg;
    case RebaseAction::squash:
        return tokens.info;
    case RebaseAction::fixup:
    case RebaseAction::exec:
        return tokens.fg3;
    case RebaseAction::drop:
        return tokens.del;
    }
    // A value outside the listed cases gets pick's colour.
    return tokens.fg2;
}
