/*
 * Builds entries for git executables, deriving the label from path and version, and hashes them
 * over the same five fields that equality compares.
 */
#include "Models/GitBinaryEntry.h"

using namespace Qt::StringLiterals;

GitBinaryEntry GitBinaryEntry::make(const QString &path, const QString &version, bool isCustom)
{
    return GitBinaryEntry{QUuid::createUuid(), path, version, labelFor(path, version), isCustom};
}

QString GitBinaryEntry::labelFor(const QString &path, const QString &version)
{
    return path + u" ("_s + version + u')';
}

size_t qHash(const GitBinaryEntry &entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.id, entry.path, entry.version, entry.label, entry.isCustom);
}
