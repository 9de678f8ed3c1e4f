/*
 * Turns a hunk's flat list of lines into side-by-side rows in two steps: pairSplitLines decides by
 * position which lines share a row, and splitDiffRow looks up the types, numbers and texts of one
 * pair. A caller can thus keep the small pairs and build a full row just when it needs one.
 */
#include "Views/Diff/SplitDiffRow.h"

QList<SplitLinePair> pairSplitLines(const QList<DiffLine> &lines)
{
    QList<SplitLinePair> pairs;
    pairs.reserve(lines.size());
    const qint32 count = qint32(lines.size());
    qint32 i = 0;
    while (i < count) {
        switch (lines[i].type) {
        case DiffLineType::context:
        case DiffLineType::noNewlineAtEnd:
            pairs.append({i, i});
            ++i;
            break;
        // Has no deletion directly before it, since the deletion case would have consumed it.
        case DiffLineType::addition:
            pairs.append({-1, i});
            ++i;
            break;
        case DiffLineType::deletion: {
            const qint32 deletions = i;
            while (i < count && lines[i].type == DiffLineType::deletion)
                ++i;
            const qint32 additions = i;
            while (i < count && lines[i].type == DiffLineType::addition)
                ++i;
            const qint32 deleted = additions - deletions;
            const qint32 added = i - additions;
            // Deletions at 4 to 6 followed by an addition at 7 give (4, 7), (5, -1) and (6, -1).
            // By now i is past both runs, so the outer loop goes on with the next line.
            for (qint32 k = 0; k < qMax(deleted, added); ++k)
                pairs.append({k < deleted ? deletions + k : -1, k < added ? additions + k : -1});
            break;
        }
        }
    }
    return pairs;
}

SplitCellType splitCellType(const QList<DiffLine> &lines, qint32 position)
{
    // Must come before the lookup: -1 is no index into the lines.
    if (position < 0)
        return SplitCellType::empty;
    switch (lines[position].type) {
    case DiffLineType::addition:
        return SplitCellType::addition;
    case DiffLineType::deletion:
        return SplitCellType::deletion;
    case DiffLineType::context:
    case DiffLineType::noNewlineAtEnd:
        break;
    }
    return SplitCellType::context;
}

SplitDiffRow splitDiffRow(const QList<DiffLine> &lines, SplitLinePair pair)
{
    SplitDiffRow row;
    row.leftType = splitCellType(lines, pair.left);
    row.rightType = splitCellType(lines, pair.right);
    // Each side takes its own number: a context line that moved from 10 to 12 shows 10 on the left
    // and 12 on the right.
    if (pair.left >= 0) {
        const DiffLine &line = lines[pair.left];
        row.leftContent = line.content;
        if (line.type != DiffLineType::noNewlineAtEnd)
            row.leftLineNumber = line.oldLineNumber;
    }
    if (pair.right >= 0) {
        const DiffLine &line = lines[pair.right];
        row.rightContent = line.content;
        if (line.type != DiffLineType::noNewlineAtEnd)
            row.rightLineNumber = line.newLineNumber;
    }
    return row;
}
