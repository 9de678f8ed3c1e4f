#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// Diffs.

QFuture<DiffResult> NativeGitService::diff(const RepoEntry &, const DiffContext &, std::optional<int>)
{
    return notImplementedFuture<DiffResult>(u"diff"_s);
}

QFuture<DiffResult> NativeGitService::commitDiff(const RepoEntry &, const QString &, std::optional<int>)
{
    return notImplementedFuture<DiffResult>(u"commitDiff"_s);
}

QFuture<QList<FileChange>> NativeGitService::commitFileChanges(const RepoEntry &, const QString &)
{
    return notImplementedFuture<QList<FileChange>>(u"commitFileChanges"_s);
}
