#include "Services/SubprocessExecutor.h"

#include "Models/CredentialDeclinedError.h"
#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Models/ProcessLaunchError.h"
#include "Services/AskpassRuns.h"
#include "Services/GitThreadPool.h"
#include "Services/Preferences.h"
#include "Services/RunCancellation.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QThreadPool>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Version reads and the `which` lookup never need more than a line.
constexpr qint64 shortOutputLimit = 1024;
// How often a waiting run asks whether it should stop.
constexpr int cancellationPollMilliseconds = 50;
// How long git may take to end after SIGTERM before its process group is killed.
constexpr int terminateGraceMilliseconds = 1000;

// While a run waits for its child, its thread does not count against the git pool's limit: a
// git that hangs (a remote that never answers) must not keep the work of other repositories
// from starting.
class PoolThreadReleased
{
public:
    PoolThreadReleased() { gitThreadPool()->releaseThread(); }
    ~PoolThreadReleased() { gitThreadPool()->reserveThread(); }
    PoolThreadReleased(const PoolThreadReleased &) = delete;
    PoolThreadReleased &operator=(const PoolThreadReleased &) = delete;
};

// Ends git and everything it started (ssh, an askpass script, a transport helper): they share
// its process group. TERM first, so that git removes its lock files and a half-made clone;
// KILL for whatever is left after the grace period.
void endProcessGroup(QProcess &process)
{
    const pid_t group = pid_t(process.processId());
    if (group <= 0)
        return;
    ::kill(-group, SIGTERM);
    if (!process.waitForFinished(terminateGraceMilliseconds))
        ::kill(-group, SIGKILL);
    process.waitForFinished(-1);
    // Children that outlived git or ignored TERM still hold the group.
    ::kill(-group, SIGKILL);
}

struct ChildResult
{
    bool exitedNormally = false;
    int exitCode = -1; // the signal's number when the child did not exit normally
    QByteArray out;
    QByteArray err;
};

// An output passed its limit; told apart from every other failure of a launch.
struct OutputLimitExceeded
{
    QString description;
};

struct Stream
{
    QByteArray collected;
    qint64 limit = 0;
};

// Starts one child and waits for it, draining both pipes while it runs so a chatty stream never
// blocks it. `errLimit` absent discards standard error. No working directory is set, standard
// input is `input` (the null device when absent), and `environment` absent passes the
// application's own. `ended`, when given and true, ends the child as a cancellation does.
// `output`, when given, takes standard output as it arrives, which is then neither kept nor limited.
ChildResult launch(const QString &program, const QStringList &args,
                   const std::optional<QProcessEnvironment> &environment, qint64 outLimit,
                   std::optional<qint64> errLimit, const std::optional<QByteArray> &input = std::nullopt,
                   const std::function<bool()> &ended = {},
                   const std::function<void(QByteArrayView)> *output = nullptr)
{
    QProcess process;
    // A bare name would be searched along PATH; the chosen path is used as it stands.
    process.setProgram(program.isEmpty() || program.contains(u'/') ? program : u"./"_s + program);
    process.setArguments(args);
    if (environment)
        process.setProcessEnvironment(*environment);
    if (!input)
        process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that a cancelled run can end git's children too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (!errLimit)
        process.setStandardErrorFile(QProcess::nullDevice());

    Stream out{{}, outLimit};
    Stream err{{}, errLimit.value_or(0)};
    std::optional<QString> overflow;
    const auto take = [&](Stream &stream, const QByteArray &chunk, const char *name) {
        if (overflow || chunk.isEmpty())
            return;
        if (stream.collected.size() + chunk.size() > stream.limit) {
            overflow = QString::fromLatin1(name) + u" exceeded "_s + QString::number(stream.limit)
                       + u" bytes"_s;
            process.kill();
            return;
        }
        stream.collected += chunk;
    };
    const auto drainOut = [&] {
        if (!output) {
            take(out, process.readAllStandardOutput(), "standard output");
            return;
        }
        const QByteArray piece = process.readAllStandardOutput();
        if (!piece.isEmpty())
            (*output)(piece);
    };
    const auto drainErr = [&] { take(err, process.readAllStandardError(), "standard error"); };
    // The blocking waits below read both pipes and emit these as data arrives.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, drainOut);
    QObject::connect(&process, &QProcess::readyReadStandardError, &process, drainErr);

    process.start();
    if (!process.waitForStarted(-1))
        throw ProcessLaunchError(process.errorString());
    if (input) {
        // The waits below write it as git reads; the channel closes once all of it is written.
        process.write(*input);
        process.closeWriteChannel();
    }
    {
        const PoolThreadReleased released;
        while (process.state() != QProcess::NotRunning) {
            if (process.waitForFinished(cancellationPollMilliseconds))
                break;
            // git may end without reading all of its input (a refusal before it reads the
            // message): its exit status tells what happened, not the broken pipe.
            if (process.error() != QProcess::Timedout && !(input && process.error() == QProcess::WriteError))
                break;
            if (RunCancellation::requested() || (ended && ended())) {
                endProcessGroup(process);
                throw OperationCancelledError();
            }
        }
    }
    if (process.state() != QProcess::NotRunning) {
        const QString reason = process.errorString();
        process.kill();
        process.waitForFinished(-1);
        throw ProcessLaunchError(reason);
    }
    drainOut();
    drainErr();

    if (overflow)
        throw OutputLimitExceeded{*overflow};
    if (process.error() == QProcess::ReadError || (!input && process.error() == QProcess::WriteError))
        throw ProcessLaunchError(process.errorString());

    ChildResult result;
    result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = std::move(out.collected);
    result.err = std::move(err.collected);
    return result;
}

