#pragma once

#include "Services/GitConfigProtocol.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// An in-memory git configuration that answers as the real service does: an empty value reads as
// absent, and removing a key that is not set fails with commandFailed "config". It records every
// call, can be told to fail one operation on one key, and answers on the git thread pool, so a
// hook may hold a call without blocking the caller. Safe to use from any thread; an answer still
// running when the fake goes away touches nothing freed.
class FakeGitConfig : public GitConfigProtocol
{
public:
    enum class Operation { get, set, unset };

    struct Call
    {
        Operation operation = Operation::get;
        QString key;
        // Set only for set.
        QString value;
        GitConfigScope scope = GitConfigScope::global;
        std::optional<QString> repoPath;

        friend bool operator==(const Call &, const Call &) = default;
    };

    FakeGitConfig();

    // The stored text of a key, as a test sets it up or reads the result back. A stored empty
    // text is kept (and reads back as absent through get, as git's does).
    void setValue(const QString &key, const QString &value,
                  GitConfigScope scope = GitConfigScope::global);
    std::optional<QString> value(const QString &key,
                                 GitConfigScope scope = GitConfigScope::global) const;

    // Every later call of `operation` on `key` throws `error`, until cleared.
    template <class E>
    void fail(Operation operation, const QString &key, const E &error)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->failures[{operation, key}] = std::make_exception_ptr(error);
    }
    void clearFailures();

    // Runs on the pool thread before each call is answered, outside the lock: a test may block
    // there to hold a call.
    void setOnCall(std::function<void(const Call &)> hook);

    QList<Call> calls() const;
    // The calls as short texts for tables: "get user.name", "set user.name=Ann", "unset core.x";
    // a scope other than global or a repository is added in brackets: "get a.b [local /r]".
    QStringList callTexts() const;
    void clearCalls();

    QFuture<std::optional<QString>> get(const QString &key, GitConfigScope scope,
                                        const std::optional<RepoEntry> &repo) override;
    QFuture<void> set(const QString &key, const QString &value, GitConfigScope scope,
                      const std::optional<RepoEntry> &repo) override;
    QFuture<void> unset(const QString &key, GitConfigScope scope,
                        const std::optional<RepoEntry> &repo) override;

private:
    struct State
    {
        std::mutex mutex;
        std::map<std::pair<GitConfigScope, QString>, QString> values;
        std::map<std::pair<Operation, QString>, std::exception_ptr> failures;
        std::function<void(const Call &)> onCall;
        QList<Call> calls;
    };

    // Records the call, runs the hook, and throws the failure set for it, if any.
    static void begin(const std::shared_ptr<State> &state, const Call &call);

    std::shared_ptr<State> m_state;
};
