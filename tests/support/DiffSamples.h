#pragma once

#include "Models/DiffResult.h"

#include <QtCore/QString>

// Small diffs for tests of the diff views.
namespace DiffSamples {

DiffLine context(const QString &text, qint64 oldNumber, qint64 newNumber);
DiffLine deleted(const QString &text, qint64 oldNumber);
DiffLine added(const QString &text, qint64 newNumber);
DiffLine noNewline();

// Two hunks of a Swift file:
//   0 "func greet()":  context, deletion, addition
//   1 (no header):     deletion, deletion, addition, the no-newline line
FileDiff twoHunks();

// One hunk of `lines` lines, alternating runs of context, deletions and additions.
FileDiff generated(int lines, int hunks = 1);

} // namespace DiffSamples
