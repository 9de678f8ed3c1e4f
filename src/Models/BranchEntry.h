#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The upstream a local branch tracks, and how far the branch is from it.
struct UpstreamInfo
{
    // Short name, such as "origin/main"; never empty.
    QString name;
    // May be empty when git cannot tell the remote.
    QString remoteName;
    // Commits on the branch that the upstream lacks.
    qint64 ahead = 0;
    // Commits on the upstream that the branch lacks.
    qint64 behind = 0;
    // The upstream ref no longer exists; ahead and behind are then 0.
    bool isGone = false;
    std::optional<QString> fullRemoteRef;

    friend bool operator==(const UpstreamInfo &, const UpstreamInfo &) = default;
};

size_t qHash(const UpstreamInfo &upstream, size_t seed = 0) noexcept;

// A local or remote-tracking branch as "git branch -a" lists it.
struct BranchEntry
{
    // "main" for a local branch, "origin/main" for a remote-tracking one.
    QString name;
    // Under "refs/heads/" or "refs/remotes/".
    QString fullRefName;
    bool isRemote = false;
    // HEAD points at this branch.
    bool isCurrent = false;
    // Full hash of the tip commit.
    QString hash;
    std::optional<UpstreamInfo> upstream;
    // The worktree that has the branch checked out.
    std::optional<QString> worktreePath;
    std::optional<QString> description;
    // Committer date of the tip, in UTC.
    std::optional<QDateTime> lastCommitDate;
    std::optional<QString> lastCommitSubject;
    // The remote git pushes this local branch to when the configuration names one:
    // branch.<name>.pushRemote, else remote.pushDefault, else the upstream's remote.
    std::optional<QString> pushRemote;

    const QString &id() const { return fullRefName; }

    // Every field counts: the same ref with another tip or other counts is another value.
    friend bool operator==(const BranchEntry &, const BranchEntry &) = default;
};

size_t qHash(const BranchEntry &branch, size_t seed = 0) noexcept;

// A ref as the user reads it: "v2" for refs/heads/v2 or refs/tags/v2, "origin/main" for
// refs/remotes/origin/main. Any other text stays as it is.
QString refNameWithoutNamespace(const QString &ref);

// The remote that fetch, pull and push of the current branch talk to: the upstream remote of the
// first local branch that is current, else "origin".
QString remoteNameForCurrentBranch(const QList<BranchEntry> &branches);

// The remote for pushing the local branch called exactly `name`: the push remote of the first such
// local branch, else "origin".
QString remoteNameForBranch(const QString &name, const QList<BranchEntry> &branches);

// The remote a push of the current branch goes to, as "git push" chooses it: the push remote of
// the first local branch that is current, else "origin".
QString pushRemoteForCurrentBranch(const QList<BranchEntry> &branches);

// The remote a push of this local branch goes to: its configured push remote, else its upstream's
// remote, else "origin".
QString pushRemoteOf(const BranchEntry &branch);
