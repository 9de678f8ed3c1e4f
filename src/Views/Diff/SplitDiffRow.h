#pragma once

#include "Models/DiffResult.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What one side of a side-by-side row holds.
enum class SplitCellType {
    context,  // an unchanged line (on both sides), or the no-newline marker line
    addition, // right side only
    deletion, // left side only
    empty,    // nothing: the padding of the shorter run, or the missing side of an unpaired line
};

// One side-by-side row, old side left and new side right. A side is empty exactly when its content
// is absent, and then it has no number either.
struct SplitDiffRow
{
    std::optional<qint64> leftLineNumber;
    std::optional<QString> leftContent;
    SplitCellType leftType = SplitCellType::empty;
    std::optional<qint64> rightLineNumber;
    std::optional<QString> rightContent;
    SplitCellType rightType = SplitCellType::empty;

    friend bool operator==(const SplitDiffRow &, const SplitDiffRow &) = default;
};

// The same row as positions in the hunk's lines, -1 for an empty side. A context or no-newline
// line stands on both sides, so both positions name it.
struct SplitLinePair
{
    qint32 left = -1;
    qint32 right = -1;

    friend bool operator==(const SplitLinePair &, const SplitLinePair &) = default;
};

// Pairs a run of deletions with the run of additions right after it, line by line; every other
// line gets a row of its own. Each line lands in exactly one row, in the order of the lines.
QList<SplitLinePair> pairSplitLines(const QList<DiffLine> &lines);

// What a side holds: empty for -1, else by the kind of the line.
SplitCellType splitCellType(const QList<DiffLine> &lines, qint32 position);

// The row of a pair, with the lines' own numbers and texts. The no-newline line carries no number.
SplitDiffRow splitDiffRow(const QList<DiffLine> &lines, SplitLinePair pair);
