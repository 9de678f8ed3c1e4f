#pragma once

#include <QtCore/QString>

#include <optional>

// The real folder a path names, links resolved and without a trailing slash, as git's
// --show-toplevel names a repository's top. None when it cannot be resolved (gone meanwhile).
std::optional<QString> resolvedFolder(const QString &path);

// The same, or the path as given when it cannot be resolved: one repository is one folder
// however its path was typed.
QString folderIdentity(const QString &path);
