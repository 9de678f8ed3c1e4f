#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QUuid>

// One git executable offered for choice in the settings. Entries are told apart by id: two
// entries for the same path and version are different entries. Look one up by path alone.
struct GitBinaryEntry
{
    QUuid id;
    QString path;
    // What the executable's "--version" reported.
    QString version;
    // "path (version)".
    QString label;
    // Picked by hand rather than found at one of the usual places.
    bool isCustom = false;

    // A new entry with a fresh id and its label.
    static GitBinaryEntry make(const QString &path, const QString &version, bool isCustom);
    static QString labelFor(const QString &path, const QString &version);

    friend bool operator==(const GitBinaryEntry &, const GitBinaryEntry &) = default;
};

size_t qHash(const GitBinaryEntry &entry, size_t seed = 0) noexcept;
