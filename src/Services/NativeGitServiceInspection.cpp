#include "Services/NativeGitService.h"

#include "Models/NotImplementedError.h"

using namespace Qt::StringLiterals;

// Blame and file inspection.

QFuture<QList<BlameEntry>> NativeGitService::blame(const RepoEntry &, const QString &)
{
    return notImplementedFuture<QList<BlameEntry>>(u"blame"_s);
}

QFuture<FileInspection> NativeGitService::inspectFile(const RepoEntry &, const QString &)
{
    return notImplementedFuture<FileInspection>(u"inspectFile"_s);
}
