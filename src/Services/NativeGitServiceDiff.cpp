#include "Services/NativeGitService.h"

#include "Parsing/DiffParser.h"
#include "Parsing/ShortStatParser.h"
#include "Support/Log.h"
#include "Support/Overloaded.h"

using namespace Qt::StringLiterals;

// Diffs.

namespace {

// The machine-format options, then the context-line count: after "--end-of-options" git would
// read "-U3" as a revision.
QStringList diffOptions(std::optional<int> contextLines)
{
    QStringList options = GitOutputParser::machineDiffOptions;
    if (contextLines)
        options << u"-U"_s + QString::number(*contextLines);
    return options;
}

// Parent number `index` (from 0) of the commit whose "log --format=%P" output is given; else the
// commit's first parent in revision syntax. A negative index is out of range too.
QString chosenParent(const QString &parentsOutput, const QString &hash, qint64 index)
{
    const QStringList parents = parentsOutput.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (index >= 0 && index < parents.size())
        return parents.at(index);
    return hash + u'^';
}

// Paths go after "--", where none can pass for an option or a revision.
QStringList pathspec(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    return QStringList{u"--"_s} + paths;
}

DiffResult runDiff(GitExecutorProtocol &exec, const QString &repoPath, const DiffContext &context,
                   std::optional<int> contextLines)
{
    // Revisions come from callers, so they stand after "--end-of-options".
    const QStringList args = std::visit(
        Overloaded{
            [&](const DiffContext::Unstaged &unstaged) {
                return QStringList{u"diff"_s} + diffOptions(contextLines) + pathspec(unstaged.paths);
            },
            [&](const DiffContext::Staged &staged) {
                return QStringList{u"diff"_s, u"--cached"_s} + diffOptions(contextLines)
                    + pathspec(staged.paths);
            },
            [&](const DiffContext::Commit &commit) {
                if (!commit.parentIndex) {
                    return QStringList{u"show"_s, u"--format="_s} + diffOptions(contextLines)
                        + QStringList{u"--end-of-options"_s, commit.hash};
                }
                const QString parents = exec.run({u"log"_s, u"--format=%P"_s, u"-1"_s,
                                                  u"--end-of-options"_s, commit.hash},
                                                 repoPath);
                const QString parent = chosenParent(parents, commit.hash, *commit.parentIndex);
                return QStringList{u"diff"_s} + diffOptions(contextLines)
                    + QStringList{u"--end-of-options"_s, parent, commit.hash};
            },
            [&](const DiffContext::Stash &stash) {
                return QStringList{u"stash"_s, u"show"_s, u"-p"_s} + diffOptions(contextLines)
                    + QStringList{u"--end-of-options"_s, stash.hash};
            },
            [&](const DiffContext::CommitRange &range) {
                return QStringList{u"diff"_s} + diffOptions(contextLines)
                    + QStringList{u"--end-of-options"_s, range.from, range.to};
            },
        },
        context.value);
    return GitOutputParser::parseDiff(exec.run(args, repoPath));
}

} // namespace

QFuture<DiffResult> NativeGitService::diff(const RepoEntry &repo, const DiffContext &context,
                                           std::optional<int> contextLines)
{
    Log::diff().debug("diff: %s in %s", context.description(), repo.path);
    return m_opRunner.serializedExecute<DiffResult>(
        repo.path, [exec = m_executor, path = repo.path, context, contextLines] {
            return runDiff(*exec, path, context, contextLines);
        });
}

QFuture<DiffResult> NativeGitService::commitDiff(const RepoEntry &repo, const QString &hash,
                                                 std::optional<int> contextLines)
{
    Log::diff().debug("commitDiff: %s in %s", hash, repo.path);
    return m_opRunner.serializedExecute<DiffResult>(
        repo.path, [exec = m_executor, path = repo.path, hash, contextLines] {
            // A merge commit is shown against its first parent; a root commit whole, even under
            // log.showRoot=false, as its file list shows it.
            const QStringList args = QStringList{u"show"_s, u"--format="_s, u"-m"_s,
                                                 u"--first-parent"_s, u"--root"_s}
                + diffOptions(contextLines) + QStringList{u"--end-of-options"_s, hash};
            return GitOutputParser::parseDiff(exec->run(args, path));
        });
}

QFuture<DiffLineStat> NativeGitService::branchLineStat(const RepoEntry &repo, const QString &base,
                                                      const QString &head)
{
    Log::diff().debug("branchLineStat: %s...%s in %s", base, head, repo.path);
    return m_opRunner.serializedExecute<DiffLineStat>(
        repo.path, [exec = m_executor, path = repo.path, range = QString(base + u"..."_s + head)] {
            // Only the summary line: the patch itself can be huge.
            return GitOutputParser::parseShortStat(
                exec->run({u"diff"_s, u"--shortstat"_s, u"--no-color"_s, u"--no-ext-diff"_s,
                           u"--end-of-options"_s, range},
                          path));
        });
}

QFuture<DiffLineStat> NativeGitService::stagedLineStat(const RepoEntry &repo)
{
    Log::diff().debug("stagedLineStat: %s", repo.path);
    return m_opRunner.serializedExecute<DiffLineStat>(repo.path, [exec = m_executor, path = repo.path] {
        // git's own count: the patch of a large index takes long to print and longer to read.
        return GitOutputParser::parseShortStat(exec->run(
            {u"diff"_s, u"--cached"_s, u"--shortstat"_s, u"--no-color"_s, u"--no-ext-diff"_s}, path));
    });
}

QFuture<QList<FileChange>> NativeGitService::commitFileChanges(const RepoEntry &repo,
                                                               const QString &hash)
{
    Log::diff().debug("commitFileChanges: %s in %s", hash, repo.path);
    return m_opRunner.serializedExecute<QList<FileChange>>(
        repo.path, [exec = m_executor, path = repo.path, hash] {
            // The same command as the commit's diff, so that git finds the same renames (and
            // copies, where diff.renames asks for them) in the list as in the diff: the plumbing
            // reads no diff.renames. A merge lists nothing; a root commit lists every file, even
            // under log.showRoot=false; log.showSignature would print its verdict first.
            const QString output = exec->run({u"show"_s, u"--format="_s, u"--name-status"_s,
                                              u"--no-color"_s, u"--no-diff-merges"_s, u"--root"_s,
                                              u"--no-show-signature"_s, u"--end-of-options"_s, hash},
                                             path);
            return GitOutputParser::parseNameStatus(output);
        });
}