bool succeeded(const ChildResult &result)
{
    return result.exitedNormally && result.exitCode == 0;
}

} // namespace

SubprocessExecutor::SubprocessExecutor(Preferences &preferences)
    : SubprocessExecutor(std::nullopt, preferences)
{
}

SubprocessExecutor::SubprocessExecutor(const std::optional<QString> &askpassScriptPath,
                                       Preferences &preferences)
    : SubprocessExecutor(askpassScriptPath, preferences, Options())
{
}

SubprocessExecutor::SubprocessExecutor(const std::optional<QString> &askpassScriptPath,
                                       Preferences &preferences, Options options)
    : SubprocessExecutor(askpassScriptPath, nullptr, preferences, std::move(options))
{
}

SubprocessExecutor::SubprocessExecutor(const std::optional<QString> &askpassScriptPath,
                                       std::shared_ptr<AskpassRuns> askpassRuns, Preferences &preferences)
    : SubprocessExecutor(askpassScriptPath, std::move(askpassRuns), preferences, Options())
{
}

SubprocessExecutor::SubprocessExecutor(const std::optional<QString> &askpassScriptPath,
                                       std::shared_ptr<AskpassRuns> askpassRuns, Preferences &preferences,
                                       Options options)
    : m_options(std::move(options))
{
    const std::optional<QString> preferred = preferences.string(u"gitBinaryPath"_s);
    if (preferred && !preferred->isEmpty())
        m_userOverride = *preferred;
    if (askpassScriptPath && !askpassScriptPath->isEmpty()) {
        m_askpassScriptPath = *askpassScriptPath;
        m_askpassRuns = std::move(askpassRuns);
    }
}

QString SubprocessExecutor::run(const QStringList &args, const QString &repoPath)
{
    return QString::fromUtf8(runCollecting(args, repoPath, {}));
}

QString SubprocessExecutor::run(const QStringList &args, const QString &repoPath,
                                const std::map<QString, QString> &environment)
{
    return QString::fromUtf8(runCollecting(args, repoPath, environment));
}

QByteArray SubprocessExecutor::runRaw(const QStringList &args, const QString &repoPath)
{
    return runCollecting(args, repoPath, {});
}

QString SubprocessExecutor::runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input)
{
    // git refuses a message with a NUL in it, or keeps only the text before it.
    if (input.contains('\0'))
        throw GitServiceError::invalidInput(u"the message given to git "_s + commandLabel(args)
                                            + u" contains a NUL character"_s);
    return QString::fromUtf8(runCollecting(args, repoPath, {}, input));
}

QByteArray SubprocessExecutor::runRawWithInput(const QStringList &args, const QString &repoPath,
                                               const QByteArray &input)
{
    return runCollecting(args, repoPath, {}, input);
}

QByteArray SubprocessExecutor::runRawWithInput(const QStringList &args, const QString &repoPath,
                                               const QByteArray &input,
                                               const std::map<QString, QString> &environment)
{
    return runCollecting(args, repoPath, environment, input);
}

