#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// Commit, amend, history and graph.

QFuture<CommitEntry> NativeGitService::commit(const RepoEntry &, const QString &)
{
    return notImplementedFuture<CommitEntry>(u"commit"_s);
}

QFuture<CommitEntry> NativeGitService::amendCommit(const RepoEntry &, const QString &)
{
    return notImplementedFuture<CommitEntry>(u"amendCommit"_s);
}

QFuture<QList<CommitEntry>> NativeGitService::commitHistory(const RepoEntry &, int)
{
    return notImplementedFuture<QList<CommitEntry>>(u"commitHistory"_s);
}

QFuture<QList<GraphCommit>> NativeGitService::commitGraph(const RepoEntry &, int)
{
    return notImplementedFuture<QList<GraphCommit>>(u"commitGraph"_s);
}
