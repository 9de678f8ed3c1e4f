#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// Status and staging by file.

QFuture<StatusResult> NativeGitService::status(const RepoEntry &)
{
    return notImplementedFuture<StatusResult>(u"status"_s);
}

QFuture<void> NativeGitService::stage(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"stage"_s);
}

QFuture<void> NativeGitService::stageFiles(const RepoEntry &, const QStringList &)
{
    return notImplementedFuture<void>(u"stageFiles"_s);
}

QFuture<void> NativeGitService::stageAll(const RepoEntry &)
{
    return notImplementedFuture<void>(u"stageAll"_s);
}

QFuture<void> NativeGitService::unstage(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"unstage"_s);
}

QFuture<void> NativeGitService::unstageFiles(const RepoEntry &, const QStringList &)
{
    return notImplementedFuture<void>(u"unstageFiles"_s);
}

QFuture<void> NativeGitService::unstageAll(const RepoEntry &)
{
    return notImplementedFuture<void>(u"unstageAll"_s);
}
