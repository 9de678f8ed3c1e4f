#pragma once

#include <QtCore/QString>

#include <optional>

// A folder the user typed, as an absolute path: "~" is the home folder, "~/x" a path under it,
// "/x" stays as it is. Anything else (a relative path, "~user") names no place Tovik can be sure
// of: none.
std::optional<QString> expandHomePath(const QString &text, const QString &home);
