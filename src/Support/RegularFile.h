#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The whole bytes of a regular file (or of a link to one); none when the path is anything else or
// cannot be read. A folder, a named pipe or a device is refused before it is opened: reading a
// pipe would block the calling thread for good.
std::optional<QByteArray> readRegularFile(const QString &fullPath);

// What a symbolic link holds (the path it names, as git stores the link); none when the path is
// no link. The link is never followed.
std::optional<QByteArray> readSymbolicLink(const QString &fullPath);

// The content git would store for a working-tree path: a symbolic link's own path, never what it
// points to; else the bytes of a regular file, as readRegularFile reads them.
std::optional<QByteArray> readWorkingTreeContent(const QString &fullPath);
