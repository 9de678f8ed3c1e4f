/*
 * Ties each search scope to its text and back. The reverse lookup has no table of its own: it
 * walks the full list and compares texts, so the two directions can't drift apart.
 */
#include "Models/CommitSearchType.h"

using namespace Qt::StringLiterals;

QList<CommitSearchType> allCommitSearchTypes()
{
    // A scope left out here would still have a text but would never be found from it.
    return {CommitSearchType::all,  CommitSearchType::message, CommitSearchType::author,
            CommitSearchType::ref,  CommitSearchType::hash,    CommitSearchType::diff,
            CommitSearchType::filePath};
}

QString rawValue(CommitSearchType type)
{
    switch (type) {
    case CommitSearchType::all:
        return u"All"_s;
    case CommitSearchType::message:
        return u"Message"_s;
    case CommitSearchType::author:
        return u"Author"_s;
    case CommitSearchType::ref:
        return u"Branch / Tag"_s;
    case CommitSearchType::hash:
        return u"Hash"_s;
    case CommitSearchType::diff:
        return u"Code Changes"_s;
    case CommitSearchType::filePath:
        return u"File Path"_s;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<CommitSearchType> commitSearchTypeFromRawValue(const QString &raw)
{
    for (const CommitSearchType type : allCommitSearchTypes()) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}
