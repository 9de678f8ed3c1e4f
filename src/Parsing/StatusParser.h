#pragma once

#include "Models/ConflictEntry.h"
#include "Models/FileChange.h"
#include "Models/StatusResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <utility>

// Readers of `git status --porcelain=v2 -z` output. They never fail: a record that is too short
// or malformed is dropped and the rest is read.
namespace GitOutputParser {

// The output of "status --porcelain=v2 --branch --show-stash -uall -z".
StatusResult parseStatusResult(const QString &output);
// The same output as git wrote it: a file whose name is not UTF-8 is marked hasUndecodableName.
StatusResult parseStatusResult(const QByteArray &output);

// The two status letters of a tracked path; a letter without a case (such as ".") reads as
// unmodified, and anything but two letters as unmodified on both sides.
FileStatusKind parseStatusCode(QStringView code);

// The unmerged paths of the same output format, each with a new identifier.
QList<ConflictEntry> parseConflictFiles(const QString &output);

// Two counters (as a stopped rebase writes them), each trimmed; 0 when a text holds no number.
std::pair<qint64, qint64> parseTrimmedInt(const QString &first, const QString &second);

} // namespace GitOutputParser
