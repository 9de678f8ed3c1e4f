/*
 * Writes a shell script named git that logs the subcommand, sleeps before the listed ones and then
 * replaces itself with the real git found on PATH.
 */
#include "support/SlowGit.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

SlowGit::SlowGit(const QString &seconds)
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    QByteArray body = "log=" + m_scripts.shellPath(QStringLiteral("runs.log")) + "\n";
    // -C and -c also skip the word after them: for "-C /r stash push", /r is passed over, "stash"
    // is logged and slept on, and the loop ends before "push".
    body += R"(skip=0
for a in "$@"; do
  if [ "$skip" = 1 ]; then skip=0; continue; fi
  case "$a" in
    -C|-c) skip=1 ;;
    -*) ;;
    *) printf '%s\n' "$a" >> "$log"
       case "$a" in
         add|apply|update-index|reset|restore|stash|rm|commit) sleep )" + seconds.toUtf8() + R"( ;;
       esac
       break ;;
  esac
done
exec ')" + git.toUtf8() + R"(' "$@")";
    m_scripts.write(QStringLiteral("git"), body);
}

QStringList SlowGit::commands() const
{
    QFile log(m_scripts.path(QStringLiteral("runs.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
