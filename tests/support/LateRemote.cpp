/*
 * Writes a script that creates `started`, then polls for `go` every 0.02 seconds before it becomes
 * the real git command. The test and the script meet only through these two files.
 */
#include "support/LateRemote.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

LateRemoteProgram::LateRemoteProgram(const QString &command)
{
    // Single quotes let the path contain spaces, but not a single quote.
    const QByteArray folder = "'" + m_dir.path().toUtf8() + "'";
    m_path = m_scripts.write(u"late-"_s + command,
                             "touch " + folder + "/started\n"
                             "while [ ! -e " + folder + "/go ]; do\n"
                             "  [ -d " + folder + " ] || exit 1\n"
                             "  sleep 0.02\n"
                             "done\n"
                             "exec git " + command.toUtf8() + " \"$@\"\n");
}

bool LateRemoteProgram::started() const
{
    return QFileInfo::exists(m_dir.filePath(u"started"_s));
}

void LateRemoteProgram::answer() const
{
    QFile go(m_dir.filePath(u"go"_s));
    go.open(QIODevice::WriteOnly);
}
