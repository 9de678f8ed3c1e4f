#pragma once

#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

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
        record(args);
        return m_git.runWithInput(args, repoPath, input);
    }
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input) override
    {
        record(args);
        return m_git.runRawWithInput(args, repoPath, input);
    }
    QByteArray runRawWithInput(const QStringList &args, const QString &repoPath, const QByteArray &input,
                               const std::map<QString, QString> &environment) override
    {
        record(args);
        return m_git.runRawWithInput(args, repoPath, input, environment);
    }
    QString gitPath() override { return m_git.gitPath(); }
    QString gitVersion() override { return m_git.gitVersion(); }
    void setGitPath(const std::optional<QString> &path) override { m_git.setGitPath(path); }

private:
    void record(const QStringList &args)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(args);
    }

    SubprocessExecutor m_git{Preferences::shared()};
    mutable std::mutex m_mutex;
    QList<QStringList> m_calls;
};
