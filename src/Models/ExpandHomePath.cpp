/*
 * Resolves a leading "~" against the given home folder by text alone, without looking at the disk.
 */
#include "Models/ExpandHomePath.h"

using namespace Qt::StringLiterals;

std::optional<QString> expandHomePath(const QString &text, const QString &home)
{
    if (text == u"~"_s)
        return home;
    // mid(1) keeps the slash: "~/x" with home "/home/u" gives "/home/u/x".
    if (text.startsWith(u"~/"_s))
        return home + text.mid(1);
    if (text.startsWith(u'/'))
        return text;
    return std::nullopt;
}
