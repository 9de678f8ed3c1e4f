#pragma once

#include "Models/ThemeColor.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Reads one JSON object of a theme file strictly: every key asked for must be present, not null
// and of the right type, or a ThemeDecodeError names it by its path. Keys never asked for are
// ignored. Callers ask for the keys in declared order, so the first fault is the one reported.
class ThemeJsonReader
{
public:
    // Fails unless value is an object; path names value ("" for the document itself).
    ThemeJsonReader(const QJsonValue &value, const QString &path);

    QString string(const QString &key) const;
    double number(const QString &key) const;
    // A number with an integral value that fits in 64 bits: 1 and 1.0 pass, 1.5 and "1" fail.
    qint64 integer(const QString &key) const;
    // A string, or an object whose "hex" is a string.
    ThemeColor color(const QString &key) const;
    QList<ThemeColor> colorList(const QString &key) const;
    ThemeJsonReader object(const QString &key) const;
    // Absent and null both give nothing; any other value must be an object.
    std::optional<ThemeJsonReader> optionalObject(const QString &key) const;
    // Absent and null both give nothing; any other value must be a string.
    std::optional<QString> optionalString(const QString &key) const;

    const QString &path() const { return m_path; }

private:
    QString pathOf(const QString &key) const;
    // The key's value; fails when it is absent or null.
    QJsonValue required(const QString &key) const;

    QJsonObject m_object;
    QString m_path;
};
