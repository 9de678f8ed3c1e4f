#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// Hunk staging and discarding.

QFuture<void> NativeGitService::stageHunk(const RepoEntry &, const QString &, const DiffHunk &)
{
    return notImplementedFuture<void>(u"stageHunk"_s);
}

QFuture<void> NativeGitService::unstageHunk(const RepoEntry &, const QString &, const DiffHunk &)
{
    return notImplementedFuture<void>(u"unstageHunk"_s);
}

QFuture<void> NativeGitService::discardHunk(const RepoEntry &, const QString &, const DiffHunk &)
{
    return notImplementedFuture<void>(u"discardHunk"_s);
}

QFuture<void> NativeGitService::discardChanges(const RepoEntry &, const QString &, bool)
{
    return notImplementedFuture<void>(u"discardChanges"_s);
}
