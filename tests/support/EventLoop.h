#pragma once

#include <chrono>
#include <functional>

// Runs the test thread's event loop until `done` holds, for tests whose objects answer through
// it (queued calls, QProcess, sockets). False when the guard ran out first: the guard only keeps
// a broken test from hanging and never measures anything.
bool serveEventsUntil(const std::function<bool()> &done,
                      std::chrono::seconds guard = std::chrono::seconds(60));

// Waits until the git thread pool has run out of work and the answers it posted have been served,
// so that work a test left running in the background (a fetch after a push) ends inside that test
// and not in whichever test runs next.
void settleGitWork();
