#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Parsing/CommitParser.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"

using namespace Qt::StringLiterals;

// Commit, amend, history and graph.

namespace {

using TokenReaders::isBlank;
using TokenReaders::isLineBreak;

// The names that "git remote" prints, one a line; indentation and blank lines give no name.
QSet<QString> remoteNamesFrom(const QString &output)
{
    QSet<QString> names;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= output.size(); ++i) {
        if (i < output.size() && !isLineBreak(output[i]))
            continue;
        qsizetype begin = lineStart;
        qsizetype end = i;
        while (begin < end && isBlank(output[begin]))
            ++begin;
        while (end > begin && isBlank(output[end - 1]))
            --end;
        if (end > begin)
            names.insert(output.sliced(begin, end - begin));
        lineStart = i + 1;
    }
    return names;
}

// Runs the commit or amend, then reads back the commit HEAD now names, in one turn of the queue
// so that nothing else on the repository runs in between.
CommitEntry recordCommit(GitExecutorProtocol &executor, const QString &repoPath,
                         const QString &message, bool amend, bool sign)
{
    QStringList args{u"commit"_s};
    if (amend)
        args.append(u"--amend"_s);
    if (sign)
        args.append(u"-S"_s);
    // The message is one argument, line breaks and all; git takes the word after -m as the
    // message even when it begins with "-".
    args.append({u"-m"_s, message});
    executor.run(args, repoPath);

    const QList<CommitEntry> entries = GitOutputParser::parseCommitHistory(
        executor.run({u"log"_s, u"-1"_s, GitOutputParser::commitLogFormat}, repoPath));
    if (entries.isEmpty())
        throw GitServiceError::parseFailed(amend ? u"commit --amend"_s : u"commit"_s,
                                           u"no commit returned from log -1"_s);
    return entries.first();
}

} // namespace

QFuture<CommitEntry> NativeGitService::commit(const RepoEntry &repo, const QString &message)
{
    Log::staging().debug("commit: %s in %s", message, repo.path);
    return commitOrAmend(repo.path, message, false);
}

QFuture<CommitEntry> NativeGitService::amendCommit(const RepoEntry &repo, const QString &message)
{
    Log::staging().debug("amendCommit: %s in %s", message, repo.path);
    return commitOrAmend(repo.path, message, true);
}

QFuture<CommitEntry> NativeGitService::commitOrAmend(const QString &repoPath, const QString &message,
                                                     bool amend)
{
    // The signing setting is read before the operation joins the repository's queue, and anew
    // for every commit. The continuations below use the service itself, which lives as long as
    // the application.
    return isCommitSigningEnabled(repoPath)
        .then([this, exec = m_executor, repoPath, message, amend](bool sign) {
            return m_opRunner.serializedExecute<CommitEntry>(
                repoPath, [exec, repoPath, message, amend, sign] {
                    return recordCommit(*exec, repoPath, message, amend, sign);
                });
        })
        .unwrap();
}

QFuture<QList<CommitEntry>> NativeGitService::commitHistory(const RepoEntry &repo, int limit)
{
    Log::staging().debug("commitHistory: limit=%ld in %s", limit, repo.path);
    return m_opRunner.serializedExecute<QList<CommitEntry>>(
        repo.path, [exec = m_executor, repoPath = repo.path, limit] {
            return GitOutputParser::parseCommitHistory(exec->run(
                {u"log"_s, u"-n"_s, QString::number(limit), GitOutputParser::commitLogFormat},
                repoPath));
        });
}

QFuture<QList<GraphCommit>> NativeGitService::commitGraph(const RepoEntry &repo, int limit)
{
    Log::staging().debug("commitGraph: limit=%ld in %s", limit, repo.path);
    const QString repoPath = repo.path;

    // The names tell remote branches from local ones. They are kept per repository and read once,
    // in a turn of their own; a failed read stores nothing, so the next load tries again.
    QFuture<QSet<QString>> remoteNames;
    if (const std::optional<QSet<QString>> cached = cachedRemoteNames(repoPath)) {
        remoteNames = QtFuture::makeReadyFuture(*cached);
    } else {
        remoteNames = m_opRunner
                          .serializedExecute<QString>(repoPath,
                                                      [exec = m_executor, repoPath] {
                                                          return exec->run({u"remote"_s}, repoPath);
                                                      })
                          .then([this, repoPath](QString output) {
                              QSet<QString> names = remoteNamesFrom(output);
                              storeRemoteNames(repoPath, names);
                              return names;
                          });
    }

    return remoteNames
        .then([this, exec = m_executor, repoPath, limit](QSet<QString> names) {
            return m_opRunner.serializedExecute<QList<GraphCommit>>(
                repoPath, [exec, repoPath, limit, names] {
                    return GitOutputParser::parseCommitGraph(
                        exec->run({u"log"_s, u"--all"_s, u"--topo-order"_s, u"-n"_s,
                                   QString::number(limit), GitOutputParser::graphLogFormat},
                                  repoPath),
                        names);
                });
        })
        .unwrap();
}
