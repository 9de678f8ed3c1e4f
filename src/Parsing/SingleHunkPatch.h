#pragma once

#include "Models/DiffResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>
#include <utility>

// Cutting one hunk out of a fresh `git diff` of one path, so that `git apply` can stage, unstage
// or discard that hunk alone. Everything works on git's bytes: a file that is not UTF-8 must reach
// the index exactly as it is on disk.

// How the patch of a renamed or copied file names it.
enum class HunkPatchNames {
    // Both names, with git's rename or copy lines: applied forwards, `git apply` renames or copies
    // the file with the hunk's change (staging a rename whose new name is only intended to be
    // added).
    asShown,
    // A change of the new name alone: the index or the working tree already holds the file under
    // that name and keeps it there (unstaging and discarding, which would otherwise undo the
    // rename or the copy).
    newNameOnly,
};

// The patch of the hunk of the diff that holds the hunk's lines (hunkLinesMatch): its section's
// header lines, that hunk and a final line end. Empty when no hunk of the diff holds them where
// the hunk can be now (canBeTheShownHunk): the hunk was staged, discarded or changed since it was
// shown, whatever other hunk has the same lines. Its numbers only choose among the hunks that can
// be it: the same four, else the one with the start nearest to the shown one's.
// With a path, only the sections of that file count (one of its two names is the path): a diff
// asked for both names of a copy also holds the source's own changes. The file's mode is never
// part of the patch: a hunk moves its lines only.
QByteArray singleHunkPatch(const QByteArray &diff, const DiffHunk &hunk, const QString &path = QString(),
                           HunkPatchNames names = HunkPatchNames::asShown);

// Whether the lines of one hunk of git's diff (the bytes after its header line) are the hunk's
// lines: each context, removed, added and "\ No newline" line the same and in the same order,
// read as the diff parser reads them. A hunk without lines matches none.
bool hunkLinesMatch(QByteArrayView body, const DiffHunk &hunk);

// Whether a line beginning with "@@" carries the hunk's old and new ranges. The section heading and
// the hunk's lines are not compared.
bool hunkHeaderMatches(QByteArrayView line, const DiffHunk &hunk);

// One range of a hunk header ("-12,3", "+7"): start and count, the count 1 when it is left out or
// unreadable. None when the start is not a decimal integer.
std::optional<std::pair<qint64, qint64>> parseHunkRange(QByteArrayView range);
