/*
 * Hashes branches and upstreams, and works out which remote a branch talks to. The hashes take in
 * the same fields as the defaulted comparisons in the header, so a field added there belongs here
 * too. The lookups over a list skip remote-tracking branches, let the first match decide and fall
 * back to "origin"; those for pushing leave the choice to pushRemoteOf.
 */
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

// Looks at the upstream alone, not at pushRemote: a branch that tracks "origin" but pushes to
// "fork" gives "origin" here and "fork" from pushRemoteOf.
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
    // Each result is the seed of the next step, so every field counts towards the final hash.
    seed = hashOptional(branch.upstream, seed);
    seed = hashOptional(branch.worktreePath, seed);
    seed = hashOptional(branch.description, seed);
    seed = hashOptional(branch.lastCommitDate, seed);
    seed = hashOptional(branch.lastCommitSubject, seed);
    return hashOptional(branch.pushRemote, seed);
}

QString remoteNameForCurrentBranch(const QList<BranchEntry> &branches)
{
    return remoteOf(branches, [](const BranchEntry &branch) { return branch.isCurrent; });
}

QString remoteNameForBranch(const QString &name, const QList<BranchEntry> &branches)
{
    for (const BranchEntry &branch : branches)
        if (!branch.isRemote && branch.name == name)
            return pushRemoteOf(branch);
    return u"origin"_s;
}

QString refNameWithoutNamespace(const QString &ref)
{
    // The size test leaves a bare "refs/heads/" whole instead of returning an empty name. From
    // "refs/heads/v2" the 11 characters of the prefix are cut, leaving "v2".
    for (const QString &prefix : {u"refs/heads/"_s, u"refs/remotes/"_s, u"refs/tags/"_s})
        if (ref.startsWith(prefix) && ref.size() > prefix.size())
            return ref.sliced(prefix.size());
    return ref;
}

QString pushRemoteForCurrentBranch(const QList<BranchEntry> &branches)
{
    for (const BranchEntry &branch : branches)
        if (!branch.isRemote && branch.isCurrent)
            return pushRemoteOf(branch);
    return u"origin"_s;
}

QString pushRemoteOf(const BranchEntry &branch)
{
    // An empty push remote counts as unset and falls through to the upstream's.
    if (branch.pushRemote && !branch.pushRemote->isEmpty())
        return *branch.pushRemote;
    if (branch.upstream && !branch.upstream->remoteName.isEmpty())
        return branch.upstream->remoteName;
    return u"origin"_s;
}
