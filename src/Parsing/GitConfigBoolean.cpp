/*
 * Tries the three words on a lowercased copy first, then the number reader, whose empty result
 * counts as false.
 */
#include "Parsing/GitConfigBoolean.h"

#include "Parsing/TokenReaders.h"

using namespace Qt::StringLiterals;

bool gitConfigBooleanIsTrue(const QString &value)
{
    const QString lower = value.toLower();
    if (lower == u"true"_s || lower == u"yes"_s || lower == u"on"_s)
        return true;
    const std::optional<qint64> number = TokenReaders::decimal(value);
    return number && *number != 0;
}