void SubprocessExecutor::streamRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                                            const std::function<void(QByteArrayView)> &output)
{
    runCollecting(args, repoPath, {}, input, &output);
}

QByteArray SubprocessExecutor::runCollecting(const QStringList &args, const QString &repoPath,
                                             const std::map<QString, QString> &environment,
                                             const std::optional<QByteArray> &input,
                                             const std::function<void(QByteArrayView)> *output)
{
    // A cancelled operation starts no further git, nor does anything once the program quits.
    if (RunCancellation::requested() || m_ended.load())
        throw OperationCancelledError();
    const QString program = gitPath();
    const QString label = commandLabel(args);
    const QStringList argv = commandArguments(repoPath, args);
    // The child gets C strings: an argument would end at its first NUL, and git would act on
    // what is left ("f.txt\0other.txt" stages f.txt).
    for (const QString &arg : argv) {
        if (arg.contains(QChar(u'\0')))
            throw GitServiceError::invalidInput(u"an argument to git "_s + label
                                                + u" contains a NUL character"_s);
    }
    // A token that the askpass script sends along with this run's questions, so that a cancel
    // of one of them ends this run and no other.
    std::map<QString, QString> runEnvironment = environment;
    std::shared_ptr<AskpassRuns> runs = m_askpassRuns;
    const QString token = runs ? runs->begin() : QString();
    const auto forget = qScopeGuard([&runs, &token] {
        if (runs)
            runs->end(token);
    });
    if (runs)
        runEnvironment.insert_or_assign(AskpassRuns::tokenVariable(), token);
    const auto declined = [&runs, &token] { return runs && runs->isDeclined(token); };
    ChildResult result;
    try {
        result = launch(program, argv, childEnvironment(runEnvironment), m_options.standardOutputLimit,
                        m_options.standardErrorLimit, input, [this, &declined] { return m_ended.load() || declined(); },
                        output);
    } catch (const OperationCancelledError &) {
        if (declined())
            throw CredentialDeclinedError();
        throw;
    } catch (const ProcessLaunchError &error) {
        throw unstartable(program, error);
    } catch (const OutputLimitExceeded &exceeded) {
        // The same wording for both streams.
        throw GitServiceError::commandFailed(
            label, u"output exceeded 100 MB limit: "_s + exceeded.description);
    }
    // git gave up on the refused answer before the wait above saw the mark.
    if (!succeeded(result) && declined())
        throw CredentialDeclinedError();
    if (!succeeded(result)) {
        QString standardError = QString::fromUtf8(result.err);
        // A git killed from outside says nothing itself; the signal is all there is to tell.
        if (!result.exitedNormally && standardError.isEmpty())
            standardError = u"killed by signal "_s + QString::number(result.exitCode);
        throw GitServiceError::commandFailed(label, standardError,
                                             result.exitedNormally ? std::optional(result.exitCode)
                                                                   : std::nullopt,
                                             standardError.isEmpty()
                                                 ? silentFailureExplanation(result.out, result.exitCode, repoPath)
                                                 : heldLockExplanation(standardError, repoPath));
    }
    return result.out;
}

// Settings of the user or the repository that change what git prints for the commands we read:
// long ref names in decorations, signature checks ahead of a log's records, colour codes, other
// diff prefixes or paths relative to a subfolder, a default log format, octal-quoted or raw
// names, columns. Each is fixed to the form the parsers read; the commands' own options still
// win over these.
// A worktree diff rewrites the index to refresh its file times, ignoring GIT_OPTIONAL_LOCKS: on
// a full disk it fails, and git killed meanwhile leaves index.lock behind. Its patch output is the
// same without the refresh, so a read never writes.
const QStringList &SubprocessExecutor::outputSettings()
{
    static const QStringList settings = [] {
        QStringList list;
        for (const char *setting : {"log.decorate=short", "log.showSignature=false", "color.ui=false",
                                    "diff.noprefix=false", "diff.mnemonicPrefix=false", "diff.relative=false",
                                    "format.pretty=medium", "core.quotePath=true", "column.ui=never",
                                    "diff.autoRefreshIndex=false"})
            list << u"-c"_s << QString::fromLatin1(setting);
        return list;
    }();
    return settings;
}

