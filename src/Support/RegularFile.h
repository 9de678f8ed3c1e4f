#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The whole bytes of a regular file (or of a link to one); none when the path is anything else or
// cannot be read. A folder, a named pipe or a device is refused before it is opened: reading a
// pipe would block the calling thread for good.
std::optional<QByteArray> readRegularFile(const QString &fullPath);
