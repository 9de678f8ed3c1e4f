/*
 * Reads one input as a unified diff, as name-status lines and as a quoted path, each twice to see
 * that the result repeats. For the diff, the two results must match in content but not in id. One
 * set of ids is passed down from the files to their hunks and lines, while the counts of added and
 * deleted lines come back up through references and must match the totals the parser stored in the
 * file.
 */
#include "FuzzSupport.h"

#include "Parsing/DiffParser.h"
#include "Parsing/PathUnquoting.h"

#include <QtCore/QSet>

// Unified diffs as diff, show and stash show print them; name-status lines; quoted paths.

namespace {

// Ids are left out here, as in sameHunk and sameFile, so that two parses which hand out different
// ids still compare equal.
bool sameLine(const DiffLine &a, const DiffLine &b)
{
    return a.type == b.type && a.content == b.content && a.oldLineNumber == b.oldLineNumber
        && a.newLineNumber == b.newLineNumber;
}

// The line counts are compared before the loop, which indexes both lists with one counter.
// sameFile does the same for its hunks.
bool sameHunk(const DiffHunk &a, const DiffHunk &b)
{
    if (a.oldStart != b.oldStart || a.oldCount != b.oldCount || a.newStart != b.newStart
        || a.newCount != b.newCount || a.sectionHeader != b.sectionHeader
        || a.lines.size() != b.lines.size())
        return false;
    for (qsizetype i = 0; i < a.lines.size(); ++i)
        if (!sameLine(a.lines[i], b.lines[i]))
            return false;
    return true;
}

bool sameFile(const FileDiff &a, const FileDiff &b)
{
    if (a.oldPath != b.oldPath || a.newPath != b.newPath || a.status != b.status
        || a.isBinary != b.isBinary || a.additions != b.additions || a.deletions != b.deletions
        || a.hunks.size() != b.hunks.size())
        return false;
    for (qsizetype i = 0; i < a.hunks.size(); ++i)
        if (!sameHunk(a.hunks[i], b.hunks[i]))
            return false;
    return true;
}

// Numbers of one side only ever grow inside a hunk, and each kind of line carries the sides it
// belongs to.
void checkHunk(const DiffHunk &hunk, qint64 &additions, qint64 &deletions, QSet<QUuid> &ids)
{
    // Zero is allowed: the hunk of a new file begins with "@@ -0,0 +1,3 @@".
    FUZZ_CHECK(hunk.oldStart >= 0 && hunk.oldCount >= 0);
    FUZZ_CHECK(hunk.newStart >= 0 && hunk.newCount >= 0);
    // The set covers the whole diff, so an id may not return in another file either, nor be shared
    // by a hunk and a line.
    FUZZ_CHECK(!hunk.id.isNull() && !ids.contains(hunk.id));
    ids.insert(hunk.id);
    // Empty until a line with a number on that side is met, so the first number has nothing to
    // exceed. Both start afresh with each hunk.
    std::optional<qint64> lastOld;
    std::optional<qint64> lastNew;
    for (const DiffLine &line : hunk.lines) {
        FUZZ_CHECK(!line.id.isNull() && !ids.contains(line.id));
        ids.insert(line.id);
        switch (line.type) {
        case DiffLineType::context:
            FUZZ_CHECK(line.oldLineNumber && line.newLineNumber);
            break;
        case DiffLineType::addition:
            FUZZ_CHECK(!line.oldLineNumber && line.newLineNumber);
            ++additions;
            break;
        case DiffLineType::deletion:
            FUZZ_CHECK(line.oldLineNumber && !line.newLineNumber);
            ++deletions;
            break;
        // The marker belongs to neither side, so it moves neither of the last numbers on.
        case DiffLineType::noNewlineAtEnd:
            FUZZ_CHECK(!line.oldLineNumber && !line.newLineNumber);
            break;
        }
        if (line.oldLineNumber) {
            FUZZ_CHECK(*line.oldLineNumber >= 0);
            // Strictly greater, per side: context 4/4, deletion 5/none, addition none/5, context
            // 6/6 passes, as both sides read 4, 5, 6. A gap would pass as well.
            FUZZ_CHECK(!lastOld || *line.oldLineNumber > *lastOld);
            lastOld = line.oldLineNumber;
        }
        if (line.newLineNumber) {
            FUZZ_CHECK(*line.newLineNumber >= 0);
            FUZZ_CHECK(!lastNew || *line.newLineNumber > *lastNew);
            lastNew = line.newLineNumber;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = Fuzz::decoded(data, size);

    const DiffResult diff = GitOutputParser::parseDiff(output);
    const DiffResult again = GitOutputParser::parseDiff(output);
    FUZZ_CHECK(!diff.id.isNull() && diff.id != again.id);
    FUZZ_CHECK(diff.files.size() == again.files.size());
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < diff.files.size(); ++i) {
        const FileDiff &file = diff.files[i];
        FUZZ_CHECK(sameFile(file, again.files[i]));
        // One of the two paths may be empty, but not both.
        FUZZ_CHECK(!file.oldPath.isEmpty() || !file.newPath.isEmpty());
        FUZZ_CHECK(!file.id.isNull() && !ids.contains(file.id));
        ids.insert(file.id);
        qint64 additions = 0;
        qint64 deletions = 0;
        for (const DiffHunk &hunk : file.hunks)
            checkHunk(hunk, additions, deletions, ids);
        // The counts begin at zero for each file, so a file without hunks must report no additions
        // and no deletions.
        FUZZ_CHECK(file.additions == additions && file.deletions == deletions);
    }

    const QList<FileChange> changes = GitOutputParser::parseNameStatus(output);
    FUZZ_CHECK(GitOutputParser::parseNameStatus(output) == changes);
    for (const FileChange &change : changes) {
        // A name that is not UTF-8 is known by its bytes, since it may show like another's.
        FUZZ_CHECK(!change.path.isEmpty()
                   && change.id == (change.pathBytes.isEmpty() ? change.path : FileChange::undecodableId(change.pathBytes)));
        FUZZ_CHECK(!change.originalPath || !change.originalPath->isEmpty());
        const auto *tracked = std::get_if<FileStatusKind::Tracked>(&change.status);
        // The pointer is null when the status is of another kind, so it is tested before it is
        // followed. Name-status lines must yield tracked changes with nothing on the worktree
        // side.
        FUZZ_CHECK(tracked && tracked->worktree == TrackedStatus::unmodified);
    }

    const QString path = GitOutputParser::unquotePath(output);
    FUZZ_CHECK(GitOutputParser::unquotePath(output) == path);
    // Only a leading quote marks a quoted path. The text a\tb without quotes keeps its backslash
    // and its 't'.
    if (!output.startsWith(u'"'))
        FUZZ_CHECK(path == output);
    return 0;
}
