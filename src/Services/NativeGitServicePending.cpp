#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// The operations whose areas have no file of their own yet.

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

QFuture<void> NativeGitService::pushBranch(const RepoEntry &, const QString &, const QString &)
{
    return notImplementedFuture<void>(u"pushBranch"_s);
}

QFuture<QList<RemoteEntry>> NativeGitService::listRemotes(const RepoEntry &)
{
    return notImplementedFuture<QList<RemoteEntry>>(u"listRemotes"_s);
}

QFuture<void> NativeGitService::addRemote(const RepoEntry &, const QString &, const QString &)
{
    return notImplementedFuture<void>(u"addRemote"_s);
}

QFuture<void> NativeGitService::removeRemote(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"removeRemote"_s);
}

QFuture<void> NativeGitService::fetch(const RepoEntry &, const QString &, bool)
{
    return notImplementedFuture<void>(u"fetch"_s);
}

QFuture<MergeResult> NativeGitService::pull(const RepoEntry &, const QString &, PullStrategy)
{
    return notImplementedFuture<MergeResult>(u"pull"_s);
}

QFuture<void> NativeGitService::push(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"push"_s);
}

QFuture<void> NativeGitService::forcePush(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"forcePush"_s);
}

QFuture<void> NativeGitService::stashSave(const RepoEntry &, const std::optional<QString> &, bool)
{
    return notImplementedFuture<void>(u"stashSave"_s);
}

QFuture<OperationResult> NativeGitService::stashPop(const RepoEntry &)
{
    return notImplementedFuture<OperationResult>(u"stashPop"_s);
}

QFuture<OperationResult> NativeGitService::stashApply(const RepoEntry &, int)
{
    return notImplementedFuture<OperationResult>(u"stashApply"_s);
}

QFuture<void> NativeGitService::stashDrop(const RepoEntry &, int)
{
    return notImplementedFuture<void>(u"stashDrop"_s);
}

QFuture<QList<StashEntry>> NativeGitService::stashList(const RepoEntry &)
{
    return notImplementedFuture<QList<StashEntry>>(u"stashList"_s);
}

QFuture<void> NativeGitService::stashFile(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"stashFile"_s);
}

QFuture<void> NativeGitService::resolveConflictUsingOurs(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"resolveConflictUsingOurs"_s);
}

QFuture<void> NativeGitService::resolveConflictUsingTheirs(const RepoEntry &, const QString &)
{
    return notImplementedFuture<void>(u"resolveConflictUsingTheirs"_s);
}

QFuture<void> NativeGitService::abortMerge(const RepoEntry &)
{
    return notImplementedFuture<void>(u"abortMerge"_s);
}

QFuture<void> NativeGitService::abortRebase(const RepoEntry &)
{
    return notImplementedFuture<void>(u"abortRebase"_s);
}

QFuture<void> NativeGitService::abortCherryPick(const RepoEntry &)
{
    return notImplementedFuture<void>(u"abortCherryPick"_s);
}

QFuture<void> NativeGitService::abortRevert(const RepoEntry &)
{
    return notImplementedFuture<void>(u"abortRevert"_s);
}

QFuture<QString> NativeGitService::readBlob(const RepoEntry &, const QString &)
{
    return notImplementedFuture<QString>(u"readBlob"_s);
}

QFuture<void> NativeGitService::writeResolvedFile(const RepoEntry &, const QString &, const QString &)
{
    return notImplementedFuture<void>(u"writeResolvedFile"_s);
}
