#pragma once

#include <QtCore/QException>
#include <QtCore/QString>

// Base of every error that Tovik shows to the user: it carries the exact text to show.
// Deriving from QException lets it cross a QFuture unchanged.
class LocalizedError : public QException
{
public:
    virtual QString errorDescription() const = 0;
    // The description for a log: the same, except that a tool's output it shows cleaned up for
    // the screen (a terminal's codes, progress redrawn in place) is kept as the tool wrote it.
    virtual QString logDescription() const { return errorDescription(); }
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};
