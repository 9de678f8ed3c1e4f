#pragma once

#include "Models/CommitEntry.h"
#include "Models/GraphCommit.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace GitOutputParser {

// The history and graph formats write every field after a NUL and a mark (".") and end each
// record with a NUL. A commit's message, names and refs cannot hold NUL, so none of them can end
// a field or a record early, or begin one: between two NULs, a piece without the mark (nothing,
// or the line break git writes after each record) ends the record.

// The one format of every "log" that lists commits: 14 fields, hash, short hash, parents, author
// name, e-mail and date, committer name, e-mail and date, subject, body, decorations, signature
// letter, co-author trailers (split by 0x1E).
inline const QString commitLogFormat = QStringLiteral(
    "--format=%x00.%H%x00.%h%x00.%P%x00.%aN%x00.%aE%x00.%aI%x00.%cN%x00.%cE%x00.%cI%x00.%s%x00.%b"
    "%x00.%D%x00.%G?%x00.%(trailers:key=Co-Authored-By,valueonly,separator=%x1E)%x00");

// The format of the graph's "log": 9 fields, hash, short hash, parents, author name, e-mail and
// date, subject, body, decorations.
inline const QString graphLogFormat =
    QStringLiteral("--format=%x00.%H%x00.%h%x00.%P%x00.%aN%x00.%aE%x00.%aI%x00.%s%x00.%b%x00.%D%x00");

// Commits of a "log" run with commitLogFormat, in output order. Malformed records are dropped.
// The bytes form reads git's output as it came (UTF-8) and decodes only the fields it keeps.
QList<CommitEntry> parseCommitHistory(const QString &output);
QList<CommitEntry> parseCommitHistory(QByteArrayView output);

// Commits of a "log" run with graphLogFormat, in output order, with their decorations sorted
// into local branches, remote branches and tags: by their namespace when git gives full names
// ("--decorate=full"), else a remote branch is one whose first part names one of `remoteNames`.
QList<GraphCommit> parseCommitGraph(const QString &output, const QSet<QString> &remoteNames);
QList<GraphCommit> parseCommitGraph(QByteArrayView output, const QSet<QString> &remoteNames);

} // namespace GitOutputParser
