/*
 * Answers key listings from lists that a test stores; one mutex guards the lists, the counters and
 * the hold. A listing counts itself, then passes copies of its keys and of the hold to `answer`,
 * so a setter called later does not change a listing already under way.
 */
#include "support/FakeSigningKeyService.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

QFuture<QList<SigningKeyEntry>> answer(QList<SigningKeyEntry> keys, const std::optional<std::shared_future<void>> &hold)
{
    if (!hold)
        return QtFuture::makeReadyFuture(std::move(keys));
    return QtConcurrent::run([keys = std::move(keys), until = *hold] {
        // Waits on a pool thread without m_mutex, so the setters and counters stay usable while a
        // listing is held.
        until.wait();
        return keys;
    });
}

} // namespace

void FakeSigningKeyService::holdListings(std::shared_future<void> until)
{
    std::lock_guard lock(m_mutex);
    m_hold = std::move(until);
}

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
    // Counted before the answer is ready, so a test can see that a held listing has been asked
    // for.
    ++m_gpgListings;
    return answer(m_gpgKeys, m_hold);
}

QFuture<QList<SigningKeyEntry>> FakeSigningKeyService::listSSHKeys()
{
    std::lock_guard lock(m_mutex);
    ++m_sshListings;
    return answer(m_sshKeys, m_hold);
}
