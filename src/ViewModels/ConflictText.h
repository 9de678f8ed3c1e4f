#pragma once

#include "Models/ConflictEntry.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// Whether the merge editor can work on a conflict as text. The changes pane offers the editor by
// these tests and the editor refuses by them, so nothing is offered that the editor turns down.
namespace ConflictText {

// git's own test for binary content: a NUL byte.
bool isBinary(QByteArrayView bytes);
bool isBinary(QStringView text);
// Text the editor can edit: not binary, and UTF-8 (a byte-order mark allowed).
bool isEditableText(QByteArrayView bytes);

// The working-tree file of the conflict: the repository path and the entry's path, joined as the
// service joins them when it writes the file.
QString workingTreePath(const QString &repoPath, const QString &path);

// The conflict is no text file the editor could write: a link (a save would write through it), a
// submodule, a folder or a missing working-tree file. Looks at the file system now.
bool isNotAFile(const QString &repoPath, const ConflictEntry &conflict);

struct WorkingTreeRead
{
    enum class Failure {
        // It could not be opened or read; it may well read on another try.
        unreadable,
        binary,
        notUtf8,
    };
    std::optional<QString> text;
    std::optional<Failure> failure;
};

// The working-tree file as the editor edits it: strict UTF-8, a byte-order mark kept.
WorkingTreeRead readWorkingTree(const QString &repoPath, const QString &path);

// Why a conflict cannot be merged as text, the same wherever that is said.
QString notTextMessage();

} // namespace ConflictText