QStringList SubprocessExecutor::commandArguments(const QString &repoPath, const QStringList &args)
{
    return QStringList{u"-C"_s, repoPath} + outputSettings() + args;
}

QProcessEnvironment SubprocessExecutor::gitEnvironment() const
{
    return childEnvironment({});
}

QString SubprocessExecutor::silentFailureExplanation(const QByteArray &standardOutput, int exitCode,
                                                    const QString &repoPath)
{
    QStringList parts;
    // Some commands (stash among them) give up without a word when another git process holds
    // the index: the lock is the one thing worth saying then.
    if (const std::optional<QString> lock = heldIndexLock(repoPath))
        parts.append(GitServiceError::heldLockAdvice(*lock));
    const QString said = QString::fromUtf8(standardOutput).trimmed();
    if (!said.isEmpty())
        parts.append(said);
    if (parts.isEmpty())
        parts.append(u"exit status "_s + QString::number(exitCode) + u", no message"_s);
    return parts.join(u'\n');
}

QString SubprocessExecutor::heldLockExplanation(const QString &standardError, const QString &repoPath)
{
    // git's own words for a lock it could not take run to six lines, the advice in the last: too
    // long to be read whole where failures are shown.
    static const QRegularExpression lockExists(u"Unable to create '(.+\\.lock)': File exists\\."_s);
    if (const QRegularExpressionMatch match = lockExists.match(standardError); match.hasMatch())
        return GitServiceError::heldLockAdvice(match.captured(1));
    // Others say only that they failed ("fatal: stash failed" from a merge): a held index lock
    // is then the reason worth giving.
    static const QRegularExpression onlyFailed(u"\\A(\\s*(fatal|error): [\\w -]+ failed\\s*)+\\z"_s);
    if (onlyFailed.match(standardError).hasMatch()) {
        if (const std::optional<QString> lock = heldIndexLock(repoPath))
            return GitServiceError::heldLockAdvice(*lock);
    }
    return {};
}

std::optional<QString> SubprocessExecutor::heldIndexLock(const QString &repoPath)
{
    ChildResult result;
    try {
        result = launch(gitPath(), {u"-C"_s, repoPath, u"rev-parse"_s, u"--git-path"_s, u"index.lock"_s},
                        childEnvironment({}), shortOutputLimit * 4, std::nullopt, std::nullopt,
                        [this] { return m_ended.load(); });
    } catch (const LocalizedError &) {
        return std::nullopt;
    } catch (const OutputLimitExceeded &) {
        return std::nullopt;
    }
    if (!succeeded(result))
        return std::nullopt;
    // Relative to the folder git ran in.
    const QString lock = QDir(repoPath).absoluteFilePath(QString::fromUtf8(result.out).trimmed());
    if (!QFileInfo::exists(lock))
        return std::nullopt;
    return QDir::cleanPath(lock);
}

QString SubprocessExecutor::commandLabel(const QStringList &args)
{
    if (args.isEmpty())
        return u"git"_s;
    for (qsizetype at = 0; at < args.size(); ++at) {
        // The value of "-c" is a setting, not the command.
        if (args.at(at) == u"-c"_s) {
            ++at;
            continue;
        }
        if (!args.at(at).startsWith(u'-'))
            return args.at(at);
    }
    return args.first();
}

QProcessEnvironment SubprocessExecutor::childEnvironment(
    const std::map<QString, QString> &extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString pathPrefix = u"/opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:"_s;
    environment.insert(u"PATH"_s, environment.contains(u"PATH"_s)
                                      ? pathPrefix + environment.value(u"PATH"_s)
                                      : pathPrefix + u"/usr/bin:/bin"_s);
    // git never waits for an answer on a terminal nobody sees.
    environment.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    // Keeps git's messages in English, which some operations match.
    environment.insert(u"LC_ALL"_s, u"C"_s);
    // Paths we pass come from git's own output and are never globs: "[id].txt" names one file.
    environment.insert(u"GIT_LITERAL_PATHSPECS"_s, u"1"_s);
    // A background status must not take index.lock from a user's commit in a terminal.
    environment.insert(u"GIT_OPTIONAL_LOCKS"_s, u"0"_s);
    if (m_askpassScriptPath) {
        environment.insert(u"GIT_ASKPASS"_s, *m_askpassScriptPath);
        environment.insert(u"SSH_ASKPASS"_s, *m_askpassScriptPath);
        // Without it ssh asks on a terminal when it has one instead of through the script.
        environment.insert(u"SSH_ASKPASS_REQUIRE"_s, u"force"_s);
        // The user's own display is kept: X clients that git starts (pinentry) must find it.
        if (environment.value(u"DISPLAY"_s).isEmpty())
            environment.insert(u"DISPLAY"_s, u":0"_s);
    }
    for (const auto &[name, value] : extra)
        environment.insert(name, value);
    return environment;
}

