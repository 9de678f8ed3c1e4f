#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// Points git's global configuration (GIT_CONFIG_GLOBAL) at an empty file of the test's own while
// the object lives; the system file is off already (GIT_CONFIG_NOSYSTEM=1).
class IsolatedGlobalGitConfig
{
public:
    IsolatedGlobalGitConfig()
        : m_previous(qgetenv("GIT_CONFIG_GLOBAL")), m_hadPrevious(qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL"))
    {
        qputenv("GIT_CONFIG_GLOBAL", path().toUtf8());
    }
    ~IsolatedGlobalGitConfig()
    {
        if (m_hadPrevious)
            qputenv("GIT_CONFIG_GLOBAL", m_previous);
        else
            qunsetenv("GIT_CONFIG_GLOBAL");
    }
    IsolatedGlobalGitConfig(const IsolatedGlobalGitConfig &) = delete;
    IsolatedGlobalGitConfig &operator=(const IsolatedGlobalGitConfig &) = delete;

    QString path() const { return m_dir.path() + QStringLiteral("/gitconfig"); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
