/*
 * Resolves a folder path through the file system, so that different spellings of one folder
 * compare equal.
 */
#include "Models/RealFolder.h"

#include <QtCore/QFileInfo>

std::optional<QString> resolvedFolder(const QString &path)
{
    QString real = QFileInfo(path).canonicalFilePath();
    // Qt gives an empty string for a path that does not exist.
    if (real.isEmpty())
        return std::nullopt;
    return real;
}

QString folderIdentity(const QString &path)
{
    return resolvedFolder(path).value_or(path);
}
