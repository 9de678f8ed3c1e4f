#include "Support/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readRegularFile(const QString &fullPath)
{
    if (!QFileInfo(fullPath).isFile())
        return std::nullopt;
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> readSymbolicLink(const QString &fullPath)
{
    const QByteArray native = QFile::encodeName(fullPath);
    struct stat info{};
    if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    // The size lstat gives may be 0 (some file systems) or stale: grow until the whole path fits.
    QByteArray target(std::max<qsizetype>(qsizetype(info.st_size), 64) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return std::nullopt;
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::optional<QByteArray> readWorkingTreeContent(const QString &fullPath)
{
    if (std::optional<QByteArray> target = readSymbolicLink(fullPath))
        return target;
    return readRegularFile(fullPath);
}
