#include "Services/NativeGitService.h"

#include "Models/TopologicalOrder.h"
#include "Models/GitServiceError.h"
#include "Parsing/CommitParser.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"
#include "Support/TerminalText.h"

#include <QtCore/QFileInfo>

#include <exception>
#include <future>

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
                         const QString &message, bool amend, bool sign, bool allowEmpty)
{
    QStringList args{u"commit"_s};
    if (amend)
        args.append(u"--amend"_s);
    if (allowEmpty)
        args.append(u"--allow-empty"_s);
    if (sign)
        args.append(u"-S"_s);
    // The message goes on standard input, byte for byte: as an argument, one of more than
    // 128 KiB would not even start git. git cleans it up as it would one given with -m.
    args.append({u"-F"_s, u"-"_s});
    executor.runWithInput(args, repoPath, message.toUtf8());

    // From here on the commit exists: a failure says so, so that the caller reloads instead of
    // committing again.
    QString output;
    try {
        output = executor.run({u"log"_s, u"-1"_s, GitOutputParser::commitLogFormat}, repoPath);
    } catch (const LocalizedError &error) {
        const auto *gitError = dynamic_cast<const GitServiceError *>(&error);
        const bool ranGit = gitError && gitError->kind() == GitServiceError::Kind::commandFailed;
        // git's words as shown: they follow ours on the same line, where a description read as
        // a terminal shows it would let their first redraw cover ours.
        throw GitServiceError::commandFailed(
            u"log"_s,
            u"commit created, but reading it back failed: "_s
                + (ranGit ? terminalText(gitError->standardError()) : error.errorDescription()),
            ranGit ? gitError->exitCode() : std::nullopt);
    }
    const QList<CommitEntry> entries = GitOutputParser::parseCommitHistory(output);
    if (entries.isEmpty())
        throw GitServiceError::parseFailed(amend ? u"commit --amend"_s : u"commit"_s,
                                           u"commit created, but no commit returned from log -1"_s);
    return entries.first();
}

// HEAD as an amend base reads it: the commit (empty before the first one) and the branch.
AmendBase headNow(GitExecutorProtocol &executor, const QString &repoPath)
{
    AmendBase now;
    try {
        now.commit = executor.run({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"HEAD^{commit}"_s}, repoPath).trimmed();
    } catch (const GitServiceError &) {
    }
    try {
        const QString ref = executor.run({u"symbolic-ref"_s, u"-q"_s, u"HEAD"_s}, repoPath).trimmed();
        if (ref.startsWith(u"refs/heads/"_s))
            now.branch = ref.sliced(11);
    } catch (const GitServiceError &) {
    }
    return now;
}

} // namespace

QFuture<CommitEntry> NativeGitService::commit(const RepoEntry &repo, const QString &message)
{
    Log::staging().debug("commit: %s in %s", message, repo.path);
    return commitOrAmend(repo, message, false);
}

QFuture<CommitEntry> NativeGitService::amendCommit(const RepoEntry &repo, const QString &message,
                                                  const std::optional<AmendBase> &base)
{
    Log::staging().debug("amendCommit: %s in %s", message, repo.path);
    return commitOrAmend(repo, message, true, base);
}

QFuture<CommitEntry> NativeGitService::commitOrAmend(const RepoEntry &repo, const QString &message, bool amend,
                                                     const std::optional<AmendBase> &base)
{
    const QString repoPath = repo.path;
    const QString gitDirectory = gitDirectoryPath(repo);
    // The commit takes its place in the repository's queue when it is called, so a stage or
    // unstage called right after it cannot change what it commits. The signing setting is read
    // inside its turn, anew for every commit. The block captures what it needs, never the
    // service: it may be gone by the time the block runs.
    return m_opRunner.serializedExecute<CommitEntry>(repoPath, [exec = m_executor, repoPath, gitDirectory, message,
                                                                amend, base] {
        // Checked in the amend's own turn, so that no action of the program comes between: a
        // commit made since the base was read is never rewritten with the base's message.
        if (base) {
            AmendBase now = headNow(*exec, repoPath);
            if (now != *base)
                throw AmendBaseMovedError(*base, std::move(now));
        }
        const bool sign = readSigningFlag(*exec, repoPath, u"commit.gpgsign"_s);
        // A cherry-pick or revert whose conflicts were resolved to the current side changes
        // nothing; committing it still concludes it, as git's own hint says.
        const bool concludesEmptyPick = !amend
            && (QFileInfo::exists(gitDirectory + u"CHERRY_PICK_HEAD"_s)
                || QFileInfo::exists(gitDirectory + u"REVERT_HEAD"_s));
        return recordCommit(*exec, repoPath, message, amend, sign, concludesEmptyPick);
    });
}

