/*
 * Prints each record as one braced line of name=value pairs. Nested values go to the PrintTo
 * overload for their own type, and optional ones through RefPrinting::field(), which marks a
 * missing value. That helper also writes the separator before the name, so it can't print the
 * first field of a record.
 */
#pragma once

#include "Models/BranchEntry.h"
#include "Models/RemoteEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"
#include "support/QtPrinters.h"

#include <ostream>

// Readable branch, tag and stash records in GoogleTest's failure messages.
namespace RefPrinting {

// PrintTo is also looked up by argument type when the template is instantiated, so the
// UpstreamInfo printer is found although it is declared further down.
template <class T>
void field(const char *name, const std::optional<T> &value, std::ostream *os)
{
    *os << ", " << name << '=';
    if (value)
        PrintTo(*value, os);
    else
        *os << "absent";
}

} // namespace RefPrinting

inline void PrintTo(const UpstreamInfo &upstream, std::ostream *os)
{
    *os << "{name=";
    PrintTo(upstream.name, os);
    *os << ", remoteName=";
    PrintTo(upstream.remoteName, os);
    *os << ", ahead=" << upstream.ahead << ", behind=" << upstream.behind
        << ", isGone=" << (upstream.isGone ? "true" : "false");
    // The text before this ends without a comma, because field() brings its own.
    RefPrinting::field("fullRemoteRef", upstream.fullRemoteRef, os);
    *os << '}';
}

inline void PrintTo(const BranchEntry &branch, std::ostream *os)
{
    *os << "{name=";
    PrintTo(branch.name, os);
    *os << ", fullRefName=";
    PrintTo(branch.fullRefName, os);
    *os << ", isRemote=" << (branch.isRemote ? "true" : "false")
        << ", isCurrent=" << (branch.isCurrent ? "true" : "false") << ", hash=";
    PrintTo(branch.hash, os);
    // A missing upstream reads upstream=absent, a present one upstream={name=...}, with its own
    // braces inside the branch's.
    RefPrinting::field("upstream", branch.upstream, os);
    RefPrinting::field("worktreePath", branch.worktreePath, os);
    RefPrinting::field("description", branch.description, os);
    RefPrinting::field("lastCommitDate", branch.lastCommitDate, os);
    RefPrinting::field("lastCommitSubject", branch.lastCommitSubject, os);
    RefPrinting::field("pushRemote", branch.pushRemote, os);
    *os << '}';
}

inline void PrintTo(const TagEntry &tag, std::ostream *os)
{
    *os << "{name=";
    PrintTo(tag.name, os);
    *os << ", hash=";
    PrintTo(tag.hash, os);
    RefPrinting::field("targetHash", tag.targetHash, os);
    *os << '}';
}

inline void PrintTo(const StashEntry &stash, std::ostream *os)
{
    *os << "{index=" << stash.index << ", hash=";
    PrintTo(stash.hash, os);
    *os << ", message=";
    PrintTo(stash.message, os);
    // field() writes nothing after the value, so the literal that follows has to start with a
    // comma.
    RefPrinting::field("branchName", stash.branchName, os);
    *os << ", baseHash=";
    PrintTo(stash.baseHash, os);
    *os << ", date=";
    PrintTo(stash.date, os);
    *os << ", includesUntracked=" << (stash.includesUntracked ? "true" : "false")
        << ", includesIndex=" << (stash.includesIndex ? "true" : "false") << '}';
}

// Both URLs are printed even when they are equal, so a mismatch in one of them can be seen.
inline void PrintTo(const RemoteEntry &remote, std::ostream *os)
{
    *os << "{name=";
    PrintTo(remote.name, os);
    *os << ", fetchURL=";
    PrintTo(remote.fetchURL, os);
    *os << ", pushURL=";
    PrintTo(remote.pushURL, os);
    *os << '}';
}
