/*
 * Runs the git program in a temporary folder and handles files beneath it. Every command goes
 * through runGit, which waits for the process and collects its exit code and both output streams.
 * On top of it, gitResult returns the outcome as it is, and git throws on a non-zero code. The
 * helpers that make commits and branches use the throwing form, so a broken setup stops the test
 * at the failing step.
 */
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <stdexcept>

using namespace Qt::StringLiterals;

TempRepo::TempRepo(Init init)
    : m_dir(QDir::tempPath() + u"/tovik-repo-XXXXXX"_s)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    switch (init) {
    case Init::normal:
        git({u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        break;
    case Init::bare:
        git({u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s});
        break;
    // The folder stays empty, so commands that need a repository fail until one is made.
    case Init::none:
        break;
    }
}

QString TempRepo::filePath(const QString &relativePath) const
{
    return m_dir.path() + u'/' + relativePath;
}

void TempRepo::write(const QString &relativePath, const QByteArray &bytes) const
{
    const QString full = filePath(relativePath);
    // Missing parent folders are made first, because opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + full.toStdString());
    file.write(bytes);
}

QByteArray TempRepo::read(const QString &relativePath) const
{
    QFile file(filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + relativePath.toStdString());
    return file.readAll();
}

void TempRepo::remove(const QString &relativePath) const
{
    const QString full = filePath(relativePath);
    if (QFileInfo(full).isDir())
        QDir(full).removeRecursively();
    else
        QFile::remove(full);
}

TempRepo::Result TempRepo::runGit(const QStringList &args, const QString &workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    // A command that reads standard input gets end of file at once instead of waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(u"git"_s, args);
    Result result;
    // When git cannot be started, exitCode keeps its initial -1, so callers see a failure with
    // Qt's error text in err.
    if (!process.waitForStarted(-1)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    // No time limit: a git that hangs blocks the test here.
    process.waitForFinished(-1);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // After a crash the process has no meaningful exit code, so -1 stands in and cannot be taken
    // for success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

TempRepo::Result TempRepo::gitResult(const QStringList &args) const
{
    return runGit(args, m_dir.path());
}

QString TempRepo::git(const QStringList &args) const
{
    const Result result = gitResult(args);
    if (result.exitCode != 0)
        throw std::runtime_error("git " + args.join(u' ').toStdString() + " failed: "
                                 + result.err.toStdString());
    return QString::fromUtf8(result.out);
}

QString TempRepo::commitAll(const QString &message) const
{
    git({u"add"_s, u"-A"_s});
    // A commit is made even when nothing changed, so the returned hash is always that of a new
    // commit.
    git({u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, message});
    return head();
}

QString TempRepo::publishTo(const QString &upstreamPath) const
{
    // The folder is also the working directory, so it must exist beforehand.
    runGit({u"init"_s, u"-q"_s, u"--bare"_s, upstreamPath}, upstreamPath);
    const QString current = git({u"branch"_s, u"--show-current"_s}).trimmed();
    git({u"remote"_s, u"add"_s, u"origin"_s, upstreamPath});
    // The branch needs at least one commit, or there is nothing to push and git throws.
    git({u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, current});
    return current;
}

void TempRepo::branch(const QString &name) const
{
    git({u"branch"_s, name});
}

void TempRepo::checkout(const QString &name) const
{
    // The closing "--" makes git read the name as a branch or commit, even when a file has the
    // same name.
    git({u"checkout"_s, u"-q"_s, name, u"--"_s});
}

QString TempRepo::head() const
{
    return git({u"rev-parse"_s, u"HEAD"_s}).trimmed();
}

RepoEntry TempRepo::entry() const
{
    RepoEntry entry;
    entry.path = path();
    entry.gitDirPath = git({u"rev-parse"_s, u"--absolute-git-dir"_s}).trimmed();
    entry.isBare = git({u"rev-parse"_s, u"--is-bare-repository"_s}).trimmed() == u"true"_s;
    // With a detached HEAD this exits non-zero without a message, which is an ordinary state here,
    // hence gitResult. currentBranch then keeps its default.
    const Result branch = gitResult({u"symbolic-ref"_s, u"-q"_s, u"--short"_s, u"HEAD"_s});
    if (branch.exitCode == 0)
        entry.currentBranch = QString::fromUtf8(branch.out).trimmed();
    // Fails quietly before the first commit: a fresh repository has currentBranch "main" while
    // headHash keeps its default.
    const Result head = gitResult({u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"HEAD"_s});
    if (head.exitCode == 0)
        entry.headHash = QString::fromUtf8(head.out).trimmed();
    return entry;
}
