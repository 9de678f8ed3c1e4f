/*
 * Saves TMPDIR, replaces it and puts it back on destruction; the variable belongs to the whole
 * process, so nested overrides must end in reverse order.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Points QDir::tempPath() (TMPDIR) at a folder of the test's own while the object lives.
class TemporaryFolderOverride
{
public:
    explicit TemporaryFolderOverride(const QString &path)
        : m_previous(qgetenv("TMPDIR")), m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", path.toUtf8());
    }
    ~TemporaryFolderOverride()
    {
        // qgetenv gives an empty array for both unset and empty, so the flag decides between
        // restoring and unsetting.
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolderOverride(const TemporaryFolderOverride &) = delete;
    TemporaryFolderOverride &operator=(const TemporaryFolderOverride &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};
