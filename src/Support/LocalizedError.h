#pragma once

#include <QtCore/QException>
#include <QtCore/QString>

// Base of every error that Tovik shows to the user: it carries the exact text to show.
// Deriving from QException lets it cross a QFuture unchanged.
class LocalizedError : public QException
{
public:
    virtual QString errorDescription() const = 0;
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};
