#pragma once

#include "Models/SigningFormat.h"
#include "Models/SigningKeyEntry.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

class GitConfigProtocol;
class Preferences;
class SigningKeyServiceProtocol;

// The Signing tab's settings: how commits and tags are signed, with which key and program, kept
// on a copy until apply() writes them to the global git configuration. The key of the format not
// in use is remembered in the preferences. Lives on the GUI thread.
class SigningSettingsViewModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SigningFormat selectedFormat READ selectedFormat WRITE setSelectedFormat NOTIFY selectedFormatChanged)
    Q_PROPERTY(QString gpgProgram READ gpgProgram WRITE setGpgProgram NOTIFY gpgProgramChanged)
    Q_PROPERTY(QString gpgSigningKey READ gpgSigningKey WRITE setGpgSigningKey NOTIFY gpgSigningKeyChanged)
    Q_PROPERTY(QString sshSigningKey READ sshSigningKey WRITE setSshSigningKey NOTIFY sshSigningKeyChanged)
    Q_PROPERTY(QString sshAllowedSigners READ sshAllowedSigners WRITE setSshAllowedSigners
                   NOTIFY sshAllowedSignersChanged)
    Q_PROPERTY(bool signCommits READ signCommits WRITE setSignCommits NOTIFY signCommitsChanged)
    Q_PROPERTY(bool signTags READ signTags WRITE setSignTags NOTIFY signTagsChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage
                   NOTIFY errorMessageChanged)
    Q_PROPERTY(QList<SigningKeyEntry> availableGPGKeys READ availableGPGKeys NOTIFY availableGPGKeysChanged)
    Q_PROPERTY(QList<SigningKeyEntry> availableSSHKeys READ availableSSHKeys NOTIFY availableSSHKeysChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY hasChangesChanged)
    Q_PROPERTY(QStringList unavailableKeys READ unavailableKeys NOTIFY unavailableKeysChanged)

