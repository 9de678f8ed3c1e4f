#pragma once

#include "Services/SigningKeyServiceProtocol.h"

#include <mutex>

// Serves the keys a test sets, at once, and counts the listings asked for. Safe to use from any
// thread.
class FakeSigningKeyService : public SigningKeyServiceProtocol
{
public:
    void setGPGKeys(QList<SigningKeyEntry> keys);
    void setSSHKeys(QList<SigningKeyEntry> keys);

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
};
