#include "ViewModels/ConflictText.h"

#include "Models/LoadedConflict.h"
#include "Services/LocalizationManager.h"
#include "Support/Utf8TextCheck.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace ConflictText {

bool isBinary(QByteArrayView bytes)
{
    return bytes.contains('\0');
}

bool isBinary(QStringView text)
{
    return text.contains(QChar(0));
}

namespace {

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    // Strict, and keeping a byte-order mark: the default decoder drops a bad byte's tail without
    // an error and strips the mark, so a save would lose either.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

FileStamp stampOf(const struct stat &status)
{
    FileStamp stamp;
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    return stamp;
}

bool hasLinkOrSubmoduleMode(const ConflictEntry &conflict)
{
    static const QStringList linkOrSubmodule{u"120000"_s, u"160000"_s};
    const auto hasMode = [](const std::optional<QString> &mode) { return mode && linkOrSubmodule.contains(*mode); };
    return hasMode(conflict.baseMode) || hasMode(conflict.oursMode) || hasMode(conflict.theirsMode);
}

// ENOTDIR: a file stands where a folder of the path should be, so there is no file at the path.
bool isNoFile(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

bool isEditableText(QByteArrayView bytes)
{
    return Utf8TextCheck::isText(bytes);
}

QString workingTreePath(const QString &repoPath, const QString &path)
{
    // A plain join, as the service writes it.
    QString filePath = repoPath;
    if (!filePath.endsWith(u'/'))
        filePath += u'/';
    return filePath + path;
}

bool isNotAFile(const QString &repoPath, const ConflictEntry &conflict)
{
    if (hasLinkOrSubmoduleMode(conflict))
        return true;
    const QFileInfo info(workingTreePath(repoPath, conflict.path));
    // isSymLink first: exists() and isDir() look through a link. A named pipe would block a read.
    if (info.isSymLink() || info.isDir() || (info.exists() && !info.isFile()))
        return true;
    // Both sides deleted it: there is no version to restore.
    return !info.exists() && conflict.conflictType == ConflictType::bothDeleted;
}

WorkingTreeRead readWorkingTree(const QString &repoPath, const QString &path)
{
    const QString filePath = workingTreePath(repoPath, path);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo(filePath).isSymLink() && !QFileInfo::exists(filePath))
            return {std::nullopt, {}, WorkingTreeRead::Failure::missing, {}};
        return {std::nullopt, {}, WorkingTreeRead::Failure::unreadable, file.errorString()};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, {}, WorkingTreeRead::Failure::unreadable, file.errorString()};
    if (isBinary(bytes))
        return {std::nullopt, {}, WorkingTreeRead::Failure::binary, {}};
    std::optional<QString> text = strictUtf8(bytes);
    if (!text)
        return {std::nullopt, {}, WorkingTreeRead::Failure::notUtf8, {}};
    return {std::move(text), LoadedConflict::digestOf(bytes), std::nullopt, {}};
}

bool isNeverText(const ConflictEntry &conflict, WorkingTreeKind kind)
{
    return hasLinkOrSubmoduleMode(conflict) || kind == WorkingTreeKind::binary || kind == WorkingTreeKind::notAFile
           || (kind == WorkingTreeKind::missing && conflict.conflictType == ConflictType::bothDeleted);
}

WorkingTreeLook lookAtWorkingTree(const QString &repoPath, const QString &path,
                                  const std::optional<WorkingTreeLook> &known)
{
    const QByteArray name = QFile::encodeName(workingTreePath(repoPath, path));
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0)
        return {isNoFile(errno) ? WorkingTreeKind::missing : WorkingTreeKind::unreadable, std::nullopt};
    if (!S_ISREG(status.st_mode))
        return {WorkingTreeKind::notAFile, std::nullopt};
    if (known && known->stamp == stampOf(status))
        return *known;
    // Not through a link put there since, and never waiting on a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (isNoFile(error))
            return {WorkingTreeKind::missing, std::nullopt};
        return {error == ELOOP ? WorkingTreeKind::notAFile : WorkingTreeKind::unreadable, std::nullopt};
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return {WorkingTreeKind::unreadable, std::nullopt};
    if (!S_ISREG(opened.st_mode))
        return {WorkingTreeKind::notAFile, std::nullopt};
    Utf8TextCheck check;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {WorkingTreeKind::unreadable, std::nullopt};
        if (count == 0)
            break;
        check.add(QByteArrayView(buffer.data(), count));
        // A NUL byte decides: binary, whatever follows.
        if (check.hasNul())
            break;
    }
    check.finish();
    const WorkingTreeKind kind = check.hasNul()        ? WorkingTreeKind::binary
                                 : check.hasUtf8Fault() ? WorkingTreeKind::notUtf8
                                                        : WorkingTreeKind::text;
    struct stat after {};
    // Written while it was read: the verdict holds for no stamp, so the next look reads again.
    const bool unchanged = ::fstat(fd, &after) == 0 && stampOf(after) == stampOf(opened);
    return {kind, unchanged ? std::optional(stampOf(opened)) : std::nullopt};
}

QString notTextMessage()
{
    return localized(u"This conflict cannot be resolved as text. Use Accept Ours or Accept Theirs in the changes list."_s);
}

} // namespace ConflictText
