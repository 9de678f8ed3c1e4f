#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

// One configured remote of a repository, as "git remote -v" lists it. The URLs are kept as git
// prints them, user-info included: whatever shows or logs them removes it first.
struct RemoteEntry
{
    QString name;
    QString fetchURL;
    // Equal to fetchURL when the remote has no push URL of its own.
    QString pushURL;

    QString id() const { return name; }

    friend bool operator==(const RemoteEntry &, const RemoteEntry &) = default;
};

inline size_t qHash(const RemoteEntry &remote, size_t seed = 0) noexcept
{
    return qHashMulti(seed, remote.name, remote.fetchURL, remote.pushURL);
}
