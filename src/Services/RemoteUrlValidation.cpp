#include "Services/RemoteUrlValidation.h"

#include "Models/GitServiceError.h"

using namespace Qt::StringLiterals;

void validateRemoteURL(const QString &url)
{
    // Only blanks and tabs are trimmed: a line end is never part of a URL the user meant, and
    // git is left to reject it.
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = url.size();
    while (begin < end && isBlank(url.at(begin)))
        ++begin;
    while (end > begin && isBlank(url.at(end - 1)))
        --end;
    const QString trimmed = url.mid(begin, end - begin);

    if (trimmed.isEmpty())
        throw GitServiceError::invalidInput(u"URL must not be empty"_s);
    if (trimmed.startsWith(u'-'))
        throw GitServiceError::invalidInput(u"URL must not begin with '-': "_s + trimmed);
}
