#include "Models/BranchEntry.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// An absent optional hashes apart from a present empty one.
template <class T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

QString remoteOf(const QList<BranchEntry> &branches, const std::function<bool(const BranchEntry &)> &picks)
{
    for (const BranchEntry &branch : branches) {
        if (branch.isRemote || !picks(branch))
            continue;
        // Only the first match decides, even when it tracks nothing.
        if (branch.upstream && !branch.upstream->remoteName.isEmpty())
            return branch.upstream->remoteName;
        break;
    }
    return u"origin"_s;
}

} // namespace

size_t qHash(const UpstreamInfo &upstream, size_t seed) noexcept
{
    seed = qHashMulti(seed, upstream.name, upstream.remoteName, upstream.ahead, upstream.behind,
                      upstream.isGone);
    return hashOptional(upstream.fullRemoteRef, seed);
}

size_t qHash(const BranchEntry &branch, size_t seed) noexcept
{
    seed = qHashMulti(seed, branch.name, branch.fullRefName, branch.isRemote, branch.isCurrent,
                      branch.hash);
    seed = hashOptional(branch.upstream, seed);
    seed = hashOptional(branch.worktreePath, seed);
    seed = hashOptional(branch.description, seed);
    seed = hashOptional(branch.lastCommitDate, seed);
    return hashOptional(branch.lastCommitSubject, seed);
}

QString remoteNameForCurrentBranch(const QList<BranchEntry> &branches)
{
    return remoteOf(branches, [](const BranchEntry &branch) { return branch.isCurrent; });
}

QString remoteNameForBranch(const QString &name, const QList<BranchEntry> &branches)
{
    return remoteOf(branches, [&name](const BranchEntry &branch) { return branch.name == name; });
}
