#include "Parsing/SingleHunkPatch.h"

#include "Parsing/TokenReaders.h"

#include <array>
#include <vector>

namespace {

bool isFileHeaderLine(QByteArrayView line)
{
    static constexpr std::array<const char *, 8> prefixes{
        "diff --git", "index ", "--- ", "+++ ", "new file", "deleted file", "old mode", "new mode"};
    for (const char *prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::pair<qint64, qint64>> parseHunkRange(QByteArrayView range)
{
    if (range.isEmpty())
        return std::nullopt;
    const TokenReaders::HunkRange read = TokenReaders::hunkRange(range.sliced(1)); // after the sign
    if (!read.start)
        return std::nullopt;
    return std::pair{*read.start, read.count.value_or(1)};
}

bool hunkHeaderMatches(QByteArrayView line, const DiffHunk &hunk)
{
    const TokenReaders::HunkHeader<QByteArrayView> header = TokenReaders::hunkHeader(line);
    return header.wellFormed && header.oldRange->start == hunk.oldStart
        && header.oldRange->count == hunk.oldCount && header.newRange->start == hunk.newStart
        && header.newRange->count == hunk.newCount;
}

QByteArray singleHunkPatch(const QByteArray &diff, const DiffHunk &hunk)
{
    // Only the line feed separates lines: a carriage return stays with its line, and the final
    // line feed leaves an empty last line, which belongs to the last hunk.
    //
    // A diff of one path can hold several "diff --git" sections (a symlink replaced by a file is
    // a deletion and an addition): the patch takes the header of the section that holds the hunk
    // and ends where the next section begins. When several hunks match, the last one counts.
    //
    // One pass over the bytes, remembering where lines are: a hunk's lines follow each other in
    // the diff, so the patch is the section's header lines and one slice of the diff.
    struct Span
    {
        qsizetype start;
        qsizetype size;
    };
    std::vector<Span> header;
    std::vector<Span> targetHeader;
    qsizetype section = 0;
    qsizetype targetSection = -1;
    qsizetype bodyStart = -1;
    qsizetype bodyEnd = -1;
    bool inTarget = false;
    bool metHunkHeader = false;
    const QByteArrayView all(diff);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start);
        if (line.startsWith("diff --git")) {
            header.assign(1, Span{start, line.size()});
            ++section;
            inTarget = false;
            metHunkHeader = false;
        } else if (!metHunkHeader && isFileHeaderLine(line)) {
            header.push_back(Span{start, line.size()});
        } else if (line.startsWith("@@")) {
            inTarget = hunkHeaderMatches(line, hunk);
            if (inTarget) {
                // No header line comes after a hunk header: one copy per section is enough.
                if (targetSection != section) {
                    targetHeader = header;
                    targetSection = section;
                }
                bodyStart = start;
                bodyEnd = end;
            }
            metHunkHeader = true;
        } else if (inTarget) {
            bodyEnd = end;
        }
        start = end + 1;
    }
    if (bodyStart < 0)
        return {};
    qsizetype size = bodyEnd - bodyStart + 1;
    for (const Span &span : targetHeader)
        size += span.size + 1;
    QByteArray patch;
    patch.reserve(size);
    for (const Span &span : targetHeader) {
        patch.append(all.sliced(span.start, span.size));
        patch.append('\n');
    }
    patch.append(all.sliced(bodyStart, bodyEnd - bodyStart));
    patch.append('\n');
    return patch;
}
