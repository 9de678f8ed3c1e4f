#pragma once

#include <QtCore/QString>

#include <optional>

// The folder a clone of the repository at this address goes into: the last part of its path
// without ".git" ("https://h/team/widgets.git", "git@h:team/widgets.git" and "/srv/widgets.git"
// all give "widgets"). None for blank text, an address with no name of its own, and a name that
// is "." or ".." or holds a control character.
std::optional<QString> cloneFolderName(const QString &urlText);
