/*
 * Provides the shell body of a hanging script and the means to find and kill the processes it
 * leaves. Scripts report through files in the marker folder, which is read afresh on each call, so
 * counts and ids reflect the notes present at that moment.
 */
#include "support/Sleepers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The ids of the notes that are complete (a note ends with its line feed).
std::vector<std::vector<pid_t>> notes(const QString &markers)
{
    std::vector<std::vector<pid_t>> found;
    const QDir folder(markers);
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        // A script may be caught between creating its note and filling it. Without the line feed
        // the note is left out, so a counted sleeper has its ids on disk.
        if (!text.endsWith('\n'))
            continue;
        std::vector<pid_t> ids;
        for (const QByteArray &word : text.trimmed().split(' ')) {
            bool ok = false;
            const int id = word.toInt(&ok);
            if (ok && id > 0)
                ids.push_back(pid_t(id));
        }
        found.push_back(std::move(ids));
    }
    return found;
}

} // namespace

QByteArray sleeperBody(const QString &markers)
{
    // $$ is the shell and $! the sleep in the background, giving a note such as "120 121". mktemp
    // gives each run its own file, and the folder must already exist.
    return "sleep 600 &\necho \"$$ $!\" > \"$(mktemp -p '" + markers.toUtf8() + "')\"\nwait\n";
}

std::size_t sleeperCount(const QString &markers)
{
    return notes(markers).size();
}

std::vector<pid_t> sleeperIds(const QString &markers)
{
    std::vector<pid_t> ids;
    for (const std::vector<pid_t> &note : notes(markers))
        ids.insert(ids.end(), note.begin(), note.end());
    return ids;
}

bool processAlive(pid_t id)
{
    QFile stat(u"/proc/%1/stat"_s.arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or ")". For "42 (a) b) Z
    // 1" the last ")" is found, and two characters on is the state, Z.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) != "Z";
}

void killSleepers(const QString &markers)
{
    for (const pid_t id : sleeperIds(markers)) {
        if (!processAlive(id))
            continue;
        const pid_t group = ::getpgid(id);
        // Group 1 would turn the call into kill(-1), which signals every process it may reach, and
        // a failed lookup gives -1. The test program's own group is skipped so that it does not
        // kill itself; the sleeper is then killed by id alone.
        if (group > 1 && group != ::getpgrp())
            ::kill(-group, SIGKILL);
        ::kill(id, SIGKILL);
    }
}
