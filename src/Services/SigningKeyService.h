#pragma once

#include "Services/SigningKeyServiceProtocol.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

// Lists GPG secret keys by running gpg itself (not git) and SSH public keys by the names in
// ~/.ssh. Keeps no state besides where it looks, so calls may overlap; each listing runs on the
// git thread pool and blocks a thread there while gpg runs.
class SigningKeyService final : public SigningKeyServiceProtocol
{
public:
    struct Options
    {
        // Tried in order until one gives text.
        QStringList gpgCandidates{QStringLiteral("/usr/local/bin/gpg"),
                                  QStringLiteral("/opt/homebrew/bin/gpg"),
                                  QStringLiteral("/usr/bin/gpg")};
        // Empty: the user's home folder at the time of the listing.
        QString homeDirectory;
        // A gpg that waits on a stale key-ring lock must not keep the settings loading for ever.
        std::chrono::milliseconds toolTimeout = std::chrono::seconds(30);
    };

    SigningKeyService();
    explicit SigningKeyService(Options options);

    QFuture<QList<SigningKeyEntry>> listGPGKeys() override;
    QFuture<QList<SigningKeyEntry>> listSSHKeys() override;

    // What gpg is asked: secret keys, long key IDs, the colon format.
    static QStringList gpgListArguments();

    // Runs one program and returns its standard output when it exits with status 0 within the
    // time limit and the output is valid UTF-8. Nothing is started unless the path is an
    // executable file. Standard input is the null device; standard error is dropped.
    static std::optional<QString> runTool(const QString &path, const QStringList &arguments,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Reads gpg's colon listing of secret keys: one entry per key that has a non-empty user ID.
    // Expiry dates use `locale` (an ICU or BCP 47 name) and `timeZone` (an IANA id); absent, the
    // chosen language and the local time zone.
    static QList<SigningKeyEntry> parseGPGKeys(const QString &text,
                                               const std::optional<QString> &locale = std::nullopt,
                                               const std::optional<QString> &timeZone = std::nullopt);

    // The entry of one public-key file; the file itself is never opened.
    static SigningKeyEntry sshKeyEntry(const QString &fileName, const QString &directory);

private:
    const Options m_options;
};
