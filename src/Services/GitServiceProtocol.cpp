#include "Services/GitServiceProtocol.h"

QFuture<void> GitServiceProtocol::stashSave(const RepoEntry &repo, const std::optional<QString> &message)
{
    return stashSave(repo, message, true);
}

QFuture<void> GitServiceProtocol::createBranch(const RepoEntry &repo, const QString &name)
{
    return createBranch(repo, name, std::nullopt);
}

QFuture<void> GitServiceProtocol::discardChanges(const RepoEntry &repo, const QString &path)
{
    return discardChanges(repo, path, false);
}

QFuture<void> GitServiceProtocol::fetch(const RepoEntry &repo, const QString &remote)
{
    return fetch(repo, remote, false);
}

QFuture<void> GitServiceProtocol::backgroundFetch(const RepoEntry &repo, const QString &remote, bool prune)
{
    return fetch(repo, remote, prune);
}

QFuture<void> GitServiceProtocol::fetchForPull(const RepoEntry &repo, const QString &remote)
{
    return fetch(repo, remote, false);
}

QFuture<MergeResult> GitServiceProtocol::pullFetched(const RepoEntry &repo, const QString &remote, PullStrategy strategy)
{
    return pull(repo, remote, strategy);
}

QFuture<DiffResult> GitServiceProtocol::diff(const RepoEntry &repo, const DiffContext &context)
{
    return diff(repo, context, std::nullopt);
}

QFuture<ConflictSides> GitServiceProtocol::conflictSides(const RepoEntry &)
{
    return QtFuture::makeReadyFuture(ConflictSides());
}

QFuture<std::optional<QString>> GitServiceProtocol::preparedCommitMessage(const RepoEntry &)
{
    return QtFuture::makeReadyFuture(std::optional<QString>());
}
