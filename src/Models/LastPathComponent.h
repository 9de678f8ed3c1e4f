#pragma once

#include <QtCore/QString>

// The last component of a path as a folder list or tab shows it: trailing "/" are ignored, "/"
// itself gives "/", a path without "/" is its own last component.
QString lastPathComponent(const QString &path);
