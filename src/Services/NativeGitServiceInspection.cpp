#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/TextTrimming.h"
#include "Parsing/BlameParser.h"
#include "Services/FileInspector.h"
#include "Services/GitThreadPool.h"
#include "Services/OptionLikeArguments.h"
#include "Services/Preferences.h"
#include "Support/Log.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

// Blame and file inspection.

QFuture<QList<BlameEntry>> NativeGitService::blame(const RepoEntry &repo, const QString &path)
{
    Log::diff().debug("blame: %s in %s", path, repo.path);
    return m_opRunner.serializedExecute<QList<BlameEntry>>(repo.path, [exec = m_executor, repo, path] {
        // After "--" a path that begins with "-" is still a path.
        return GitOutputParser::parseBlame(
            exec->run({u"blame"_s, u"--porcelain"_s, u"--"_s, path}, repo.path));
    });
}

QFuture<FileInspection> NativeGitService::inspectFile(const RepoEntry &repo, const QString &path)
{
    Log::repo().debug("inspectFile: %s in %s", path, repo.path);
    // Read now, so that a change of the settings while the probes run does not affect them.
    const FileInspector::Limits limits = FileInspector::readLimits(m_preferences);
    // Runs no git, so it takes no turn of the repository's queue: the viewer need not wait
    // behind a long fetch to learn how to open a file.
    return QtConcurrent::run(gitThreadPool(), [repoPath = repo.path, path, limits] {
        return FileInspector::inspect(repoPath, path, limits);
    });
}

QFuture<QByteArray> NativeGitService::readBlobData(const RepoEntry &repo, const QString &object)
{
    if (trimSpacesAndTabs(object).isEmpty()) {
        return QtFuture::makeExceptionalFuture<QByteArray>(std::make_exception_ptr(
            GitServiceError::commandFailed(u"cat-file blob"_s, u"empty hash"_s)));
    }
    Log::diff().debug("readBlobData: %s in %s", object, repo.path);
    if (auto failed = optionLikeFailure<QByteArray>({object}))
        return *failed;
    return m_opRunner.serializedExecute<QByteArray>(repo.path, [exec = m_executor, repo, object] {
        return exec->runRaw({u"cat-file"_s, u"blob"_s, object}, repo.path);
    });
}

QFuture<FileInspection> NativeGitService::inspectBlob(const RepoEntry &repo, const QString &object)
{
    if (trimSpacesAndTabs(object).isEmpty()) {
        return QtFuture::makeExceptionalFuture<FileInspection>(std::make_exception_ptr(
            GitServiceError::commandFailed(u"cat-file -s"_s, u"empty hash"_s)));
    }
    Log::diff().debug("inspectBlob: %s in %s", object, repo.path);
    if (auto failed = optionLikeFailure<FileInspection>({object}))
        return *failed;
    const FileInspector::Limits limits = FileInspector::readLimits(m_preferences);
    return m_opRunner.serializedExecute<FileInspection>(repo.path, [exec = m_executor, repo, object, limits] {
        const QString answer = exec->run({u"cat-file"_s, u"-s"_s, object}, repo.path).trimmed();
        bool ok = false;
        const quint64 size = answer.toULongLong(&ok);
        if (!ok)
            throw GitServiceError::parseFailed(u"cat-file -s"_s, answer);
        return FileInspector::inspectSize(object.mid(object.indexOf(u':') + 1), size, limits);
    });
}