QString SubprocessExecutor::gitPath()
{
    std::unique_lock lock(m_mutex);
    if (m_userOverride)
        return *m_userOverride;
    if (m_discoveryTask) {
        const std::shared_future<QString> task = *m_discoveryTask;
        lock.unlock();
        return task.get();
    }
    std::promise<QString> promise;
    const std::shared_future<QString> task = promise.get_future().share();
    m_discoveryTask = task;
    lock.unlock();
    // The search starts children of its own, so it runs outside the lock; callers that arrive
    // meanwhile wait on the same task.
    try {
        promise.set_value(discover());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
    return task.get();
}

QString SubprocessExecutor::discover() const
{
    for (const QString &candidate : m_options.candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    try {
        return whichLookup();
    } catch (const LocalizedError &) {
    } catch (const OutputLimitExceeded &) {
    }
    // Whatever went wrong, the usual place; a missing file shows up as a launch failure.
    return u"/usr/bin/git"_s;
}

QString SubprocessExecutor::whichLookup() const
{
    const ChildResult result =
        launch(m_options.whichPath, {u"git"_s}, std::nullopt, shortOutputLimit, std::nullopt);
    if (!succeeded(result))
        throw GitServiceError::gitNotFound();
    return QString::fromUtf8(result.out).trimmed();
}

ProcessLaunchError SubprocessExecutor::unstartable(const QString &program, const ProcessLaunchError &error)
{
    bool chosen = false;
    {
        const std::lock_guard lock(m_mutex);
        chosen = m_userOverride == program;
    }
    const QFileInfo file(program);
    // The system's "execve: No such file or directory" names neither the program nor what to do.
    const QString where = u"Settings \u25B8 Git \u25B8 Git Instance"_s;
    if (!file.exists()) {
        if (chosen)
            return ProcessLaunchError(chosenProgramNotFound(program));
        return ProcessLaunchError(u"No git program was found at "_s + program
                                  + u". Install git with your package manager, or choose one in "_s + where + u'.');
    }
    if (file.isDir() || !file.isExecutable()) {
        return ProcessLaunchError(u"The git program "_s + program + u" cannot be run (" + error.errorDescription()
                                  + u"). Choose another one in "_s + where + u'.');
    }
    return error;
}

QString SubprocessExecutor::chosenProgramNotFound(const QString &program)
{
    return u"The git program chosen in Settings \u25B8 Git \u25B8 Git Instance was not found: "_s + program
           + u". Choose another one there."_s;
}

QString SubprocessExecutor::gitVersion()
{
    const QString program = gitPath();
    try {
        const ChildResult result =
            launch(program, {u"--version"_s}, std::nullopt, shortOutputLimit, std::nullopt);
        return QString::fromUtf8(result.out).trimmed();
    } catch (const ProcessLaunchError &error) {
        throw unstartable(program, error);
    } catch (const OutputLimitExceeded &exceeded) {
        throw ProcessLaunchError(exceeded.description);
    }
}

void SubprocessExecutor::endAllRuns()
{
    // Each run waiting for its child looks at the flag between short waits.
    m_ended.store(true);
}

void SubprocessExecutor::setGitPath(const std::optional<QString> &path)
{
    if (!path) {
        const std::lock_guard lock(m_mutex);
        m_userOverride.reset();
        m_discoveryTask.reset();
        return;
    }
    ChildResult result;
    try {
        result = launch(*path, {u"--version"_s}, std::nullopt, shortOutputLimit, std::nullopt);
    } catch (const ProcessLaunchError &) {
        throw GitServiceError::invalidGitPath(*path);
    } catch (const OutputLimitExceeded &) {
        throw GitServiceError::invalidGitPath(*path);
    }
    if (!succeeded(result))
        throw GitServiceError::invalidGitPath(*path);
    const std::lock_guard lock(m_mutex);
    m_userOverride = *path;
}
