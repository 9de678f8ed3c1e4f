#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Parsing/StatusParser.h"

#include <QtCore/QException>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A missing or unreadable file reads as the empty text.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The conflicted-paths read where its failure must not hide the error being explained.
QList<ConflictEntry> conflictedPathsOrNone(GitExecutorProtocol &executor, const RepoEntry &repo)
{
    try {
        return NativeGitService::conflictedPaths(executor, repo);
    } catch (const QException &) {
        return {};
    }
}

// The paths that the index holds unmerged right now, from "ls-files --unmerged" (the index
// alone, without a scan of the working tree). A failed read counts as none.
QSet<QString> unmergedIndexPaths(GitExecutorProtocol &executor, const RepoEntry &repo)
{
    QString output;
    try {
        output = executor.run({u"ls-files"_s, u"--unmerged"_s, u"-z"_s}, repo.path);
    } catch (const QException &) {
        return {};
    }
    QSet<QString> paths;
    for (const QStringView record : QStringView(output).split(u'\0', Qt::SkipEmptyParts)) {
        const qsizetype tab = record.indexOf(u'\t');
        if (tab >= 0)
            paths.insert(record.sliced(tab + 1).toString());
    }
    return paths;
}

} // namespace

QList<ConflictEntry> NativeGitService::conflictedPaths(GitExecutorProtocol &executor, const RepoEntry &repo)
{
    return GitOutputParser::parseConflictFiles(
        executor.run({u"status"_s, u"--porcelain=v2"_s, u"-uall"_s, u"-z"_s}, repo.path));
}

std::optional<QList<ConflictEntry>> NativeGitService::runWithConflictRule(GitExecutorProtocol &executor,
                                                                          const RepoEntry &repo,
                                                                          const std::function<void()> &command)
{
    // git refuses to start while earlier unmerged paths remain, and leaves them as they were:
    // only paths that this command left unmerged make its failure a conflict.
    const QSet<QString> before = unmergedIndexPaths(executor, repo);
    try {
        command();
        return std::nullopt;
    } catch (const GitServiceError &) {
        // A conflict is known by the unmerged paths that the failure left, never by git's exit
        // status or wording.
        QList<ConflictEntry> files = conflictedPathsOrNone(executor, repo);
        const bool stoppedHere = std::any_of(files.cbegin(), files.cend(), [&](const ConflictEntry &file) {
            return !before.contains(file.path);
        });
        if (!stoppedHere)
            throw;
        return files;
    }
}

InteractiveRebaseResult NativeGitService::rebaseStopState(GitExecutorProtocol &executor, const RepoEntry &repo)
{
    const QString directory = gitDirectoryPath(repo) + u"rebase-merge/"_s;
    if (!QFileInfo::exists(directory))
        throw GitServiceError::commandFailed(u"rebase"_s, u"Rebase failed unexpectedly"_s);

    const auto [msgnum, end] = GitOutputParser::parseTrimmedInt(readText(directory + u"msgnum"_s),
                                                                readText(directory + u"end"_s));
    // A step number below zero is a damaged file, read like an unreadable one.
    const qint64 currentStep = std::max<qint64>(msgnum, 0);
    const qint64 totalSteps = std::max<qint64>(end, 0);
    const QString hash = readText(directory + u"stopped-sha"_s).trimmed();

    QList<ConflictEntry> files = conflictedPathsOrNone(executor, repo);
    if (!files.isEmpty())
        return InteractiveRebaseResult::conflict(hash, currentStep, totalSteps, files);
    return InteractiveRebaseResult::editStop(hash, currentStep, totalSteps);
}

QString NativeGitService::gitDirectoryPath(const RepoEntry &repo)
{
    QString directory;
    if (repo.gitDirPath)
        directory = *repo.gitDirPath;
    else
        directory = repo.path.endsWith(u'/') ? repo.path + u".git"_s : repo.path + u"/.git"_s;
    if (!directory.endsWith(u'/'))
        directory += u'/';
    return directory;
}
