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

// The conflict is no text file the editor could write, now or later: a link (a save would write
// through it), a submodule, a folder or another thing that is no plain file, or the missing file
// of a path both sides deleted. Any other missing working-tree file is not among them: it can be
// restored. Looks at the file system now.
bool isNotAFile(const QString &repoPath, const ConflictEntry &conflict);

struct WorkingTreeRead
{
    enum class Failure {
        // There is no file at the path; it may be restored.
        missing,
        // It could not be opened or read; it may well read on another try.
        unreadable,
        binary,
        // It may be mended outside the program.
        notUtf8,
    };
    std::optional<QString> text;
    // LoadedConflict::digestOf the bytes read, with the text.
    QByteArray digest;
    std::optional<Failure> failure;
    // Why an unreadable file could not be read, in the system's words.
    QString reason;
};

// The working-tree file as the editor edits it: strict UTF-8, a byte-order mark kept.
WorkingTreeRead readWorkingTree(const QString &repoPath, const QString &path);

// What a working-tree file is to the editor.
enum class WorkingTreeKind { text, missing, unreadable, notUtf8, binary, notAFile };

// The editor refuses the conflict whatever is done to its working-tree file, as isNotAFile
// tells it, or for binary content. A file that is missing, unreadable or not UTF-8 is not among
// them: the editor says what is wrong and reads it again once it is mended.
bool isNeverText(const ConflictEntry &conflict, WorkingTreeKind kind);

// A file's identity, size and times: a file whose stamp is unchanged has not been written since.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

struct WorkingTreeLook
{
    WorkingTreeKind kind = WorkingTreeKind::missing;
    // Absent when there was no plain file to read, or it changed while it was read.
    std::optional<FileStamp> stamp;
};

// What the working-tree file is, told as readWorkingTree would tell it, without decoding or
// keeping it: its bytes are checked piece by piece. When its stamp equals that of `known`, it is
// not read and known's kind is given back. Blocks while it reads: for a worker thread.
WorkingTreeLook lookAtWorkingTree(const QString &repoPath, const QString &path,
                                  const std::optional<WorkingTreeLook> &known = std::nullopt);

// Why a conflict cannot be merged as text, the same wherever that is said.
QString notTextMessage();

} // namespace ConflictText
