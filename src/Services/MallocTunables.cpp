/*
 * Checks two malloc settings one by one against the inherited environment and appends those the
 * user has not set to the user's own list.
 */
#include "Services/MallocTunables.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace MallocTunables {

std::map<QString, QString> keepingFreedMemory(const QProcessEnvironment &inherited)
{
    struct Tunable
    {
        QString name;
        QString olderVariable;
        QString value;
    };
    // The heap grows 16 MiB at a time and is given back only beyond 32 MiB free.
    static const Tunable tunables[] = {
        {u"glibc.malloc.top_pad"_s, u"MALLOC_TOP_PAD_"_s, u"16777216"_s},
        {u"glibc.malloc.trim_threshold"_s, u"MALLOC_TRIM_THRESHOLD_"_s, u"33554432"_s},
    };
    const QString own = inherited.value(u"GLIBC_TUNABLES"_s);
    QStringList ownNames;
    // Keeps the part before the first "=": "a=1:b=2" gives "a" and "b".
    for (const QString &item : own.split(u':', Qt::SkipEmptyParts))
        ownNames.append(item.section(u'=', 0, 0));
    QStringList added;
    // With just MALLOC_TOP_PAD_ inherited, even empty, the trim threshold is still added.
    for (const Tunable &tunable : tunables) {
        if (!ownNames.contains(tunable.name) && !inherited.contains(tunable.olderVariable))
            added.append(tunable.name + u'=' + tunable.value);
    }
    if (added.isEmpty())
        return {};
    QString value = own;
    // "a=1" needs a colon before our first item; an empty list or "a=1:" does not.
    if (!value.isEmpty() && !value.endsWith(u':'))
        value += u':';
    return {{u"GLIBC_TUNABLES"_s, value + added.join(u':')}};
}

} // namespace MallocTunables
