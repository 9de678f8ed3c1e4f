#include "FuzzSupport.h"

#include "Parsing/DiffParser.h"
#include "Parsing/SingleHunkPatch.h"

// Cutting one hunk out of the bytes of a diff, for the hunks the diff parser finds in the same
// output (as staging a hunk does) and for ranges read from the input's own "@@" lines (a hunk
// without lines, which is never found).

namespace {

// Every line of the patch is a line of the diff, in the diff's order.
bool isOrderedSubset(const QList<QByteArray> &patch, const QList<QByteArray> &diff)
{
    qsizetype at = 0;
    for (const QByteArray &line : patch) {
        while (at < diff.size() && diff[at] != line)
            ++at;
        if (at == diff.size())
            return false;
        ++at;
    }
    return true;
}

void checkPatch(const QByteArray &diff, const DiffHunk &hunk)
{
    const QByteArray patch = singleHunkPatch(diff, hunk);
    FUZZ_CHECK(singleHunkPatch(diff, hunk) == patch);
    if (patch.isEmpty())
        return;
    FUZZ_CHECK(patch.endsWith('\n'));
    QList<QByteArray> lines = patch.split('\n');
    lines.removeLast();
    FUZZ_CHECK(isOrderedSubset(lines, diff.split('\n')));
    // One hunk header, and the lines after it are the hunk's own.
    qsizetype headers = 0;
    for (const QByteArray &line : lines) {
        if (line.startsWith("@@"))
            ++headers;
    }
    FUZZ_CHECK(headers == 1);
    const qsizetype header = patch.indexOf("\n@@") + 1;
    const qsizetype body = patch.indexOf('\n', header) + 1;
    FUZZ_CHECK(body > 0 && hunkLinesMatch(QByteArrayView(patch).sliced(body), hunk));

    // Under the new name alone only the header differs: the hunk's lines are the same bytes.
    const QByteArray underNewName = singleHunkPatch(diff, hunk, QString(), HunkPatchNames::newNameOnly);
    const auto bodyOf = [](const QByteArray &bytes) {
        return bytes.startsWith("@@") ? bytes : bytes.sliced(bytes.indexOf("\n@@") + 1);
    };
    FUZZ_CHECK(bodyOf(patch) == bodyOf(underNewName));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray diff = Fuzz::bytes(data, size);

    for (const FileDiff &file : GitOutputParser::parseDiff(QString::fromUtf8(diff)).files)
        for (const DiffHunk &hunk : file.hunks)
            checkPatch(diff, hunk);

    for (const QByteArray &line : diff.split('\n')) {
        if (!line.startsWith("@@"))
            continue;
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3)
            continue;
        const auto oldRange = parseHunkRange(words[1]);
        const auto newRange = parseHunkRange(words[2]);
        FUZZ_CHECK(parseHunkRange(words[1]) == oldRange && parseHunkRange(words[2]) == newRange);
        if (!oldRange || !newRange)
            continue;
        DiffHunk hunk;
        hunk.oldStart = oldRange->first;
        hunk.oldCount = oldRange->second;
        hunk.newStart = newRange->first;
        hunk.newCount = newRange->second;
        checkPatch(diff, hunk);
    }
    return 0;
}
