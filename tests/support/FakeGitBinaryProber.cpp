/*
 * Answers version probes from a table that tests fill in, starting no process. The path is noted
 * on the calling thread; the hook and the lookup then run on the git thread pool. One mutex guards
 * the state they share.
 */
#include "support/FakeGitBinaryProber.h"

#include "Services/GitThreadPool.h"

#include <QtConcurrent/QtConcurrentRun>

FakeGitBinaryProber::FakeGitBinaryProber() : m_state(std::make_shared<State>()) {}

void FakeGitBinaryProber::setVersion(const QString &path, const QString &version)
{
    std::lock_guard lock(m_state->mutex);
    m_state->versions.insert(path, version);
}

void FakeGitBinaryProber::setOnProbe(std::function<void(const QString &)> hook)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onProbe = std::move(hook);
}

QStringList FakeGitBinaryProber::probedPaths() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->probed;
}

QFuture<std::optional<QString>> FakeGitBinaryProber::probe(const QString &path)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->probed.append(path);
    }
    return QtConcurrent::run(gitThreadPool(), [state = m_state, path]() -> std::optional<QString> {
        std::function<void(const QString &)> hook;
        {
            // The hook is copied out so that it runs unlocked and may itself call setVersion,
            // whose entry the lookup below then finds.
            std::lock_guard lock(state->mutex);
            hook = state->onProbe;
        }
        if (hook)
            hook(path);
        std::lock_guard lock(state->mutex);
        const auto it = state->versions.constFind(path);
        if (it == state->versions.cend())
            return std::nullopt;
        return *it;
    });
}
