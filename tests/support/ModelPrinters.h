/*
 * Prints a repository entry as one braced line of named fields, with text passed to the QString
 * printer and each nested value to the overload for its type.
 */
#pragma once

#include "Models/RepoEntry.h"
#include "support/QtPrinters.h"

#include <ostream>

// Readable repository entries in GoogleTest's failure messages.
inline void PrintTo(RepositoryState state, std::ostream *os)
{
    *os << rawValue(state).toStdString();
}

inline void PrintTo(const RepoEntry &entry, std::ostream *os)
{
    // An empty string prints as a pair of quotes, so it stays distinct from a missing value.
    const auto optional = [os](const std::optional<QString> &value) {
        if (value)
            PrintTo(*value, os);
        else
            *os << "absent";
    };
    *os << "{path ";
    PrintTo(entry.path, os);
    *os << ", gitDirPath ";
    optional(entry.gitDirPath);
    *os << ", isBare " << (entry.isBare ? "true" : "false") << ", currentBranch ";
    optional(entry.currentBranch);
    *os << ", headHash ";
    optional(entry.headHash);
    *os << ", state ";
    PrintTo(entry.state, os);
    *os << '}';
}
