#include "Services/NativeGitService.h"

#include "Parsing/CommitParser.h"
#include "Services/GitThreadPool.h"
#include "Services/RunCancellation.h"
#include "Services/SearchPatternEscaping.h"
#include "Support/Log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

using namespace Qt::StringLiterals;

// File history and commit search.

namespace {

using GitOutputParser::commitLogFormat;
using GitOutputParser::parseCommitHistory;

// "-i" ignores case. "--basic-regexp" keeps the escaped query a basic expression whatever the
// user's grep.patternType says: under "extended", "a+b" would no longer find "a+b".
QStringList messageSearchArgs(const QString &pattern, int limit)
{
    return {u"log"_s,  u"--all"_s, u"--grep="_s + pattern,    u"-i"_s, u"--basic-regexp"_s,
            u"-n"_s,   QString::number(limit), commitLogFormat};
}

QStringList authorSearchArgs(const QString &pattern, int limit)
{
    return {u"log"_s,  u"--all"_s, u"--author="_s + pattern,  u"-i"_s, u"--basic-regexp"_s,
            u"-n"_s,   QString::number(limit), commitLogFormat};
}

// What one of the two searches of the all scope printed, or how it failed.
struct SearchOutcome
{
    QString output;
    std::exception_ptr error;
};

QFuture<SearchOutcome> startSearch(const std::shared_ptr<GitExecutorProtocol> &executor,
                                   const QStringList &args, const QString &repoPath)
{
    // A cancel of the search ends this git too, though it runs on another thread.
    return QtConcurrent::run(gitThreadPool(), [executor, args, repoPath, cancelled = RunCancellation::current()] {
        const RunCancellation::Scope scope(cancelled);
        SearchOutcome outcome;
        try {
            outcome.output = executor->run(args, repoPath);
        } catch (...) {
            // Carried by value, so the error reaches the caller with its own type.
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}

// The message and the author search at the same time. Message matches come first, then author
// matches, each commit once at its first place, at most limit in all.
QList<CommitEntry> searchMessageAndAuthor(const std::shared_ptr<GitExecutorProtocol> &executor,
                                          const QString &repoPath, const QString &pattern, int limit)
{
    QFuture<SearchOutcome> messageRun = startSearch(executor, messageSearchArgs(pattern, limit), repoPath);
    QFuture<SearchOutcome> authorRun = startSearch(executor, authorSearchArgs(pattern, limit), repoPath);

    // Both are awaited before either result counts, so a failure reaches the caller only once
    // the other git has ended too. A search that no thread has taken up yet is run here by the
    // wait itself, so a full pool cannot leave this block waiting for ever.
    const SearchOutcome message = messageRun.result();
    const SearchOutcome author = authorRun.result();
    if (message.error)
        std::rethrow_exception(message.error);
    if (author.error)
        std::rethrow_exception(author.error);

    QList<CommitEntry> merged;
    QSet<QString> taken;
    for (const QString *output : {&message.output, &author.output}) {
        for (CommitEntry &entry : parseCommitHistory(*output)) {
            if (merged.size() >= limit)
                return merged;
            if (taken.contains(entry.hash))
                continue;
            taken.insert(entry.hash);
            merged.append(std::move(entry));
        }
    }
    return merged;
}

} // namespace

QFuture<QList<CommitEntry>> NativeGitService::fileHistory(const RepoEntry &repo, const QString &path,
                                                          int limit)
{
    Log::ops().debug("fileHistory: %s limit=%ld in %s", path, limit, repo.path);
    return m_opRunner.serializedExecute<QList<CommitEntry>>(
        repo.path, [exec = m_executor, repoPath = repo.path, path, limit] {
            // "--follow" takes in the commits made under the file's earlier names.
            return parseCommitHistory(exec->run({u"log"_s, u"--follow"_s, u"-n"_s, QString::number(limit),
                                                 commitLogFormat, u"--"_s, path},
                                                repoPath));
        });
}

QFuture<QList<CommitEntry>> NativeGitService::searchCommits(const RepoEntry &repo, const QString &query,
                                                            CommitSearchType searchType, int limit)
{
    // The graph pane finds hashes among the commits it has loaded; git has nothing to add.
    if (query.isEmpty() || searchType == CommitSearchType::hash)
        return QtFuture::makeReadyFuture(QList<CommitEntry>());

    const QString pattern = escapeSearchPattern(query);
    // A search only reads, and may keep git busy for minutes on a long history: it runs beside
    // the repository's queue, so a click, a diff or a commit meanwhile waits for nothing.
    // Cancelling the future ends its git. The ref scope runs no git and keeps its turn.
    const GitOpRunner runner =
        searchType == CommitSearchType::ref ? m_opRunner : m_opRunner.withKind(GitOpRunner::Kind::beside);
    return runner.serializedExecute<QList<CommitEntry>>(
        repo.path, [exec = m_executor, repoPath = repo.path, query, pattern, searchType, limit] {
            const QString count = QString::number(limit);
            switch (searchType) {
            case CommitSearchType::message:
                return parseCommitHistory(exec->run(messageSearchArgs(pattern, limit), repoPath));
            case CommitSearchType::author:
                return parseCommitHistory(exec->run(authorSearchArgs(pattern, limit), repoPath));
            case CommitSearchType::diff:
                // The query is a fixed string: every character counts as itself.
                return parseCommitHistory(exec->run({u"log"_s, u"--all"_s, u"-S"_s, query,
                                                     u"--fixed-strings"_s, u"-n"_s, count, commitLogFormat},
                                                    repoPath));
            case CommitSearchType::filePath:
                // The typed query is a pattern ("src/*.c", a folder), unlike the paths git prints,
                // so this one run lets git read it as one.
                return parseCommitHistory(exec->run({u"log"_s, u"--all"_s, u"-n"_s, count, commitLogFormat,
                                                     u"--"_s, query},
                                                    repoPath, {{u"GIT_LITERAL_PATHSPECS"_s, u"0"_s}}));
            case CommitSearchType::all:
                return searchMessageAndAuthor(exec, repoPath, pattern, limit);
            case CommitSearchType::ref:
            case CommitSearchType::hash:
                // Refs are matched among the loaded commits; the turn in the queue still keeps
                // the answer behind the repository's earlier operations.
                break;
            }
            return QList<CommitEntry>();
        });
}
