/*
 * Cuts the last component from a path's text, without touching the file system.
 */
#include "Models/LastPathComponent.h"

QString lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? QString() : QStringLiteral("/");
    // For "/a/bc//" end is 5 and slash is 2, which leaves "bc"; without a slash the -1 makes the
    // cut start at 0.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}
