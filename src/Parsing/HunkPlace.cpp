#include "Parsing/HunkPlace.h"

#include <QtCore/QHash>

#include <set>
#include <utility>
#include <vector>

size_t withHunkLine(size_t digest, DiffLineType type, QStringView content)
{
    return qHashMulti(digest, type, content);
}

void placeHunks(QList<DiffHunk> &hunks)
{
    auto outlines = std::make_shared<QList<HunkOutline>>();
    outlines->reserve(hunks.size());
    for (const DiffHunk &hunk : hunks) {
        size_t digest = 0;
        for (const DiffLine &line : hunk.lines)
            digest = withHunkLine(digest, line.type, line.content);
        outlines->append(HunkOutline{digest, hunk.newCount - hunk.oldCount});
    }
    const std::shared_ptr<const QList<HunkOutline>> shared = std::move(outlines);
    for (qsizetype i = 0; i < hunks.size(); ++i) {
        hunks[i].fileHunks = shared;
        hunks[i].place = i;
    }
}

namespace {

// Each hunk's lines sit after the lines of the file before them, on each side: a side's start only
// moves with what changed on that side above the hunk.
//
// Since the hunk was shown, the hunks before it that left the diff were taken by its old side
// (staged, for the working tree's diff: the old side gains what they gained) or by its new side
// (discarded: the old side stays). The hunks before it that are new to the diff were made on the
// new side (an edit: the old side stays) or left the old side (unstaged: the old side loses what
// they gain). The hunks before it in both diffs moved nothing. The hunk can be the shown one only
// when some choice among these explains how far its old side's start moved; its new side's start
// then moved as far as that choice says, as each diff's starts follow from the hunks before them.
std::vector<qint64> unexplainedShifts(std::span<const HunkOutline> shownBefore, std::span<const HunkOutline> before)
{
    QHash<std::pair<size_t, qint64>, int> left;
    for (const HunkOutline &outline : shownBefore)
        ++left[{outline.linesDigest, outline.gained}];
    std::vector<qint64> shifts;
    for (const HunkOutline &outline : before) {
        const auto kept = left.find({outline.linesDigest, outline.gained});
        if (kept != left.end() && *kept > 0)
            --*kept;
        else
            shifts.push_back(-outline.gained);
    }
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        for (int i = 0; i < it.value(); ++i)
            shifts.push_back(it.key().second);
    }
    return shifts;
}

} // namespace

bool canBeTheShownHunk(const DiffHunk &shown, std::span<const HunkOutline> before, qint64 oldStart)
{
    if (!shown.fileHunks || shown.place < 0 || shown.place >= shown.fileHunks->size())
        return true;
    const std::span<const HunkOutline> shownBefore(shown.fileHunks->constData(), size_t(shown.place));
    const qint64 shift = oldStart - shown.oldStart;
    // Every sum of some of the shifts; no more of them than lines they span.
    std::set<qint64> reachable{0};
    for (const qint64 step : unexplainedShifts(shownBefore, before)) {
        if (step == 0)
            continue;
        std::set<qint64> next = reachable;
        for (const qint64 sum : reachable)
            next.insert(sum + step);
        reachable = std::move(next);
    }
    return reachable.contains(shift);
}
