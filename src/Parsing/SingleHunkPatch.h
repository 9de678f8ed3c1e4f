#pragma once

#include "Models/DiffResult.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>
#include <utility>

// Cutting one hunk out of a fresh `git diff` of one path, so that `git apply` can stage, unstage
// or discard that hunk alone. Everything works on git's bytes: a file that is not UTF-8 must reach
// the index exactly as it is on disk.

// The patch of the one hunk whose header carries the hunk's four numbers: the file's header lines,
// that hunk and a final line end. Empty when no hunk header of the diff matches.
QByteArray singleHunkPatch(const QByteArray &diff, const DiffHunk &hunk);

// Whether a line beginning with "@@" carries the hunk's old and new ranges. The section heading and
// the hunk's lines are not compared: a hunk is known by its numbers alone.
bool hunkHeaderMatches(QByteArrayView line, const DiffHunk &hunk);

// One range of a hunk header ("-12,3", "+7"): start and count, the count 1 when it is left out or
// unreadable. None when the start is not a decimal integer.
std::optional<std::pair<qint64, qint64>> parseHunkRange(QByteArrayView range);
