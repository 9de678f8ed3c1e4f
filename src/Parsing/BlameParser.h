#pragma once

#include "Models/BlameEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace GitOutputParser {

// The header values of one commit in porcelain blame output. git prints them only after the
// commit's first header, so the parser keeps one per commit.
struct CommitMeta
{
    QString authorName;
    QString authorEmail;
    qint64 authorTime = 0; // seconds since 1970-01-01 UTC
    QString authorTz = QStringLiteral("+0000");
    QString committerName;
    QString committerEmail;
    qint64 committerTime = 0;
    QString committerTz = QStringLiteral("+0000");
    QString summary;
    std::optional<QString> previousHash;
    std::optional<QString> previousFilename;
    QString filename;
    bool isBoundary = false;

    friend bool operator==(const CommitMeta &, const CommitMeta &) = default;
};

// One line of the blamed file.
struct RawLine
{
    QString hash;
    qint64 origLine = 0;  // its number in the commit that brought it in
    qint64 finalLine = 0; // its number in the file now
    QString content;      // without the leading tab
    CommitMeta meta;      // the commit's values as they stood when the line was read

    friend bool operator==(const RawLine &, const RawLine &) = default;
};

// The file's lines from porcelain blame output, each with its commit's values, before grouping.
QList<RawLine> readBlameLines(const QString &output);

// Output of `git blame --porcelain` into runs of lines by commit, in file order. Never fails:
// lines that fit nothing are skipped.
QList<BlameEntry> parseBlame(const QString &output);

} // namespace GitOutputParser
