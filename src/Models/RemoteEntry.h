#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

// One configured remote of a repository.
struct RemoteEntry
{
    QString name;
    QString fetchURL;
    QString pushURL;

    const QString &id() const { return name; }

    friend bool operator==(const RemoteEntry &, const RemoteEntry &) = default;
};

inline size_t qHash(const RemoteEntry &remote, size_t seed = 0) noexcept
{
    return qHashMulti(seed, remote.name, remote.fetchURL, remote.pushURL);
}
