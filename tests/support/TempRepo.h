#pragma once

#include "Models/RepoEntry.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// A real git repository in a private temporary folder, removed with the object. git runs with
// the test environment (isolated HOME, fixed author and dates), so hashes repeat from run to run.
class TempRepo
{
public:
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    enum class Init { normal, bare, none };

    explicit TempRepo(Init init = Init::normal);

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relativePath) const;

    void write(const QString &relativePath, const QByteArray &bytes) const;
    QByteArray read(const QString &relativePath) const;
    void remove(const QString &relativePath) const;

    // Runs git in the repository; throws std::runtime_error (with git's stderr) when it fails.
    QString git(const QStringList &args) const;
    // Runs git in the repository and returns whatever happened.
    Result gitResult(const QStringList &args) const;

    // Stages everything and commits; returns the new HEAD hash.
    QString commitAll(const QString &message) const;
    void branch(const QString &name) const;
    void checkout(const QString &name) const;
    QString head() const;
    // Makes a bare repository at `upstreamPath`, adds it as origin and pushes the current branch
    // there, tracking it; returns that branch's name.
    QString publishTo(const QString &upstreamPath) const;
    // The entry of the repository as it is now, read with git's own commands (state: clean).
    RepoEntry entry() const;

    // Runs git in any folder, as the repository's commands do.
    static Result runGit(const QStringList &args, const QString &workingDirectory);

private:
    QTemporaryDir m_dir;
};
