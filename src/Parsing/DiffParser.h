#pragma once

#include "Models/DiffResult.h"
#include "Models/FileChange.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace GitOutputParser {

// The options that make every diff, show and stash-show print the format parseDiff reads, right
// after the subcommand words, whatever the user configured: no colour, no external diff program,
// and the "a/" and "b/" prefixes (without them `git apply` would strip a real folder instead).
inline const QStringList machineDiffOptions{QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"),
                                            QStringLiteral("--src-prefix=a/"),
                                            QStringLiteral("--dst-prefix=b/")};

// Reads git's uncoloured two-way unified diff ("diff --git" sections with "a/" and "b/" prefixes),
// as printed by diff, show and stash show. Never fails: lines that fit no rule are skipped. A
// combined diff ("diff --cc", what diff prints for an unmerged path) gives an unmerged file read
// against its first side: lines only in another side are left out. Every call makes fresh ids.
DiffResult parseDiff(const QString &output);

// Reads the "--name-status" lines of git show ("M\tpath", "R100\told\tnew") as the changes of
// one commit on the index side. Lines without a path are skipped; quoted names are unquoted.
QList<FileChange> parseNameStatus(const QString &output);

} // namespace GitOutputParser
