#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Where the commit search looks for its query. The raw text is what the search field's scope
// menu shows.
enum class CommitSearchType { all, message, author, ref, hash, diff, filePath };

// Every scope, in the order the scope menu lists them.
QList<CommitSearchType> allCommitSearchTypes();
QString rawValue(CommitSearchType type);
// Only an exact, case-sensitive raw text gives a scope.
std::optional<CommitSearchType> commitSearchTypeFromRawValue(const QString &raw);
