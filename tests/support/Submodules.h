#pragma once

#include "support/TempRepo.h"

#include <QtCore/QString>

// Submodules of both kinds, each with one commit of its own beyond the one the parent records.
namespace Submodules {

// A repository made inside the parent's working tree and added where it stands: its own ".git"
// is a folder, and its commits exist nowhere else. Gives the commit made after the add.
QString addInPlace(const TempRepo &parent, const QString &path);

// A clone of `source`, whose git directory lives under the parent's ".git/modules". Gives the
// commit made in it after the add.
QString addCloned(const TempRepo &parent, const TempRepo &source, const QString &path);

// An untracked folder holding a repository with one commit at `path` (e.g. "folder/a/b"). Gives
// that commit.
QString makeNested(const TempRepo &parent, const QString &path);

// "git cat-file -t" of a commit inside the repository at <parent>/<path> names a commit.
bool holdsCommit(const TempRepo &parent, const QString &path, const QString &hash);

} // namespace Submodules
