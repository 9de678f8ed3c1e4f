#pragma once

#include "Models/DiffResult.h"
#include "Models/FileChange.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace GitOutputParser {

// Reads git's uncoloured two-way unified diff ("diff --git" sections with "a/" and "b/" prefixes),
// as printed by diff, show and stash show. Never fails: lines that fit no rule are skipped, and
// combined diffs of merges ("diff --cc") give no files. Every call makes fresh ids.
DiffResult parseDiff(const QString &output);

// Reads the "--name-status" lines of diff-tree ("M\tpath", "R100\told\tnew") as the changes of
// one commit on the index side. Lines without a path are skipped; quoted names are unquoted.
QList<FileChange> parseNameStatus(const QString &output);

} // namespace GitOutputParser
