#pragma once

#include "Models/FileChange.h"

#include <QtCore/QString>

// Rows of the changes lists as a status read would give them, for tests that need one row.
namespace FileChangeSamples {

inline FileChange modifiedAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return file;
}

inline FileChange untrackedAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::untracked();
    return file;
}

// Both sides changed the file; the stage hashes are placeholders.
inline FileChange conflictAt(const QString &path)
{
    FileChange file;
    file.id = file.path = path;
    file.status = FileStatusKind::unmerged(ConflictType::bothModified);
    file.oursHash = QStringLiteral("1111111");
    file.theirsHash = QStringLiteral("2222222");
    return file;
}

} // namespace FileChangeSamples
