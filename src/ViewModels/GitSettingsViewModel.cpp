#include "ViewModels/GitSettingsViewModel.h"

#include "Models/GitConfigScope.h"
#include "Models/TextTrimming.h"
#include "Services/GitBinaryProberProtocol.h"
#include "Services/GitConfigProtocol.h"
#include "Services/GitExecutorProtocol.h"
#include "Services/GitThreadPool.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/OperationFailure.h"
#include "ViewModels/ServiceAnswer.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString binaryPathKey = u"gitBinaryPath"_s;

// Writes one global key: the value trimmed of spaces and tabs, or the key removed when nothing
// is left. Removing a key that is not set fails in git and is no failure here.
QCoro::Task<std::optional<OperationFailure>> writeConfigValue(std::shared_ptr<GitConfigProtocol> config,
                                                              QString key, QString trimmedValue)
{
    if (trimmedValue.isEmpty()) {
        co_await failureOf(config->unset(key, GitConfigScope::global, std::nullopt));
        co_return std::nullopt;
    }
    co_return co_await failureOf(config->set(key, trimmedValue, GitConfigScope::global, std::nullopt));
}

} // namespace

GitSettingsViewModel::GitSettingsViewModel(std::shared_ptr<GitConfigProtocol> config,
                                           std::shared_ptr<GitBinaryProberProtocol> prober,
                                           Preferences &preferences,
                                           std::shared_ptr<GitExecutorProtocol> executor, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_prober(std::move(prober))
    , m_preferences(preferences)
    , m_executor(std::move(executor))
{
    // The snapshot stays empty until the first load, so a stored path counts as an edit until then.
    m_selectedBinaryPath = m_preferences.string(binaryPathKey).value_or(QString());
    m_lastHasChanges = hasChanges();
}

GitSettingsViewModel::~GitSettingsViewModel() = default;

QStringList GitSettingsViewModel::candidateBinaryPaths()
{
    return {u"/usr/bin/git"_s, u"/opt/homebrew/bin/git"_s, u"/usr/local/bin/git"_s};
}

QString GitSettingsViewModel::binaryPathKind(const QString &path)
{
    if (path == u"/usr/bin/git"_s)
        return u"system"_s;
    if (path == u"/opt/homebrew/bin/git"_s || path == u"/usr/local/bin/git"_s)
        return u"homebrew"_s;
    return u"custom"_s;
}

GitSettingsViewModel::Snapshot GitSettingsViewModel::snapshot() const
{
    return Snapshot{m_userName, m_userEmail, m_defaultBranch, m_sshCommand, m_globalExcludes,
                    m_selectedBinaryPath};
}

void GitSettingsViewModel::setField(QString &field, const QString &value,
                                    void (GitSettingsViewModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
    updateHasChanges();
}

void GitSettingsViewModel::setUserName(const QString &value)
{
    setField(m_userName, value, &GitSettingsViewModel::userNameChanged);
}

void GitSettingsViewModel::setUserEmail(const QString &value)
{
    setField(m_userEmail, value, &GitSettingsViewModel::userEmailChanged);
}

void GitSettingsViewModel::setDefaultBranch(const QString &value)
{
    setField(m_defaultBranch, value, &GitSettingsViewModel::defaultBranchChanged);
}

void GitSettingsViewModel::setSshCommand(const QString &value)
{
    setField(m_sshCommand, value, &GitSettingsViewModel::sshCommandChanged);
}

void GitSettingsViewModel::setGlobalExcludes(const QString &value)
{
    setField(m_globalExcludes, value, &GitSettingsViewModel::globalExcludesChanged);
}

void GitSettingsViewModel::setSelectedBinaryPath(const QString &value)
{
    const std::optional<QString> missing = missingBinaryPath();
    setField(m_selectedBinaryPath, value, &GitSettingsViewModel::selectedBinaryPathChanged);
    if (missingBinaryPath() != missing)
        Q_EMIT missingBinaryPathChanged();
}

std::optional<QString> GitSettingsViewModel::missingBinaryPath() const
{
    if (m_missingBinary.isEmpty() || m_missingBinary != m_selectedBinaryPath)
        return std::nullopt;
    return m_missingBinary;
}

std::optional<QString> GitSettingsViewModel::missingBinaryText() const
{
    const std::optional<QString> path = missingBinaryPath();
    return path ? std::optional(SubprocessExecutor::chosenProgramNotFound(*path)) : std::nullopt;
}

void GitSettingsViewModel::setErrorMessage(const std::optional<QString> &value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    Q_EMIT errorMessageChanged();
}

void GitSettingsViewModel::setAvailableBinaries(const QList<GitBinaryEntry> &entries)
{
    if (m_availableBinaries == entries)
        return;
    m_availableBinaries = entries;
    Q_EMIT availableBinariesChanged();
}

void GitSettingsViewModel::setOriginal(const Snapshot &snapshot)
{
    m_original = snapshot;
    updateHasChanges();
}

void GitSettingsViewModel::updateHasChanges()
{
    const bool changes = hasChanges();
    if (changes == m_lastHasChanges)
        return;
    m_lastHasChanges = changes;
    Q_EMIT hasChangesChanged();
}

void GitSettingsViewModel::markSaved()
{
    setOriginal(snapshot());
}

void GitSettingsViewModel::revert()
{
    const Snapshot saved = m_original;
    setUserName(saved.userName);
    setUserEmail(saved.userEmail);
    setDefaultBranch(saved.defaultBranch);
    setSshCommand(saved.sshCommand);
    setGlobalExcludes(saved.globalExcludes);
    setSelectedBinaryPath(saved.selectedBinaryPath);
    setErrorMessage(std::nullopt);
}

namespace {

// The five global keys, in the order they are read and written.
struct ConfigKey
{
    const char *key;
    QString GitSettingsViewModel::Snapshot::*field;
    void (GitSettingsViewModel::*set)(const QString &);
    const char *logLine;
    const char *signal;
};

constexpr ConfigKey configKeys[] = {
    {"user.name", &GitSettingsViewModel::Snapshot::userName, &GitSettingsViewModel::setUserName,
     "op=settings.gitConfig.userName.set", "settings.gitConfig.userName.set"},
    {"user.email", &GitSettingsViewModel::Snapshot::userEmail, &GitSettingsViewModel::setUserEmail,
     "op=settings.gitConfig.userEmail.set", "settings.gitConfig.userEmail.set"},
    {"init.defaultBranch", &GitSettingsViewModel::Snapshot::defaultBranch, &GitSettingsViewModel::setDefaultBranch,
     "op=settings.gitConfig.defaultBranch.set empty=%{bool}d", "settings.gitConfig.defaultBranch.set"},
    {"core.sshCommand", &GitSettingsViewModel::Snapshot::sshCommand, &GitSettingsViewModel::setSshCommand,
     "op=settings.gitConfig.sshCommand.set", "settings.gitConfig.sshCommand.set"},
    {"core.excludesfile", &GitSettingsViewModel::Snapshot::globalExcludes, &GitSettingsViewModel::setGlobalExcludes,
     "op=settings.gitConfig.globalExcludes.set", "settings.gitConfig.globalExcludes.set"},
};

} // namespace

void GitSettingsViewModel::setUnavailableKeys(const QStringList &keys)
{
    if (m_unavailableKeys == keys)
        return;
    m_unavailableKeys = keys;
    Q_EMIT unavailableKeysChanged();
}

QCoro::Task<> GitSettingsViewModel::load()
{
    QPointer self(this);
    Log::app().info("op=settings.gitConfig.load");

    const std::shared_ptr<GitConfigProtocol> config = m_config;
    QStringList unavailable;
    for (const ConfigKey &entry : configKeys) {
        const QString key = QString::fromLatin1(entry.key);
        // After a failed read the rest is not read either: their fields hold nothing known.
        if (!unavailable.isEmpty()) {
            unavailable.append(key);
            continue;
        }
        std::optional<OperationFailure> failure;
        try {
            const ServiceAnswer<std::optional<QString>> value =
                co_await answerOf(config->get(key, GitConfigScope::global, std::nullopt));
            if (!self)
                co_return;
            value.rethrow();
            if (value.value) // a read cancelled without an answer leaves the field as it is
                (this->*entry.set)(value.value->value_or(QString()));
        } catch (const std::exception &error) {
            failure = OperationFailure::from(error);
        }
        if (!self)
            co_return;
        if (failure) {
            Log::git().error("op=settings.gitConfig.load reason=%{public}s", failure->logSafeDescription);
            setErrorMessage(failure->description);
            unavailable.append(key);
        }
    }
    setUnavailableKeys(unavailable);

    co_await loadBinaries();
    if (!self)
        co_return;
    markSaved();
}

QCoro::Task<> GitSettingsViewModel::apply()
{
    QPointer self(this);
    setErrorMessage(std::nullopt);
    const std::shared_ptr<GitConfigProtocol> config = m_config;
    // What was pressed Apply on; edits made while it writes stay edits.
    const Snapshot edited = snapshot();
    const QStringList unavailable = m_unavailableKeys;

    for (const ConfigKey &entry : configKeys) {
        const QString key = QString::fromLatin1(entry.key);
        // An unedited key is not rewritten, and one that could not be read is never written:
        // its field does not hold the user's value.
        if (edited.*entry.field == m_original.*entry.field || unavailable.contains(key))
            continue;
        const QString value = trimSpacesAndTabs(edited.*entry.field);
        const bool isBranch = entry.field == &Snapshot::defaultBranch;
        if (isBranch && !value.isEmpty() && value.contains(u' ')) {
            // Refused and left unsaved, but the other settings still go through.
            setErrorMessage(u"Branch name must not contain spaces."_s);
            continue;
        }
        const std::optional<OperationFailure> failure = co_await writeConfigValue(config, key, value);
        if (!self)
            co_return;
        if (failure) {
            Log::git().error("op=settings.gitConfig.apply reason=%{public}s", failure->logSafeDescription);
            sendUsageSignal(u"settings.gitConfig"_s, {{u"result"_s, u"error"_s}, {u"phase"_s, u"apply"_s}});
            setErrorMessage(failure->description);
            co_return;
        }
        // Saved as soon as it is written: a later failure or Cancel must not count it unsaved.
        Snapshot saved = m_original;
        saved.*entry.field = edited.*entry.field;
        setOriginal(saved);
        if (isBranch) {
            Log::git().info(entry.logLine, value.isEmpty());
            sendUsageSignal(QString::fromLatin1(entry.signal), {{u"empty"_s, value.isEmpty() ? u"true"_s : u"false"_s}});
        } else {
            Log::git().info(entry.logLine);
            sendUsageSignal(QString::fromLatin1(entry.signal));
        }
    }

    // Only "" (find git by itself) or an absolute path is stored: the runner takes the stored
    // text unprobed at the next start, so anything else would make every git command fail.
    const QString path = edited.selectedBinaryPath;
    const std::shared_ptr<GitExecutorProtocol> executor = m_executor;
    // The git selected because nothing was chosen is not a choice: storing it would tie every
    // later command to it, where the runner may find another (the one first on PATH).
    const bool automatic = !m_automaticBinaryPath.isEmpty() && path == m_automaticBinaryPath;
    const QString chosen = automatic ? QString() : path;
    if (chosen.isEmpty() || chosen.startsWith(u'/')) {
        const bool wasStored = !m_preferences.string(binaryPathKey).value_or(QString()).isEmpty();
        m_preferences.setValue(binaryPathKey, chosen);
        if (!chosen.isEmpty())
            m_automaticBinaryPath.clear();
        // A runner already finding git by itself is left as it is: it keeps the git it runs.
        if (executor && !(automatic && !wasStored)) {
            const std::optional<QString> choice = chosen.isEmpty() ? std::nullopt : std::optional(chosen);
            // A path that does not run leaves the runner as it was; the stored choice still
            // takes effect at the next start. The future is named: g++ 12 destroys a lambda
            // written inside a co_await expression twice, and with it the executor it holds.
            QFuture<void> switching =
                QtConcurrent::run(gitThreadPool(), [executor, choice] { executor->setGitPath(choice); });
            co_await failureOf(switching);
            if (!self)
                co_return;
        }
    }

    const QString kind = binaryPathKind(path);
    Log::git().info("op=settings.gitBinary.changed path.kind=%s", kind);
    sendUsageSignal(u"settings.gitBinary.changed"_s, {{u"path.kind"_s, kind}});
    Snapshot saved = m_original;
    saved.selectedBinaryPath = path;
    setOriginal(saved);
}

QCoro::Task<> GitSettingsViewModel::loadBinaries()
{
    QPointer self(this);
    const std::shared_ptr<GitBinaryProberProtocol> prober = m_prober;
    const std::shared_ptr<GitExecutorProtocol> executor = m_executor;
    const QString stored = m_preferences.string(binaryPathKey).value_or(QString());

    // With nothing stored the runner finds git by itself (a git first on PATH may be none of the
    // usual places): that git is the one in use, so it is the one to show.
    QStringList paths = candidateBinaryPaths();
    QString inUse;
    if (stored.isEmpty() && executor) {
        // The runner's search may start a child, so it runs off the GUI thread.
        QFuture<QString> asking = QtConcurrent::run(gitThreadPool(), [executor] { return executor->gitPath(); });
        const ServiceAnswer<QString> answer = co_await answerOf(asking);
        if (!self)
            co_return;
        if (answer.value && answer.value->startsWith(u'/')) {
            inUse = *answer.value;
            paths.append(inUse);
        }
    }

    // One after another: each probe starts a child process.
    QList<GitBinaryEntry> entries;
    QSet<QString> probed;
    for (const QString &path : std::as_const(paths)) {
        if (probed.contains(path))
            continue;
        probed.insert(path);
        const ServiceAnswer<std::optional<QString>> version = co_await answerOf(prober->probe(path));
        if (!self)
            co_return;
        version.rethrow();
        if (version.value && *version.value)
            entries.append(GitBinaryEntry::make(path, **version.value, /*isCustom=*/false));
    }
    // Entries picked by hand before are dropped.
    setAvailableBinaries(entries);

    const auto isListed = [&](const QString &path) {
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&](const GitBinaryEntry &entry) { return entry.path == path; });
    };
    if (!stored.isEmpty()) {
        m_automaticBinaryPath.clear();
        if (isListed(stored))
            setSelectedBinaryPath(stored);
        // A stored path that is no candidate stays selected without an entry of its own.
        else if (m_selectedBinaryPath.isEmpty() && !entries.isEmpty())
            setSelectedBinaryPath(entries.first().path);
    } else if (m_selectedBinaryPath.isEmpty() || m_selectedBinaryPath == m_automaticBinaryPath) {
        // Nothing chosen: show the git in use, else the first that answers. Either is only shown;
        // apply() leaves the runner to find git by itself while this stays selected.
        m_automaticBinaryPath = isListed(inUse) ? inUse : entries.isEmpty() ? QString() : entries.first().path;
        setSelectedBinaryPath(m_automaticBinaryPath);
    }
    // Such a path may name nothing at all: every run of git then fails, and the picker says why.
    const QString selected = m_selectedBinaryPath;
    const QString missing = selected.startsWith(u'/') && !QFileInfo::exists(selected) ? selected : QString();
    if (missing != m_missingBinary) {
        const std::optional<QString> before = missingBinaryPath();
        m_missingBinary = missing;
        if (missingBinaryPath() != before)
            Q_EMIT missingBinaryPathChanged();
    }
}

