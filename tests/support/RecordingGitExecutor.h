#pragma once

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <mutex>

// The real process runner, with every argument list it was given kept in order: a test runs real
// git and then looks at what it asked git for. Safe to use from any thread.
class RecordingGitExecutor : public GitExecutorProtocol
{
public:
    QList<QStringList> argumentLists() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // What each run gave git on standard input, in order with argumentLists(); empty for none.
    QList<QByteArray> inputs() const
    {
        std::lock_guard lock(m_mutex);
        return m_inputs;
    }
    // Called on the worker thread with each run's arguments before git starts: a test may hold
    // the run there, or act while it waits.
    void setOnRun(std::function<void(const QStringList &)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_onRun = std::move(hook);
    }

    QString run(const QStringList &args, const QString &repoPath) override
    {
        record(args);
        return m_git.run(args, repoPath);
    }
    QString run(const QStringList &args, const QString &repoPath,
                const std::map<QString, QString> &environment) override
    {
        record(args);
        return m_git.run(args, repoPath, environment);
    }
    QByteArray runRaw(const QStringList &args, const QString &repoPath) override
    {
        record(args);
        return m_git.runRaw(args, repoPath);
    }
    QString runWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
    {
        record(args, input);
        return m_git.runWithInput(args, repoPath, input);
    }
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
    {
        record(args, input);
        return m_git.runRawWithInput(args, repoPath, input);
    }
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                               const std::map<QString, QString> &environment) override
    {
        record(args, input);
        return m_git.runRawWithInput(args, repoPath, input, environment);
    }
    void streamRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                            const std::function<void(QByteArrayView)> &output) override
    {
        record(args, input);
        m_git.streamRawWithInput(args, repoPath, input, output);
    }
    QString gitPath() override { return m_git.gitPath(); }
    QString gitVersion() override { return m_git.gitVersion(); }
    void setGitPath(const std::optional<QString> &path) override { m_git.setGitPath(path); }

private:
    void record(const QStringList &args, const QByteArray &input = {})
    {
        std::function<void(const QStringList &)> hook;
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(args);
            m_inputs.append(input);
            hook = m_onRun;
        }
        if (hook)
            hook(args);
    }

    SubprocessExecutor m_git{Preferences::shared()};
    mutable std::mutex m_mutex;
    QList<QStringList> m_calls;
    QList<QByteArray> m_inputs;
    std::function<void(const QStringList &)> m_onRun;
};