QFuture<QList<CommitEntry>> NativeGitService::commitHistory(const RepoEntry &repo, int limit)
{
    Log::staging().debug("commitHistory: limit=%ld in %s", limit, repo.path);
    return m_opRunner.serializedExecute<QList<CommitEntry>>(
        repo.path, [exec = m_executor, repoPath = repo.path, limit] {
            // The parser reads git's bytes and decodes only the fields it keeps.
            QByteArray output;
            try {
                output = exec->runRaw({u"log"_s, u"-n"_s, QString::number(limit), GitOutputParser::commitLogFormat},
                                      repoPath);
            } catch (const GitServiceError &) {
                // A branch without its first commit has an empty history, which git's log calls an
                // error. A check that fails itself leaves the log's own error to report.
                bool unborn = false;
                try {
                    unborn = !hasHeadCommit(*exec, repoPath);
                } catch (const std::exception &) {
                }
                if (unborn)
                    return QList<CommitEntry>();
                throw;
            }
            return GitOutputParser::parseCommitHistory(QByteArrayView(output));
        });
}

QStringList NativeGitService::commitGraphArguments(int limit)
{
    // git's own topological order walks the whole history before it prints the first commit
    // (seconds on a large repository without a commit-graph file), and with a limit it can give
    // every row to one newer branch with a long history of its own; the default order streams
    // the newest commits by date, and those are arranged in git's topological order after the
    // parse.
    // Stashes have their own list: their commits (and the index and untracked commits under
    // them) are no history, and "refs/stash" is no branch.
    // Full ref names tell remote branches from local ones also when a remote was added since the
    // names were read.
    return {u"log"_s, u"--exclude=refs/stash"_s, u"--all"_s, u"--decorate=full"_s,
            u"-n"_s, QString::number(limit), GitOutputParser::graphLogFormat};
}

QFuture<QList<GraphCommit>> NativeGitService::commitGraph(const RepoEntry &repo, int limit)
{
    Log::staging().debug("commitGraph: limit=%ld in %s", limit, repo.path);
    const QString repoPath = repo.path;
    // The remote names tell remote branches from local ones. They are kept per repository and
    // read once, in the same turn as the log and beside it, so that the first graph of a
    // repository waits for git's log alone. A failed read stores nothing and fails the load with
    // its own error, so the next load tries again.
    return m_opRunner.serializedExecute<QList<GraphCommit>>(
        repoPath, [exec = m_executor, cache = m_remoteNames, repoPath, limit] {
            std::optional<QSet<QString>> names = cache->names(repoPath);
            std::future<QSet<QString>> reading;
            if (!names)
                reading = std::async(std::launch::async, [exec, repoPath] {
                    return remoteNamesFrom(exec->run({u"remote"_s}, repoPath));
                });
            QByteArray output;
            std::exception_ptr logFailure;
            try {
                output = exec->runRaw(commitGraphArguments(limit), repoPath);
            } catch (...) {
                logFailure = std::current_exception();
            }
            if (!names) {
                names = reading.get();
                cache->store(repoPath, *names);
            }
            if (logFailure)
                std::rethrow_exception(logFailure);
            QList<GraphCommit> commits = GitOutputParser::parseCommitGraph(QByteArrayView(output), *names);
            orderTopologically(commits);
            return commits;
        });
}
