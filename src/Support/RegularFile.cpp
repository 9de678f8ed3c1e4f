#include "Support/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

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
