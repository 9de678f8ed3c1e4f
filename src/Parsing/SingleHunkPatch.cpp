#include "Parsing/SingleHunkPatch.h"

#include "Parsing/HunkPlace.h"
#include "Parsing/PathUnquoting.h"
#include "Parsing/TokenReaders.h"

#include <algorithm>
#include <array>
#include <limits>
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

// The distance between two starts, whatever their signs.
quint64 gap(qint64 a, qint64 b) { return a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a); }

// How far a hunk of the fresh diff is from where the shown one was: 0 for the same four numbers,
// else the smaller shift of its two starts, plus one. A change elsewhere in the file shifts one
// side's lines and leaves the other's (staging moves the index's, discarding the working
// tree's), so the hunk the user pressed keeps one start; a twin of its lines further away does not.
quint64 distanceOf(QByteArrayView headerLine, const DiffHunk &hunk)
{
    if (hunkHeaderMatches(headerLine, hunk))
        return 0;
    const TokenReaders::HunkHeader<QByteArrayView> header = TokenReaders::hunkHeader(headerLine);
    const quint64 shift = std::min(gap(*header.oldRange->start, hunk.oldStart), gap(*header.newRange->start, hunk.newStart));
    return shift == std::numeric_limits<quint64>::max() ? shift : shift + 1;
}

// Reads a hunk's lines (the bytes after its header line) as the diff parser reads them: empty
// lines and lines of no kind are skipped, the text after the sign is the line's content, a
// backslash line is its whole text. Stops when `line` returns false, and says whether it went on
// to the end.
template <typename Reader>
bool readHunkLines(QByteArrayView body, Reader line)
{
    for (qsizetype start = 0; start <= body.size();) {
        qsizetype end = body.indexOf('\n', start);
        if (end < 0)
            end = body.size();
        const QByteArrayView text = body.sliced(start, end - start);
        start = end + 1;
        if (text.isEmpty())
            continue;
        DiffLineType type = DiffLineType::context;
        QByteArrayView content = text.sliced(1);
        switch (text.front()) {
        case ' ': type = DiffLineType::context; break;
        case '+': type = DiffLineType::addition; break;
        case '-': type = DiffLineType::deletion; break;
        case '\\':
            type = DiffLineType::noNewlineAtEnd;
            content = text;
            break;
        default: continue;
        }
        if (!line(type, content))
            return false;
    }
    return true;
}

// The outline of a hunk of git's bytes, as the parsed hunk's outline would be.
HunkOutline outlineOf(const TokenReaders::HunkHeader<QByteArrayView> &header, QByteArrayView body)
{
    size_t digest = 0;
    readHunkLines(body, [&](DiffLineType type, QByteArrayView content) {
        digest = withHunkLine(digest, type, QString::fromUtf8(content));
        return true;
    });
    return HunkOutline{digest, header.newRange->count.value_or(1) - header.oldRange->count.value_or(1)};
}

// The lines of a shown hunk, ready to be compared with git's bytes.
class ShownLines
{
public:
    explicit ShownLines(const DiffHunk &hunk)
    {
        m_lines.reserve(hunk.lines.size());
        for (const DiffLine &line : hunk.lines) {
            // A replacement character may stand for bytes that are not UTF-8: such a line is
            // compared as decoded text, as the pane read it.
            m_lines.push_back(Line{line.type, line.content.toUtf8(), line.content,
                                   line.content.contains(QChar::ReplacementCharacter)});
        }
    }

    bool match(QByteArrayView body) const
    {
        // A hunk always has lines; one without any names none of git's.
        if (m_lines.empty())
            return false;
        size_t next = 0;
        const bool same = readHunkLines(body, [&](DiffLineType type, QByteArrayView content) {
            if (next == m_lines.size())
                return false;
            const Line &shown = m_lines[next++];
            return shown.type == type
                && (content == shown.bytes || (shown.lossy && QString::fromUtf8(content) == shown.text));
        });
        return same && next == m_lines.size();
    }

private:
    struct Line
    {
        DiffLineType type;
        QByteArray bytes;
        QString text;
        bool lossy;
    };
    std::vector<Line> m_lines;
};

} // namespace

bool hunkLinesMatch(QByteArrayView body, const DiffHunk &hunk) { return ShownLines(hunk).match(body); }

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
    // and ends where the next section begins.
    //
    // The hunk is found by its lines, never by its numbers alone: an action done since it was
    // shown moves the lines after it. It is found only where the changes since can have moved it:
    // another hunk with its lines elsewhere is another change. When several hunks can be it, the
    // nearest to where it was counts (the last of equals).
    //
    // One pass over the bytes, remembering where lines are: a hunk's lines follow each other in
    // the diff, so the patch is the section's header lines and one slice of the diff.
    Section current;
    Section target;
    qsizetype bodyStart = -1;
    qsizetype bodyEnd = -1;
    quint64 bestDistance = std::numeric_limits<quint64>::max();
    // The hunk being read: where its header line begins and ends, and where its last line ends.
    qsizetype hunkStart = -1;
    qsizetype hunkHeaderEnd = -1;
    qsizetype hunkEnd = -1;
    bool metHunkHeader = false;
    bool sectionCounts = true;
    // The hunks of the section read so far: where a hunk with the shown lines stands among them.
    std::vector<HunkOutline> hunksBefore;
    const QByteArrayView all(diff);
    const ShownLines shown(hunk);
    const auto finishHunk = [&] {
        if (hunkStart < 0)
            return;
        const QByteArrayView headerLine = all.sliced(hunkStart, hunkHeaderEnd - hunkStart);
        const QByteArrayView body = hunkEnd > hunkHeaderEnd ? all.sliced(hunkHeaderEnd + 1, hunkEnd - hunkHeaderEnd - 1)
                                                            : QByteArrayView();
        const TokenReaders::HunkHeader<QByteArrayView> header = TokenReaders::hunkHeader(headerLine);
        if (header.wellFormed && shown.match(body) && canBeTheShownHunk(hunk, hunksBefore, *header.oldRange->start)) {
            const quint64 distance = distanceOf(headerLine, hunk);
            if (distance <= bestDistance) {
                bestDistance = distance;
                target = current;
                bodyStart = hunkStart;
                bodyEnd = hunkEnd;
            }
        }
        if (header.wellFormed && hunk.fileHunks)
            hunksBefore.push_back(outlineOf(header, body));
        hunkStart = -1;
    };
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start);
        if (line.startsWith("diff --git")) {
            finishHunk();
            current = Section{};
            current.header.push_back(Span{start, line.size()});
            hunksBefore.clear();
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
            finishHunk();
            if (!metHunkHeader) {
                // The file names stand before the first hunk header of their section.
                sectionCounts = path.isEmpty();
                for (const Span &field : {current.oldField, current.newField}) {
                    if (field.start >= 0 && fileName(all.sliced(field.start, field.size)) == path)
                        sectionCounts = true;
                }
            }
            if (sectionCounts) {
                hunkStart = start;
                hunkHeaderEnd = end;
                hunkEnd = end;
            }
            metHunkHeader = true;
        } else if (hunkStart >= 0) {
            hunkEnd = end;
        }
        start = end + 1;
    }
    finishHunk();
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
