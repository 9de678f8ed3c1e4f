/*
 * Builds each script's path from the temporary folder and a bare name, so writing, quoting and
 * looking up the same name all reach one file.
 */
#include "support/ScriptFolder.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

QString ScriptFolder::write(const QString &name, const QByteArray &body, bool executable) const
{
    const QString path = this->path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n" + body + '\n');
    file.close();
    // Set outright once the file is closed, so the mode does not depend on the umask: 0644, or
    // 0755 with the three execute bits.
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        mode |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    file.setPermissions(mode);
    return path;
}

QString ScriptFolder::path(const QString &name) const
{
    return m_dir.path() + u'/' + name;
}

QByteArray ScriptFolder::shellPath(const QString &name) const
{
    return "'" + path(name).toUtf8() + "'";
}

bool ScriptFolder::exists(const QString &name) const
{
    return QFileInfo::exists(path(name));
}
