#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// Shell scripts that stand in for programs (git, gpg), in a private temporary folder removed
// with the object.
class ScriptFolder
{
public:
    // Writes `body` after a "#!/bin/sh" line and returns the script's path; `executable` false
    // leaves mode 0644.
    QString write(const QString &name, const QByteArray &body, bool executable = true) const;

    QString path(const QString &name) const;
    // The path quoted for a script's body.
    QByteArray shellPath(const QString &name) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir m_dir;
};
