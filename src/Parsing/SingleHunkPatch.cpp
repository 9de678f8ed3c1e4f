#include "Parsing/SingleHunkPatch.h"

#include "Parsing/TokenReaders.h"

#include <QtCore/QList>

#include <array>

namespace {

bool isFileHeaderLine(const QByteArray &line)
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
    // and ends where the next section begins.
    const QList<QByteArray> lines = diff.split('\n');
    QList<QByteArray> headerLines;
    QList<QByteArray> patchLines;
    bool inTarget = false;
    bool metHunkHeader = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("diff --git")) {
            headerLines = {line};
            inTarget = false;
            metHunkHeader = false;
        } else if (!metHunkHeader && isFileHeaderLine(line)) {
            headerLines.append(line);
        } else if (line.startsWith("@@")) {
            inTarget = hunkHeaderMatches(line, hunk);
            if (inTarget) {
                patchLines = headerLines;
                patchLines.append(line);
            }
            metHunkHeader = true;
        } else if (inTarget) {
            patchLines.append(line);
        }
    }
    if (patchLines.isEmpty())
        return {};
    QByteArray patch = patchLines.join('\n');
    patch.append('\n');
    return patch;
}
