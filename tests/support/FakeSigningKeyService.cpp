#include "support/FakeSigningKeyService.h"

void FakeSigningKeyService::setGPGKeys(QList<SigningKeyEntry> keys)
{
    std::lock_guard lock(m_mutex);
    m_gpgKeys = std::move(keys);
}

void FakeSigningKeyService::setSSHKeys(QList<SigningKeyEntry> keys)
{
    std::lock_guard lock(m_mutex);
    m_sshKeys = std::move(keys);
}

int FakeSigningKeyService::gpgListings() const
{
    std::lock_guard lock(m_mutex);
    return m_gpgListings;
}

int FakeSigningKeyService::sshListings() const
{
    std::lock_guard lock(m_mutex);
    return m_sshListings;
}

QFuture<QList<SigningKeyEntry>> FakeSigningKeyService::listGPGKeys()
{
    std::lock_guard lock(m_mutex);
    ++m_gpgListings;
    return QtFuture::makeReadyFuture(m_gpgKeys);
}

QFuture<QList<SigningKeyEntry>> FakeSigningKeyService::listSSHKeys()
{
    std::lock_guard lock(m_mutex);
    ++m_sshListings;
    return QtFuture::makeReadyFuture(m_sshKeys);
}
