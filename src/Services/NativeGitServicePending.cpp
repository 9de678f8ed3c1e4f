/*
 * Answers five rebase operations with a future built from the operation's name alone, so the
 * repository is never looked at here.
 */
#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// The operations whose areas have no file of their own yet.

QFuture<RebaseResult> NativeGitService::rebase(const RepoEntry &, const QString &)
{
    // The result type is spelled out because the name passed cannot supply it.
    return notImplementedFuture<RebaseResult>(u"rebase"_s);
}

QFuture<QList<RebaseTodoEntry>> NativeGitService::rebaseTodoList(const RepoEntry &, const QString &)
{
    return notImplementedFuture<QList<RebaseTodoEntry>>(u"rebaseTodoList"_s);
}

// The plan goes unread, so an empty one gets the same answer.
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
    // The text repeats the method's name by hand; a rename must change both.
    return notImplementedFuture<InteractiveRebaseResult>(u"rebaseSkip"_s);
}
