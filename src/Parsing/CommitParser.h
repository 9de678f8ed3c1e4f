#pragma once

#include "Models/CommitEntry.h"
#include "Models/GraphCommit.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace GitOutputParser {

// The one format of every "log" that lists commits. A record starts with 0x01 and holds 14
// fields split by 0x00: hash, short hash, parents, author name, e-mail and date, committer name,
// e-mail and date, subject, body, decorations, signature letter, co-author trailers (split by 0x1E).
inline const QString commitLogFormat = QStringLiteral(
    "--format=%x01%H%x00%h%x00%P%x00%aN%x00%aE%x00%aI%x00%cN%x00%cE%x00%cI%x00%s%x00%b%x00%D%x00"
    "%G?%x00%(trailers:key=Co-Authored-By,valueonly,separator=%x1E)");

// The format of the graph's "log": 9 fields split by 0x1F (hash, short hash, parents, author
// name, e-mail and date, subject, body, decorations), each record ended by 0x1E.
inline const QString graphLogFormat =
    QStringLiteral("--format=%H%x1f%h%x1f%P%x1f%aN%x1f%aE%x1f%aI%x1f%s%x1f%b%x1f%D%x1e");

// Commits of a "log" run with commitLogFormat, in output order. Malformed records are dropped.
QList<CommitEntry> parseCommitHistory(const QString &output);

// Commits of a "log" run with graphLogFormat, in output order, with their decorations sorted
// into local branches, remote branches (the first part names one of `remoteNames`) and tags.
QList<GraphCommit> parseCommitGraph(const QString &output, const QSet<QString> &remoteNames);

} // namespace GitOutputParser
