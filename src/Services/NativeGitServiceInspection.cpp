#include "Services/NativeGitService.h"

#include "Parsing/BlameParser.h"
#include "Services/FileInspector.h"
#include "Services/GitThreadPool.h"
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
