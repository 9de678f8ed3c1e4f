#include "Models/RebaseAction.h"

#include <QtCore/QHashFunctions>

using namespace Qt::StringLiterals;

QList<RebaseAction> allRebaseActions()
{
    return {RebaseAction::pick,   RebaseAction::reword, RebaseAction::edit, RebaseAction::squash,
            RebaseAction::fixup,  RebaseAction::drop,   RebaseAction::exec};
}

QString rawValue(RebaseAction action)
{
    switch (action) {
    case RebaseAction::pick:
        return u"pick"_s;
    case RebaseAction::reword:
        return u"reword"_s;
    case RebaseAction::edit:
        return u"edit"_s;
    case RebaseAction::squash:
        return u"squash"_s;
    case RebaseAction::fixup:
        return u"fixup"_s;
    case RebaseAction::drop:
        return u"drop"_s;
    case RebaseAction::exec:
        return u"exec"_s;
    }
    return {};
}

std::optional<RebaseAction> rebaseActionFromRawValue(const QString &raw)
{
    for (const RebaseAction action : allRebaseActions()) {
        // Full words only: git's short form "p" for pick gives no action.
        if (rawValue(action) == raw)
            return action;
    }
    return std::nullopt;
}

size_t qHash(RebaseAction action, size_t seed) noexcept
{
    // The cast selects Qt's hash for int; without it the call would come back to this function and
    // never end.
    return qHash(static_cast<int>(action), seed);
}
