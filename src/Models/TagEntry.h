#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

// A tag as the tag listing shows it.
struct TagEntry
{
    // Without "refs/tags/": "release-1.2".
    QString name;
    // The object the tag ref names: the commit of a lightweight tag, the tag object of an
    // annotated one.
    QString hash;
    // The object an annotated tag points at (normally its commit); absent for a lightweight tag.
    std::optional<QString> targetHash;

    // "release-1.2:" followed by the hash.
    QString id() const { return name + u':' + hash; }

    // A tag is its name and the object it names; what it peels to does not take part.
    friend bool operator==(const TagEntry &a, const TagEntry &b)
    {
        return a.name == b.name && a.hash == b.hash;
    }
};

inline size_t qHash(const TagEntry &tag, size_t seed = 0) noexcept
{
    return qHashMulti(seed, tag.name, tag.hash);
}
