/*
 * Serves get, set and unset from a map of configuration values, answering on the git thread pool.
 * Each of the three packs its arguments into a Call on the caller's thread; the pool job hands it
 * to begin, which may throw, and only then touches the map. Values are kept by scope and key
 * alone, so the repository is recorded but does not keep the values of two repositories apart. One
 * mutex guards the state that callers and jobs share.
 */
#include "support/FakeGitConfig.h"

#include "Models/GitServiceError.h"
#include "Services/GitThreadPool.h"

#include <QtConcurrent/QtConcurrentRun>

FakeGitConfig::FakeGitConfig() : m_state(std::make_shared<State>()) {}

void FakeGitConfig::setValue(const QString &key, const QString &value, GitConfigScope scope)
{
    std::lock_guard lock(m_state->mutex);
    m_state->values[{scope, key}] = value;
}

std::optional<QString> FakeGitConfig::value(const QString &key, GitConfigScope scope) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->values.find({scope, key});
    if (it == m_state->values.end())
        return std::nullopt;
    return it->second;
}

void FakeGitConfig::clearFailures()
{
    std::lock_guard lock(m_state->mutex);
    m_state->failures.clear();
}

void FakeGitConfig::setOnCall(std::function<void(const Call &)> hook)
{
    std::lock_guard lock(m_state->mutex);
    m_state->onCall = std::move(hook);
}

QList<FakeGitConfig::Call> FakeGitConfig::calls() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->calls;
}

QStringList FakeGitConfig::callTexts() const
{
    QStringList texts;
    // calls() returns a copy, so the texts are built without holding the lock.
    for (const Call &call : calls()) {
        QString text;
        switch (call.operation) {
        case Operation::get:
            text = QStringLiteral("get ") + call.key;
            break;
        case Operation::set:
            text = QStringLiteral("set ") + call.key + u'=' + call.value;
            break;
        case Operation::unset:
            text = QStringLiteral("unset ") + call.key;
            break;
        }
        // mid(2) drops the two dashes of the scope's flag. Setting user.name to Ann in the local
        // scope of /r gives "set user.name=Ann [local /r]"; a global call that names /r still gets
        // " [global /r]".
        if (call.scope != GitConfigScope::global || call.repoPath)
            text += QStringLiteral(" [") + gitConfigScopeFlag(call.scope).mid(2) + u' ' + call.repoPath.value_or(QString()) + u']';
        texts.append(text);
    }
    return texts;
}

void FakeGitConfig::clearCalls()
{
    std::lock_guard lock(m_state->mutex);
    m_state->calls.clear();
}

void FakeGitConfig::begin(const std::shared_ptr<State> &state, const Call &call)
{
    std::function<void(const Call &)> hook;
    {
        // Recorded before the hook runs, so a test can already see a call that the hook is
        // holding. The order is that in which the pool jobs get here, which may differ from the
        // order of asking.
        std::lock_guard lock(state->mutex);
        state->calls.append(call);
        hook = state->onCall;
    }
    if (hook)
        hook(call);
    std::exception_ptr failure;
    {
        // Looked up after the hook, so a failure set or cleared while the call was held still
        // counts.
        std::lock_guard lock(state->mutex);
        const auto it = state->failures.find({call.operation, call.key});
        if (it != state->failures.end())
            failure = it->second;
    }
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

std::optional<QString> pathOf(const std::optional<RepoEntry> &repo)
{
    return repo ? std::optional(repo->path) : std::nullopt;
}

} // namespace

QFuture<std::optional<QString>> FakeGitConfig::get(const QString &key, GitConfigScope scope,
                                                   const std::optional<RepoEntry> &repo)
{
    const Call call{Operation::get, key, {}, scope, pathOf(repo)};
    return QtConcurrent::run(gitThreadPool(), [state = m_state, call]() -> std::optional<QString> {
        begin(state, call);
        std::lock_guard lock(state->mutex);
        const auto it = state->values.find({call.scope, call.key});
        if (it == state->values.end() || it->second.isEmpty())
            return std::nullopt;
        return it->second;
    });
}

QFuture<void> FakeGitConfig::set(const QString &key, const QString &value, GitConfigScope scope,
                                 const std::optional<RepoEntry> &repo)
{
    const Call call{Operation::set, key, value, scope, pathOf(repo)};
    return QtConcurrent::run(gitThreadPool(), [state = m_state, call] {
        begin(state, call);
        // Not reached when begin throws, so a failed set leaves the old value in place.
        std::lock_guard lock(state->mutex);
        state->values[{call.scope, call.key}] = call.value;
    });
}

QFuture<void> FakeGitConfig::unset(const QString &key, GitConfigScope scope,
                                   const std::optional<RepoEntry> &repo)
{
    const Call call{Operation::unset, key, {}, scope, pathOf(repo)};
    return QtConcurrent::run(gitThreadPool(), [state = m_state, call] {
        begin(state, call);
        std::lock_guard lock(state->mutex);
        // erase returns how many entries went, so 0 means the key was not set in this scope. The
        // exception reaches the caller through the future.
        if (state->values.erase({call.scope, call.key}) == 0)
            throw GitServiceError::commandFailed(QStringLiteral("config"), QString());
    });
}
