#include "Parsing/SingleHunkPatch.h"

#include "Parsing/PathUnquoting.h"
#include "Parsing/TokenReaders.h"

#include <array>
#include <vector>

namespace {

// The header lines a patch keeps. The "old mode" and "new mode" lines are left out, so that
// `git apply` keeps the mode the file has where the hunk goes; a new or deleted file's mode line
// stays, as git needs it to add or remove the file. The rename and copy lines stay too: without
// them git reads two names as a rename, and would take a copy's source away.
bool isFileHeaderLine(QByteArrayView line)
{
    static constexpr std::array<const char *, 10> prefixes{
        "diff --git", "index ", "--- ", "+++ ", "new file", "deleted file",
        "rename from", "rename to", "copy from", "copy to"};
    for (const char *prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

bool isRenameOrCopyLine(QByteArrayView line)
{
    return line.startsWith("rename from") || line.startsWith("rename to") || line.startsWith("copy from")
        || line.startsWith("copy to");
}

// A name of a "--- " or "+++ " line without its "a/" or "b/"; none for /dev/null. git ends the
// line with a TAB when the name holds a space.
std::optional<QString> fileName(QByteArrayView field)
{
    if (field.endsWith('\t'))
        field.chop(1);
    if (field == "/dev/null")
        return std::nullopt;
    QString name = GitOutputParser::unquotePath(QString::fromUtf8(field));
    if (name.startsWith(QLatin1String("a/")) || name.startsWith(QLatin1String("b/")))
        name.remove(0, 2);
    return name;
}

struct Span
{
    qsizetype start = -1;
    qsizetype size = 0;
};

// What a "diff --git" section's header says, as places in the diff.
struct Section
{
    std::vector<Span> header;
    bool renamedOrCopied = false;
    // The text after "--- " and "+++ ".
    Span oldField;
    Span newField;
};

// The new name's "+++ " text written for the old side: "b/x" becomes "a/x", "\"b/x\"" becomes
// "\"a/x\"". Empty when it has neither form.
QByteArray oldSideOf(QByteArrayView newField)
{
    if (newField.startsWith("b/"))
        return "a/" + newField.sliced(2).toByteArray();
    if (newField.startsWith("\"b/"))
        return "\"a/" + newField.sliced(3).toByteArray();
    return {};
}

// A header that names the new file alone: "diff --git", "--- " and "+++ " lines, nothing else.
// Empty when the new name is not in the form the machine diff options give.
QByteArray newNameOnlyHeader(QByteArrayView all, const Section &section)
{
    if (section.newField.start < 0)
        return {};
    const QByteArrayView newField = all.sliced(section.newField.start, section.newField.size);
    const QByteArrayView newName = newField.endsWith('\t') ? newField.chopped(1) : newField;
    const QByteArray oldField = oldSideOf(newField);
    const QByteArray oldName = oldSideOf(newName);
    if (oldField.isEmpty())
        return {};
    QByteArray header = "diff --git " + oldName + ' ' + newName.toByteArray() + '\n';
    header += "--- " + oldField + '\n';
    header += "+++ " + newField.toByteArray() + '\n';
    return header;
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

QByteArray singleHunkPatch(const QByteArray &diff, const DiffHunk &hunk, const QString &path, HunkPatchNames names)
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
    Section current;
    Section target;
    qsizetype section = 0;
    qsizetype targetSection = -1;
    qsizetype bodyStart = -1;
    qsizetype bodyEnd = -1;
    bool inTarget = false;
    bool metHunkHeader = false;
    bool sectionCounts = true;
    const QByteArrayView all(diff);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start);
        if (line.startsWith("diff --git")) {
            current = Section{};
            current.header.push_back(Span{start, line.size()});
            ++section;
            inTarget = false;
            metHunkHeader = false;
        } else if (!metHunkHeader && isFileHeaderLine(line)) {
            current.header.push_back(Span{start, line.size()});
            if (isRenameOrCopyLine(line))
                current.renamedOrCopied = true;
            else if (line.startsWith("--- "))
                current.oldField = Span{start + 4, line.size() - 4};
            else if (line.startsWith("+++ "))
                current.newField = Span{start + 4, line.size() - 4};
        } else if (line.startsWith("@@")) {
            if (!metHunkHeader) {
                // The file names stand before the first hunk header of their section.
                sectionCounts = path.isEmpty();
                for (const Span &field : {current.oldField, current.newField}) {
                    if (field.start >= 0 && fileName(all.sliced(field.start, field.size)) == path)
                        sectionCounts = true;
                }
            }
            inTarget = sectionCounts && hunkHeaderMatches(line, hunk);
            if (inTarget) {
                // No header line comes after a hunk header: one copy per section is enough.
                if (targetSection != section) {
                    target = current;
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

    QByteArray header;
    if (names == HunkPatchNames::newNameOnly && target.renamedOrCopied)
        header = newNameOnlyHeader(all, target);
    if (header.isEmpty()) {
        qsizetype size = 0;
        for (const Span &span : target.header)
            size += span.size + 1;
        header.reserve(size);
        for (const Span &span : target.header) {
            header.append(all.sliced(span.start, span.size));
            header.append('\n');
        }
    }
    QByteArray patch;
    patch.reserve(header.size() + bodyEnd - bodyStart + 1);
    patch.append(header);
    patch.append(all.sliced(bodyStart, bodyEnd - bodyStart));
    patch.append('\n');
    return patch;
}
