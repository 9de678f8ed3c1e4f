#pragma once

#include "Models/DiffResult.h"

#include <QtCore/QStringView>

#include <span>

// A hunk's place among the changes of its file, so that a hunk looked up again in a later diff is
// the one that was shown, and never another hunk with the same lines elsewhere in the file.

// The digest of a hunk's lines with one more line.
size_t withHunkLine(size_t digest, DiffLineType type, QStringView content);

// Gives each hunk of one file's diff the outlines of them all and its place among them.
void placeHunks(QList<DiffHunk> &hunks);

// Whether a hunk of a later diff of the file, with the shown hunk's lines, can be the shown hunk:
// `before` are the outlines of the hunks before it in that diff, `oldStart` its old side's start.
// A hunk that was not read from a diff can be anywhere.
bool canBeTheShownHunk(const DiffHunk &shown, std::span<const HunkOutline> before, qint64 oldStart);