public:
    // The seven edited values as last loaded or saved.
    struct Snapshot
    {
        SigningFormat selectedFormat = SigningFormat::gpg;
        QString gpgProgram;
        QString gpgSigningKey;
        QString sshSigningKey;
        QString sshAllowedSigners;
        bool signCommits = false;
        bool signTags = false;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    // The git e-mail differs from the e-mail of the chosen GPG key.
    struct IdentityMismatch
    {
        // Empty when user.email is not set or could not be read.
        QString currentEmail;
        QString keyEmail;

        friend bool operator==(const IdentityMismatch &, const IdentityMismatch &) = default;
    };

    // Reads nothing and starts nothing.
    SigningSettingsViewModel(std::shared_ptr<GitConfigProtocol> config,
                             std::shared_ptr<SigningKeyServiceProtocol> keyService, Preferences &preferences,
                             QObject *parent = nullptr);
    ~SigningSettingsViewModel() override;

    SigningFormat selectedFormat() const { return m_selectedFormat; }
    QString gpgProgram() const { return m_gpgProgram; }
    // A listed key's keyID, or whatever user.signingkey held.
    QString gpgSigningKey() const { return m_gpgSigningKey; }
    QString sshSigningKey() const { return m_sshSigningKey; }
    QString sshAllowedSigners() const { return m_sshAllowedSigners; }
    bool signCommits() const { return m_signCommits; }
    bool signTags() const { return m_signTags; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QList<SigningKeyEntry> availableGPGKeys() const { return m_availableGPGKeys; }
    QList<SigningKeyEntry> availableSSHKeys() const { return m_availableSSHKeys; }
    // One line on the signing set-up, shown as it stands: "Signing: Off", "GPG: No key",
    // "SSH: <label or key>", ...
    QString summary() const;
    Snapshot original() const { return m_original; }
    // The git keys ("gpg.format", ...) whose last read failed, with those not read after it:
    // apply() never writes them.
    QStringList unavailableKeys() const { return m_unavailableKeys; }
    bool isUnavailable(const QString &key) const { return m_unavailableKeys.contains(key); }
    Snapshot snapshot() const;
    // The edited values differ from the saved ones; errors and key lists never count.
    bool hasChanges() const { return snapshot() != m_original; }

    void setSelectedFormat(SigningFormat value);
    void setGpgProgram(const QString &value);
    void setGpgSigningKey(const QString &value);
    void setSshSigningKey(const QString &value);
    void setSshAllowedSigners(const QString &value);
    void setSignCommits(bool value);
    void setSignTags(bool value);
    void setErrorMessage(const std::optional<QString> &value);

    // loadSettings, then detectKeys. Never clears errorMessage.
    QCoro::Task<> load();
    // Reads the global signing settings and the remembered keys and takes the snapshot; lists
    // no keys. Never clears errorMessage.
    QCoro::Task<> loadSettings();
    // Lists the machine's GPG and SSH keys (gpg and ssh-keygen may take long); chooses none.
    // A later listing replaces an earlier one still running.
    QCoro::Task<> detectKeys();
    // Writes the values that differ from the saved ones (never an unavailable key) and takes
    // the snapshot of the values it was started with; on return errorMessage is none exactly
    // when every write succeeded.
    QCoro::Task<> apply();
    // Compares user.email with the chosen GPG key's e-mail; none when there is nothing to compare
    // or they are equal.
    QCoro::Task<std::optional<IdentityMismatch>> checkIdentity();
    // Writes the chosen GPG key's e-mail into user.email.
    QCoro::Task<> syncIdentity();
    void revert();
    void markSaved();
    // Writes one free-text key, trimmed, or removes it when empty. A failed write is reported
    // but does not stop the caller.
    QCoro::Task<> saveField(QString value, QString key);

    // The e-mail in the chosen GPG key's user ID ("Name <mail>"); none for SSH, an unlisted key,
    // a label without a well-formed pair of brackets, or nothing between them.
    std::optional<QString> keyEmail() const;

Q_SIGNALS:
    void selectedFormatChanged();
    void gpgProgramChanged();
    void gpgSigningKeyChanged();
    void sshSigningKeyChanged();
    void sshAllowedSignersChanged();
    void signCommitsChanged();
    void signTagsChanged();
    void errorMessageChanged();
    void availableGPGKeysChanged();
    void availableSSHKeysChanged();
    void summaryChanged();
    void hasChangesChanged();
    void unavailableKeysChanged();

private:
    template <class T>
    void setField(T &field, const T &value, void (SigningSettingsViewModel::*changed)());
    void setAvailableGPGKeys(const QList<SigningKeyEntry> &keys);
    void setAvailableSSHKeys(const QList<SigningKeyEntry> &keys);
    void updateDerived();
    void setOriginal(const Snapshot &saved);
    void setUnavailableKeys(const QStringList &keys);
    void reportSigning(const char *scope, bool enabled);

    const std::shared_ptr<GitConfigProtocol> m_config;
    const std::shared_ptr<SigningKeyServiceProtocol> m_keyService;
    Preferences &m_preferences;

    SigningFormat m_selectedFormat = SigningFormat::gpg;
    QString m_gpgProgram;
    QString m_gpgSigningKey;
    QString m_sshSigningKey;
    QString m_sshAllowedSigners;
    bool m_signCommits = false;
    bool m_signTags = false;
    std::optional<QString> m_errorMessage;
    QList<SigningKeyEntry> m_availableGPGKeys;
    QList<SigningKeyEntry> m_availableSSHKeys;
    Snapshot m_original;
    // gpg.format as git holds it: a format Tovik does not edit (x509) is left alone by apply()
    // unless the user picks another.
    QString m_storedFormatText;

    QStringList m_unavailableKeys;
    quint64 m_keysGeneration = 0;
    QString m_lastSummary;
    bool m_lastHasChanges = false;
};
