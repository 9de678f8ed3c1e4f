#pragma once

#include "Support/LocalizedError.h"

// A theme file that could not be read or written, or an id that cannot name a file.
class ThemeError : public LocalizedError
{
public:
    enum class Kind { readFailed, invalidID, writeFailed };

    static ThemeError readFailed(const QString &reason);
    static ThemeError invalidID(const QString &id);
    static ThemeError writeFailed(const QString &reason);

    Kind kind() const { return m_kind; }
    // readFailed/writeFailed: the system's reason; invalidID: the id.
    const QString &detail() const { return m_detail; }

    QString errorDescription() const override;

    void raise() const override { throw *this; }
    ThemeError *clone() const override { return new ThemeError(*this); }

private:
    ThemeError(Kind kind, QString detail);

    Kind m_kind;
    QString m_detail;
};
