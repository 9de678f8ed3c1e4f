/*
 * Lists the choices for uncommitted changes and maps each to its text and back. Reading a text
 * tries rawValue of the listed options in turn, so a match must be exact, apostrophe and case
 * included.
 */
#include "Models/LocalChangesOption.h"

using namespace Qt::StringLiterals;

const QList<LocalChangesOption> &allLocalChangesOptions()
{
    static const QList<LocalChangesOption> options{LocalChangesOption::dontChange,
                                                   LocalChangesOption::stashAndReapply,
                                                   LocalChangesOption::discard};
    return options;
}

QString rawValue(LocalChangesOption option)
{
    switch (option) {
    case LocalChangesOption::dontChange:
        // Stored texts are matched against this wording, so changing it makes earlier ones
        // unreadable.
        return u"Don't change"_s;
    case LocalChangesOption::stashAndReapply:
        return u"Stash and reapply"_s;
    case LocalChangesOption::discard:
        return u"Discard"_s;
    }
    return {};
}

std::optional<LocalChangesOption> localChangesOptionFromRawValue(const QString &text)
{
    for (LocalChangesOption option : allLocalChangesOptions()) {
        if (rawValue(option) == text)
            return option;
    }
    return std::nullopt;
}
