#pragma once

#include "Models/GitBinaryEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class GitBinaryProberProtocol;
class GitConfigProtocol;
class GitExecutorProtocol;
class Preferences;

// The Git tab's settings: five global git configuration values and the git executable Tovik
// runs. Edits stay in the model until apply() writes them; revert() goes back to the values last
// loaded or saved. Lives on the GUI thread.
class GitSettingsViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userEmail READ userEmail WRITE setUserEmail NOTIFY userEmailChanged)
    Q_PROPERTY(QString defaultBranch READ defaultBranch WRITE setDefaultBranch NOTIFY defaultBranchChanged)
    Q_PROPERTY(QString sshCommand READ sshCommand WRITE setSshCommand NOTIFY sshCommandChanged)
    Q_PROPERTY(QString globalExcludes READ globalExcludes WRITE setGlobalExcludes NOTIFY globalExcludesChanged)
    Q_PROPERTY(QString selectedBinaryPath READ selectedBinaryPath WRITE setSelectedBinaryPath
                   NOTIFY selectedBinaryPathChanged)
    Q_PROPERTY(QList<GitBinaryEntry> availableBinaries READ availableBinaries NOTIFY availableBinariesChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage
                   NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY hasChangesChanged)
    Q_PROPERTY(QStringList unavailableKeys READ unavailableKeys NOTIFY unavailableKeysChanged)
    Q_PROPERTY(std::optional<QString> missingBinaryPath READ missingBinaryPath NOTIFY missingBinaryPathChanged)

public:
    // The six edited values as last loaded or saved.
    struct Snapshot
    {
        QString userName;
        QString userEmail;
        QString defaultBranch;
        QString sshCommand;
        QString globalExcludes;
        QString selectedBinaryPath;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    // Reads the stored "gitBinaryPath" and nothing else. Without an executor, apply() stores the
    // choice but switches no running process runner.
    GitSettingsViewModel(std::shared_ptr<GitConfigProtocol> config,
                         std::shared_ptr<GitBinaryProberProtocol> prober, Preferences &preferences,
                         std::shared_ptr<GitExecutorProtocol> executor = nullptr,
                         QObject *parent = nullptr);
    ~GitSettingsViewModel() override;

    // The usual places of git, probed in this order.
    static QStringList candidateBinaryPaths();
    // "system", "homebrew" or "custom" (also for the empty path): what the logs and usage
    // signals say of a chosen executable.
    static QString binaryPathKind(const QString &path);

    QString userName() const { return m_userName; }
    QString userEmail() const { return m_userEmail; }
    QString defaultBranch() const { return m_defaultBranch; }
    QString sshCommand() const { return m_sshCommand; }
    QString globalExcludes() const { return m_globalExcludes; }
    // Empty: the process runner finds git by itself.
    QString selectedBinaryPath() const { return m_selectedBinaryPath; }
    QList<GitBinaryEntry> availableBinaries() const { return m_availableBinaries; }
    // The last failure, shown by the tab; none when there is nothing to show.
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    // The git keys ("user.name", ...) whose last read failed: their fields hold no value of the
    // user's, so apply() never writes them.
    QStringList unavailableKeys() const { return m_unavailableKeys; }
    bool isUnavailable(const QString &key) const { return m_unavailableKeys.contains(key); }
    // The selected executable while it is none of the entries and no file is at its path (the
    // settings file names it, or it was removed after it was chosen), as found by the last
    // discovery; none otherwise.
    std::optional<QString> missingBinaryPath() const;
    // What a run of the missing executable says: its path and that it was not found.
    std::optional<QString> missingBinaryText() const;
    Snapshot original() const { return m_original; }
    Snapshot snapshot() const;
    bool hasChanges() const { return snapshot() != m_original; }

    void setUserName(const QString &value);
    void setUserEmail(const QString &value);
    void setDefaultBranch(const QString &value);
    void setSshCommand(const QString &value);
    void setGlobalExcludes(const QString &value);
    void setSelectedBinaryPath(const QString &value);
    void setErrorMessage(const std::optional<QString> &value);

    // Reads the five values, then the executables, then takes the snapshot. Never clears
    // errorMessage. A failed read marks that key and the ones not read after it unavailable.
    QCoro::Task<> load();
    // Writes the values that differ from the saved ones (never an unavailable key), stores and
    // switches the executable (the git in use, selected because nothing was stored, stays
    // unstored and the runner untouched), and records what was written as saved. The values
    // are taken when it starts; an edit made meanwhile stays an edit. On return errorMessage is
    // none exactly when everything was written; a refused default branch stays unsaved.
    QCoro::Task<> apply();
    void revert();
    void markSaved();

    // Probes the usual places and, when nothing is stored, the git the runner uses, and settles
    // the selection: the stored path, else the git in use.
    QCoro::Task<> loadBinaries();
    // Probes a file the user picked and, when it runs, lists and selects it.
    QCoro::Task<> selectCustomBinary(QString path);

Q_SIGNALS:
    void userNameChanged();
    void userEmailChanged();
    void defaultBranchChanged();
    void sshCommandChanged();
    void globalExcludesChanged();
    void selectedBinaryPathChanged();
    void availableBinariesChanged();
    void errorMessageChanged();
    void hasChangesChanged();
    void unavailableKeysChanged();
    void missingBinaryPathChanged();

private:
    void setUnavailableKeys(const QStringList &keys);
    void setField(QString &field, const QString &value, void (GitSettingsViewModel::*changed)());
    void setAvailableBinaries(const QList<GitBinaryEntry> &entries);
    void setOriginal(const Snapshot &snapshot);
    void updateHasChanges();

    const std::shared_ptr<GitConfigProtocol> m_config;
    const std::shared_ptr<GitBinaryProberProtocol> m_prober;
    Preferences &m_preferences;
    const std::shared_ptr<GitExecutorProtocol> m_executor;

    QString m_userName;
    QString m_userEmail;
    QString m_defaultBranch;
    QString m_sshCommand;
    QString m_globalExcludes;
    QString m_selectedBinaryPath;
    QList<GitBinaryEntry> m_availableBinaries;
    std::optional<QString> m_errorMessage;
    Snapshot m_original;
    QStringList m_unavailableKeys;
    // The path the last discovery found missing; it counts while it stays selected.
    QString m_missingBinary;
    // What discovery selected because nothing was stored (the git the runner uses); applied
    // unchanged, it stays unstored. Empty once a path is stored.
    QString m_automaticBinaryPath;
    bool m_lastHasChanges = false;
};
