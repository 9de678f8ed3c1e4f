#pragma once

#include "Models/BranchEntry.h"
#include "Models/StashEntry.h"
#include "Models/TagEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

// Readers of the branch, tag and stash listings. They never fail: a record that is too short is
// dropped and the rest is read, in output order.
namespace GitOutputParser {

// The format argument of "branch -a --format": eleven fields, each ended by a NUL, a line per
// branch. Names are read without their namespace ("lstrip"), never git's short form, which adds
// "heads/" or "tags/" to a name that a tag and a branch share.
inline const QString branchListFormat = QStringLiteral(
    "%(refname:lstrip=2)%00%(refname)%00%(objectname)%00%(HEAD)%00%(upstream:lstrip=2)%00"
    "%(upstream:remotename)%00%(upstream:track,nobracket)%00%(worktreepath)%00"
    "%(contents:subject)%00%(committerdate:iso-strict)%00%(push:remotename)%00");

// The format argument of "tag -l --format": nine fields, each ended by a NUL. A signed tag's
// signature runs over several lines, which the reader skips.
inline const QString tagListFormat = QStringLiteral(
    "%(refname:lstrip=2)%00%(objectname)%00%(*objectname)%00%(objecttype)%00%(taggername)%00"
    "%(taggeremail)%00%(taggerdate:iso-strict)%00%(contents:subject)%00%(contents:signature)%00");

// The whole format option of "stash list": selector, hash, parents, reflog subject and author
// date, split by NULs, a line per stash.
inline const QString stashListFormat = QStringLiteral("--format=%gd%x00%H%x00%P%x00%gs%x00%aI");

// The output of "branch -a --format" with branchListFormat: every listed ref, duplicates and a
// remote's symbolic HEAD included. A record of ten fields, without the push remote, is read too.
QList<BranchEntry> parseBranches(const QString &output);

struct UpstreamTrack
{
    qint64 ahead = 0;
    qint64 behind = 0;
    bool isGone = false;

    friend bool operator==(const UpstreamTrack &, const UpstreamTrack &) = default;
};

// The tracking text of a branch: "ahead 3, behind 2", "behind 4", "gone" or empty, with or
// without brackets. A count that is not a whole number reads as 0.
UpstreamTrack parseUpstreamTrack(QStringView text);

// The output of "tag -l --format" with tagListFormat.
QList<TagEntry> parseTags(const QString &output);

// The output of "stash list" with stashListFormat, newest first.
QList<StashEntry> parseStashList(const QString &output);

} // namespace GitOutputParser
