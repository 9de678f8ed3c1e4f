/*
 * Puts a shell script in git's place through the gitBinaryPath preference. The script holds the
 * runs that match the marker and passes the others on to the real git; the object follows held
 * runs through files in its temporary folder.
 */
#include "support/HeldSearchGit.h"

#include "Services/SubprocessExecutor.h"
#include "support/Sleepers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Closes the quote, adds an escaped one and opens it again: it's becomes 'it'\''s'.
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

} // namespace

HeldSearchGit::HeldSearchGit(const QByteArray &marker)
    : m_preferences(m_folder.filePath(u"prefs.ini"_s))
{
    if (!m_folder.isValid() || !QDir().mkpath(m_folder.filePath(u"markers"_s)))
        throw std::runtime_error("cannot create a temporary folder");
    const QString realGit = QStandardPaths::findExecutable(u"git"_s);
    if (realGit.isEmpty())
        throw std::runtime_error("no git on PATH");
    // "$*" joins the arguments with spaces, so the marker matches anywhere in them; its quotes
    // make characters such as * literal.
    QByteArray body = "case \"$*\" in *" + quoted(QString::fromUtf8(marker)) + "*)\n";
    body += "  printf '%s\\n' \"$*\" >> " + quoted(m_folder.filePath(u"held"_s)) + "\n";
    body += "  " + sleeperBody(m_folder.filePath(u"markers"_s)).replace('\n', "\n  ") + "exit 1 ;;\nesac\n";
    // exec keeps the process id, so signals and the exit status are git's own.
    body += "exec " + quoted(realGit) + " \"$@\"\n";
    m_preferences.setValue(u"gitBinaryPath"_s, m_scripts.write(u"git"_s, body));
    m_service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(m_preferences), m_preferences);
}

HeldSearchGit::~HeldSearchGit()
{
    // Runs before the members are destroyed, while the markers folder still exists.
    killSleepers(m_folder.filePath(u"markers"_s));
}

QStringList HeldSearchGit::heldRuns() const
{
    QFile file(m_folder.filePath(u"held"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

std::vector<pid_t> HeldSearchGit::heldIds() const
{
    return sleeperIds(m_folder.filePath(u"markers"_s));
}

std::size_t HeldSearchGit::aliveCount() const
{
    const std::vector<pid_t> ids = heldIds();
    return std::size_t(std::count_if(ids.begin(), ids.end(), processAlive));
}
