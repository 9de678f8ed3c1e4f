#pragma once

#include "Support/LocalizedError.h"

// Why a theme file could not be read as a theme: the first fault met, reading keys in their
// declared order, depth first. The path names the key ("colors.diff.hunkHeader").
class ThemeDecodeError : public LocalizedError
{
public:
    enum class Kind {
        notJSON,      // the bytes are no JSON document
        missingKey,   // a required key is absent
        nullValue,    // a required key holds null
        typeMismatch, // a value of the wrong JSON type
    };

    static ThemeDecodeError notJSON(const QString &reason);
    static ThemeDecodeError missingKey(const QString &path);
    static ThemeDecodeError nullValue(const QString &path);
    // expected: what the value should have been ("a string", "an object", ...).
    static ThemeDecodeError typeMismatch(const QString &path, const QString &expected);

    Kind kind() const { return m_kind; }
    // Empty for notJSON and for the document itself.
    const QString &path() const { return m_path; }

    QString errorDescription() const override;

    void raise() const override { throw *this; }
    ThemeDecodeError *clone() const override { return new ThemeDecodeError(*this); }

private:
    ThemeDecodeError(Kind kind, QString path, QString detail);

    Kind m_kind;
    QString m_path;
    QString m_detail;
};
