#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// The operations whose areas have no file of their own yet.

QFuture<MergeResult> NativeGitService::merge(const RepoEntry &, const QString &)
{
    return notImplementedFuture<MergeResult>(u"merge"_s);
}

QFuture<MergeResult> NativeGitService::fastForwardMerge(const RepoEntry &, const QString &)
{
    return notImplementedFuture<MergeResult>(u"fastForwardMerge"_s);
}

QFuture<RebaseResult> NativeGitService::rebase(const RepoEntry &, const QString &)
{
    return notImplementedFuture<RebaseResult>(u"rebase"_s);
}

QFuture<QList<RebaseTodoEntry>> NativeGitService::rebaseTodoList(const RepoEntry &, const QString &)
{
    return notImplementedFuture<QList<RebaseTodoEntry>>(u"rebaseTodoList"_s);
}

QFuture<InteractiveRebaseResult> NativeGitService::interactiveRebase(const RepoEntry &, const RebasePlan &)
{
    return notImplementedFuture<InteractiveRebaseResult>(u"interactiveRebase"_s);
}

QFuture<InteractiveRebaseResult> NativeGitService::rebaseContinue(const RepoEntry &)
{
    return notImplementedFuture<InteractiveRebaseResult>(u"rebaseContinue"_s);
}

QFuture<InteractiveRebaseResult> NativeGitService::rebaseSkip(const RepoEntry &)
{
    return notImplementedFuture<InteractiveRebaseResult>(u"rebaseSkip"_s);
}

QFuture<OperationResult> NativeGitService::cherryPick(const RepoEntry &, const QString &)
{
    return notImplementedFuture<OperationResult>(u"cherryPick"_s);
}

QFuture<OperationResult> NativeGitService::revert(const RepoEntry &, const QString &)
{
    return notImplementedFuture<OperationResult>(u"revert"_s);
}

QFuture<void> NativeGitService::reset(const RepoEntry &, const QString &, ResetMode)
{
    return notImplementedFuture<void>(u"reset"_s);
}
