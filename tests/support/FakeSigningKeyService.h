#pragma once

#include "Services/SigningKeyServiceProtocol.h"

#include <future>
#include <mutex>
#include <optional>

// Serves the keys a test sets, at once unless held, and counts the listings asked for. Safe to use from any
// thread.
class FakeSigningKeyService : public SigningKeyServiceProtocol
{
public:
    void setGPGKeys(QList<SigningKeyEntry> keys);
    void setSSHKeys(QList<SigningKeyEntry> keys);

    // While set, each listing answers from a pool thread once `until` is ready: a test holds
    // the listings with a Gate's waiter.
    void holdListings(std::shared_future<void> until);

    int gpgListings() const;
    int sshListings() const;

    QFuture<QList<SigningKeyEntry>> listGPGKeys() override;
    QFuture<QList<SigningKeyEntry>> listSSHKeys() override;

private:
    mutable std::mutex m_mutex;
    QList<SigningKeyEntry> m_gpgKeys;
    QList<SigningKeyEntry> m_sshKeys;
    int m_gpgListings = 0;
    int m_sshListings = 0;
    std::optional<std::shared_future<void>> m_hold;
};
