#include "support/ProcessGate.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

ProcessGate::ProcessGate(QString path)
    : m_path(std::move(path))
{
    if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) != 0)
        throw std::runtime_error("cannot make " + m_path.toStdString());
}

ProcessGate::~ProcessGate()
{
    if (m_end >= 0)
        ::close(m_end);
    QFile::remove(m_path);
}

void ProcessGate::waitForChild()
{
    if (m_end >= 0)
        return;
    // Opening the writing end of a named pipe blocks until a reader opens the other one.
    m_end = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (m_end < 0)
        throw std::runtime_error("cannot open " + m_path.toStdString());
}

void ProcessGate::release(int count)
{
    waitForChild();
    // A waiting shell reads exactly one line; lines for later children stay in the pipe, and
    // the open writing end lets those children open it without blocking. All lines go in one
    // write: a child that read its line could otherwise exit and leave the pipe without a reader
    // before the next write, which would end the test with SIGPIPE.
    const QByteArray lines = QByteArray("go\n").repeated(count);
    if (::write(m_end, lines.constData(), size_t(lines.size())) != lines.size())
        throw std::runtime_error("cannot write to " + m_path.toStdString());
}
