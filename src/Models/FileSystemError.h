#pragma once

#include "Support/LocalizedError.h"

// A failure of the file system (a file that cannot be created, written or read), carrying the
// system's own message unchanged.
class FileSystemError : public LocalizedError
{
public:
    explicit FileSystemError(QString message) : m_message(std::move(message)) {}

    QString errorDescription() const override { return m_message; }

    void raise() const override { throw *this; }
    FileSystemError *clone() const override { return new FileSystemError(*this); }

private:
    QString m_message;
};
