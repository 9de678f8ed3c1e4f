#pragma once

#include <QtCore/QString>

// A named pipe at which child processes wait (a fake git with a gate reads one line from it), so
// a test decides when each goes on without sleeping. Removed with the object.
class ProcessGate
{
public:
    // Makes the named pipe at path (in a private folder of the test's).
    explicit ProcessGate(QString path);
    ~ProcessGate();
    ProcessGate(const ProcessGate &) = delete;
    ProcessGate &operator=(const ProcessGate &) = delete;

    QString path() const { return m_path; }

    // Blocks until a child waits at the gate.
    void waitForChild();
    // Lets `count` children go on: those waiting now and those that come while the gate lives.
    void release(int count = 1);

private:
    QString m_path;
    int m_end = -1;
};
