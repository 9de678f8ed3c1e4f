/*
 * Turns back a value that git would read as an option; empty text passes.
 */
#include "Services/OptionLikeArguments.h"

#include "Models/GitServiceError.h"

using namespace Qt::StringLiterals;

void rejectOptionLike(const QString &value)
{
    if (value.startsWith(u'-'))
        throw GitServiceError::invalidInput(u"name must not begin with '-': "_s + value);
}
