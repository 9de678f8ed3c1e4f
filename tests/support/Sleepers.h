#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <sys/types.h>

#include <cstddef>
#include <vector>

// Scripts that stand in for a program that never answers (ssh, an askpass program, a git that
// hangs): each starts a sleep far longer than any wait of a test, notes its own process id and
// the sleep's in a new file of a marker folder, and waits.

// The script's body, for ScriptFolder::write.
QByteArray sleeperBody(const QString &markers);

// How many sleepers have written their note.
std::size_t sleeperCount(const QString &markers);

// The process ids in the notes written so far: each sleeper's and its sleep's.
std::vector<pid_t> sleeperIds(const QString &markers);

// Whether the process runs; a zombie has ended too, since whoever adopts an orphan may be slow
// to reap it.
bool processAlive(pid_t id);

// Kills the sleepers of the notes and their process groups, so that a test that fails leaves
// nothing for the test program's exit to wait for.
void killSleepers(const QString &markers);
