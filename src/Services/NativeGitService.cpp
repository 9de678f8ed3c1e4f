#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/GitThreadPool.h"
#include "Support/Log.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFileInfo>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

NativeGitService::NativeGitService(std::shared_ptr<GitExecutorProtocol> executor,
                                   Preferences &preferences)
    : m_executor(std::move(executor)), m_preferences(preferences)
{
}

NativeGitService::~NativeGitService() = default;

// --- Signing settings

QFuture<bool> NativeGitService::isCommitSigningEnabled(const QString &repoPath)
{
    return readSigningFlag(repoPath, u"commit.gpgsign"_s);
}

QFuture<bool> NativeGitService::isTagSigningEnabled(const QString &repoPath)
{
    return readSigningFlag(repoPath, u"tag.gpgsign"_s);
}

QFuture<bool> NativeGitService::readSigningFlag(const QString &repoPath, const QString &key)
{
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, repoPath, key] {
        try {
            // git reports the value that applies in the repository: local, global or system.
            return exec->run({u"config"_s, key}, repoPath).trimmed().toLower() == u"true"_s;
        } catch (...) {
            // An unset key makes git fail; the commit or tag is then made unsigned.
            return false;
        }
    });
}

// --- Repository

QFuture<RepoEntry> NativeGitService::open(const QString &path)
{
    return queueOpen(m_opRunner, m_executor, path);
}

QFuture<RepoEntry> NativeGitService::queueOpen(GitOpRunner runner,
                                               std::shared_ptr<GitExecutorProtocol> executor,
                                               const QString &path,
                                               std::shared_ptr<QPromise<RepoEntry>> caller)
{
    Log::repo().debug("open: %s", path);
    return runner.serializedExecute<RepoEntry>(path, [exec = std::move(executor), path, caller] {
        if (!caller)
            return openRepository(*exec, path);
        try {
            RepoEntry entry = openRepository(*exec, path);
            caller->addResult(entry);
            caller->finish();
            return entry;
        } catch (...) {
            caller->setException(std::current_exception());
            caller->finish();
            throw;
        }
    });
}

RepoEntry NativeGitService::openRepository(GitExecutorProtocol &executor, const QString &path)
{
    // Fails when path is not inside a repository; that error is open's error.
    const QString location =
        executor.run({u"rev-parse"_s, u"--git-dir"_s, u"--is-bare-repository"_s}, path).trimmed();
    QStringList lines = location.split(u'\n');
    for (QString &line : lines) {
        qsizetype begin = 0;
        qsizetype end = line.size();
        while (begin < end && (line.at(begin) == u' ' || line.at(begin) == u'\t'))
            ++begin;
        while (end > begin && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t'))
            --end;
        line = line.mid(begin, end - begin);
    }
    const QString gitDir = lines.constFirst();
    const bool isBare = lines.size() >= 2 && lines.at(1) == u"true"_s;

    // A repository without commits has no HEAD to resolve; that is not an error.
    std::optional<QString> headHash;
    try {
        const QString hash = executor.run({u"rev-parse"_s, u"HEAD"_s}, path).trimmed();
        if (hash.size() == 40)
            headHash = hash;
    } catch (const GitServiceError &) {
    }

    // A detached HEAD names no branch; that is not an error either.
    std::optional<QString> currentBranch;
    try {
        const QString branch = executor.run({u"symbolic-ref"_s, u"--short"_s, u"HEAD"_s}, path).trimmed();
        if (!branch.isEmpty())
            currentBranch = branch;
    } catch (const GitServiceError &) {
    }

    QString gitDirPath = gitDir;
    if (!gitDir.startsWith(u'/'))
        gitDirPath = path.endsWith(u'/') ? QString(path + gitDir) : QString(path + u'/' + gitDir);

    RepoEntry entry;
    entry.path = path;
    entry.gitDirPath = gitDirPath;
    entry.isBare = isBare;
    entry.currentBranch = currentBranch;
    entry.headHash = headHash;
    entry.state = repositoryState(gitDirPath);
    return entry;
}

RepositoryState NativeGitService::repositoryState(const QString &gitDirPath)
{
    // The first marker present wins: a merge stopped inside a rebase is reported as a merge.
    static const std::array<std::pair<QString, RepositoryState>, 7> markers = {{
        {u"MERGE_HEAD"_s, RepositoryState::merging},
        {u"rebase-apply/applying"_s, RepositoryState::applyingMailbox},
        {u"rebase-merge"_s, RepositoryState::rebasing},
        {u"rebase-apply"_s, RepositoryState::rebasing},
        {u"CHERRY_PICK_HEAD"_s, RepositoryState::cherryPicking},
        {u"REVERT_HEAD"_s, RepositoryState::reverting},
        {u"BISECT_LOG"_s, RepositoryState::bisecting},
    }};
    for (const auto &[name, state] : markers)
        if (QFileInfo::exists(gitDirPath + u'/' + name))
            return state;
    return RepositoryState::clean;
}

// --- Cache of remote names

std::optional<QSet<QString>> NativeGitService::cachedRemoteNames(const QString &repoPath) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_cachedRemoteNames.constFind(repoPath);
    if (it == m_cachedRemoteNames.cend())
        return std::nullopt;
    return *it;
}

void NativeGitService::storeRemoteNames(const QString &repoPath, const QSet<QString> &names)
{
    std::lock_guard lock(m_mutex);
    m_cachedRemoteNames.insert(repoPath, names);
}

void NativeGitService::forgetRemoteNames(const QString &repoPath)
{
    std::lock_guard lock(m_mutex);
    m_cachedRemoteNames.remove(repoPath);
}
