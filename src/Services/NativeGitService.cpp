#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Models/RealFolder.h"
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
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, repoPath] {
        return readSigningFlag(*exec, repoPath, u"commit.gpgsign"_s);
    });
}

QFuture<bool> NativeGitService::isTagSigningEnabled(const QString &repoPath)
{
    return QtConcurrent::run(gitThreadPool(), [exec = m_executor, repoPath] {
        return readSigningFlag(*exec, repoPath, u"tag.gpgsign"_s);
    });
}

bool NativeGitService::readSigningFlag(GitExecutorProtocol &executor, const QString &repoPath,
                                       const QString &key)
{
    try {
        // git reports the value that applies in the repository: local, global or system.
        return executor.run({u"config"_s, key}, repoPath).trimmed().toLower() == u"true"_s;
    } catch (...) {
        // An unset key makes git fail; the commit or tag is then made unsigned.
        return false;
    }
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
    if (!caller)
        caller = GitOpRunner::startedPromise<RepoEntry>();
    QFuture<RepoEntry> result = caller->future();
    runner.serializedExecuteInto<RepoEntry>(
        path, [exec = std::move(executor), path] { return openRepository(*exec, path); }, caller);
    return result;
}

RepoEntry NativeGitService::openRepository(GitExecutorProtocol &executor, const QString &path)
{
    QString location;
    try {
        location = executor.run({u"rev-parse"_s, u"--git-dir"_s, u"--is-bare-repository"_s, u"--show-prefix"_s}, path)
                       .trimmed();
    } catch (const GitServiceError &error) {
        // git's own words name no folder; any other refusal (ownership, a broken repository)
        // keeps git's text.
        if (error.kind() == GitServiceError::Kind::commandFailed
            && error.standardError().contains(u"not a git repository"_s))
            throw GitServiceError::notARepository(path);
        throw;
    }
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
    // A folder inside a working tree opens the repository at its top: every command of the
    // repository runs there and names files from there.
    if (lines.size() >= 3 && !lines.at(2).isEmpty()) {
        QString top = executor.run({u"rev-parse"_s, u"--show-toplevel"_s}, path);
        if (top.endsWith(u'\n'))
            top.chop(1);
        if (top.isEmpty() || top == path)
            throw GitServiceError::parseFailed(u"rev-parse"_s, u"no top level for "_s + path);
        return openRepository(executor, top);
    }

    // The repository goes by its real top folder, links resolved and without a trailing slash,
    // as git's --show-toplevel names it: opened under another spelling, it is still one tab, one
    // order of actions and one recent row. A folder that cannot be resolved (gone meanwhile)
    // keeps the path as given; git's commands in it fail on their own.
    const QString top = folderIdentity(path);

    // A repository without commits has no HEAD to resolve; that is not an error.
    std::optional<QString> headHash;
    try {
        const QString hash = executor.run({u"rev-parse"_s, u"HEAD"_s}, top).trimmed();
        if (hash.size() == 40)
            headHash = hash;
    } catch (const GitServiceError &) {
    }

    // A detached HEAD names no branch; that is not an error either.
    std::optional<QString> currentBranch;
    try {
        currentBranch = branchNameOfHead(executor, top);
    } catch (const GitServiceError &) {
    }

    QString gitDirPath = gitDir;
    if (!gitDir.startsWith(u'/'))
        gitDirPath = top.endsWith(u'/') ? QString(top + gitDir) : QString(top + u'/' + gitDir);

    RepoEntry entry;
    entry.path = top;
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
    return m_remoteNames->names(repoPath);
}

void NativeGitService::storeRemoteNames(const QString &repoPath, const QSet<QString> &names)
{
    m_remoteNames->store(repoPath, names);
}

void NativeGitService::forgetRemoteNames(const QString &repoPath)
{
    m_remoteNames->forget(repoPath);
}
