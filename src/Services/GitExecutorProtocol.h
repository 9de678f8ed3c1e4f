#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>

// Runs git. Every member blocks until git has ended and is safe to call from any thread; callers
// run it on worker threads only (operation blocks or the git thread pool), never on the GUI thread.
// Failures are thrown: GitServiceError for git's own failures, ProcessLaunchError when the
// program cannot be started.
class GitExecutorProtocol
{
public:
    virtual ~GitExecutorProtocol() = default;

    // Runs `git -C repoPath args...` and returns standard output decoded as UTF-8.
    virtual QString run(const QStringList &args, const QString &repoPath) = 0;
    // The same with extra environment variables, each replacing any value of that name.
    virtual QString run(const QStringList &args, const QString &repoPath,
                        const std::map<QString, QString> &environment) = 0;
    // The same as run, but standard output comes back as the bytes git wrote.
    virtual QByteArray runRaw(const QStringList &args, const QString &repoPath) = 0;
    // The same as run, with `input` on git's standard input: a message of any length reaches git
    // byte for byte through "-F -", where one argument is limited to 128 KiB.
    virtual QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) = 0;
    // Bytes in, bytes out: for git's "-z --stdin" lists, where NUL separates the entries.
    virtual QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) = 0;
    // The same with extra environment variables, each replacing any value of that name.
    virtual QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                                       const std::map<QString, QString> &environment) = 0;
    // The same as runRawWithInput, but standard output goes to `output` piece by piece as git
    // writes it, and none of it is kept: for output of any size. `output` must not throw. This
    // default hands the whole output over at the end, in one piece.
    virtual void streamRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                                    const std::function<void(QByteArrayView)> &output)
    {
        output(runRawWithInput(args, repoPath, input));
    }

    // The executable in use (the user's override, else the discovered one).
    virtual QString gitPath() = 0;
    // The version line of the executable in use.
    virtual QString gitVersion() = 0;
    // Tests a path chosen by the user with "--version" and uses it; nullopt returns to discovery.
    virtual void setGitPath(const std::optional<QString> &path) = 0;
};