QCoro::Task<> GitSettingsViewModel::selectCustomBinary(QString path)
{
    QPointer self(this);
    const std::shared_ptr<GitBinaryProberProtocol> prober = m_prober;
    const ServiceAnswer<std::optional<QString>> probed = co_await answerOf(prober->probe(path));
    if (!self)
        co_return;
    probed.rethrow();
    if (!probed.value)
        co_return; // cancelled without an answer: nothing was judged
    const std::optional<QString> version = *probed.value;
    if (!version) {
        Log::git().error("op=settings.gitBinary.changed reason=probe-failed");
        sendUsageSignal(u"settings.gitBinary"_s,
                        {{u"result"_s, u"error"_s}, {u"phase"_s, u"changed"_s}, {u"reason"_s, u"probe-failed"_s}});
        setErrorMessage(u"'"_s + path + u"' is not a valid git executable."_s);
        co_return;
    }

    const bool listed = std::any_of(m_availableBinaries.cbegin(), m_availableBinaries.cend(),
                                    [&](const GitBinaryEntry &entry) { return entry.path == path; });
    if (!listed)
        setAvailableBinaries(m_availableBinaries + QList{GitBinaryEntry::make(path, *version, /*isCustom=*/true)});
    setSelectedBinaryPath(path);
    // Stored and handed to the runner only by apply().
    Log::git().info("op=settings.gitBinary.changed path.kind=custom");
    sendUsageSignal(u"settings.gitBinary.changed"_s, {{u"path.kind"_s, u"custom"_s}});
}
