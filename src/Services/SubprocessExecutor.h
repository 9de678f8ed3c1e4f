#pragma once

#include "Models/ProcessLaunchError.h"
#include "Services/GitExecutorProtocol.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class AskpassRuns;
class Preferences;
class QProcessEnvironment;

// The one place that starts git. It chooses the executable (the user's choice, else one found
// once), builds the child's environment, puts "-C <repository>" ahead of the arguments, collects
// both outputs within fixed limits and turns a failed run into a GitServiceError.
//
// Thread-safe: the lock guards only the choice of executable. It is never held while a child
// runs, so runs on one or many repositories proceed at the same time; keeping runs on one
// repository apart is the operation runner's task.
class SubprocessExecutor final : public GitExecutorProtocol
{
public:
    // Where discovery looks and how much output a run may collect. Tests shrink these so they
    // never depend on system folders or write 100 MiB.
    struct Options
    {
        // Checked in order; the first executable file wins.
        QStringList candidates{QStringLiteral("/opt/homebrew/bin/git"),
                               QStringLiteral("/usr/local/bin/git")};
        // Asked for "git" when no candidate is executable.
        QString whichPath = QStringLiteral("/usr/bin/which");
        qint64 standardOutputLimit = 104857600;
        qint64 standardErrorLimit = 52428800;
    };

    // Reads the user's gitBinaryPath from preferences once, here; a later change reaches a live
    // executor only through setGitPath. An empty askpass path counts as none.
    explicit SubprocessExecutor(Preferences &preferences);
    SubprocessExecutor(const std::optional<QString> &askpassScriptPath, Preferences &preferences);
    SubprocessExecutor(const std::optional<QString> &askpassScriptPath, Preferences &preferences,
                       Options options);
    // With the bridge's record of asking runs: each run gets a token in its environment, and a
    // run whose question the user cancels is ended at once with CredentialDeclinedError.
    SubprocessExecutor(const std::optional<QString> &askpassScriptPath, std::shared_ptr<AskpassRuns> askpassRuns,
                       Preferences &preferences);
    SubprocessExecutor(const std::optional<QString> &askpassScriptPath, std::shared_ptr<AskpassRuns> askpassRuns,
                       Preferences &preferences, Options options);

    QString run(const QStringList &args, const QString &repoPath) override;
    QString run(const QStringList &args, const QString &repoPath,
                const std::map<QString, QString> &environment) override;
    QByteArray runRaw(const QStringList &args, const QString &repoPath) override;
    QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override;
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override;
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                               const std::map<QString, QString> &environment) override;
    void streamRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                            const std::function<void(QByteArrayView)> &output) override;

    QString gitPath() override;
    QString gitVersion() override;
    void setGitPath(const std::optional<QString> &path) override;

    // For the program's quit: ends every git this executor runs, with everything it started
    // (ssh, an askpass script), and makes every later run fail with OperationCancelledError
    // before it starts git. Returns at once; each run ends its git within a second or so.
    void endAllRuns();

    // The git command that failure texts name: the first argument that is neither an option nor
    // the setting after a "-c", else the first argument, else "git".
    static QString commandLabel(const QStringList &args);
    // What a run says of a git program chosen in the settings that is not there.
    static QString chosenProgramNotFound(const QString &program);
    // "-c key=value" pairs put ahead of every command's arguments: they fix the output forms
    // that the user's or the repository's configuration would otherwise change.
    static const QStringList &outputSettings();
    // What a run gives git: "-C <repository>", the output settings, then `args`; and the
    // environment (less a run's own additions). The benchmarks run git alone with exactly these.
    static QStringList commandArguments(const QString &repoPath, const QStringList &args);
    QProcessEnvironment gitEnvironment() const;

private:
    // `input` absent: standard input is the null device. With `output`, standard output goes
    // there as it arrives and nothing is returned.
    QByteArray runCollecting(const QStringList &args, const QString &repoPath,
                             const std::map<QString, QString> &environment,
                             const std::optional<QByteArray> &input = std::nullopt,
                             const std::function<void(QByteArrayView)> *output = nullptr);
    // What a failure says when git wrote nothing to standard error: a held index lock, what git
    // printed on standard output, else the exit status.
    QString silentFailureExplanation(const QByteArray &standardOutput, int exitCode, const QString &repoPath);
    // What a failure says in place of git's words when a held lock caused it; empty otherwise.
    QString heldLockExplanation(const QString &standardError, const QString &repoPath);
    // The repository's index.lock when it exists; asks git where it is.
    std::optional<QString> heldIndexLock(const QString &repoPath);
    // A launch failure that names the program and what to change when it is missing or cannot
    // be run; any other failure unchanged.
    ProcessLaunchError unstartable(const QString &program, const ProcessLaunchError &error);
    QProcessEnvironment childEnvironment(const std::map<QString, QString> &extra) const;
    QString discover() const;
    QString whichLookup() const;

    const Options m_options;
    std::optional<QString> m_askpassScriptPath;
    std::shared_ptr<AskpassRuns> m_askpassRuns;
    std::atomic<bool> m_ended{false};

    std::mutex m_mutex;
    std::optional<QString> m_userOverride;
    // Shared by every caller that needs the executable while the search runs, so it runs once.
    std::optional<std::shared_future<QString>> m_discoveryTask;
};
