#include "Parsing/DiffParser.h"

#include "Parsing/HunkPlace.h"
#include "Parsing/PathUnquoting.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"
#include "Support/TextScanning.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace GitOutputParser {

namespace {

// The index just past the closing quote of the quoted name that `text` begins with, or -1.
qsizetype quotedLength(QStringView text)
{
    if (!text.startsWith(u'"'))
        return -1;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == u'\\')
            ++i;
        else if (text.at(i) == u'"')
            return i + 1;
    }
    return -1;
}

QString withoutPrefix(QString path, QStringView prefix)
{
    if (path.startsWith(prefix))
        path.remove(0, prefix.size());
    return path;
}

// The rest of a "--- " or "+++ " line. git ends it with a TAB when the name holds a space.
QStringView withoutTrailingTab(QStringView rest)
{
    return rest.endsWith(u'\t') ? rest.chopped(1) : rest;
}

struct HunkState
{
    bool open = false;
    qint64 oldStart = 0;
    qint64 oldCount = 0;
    qint64 newStart = 0;
    qint64 newCount = 0;
    std::optional<QString> sectionHeader;
    QList<DiffLine> lines;
    qint64 oldCounter = 0;
    qint64 newCounter = 0;
    // A side whose last line had the largest number numbers no more lines.
    bool oldExhausted = false;
    bool newExhausted = false;
};

// The number of the next line of one side.
qint64 take(qint64 &counter, bool &exhausted)
{
    const qint64 number = counter;
    if (counter == std::numeric_limits<qint64>::max())
        exhausted = true;
    else
        ++counter;
    return number;
}

struct FileState
{
    bool open = false;
    QString oldPath;
    QString newPath;
    DiffStatus status = DiffStatus::modified;
    bool isBinary = false;
    QList<DiffHunk> hunks;
    qint64 additions = 0;
    qint64 deletions = 0;
    std::optional<QString> oldMode;
    std::optional<QString> newMode;
    // A combined diff ("diff --cc") has one column of symbols per parent; a two-way one has none
    // counted here.
    qsizetype parents = 0;
    bool hasUndecodableName = false;
};

class Parser
{
public:
    void line(QStringView line);
    QList<FileDiff> finish()
    {
        finishFile();
        return std::move(m_files);
    }

private:
    void header(QStringView line);
    void body(QStringView line);
    void startFile(QStringView rest);
    void startHunk(QStringView line);
    void startCombinedHunk(QStringView line);
    void combinedBody(QStringView line);
    void finishHunk();
    void finishFile();
    // A name of the file's header lines, noting when its bytes are not UTF-8.
    QString path(QStringView text);

    // Joins the file just read to the one before it when the two are git's halves of a type
    // change: true when it did.
    bool joinTypeReplacement();

    FileState m_file;
    HunkState m_hunk;
    QList<FileDiff> m_files;
    // The mode of the file last appended when that file was a deletion.
    std::optional<QString> m_deletedMode;
};

QString Parser::path(QStringView text)
{
    QByteArray undecodable;
    QString name = unquotePath(text, undecodable);
    m_file.hasUndecodableName = m_file.hasUndecodableName || !undecodable.isEmpty();
    return name;
}

void Parser::line(QStringView line)
{
    if (line.startsWith(u"diff --git ")) {
        finishFile();
        m_file = {};
        m_hunk = {};
        m_file.open = true;
        startFile(line.mid(11));
    } else if (line.startsWith(u"diff --cc ") || line.startsWith(u"diff --combined ")) {
        // The working tree's file of an unmerged path against every side of the conflict. It is
        // read against the first side (ours), which the two-way lines can show.
        finishFile();
        m_file = {};
        m_hunk = {};
        m_file.open = true;
        m_file.status = DiffStatus::unmerged;
        m_file.parents = 2;
        m_file.oldPath = path(line.mid(line.indexOf(u' ', 5) + 1));
        m_file.newPath = m_file.oldPath;
    } else if (line.startsWith(u"* Unmerged path ")) {
        // git's note on an unmerged path it shows no diff of: no line of the file before it.
        finishFile();
        m_file = {};
        m_hunk = {};
    } else if (m_hunk.open && m_file.parents > 0) {
        combinedBody(line);
    } else if (m_hunk.open) {
        body(line);
    } else {
        header(line);
    }
}

void Parser::header(QStringView line)
{
    if (m_file.parents > 0) {
        // Its mode and index lines list every side; only these say anything shown.
        if (line.startsWith(u"Binary files "))
            m_file.isBinary = true;
        else if (line.startsWith(u"@@@"))
            startCombinedHunk(line);
        return;
    }
    if (line.startsWith(u"old mode ")) {
        m_file.oldMode = line.mid(9).toString();
        if (m_file.newMode)
            m_file.status = DiffStatus::typeChanged;
    } else if (line.startsWith(u"new mode ")) {
        m_file.newMode = line.mid(9).toString();
        if (m_file.oldMode)
            m_file.status = DiffStatus::typeChanged;
    } else if (line.startsWith(u"deleted file mode ")) {
        m_file.oldMode = line.mid(18).toString();
        m_file.status = DiffStatus::deleted;
    } else if (line.startsWith(u"new file mode ")) {
        m_file.newMode = line.mid(14).toString();
        m_file.status = DiffStatus::added;
    } else if (line.startsWith(u"rename from ")) {
        m_file.oldPath = path(line.mid(12));
        m_file.status = DiffStatus::renamed;
    } else if (line.startsWith(u"rename to ")) {
        m_file.newPath = path(line.mid(10));
        m_file.status = DiffStatus::renamed;
    } else if (line.startsWith(u"copy from ")) {
        m_file.oldPath = path(line.mid(10));
        m_file.status = DiffStatus::copied;
    } else if (line.startsWith(u"copy to ")) {
        m_file.newPath = path(line.mid(8));
        m_file.status = DiffStatus::copied;
    } else if (line.startsWith(u"similarity index ") || line.startsWith(u"dissimilarity index ")
               || line.startsWith(u"index ")) {
        return;
    } else if (line.startsWith(u"Binary files ")) {
        m_file.isBinary = true;
    } else if (line.startsWith(u"--- ")) {
        const QStringView rest = withoutTrailingTab(line.mid(4));
        if (rest == u"/dev/null") {
            m_file.oldPath.clear();
            if (m_file.status == DiffStatus::modified)
                m_file.status = DiffStatus::added;
        } else {
            m_file.oldPath = withoutPrefix(path(rest), u"a/");
        }
    } else if (line.startsWith(u"+++ ")) {
        const QStringView rest = withoutTrailingTab(line.mid(4));
        if (rest == u"/dev/null") {
            m_file.newPath.clear();
            if (m_file.status == DiffStatus::modified)
                m_file.status = DiffStatus::deleted;
        } else {
            m_file.newPath = withoutPrefix(path(rest), u"b/");
        }
    } else if (line.startsWith(u"@@ ")) {
        startHunk(line);
    }
}

void Parser::body(QStringView line)
{
    if (line.startsWith(u"@@ ")) {
        finishHunk();
        startHunk(line);
        return;
    }
    if (line.isEmpty())
        return;
    // Numbers past the largest one come only from a forged header; such lines are dropped
    // rather than numbered out of order.
    const QChar symbol = line.front();
    if ((symbol == u' ' || symbol == u'-') && m_hunk.oldExhausted)
        return;
    if ((symbol == u' ' || symbol == u'+') && m_hunk.newExhausted)
        return;
    DiffLine out;
    switch (line.front().unicode()) {
    case u'\\':
        out.type = DiffLineType::noNewlineAtEnd;
        out.content = line.toString();
        break;
    case u' ':
        out.type = DiffLineType::context;
        out.content = line.mid(1).toString();
        out.oldLineNumber = take(m_hunk.oldCounter, m_hunk.oldExhausted);
        out.newLineNumber = take(m_hunk.newCounter, m_hunk.newExhausted);
        break;
    case u'+':
        out.type = DiffLineType::addition;
        out.content = line.mid(1).toString();
        out.newLineNumber = take(m_hunk.newCounter, m_hunk.newExhausted);
        ++m_file.additions;
        break;
    case u'-':
        out.type = DiffLineType::deletion;
        out.content = line.mid(1).toString();
        out.oldLineNumber = take(m_hunk.oldCounter, m_hunk.oldExhausted);
        ++m_file.deletions;
        break;
    default:
        return;
    }
    out.id = QUuid::createUuid();
    m_hunk.lines.append(std::move(out));
}

void Parser::startFile(QStringView rest)
{
    // git quotes a name with unusual bytes: "a/caf\303\251.txt" "b/caf\303\251.txt". Either side
    // may be quoted alone, so the split point depends on which one is.
    if (const qsizetype length = quotedLength(rest); length > 0) {
        m_file.oldPath = withoutPrefix(path(rest.left(length)), u"a/");
        QStringView after = rest.mid(length);
        if (after.startsWith(u' '))
            after = after.mid(1);
        m_file.newPath = withoutPrefix(path(after), u"b/");
        return;
    }
    if (rest.endsWith(u'"')) {
        if (const qsizetype at = rest.lastIndexOf(u" \"b/"); at >= 0) {
            m_file.oldPath = withoutPrefix(rest.left(at).toString(), u"a/");
            m_file.newPath = withoutPrefix(path(rest.mid(at + 1)), u"b/");
            return;
        }
    }
    // A name may hold " b/" itself ("x b/y.bin"). Where the two halves can name the same path,
    // that is the split, as git reads it: only a rename or a copy has two names, and their own
    // lines give them.
    if (rest.startsWith(u"a/") && rest.size() >= 5 && (rest.size() - 5) % 2 == 0) {
        const qsizetype length = (rest.size() - 5) / 2;
        const QStringView name = rest.sliced(2, length);
        if (rest.sliced(2 + length, 3) == u" b/" && rest.sliced(5 + length) == name) {
            m_file.oldPath = name.toString();
            m_file.newPath = m_file.oldPath;
            return;
        }
    }
    const qsizetype at = rest.lastIndexOf(u" b/");
    if (at < 0)
        return;
    m_file.newPath = rest.mid(at + 3).toString();
    m_file.oldPath = withoutPrefix(rest.left(at).toString(), u"a/");
}

void Parser::startHunk(QStringView line)
{
    m_hunk = {};
    m_hunk.open = true;

    const TokenReaders::HunkHeader<QStringView> header = TokenReaders::hunkHeader(line);
    if (!header.section.isEmpty())
        m_hunk.sectionHeader = header.section.toString();
    // A side without a range stays at zero; an unreadable start reads as 0, a count as 1. Line
    // numbers and counts are never negative, so a signed one is unreadable too.
    const auto nonNegative = [](std::optional<qint64> value, qint64 fallback) {
        return value && *value >= 0 ? *value : fallback;
    };
    if (header.oldRange) {
        m_hunk.oldStart = nonNegative(header.oldRange->start, 0);
        m_hunk.oldCount = nonNegative(header.oldRange->count, 1);
        m_hunk.oldCounter = m_hunk.oldStart;
    }
    if (header.newRange) {
        m_hunk.newStart = nonNegative(header.newRange->start, 0);
        m_hunk.newCount = nonNegative(header.newRange->count, 1);
        m_hunk.newCounter = m_hunk.newStart;
    }
}

// "@@@ -1,3 -1,3 +1,7 @@@ section": one more "@" than sides, a range of each side, then the
// result's. The first side's range is the old one.
void Parser::startCombinedHunk(QStringView line)
{
    m_hunk = {};
    m_hunk.open = true;
    qsizetype marks = 0;
    while (marks < line.size() && line[marks] == u'@')
        ++marks;
    m_file.parents = marks - 1;
    const QStringView closing = line.left(marks);
    QStringView ranges = line.mid(marks);
    if (const qsizetype end = ranges.indexOf(closing); end >= 0) {
        const QStringView section = ranges.mid(end + marks).trimmed();
        if (!section.isEmpty())
            m_hunk.sectionHeader = section.toString();
        ranges = ranges.left(end);
    }
    const auto read = [](QStringView range, qint64 &start, qint64 &count) {
        const qsizetype comma = range.indexOf(u',');
        bool ok = false;
        const qint64 first = range.left(comma < 0 ? range.size() : comma).toLongLong(&ok);
        start = ok && first >= 0 ? first : 0;
        count = 1;
        if (comma >= 0) {
            const qint64 second = range.mid(comma + 1).toLongLong(&ok);
            count = ok && second >= 0 ? second : 1;
        }
    };
    bool firstSide = true;
    for (const QStringView token : ranges.tokenize(u' ', Qt::SkipEmptyParts)) {
        if (token.startsWith(u'-') && firstSide) {
            read(token.mid(1), m_hunk.oldStart, m_hunk.oldCount);
            firstSide = false;
        } else if (token.startsWith(u'+')) {
            read(token.mid(1), m_hunk.newStart, m_hunk.newCount);
        }
    }
    m_hunk.oldCounter = m_hunk.oldStart;
    m_hunk.newCounter = m_hunk.newStart;
}

// A "-" in a side's column: the line is in that side, not in the result; a "+": in the result,
// not in that side; a blank: in both, or (beside a "-") not in that side.
void Parser::combinedBody(QStringView line)
{
    if (line.startsWith(u"@@@")) {
        finishHunk();
        startCombinedHunk(line);
        return;
    }
    if (line.isEmpty())
        return;
    DiffLine out;
    if (line.front() == u'\\') {
        out.type = DiffLineType::noNewlineAtEnd;
        out.content = line.toString();
    } else {
        if (line.size() < m_file.parents)
            return;
        const QStringView columns = line.left(m_file.parents);
        const QChar ours = columns.front();
        out.content = line.mid(m_file.parents).toString();
        if (columns.contains(u'-')) {
            // Only in another side: there is nothing of it in ours or the result.
            if (ours != u'-' || m_hunk.oldExhausted)
                return;
            out.type = DiffLineType::deletion;
            out.oldLineNumber = take(m_hunk.oldCounter, m_hunk.oldExhausted);
            ++m_file.deletions;
        } else if (ours == u'+') {
            if (m_hunk.newExhausted)
                return;
            out.type = DiffLineType::addition;
            out.newLineNumber = take(m_hunk.newCounter, m_hunk.newExhausted);
            ++m_file.additions;
        } else {
            if (m_hunk.oldExhausted || m_hunk.newExhausted)
                return;
            out.type = DiffLineType::context;
            out.oldLineNumber = take(m_hunk.oldCounter, m_hunk.oldExhausted);
            out.newLineNumber = take(m_hunk.newCounter, m_hunk.newExhausted);
        }
    }
    out.id = QUuid::createUuid();
    m_hunk.lines.append(std::move(out));
}

void Parser::finishHunk()
{
    if (!m_hunk.open)
        return;
    m_file.hunks.append(DiffHunk{QUuid::createUuid(), m_hunk.oldStart, m_hunk.oldCount,
                                 m_hunk.newStart, m_hunk.newCount, m_hunk.sectionHeader,
                                 std::move(m_hunk.lines)});
    m_hunk.lines = {};
}

void Parser::finishFile()
{
    if (!m_file.open)
        return;
    finishHunk();
    // A header that names no path on either side is not git's: nothing could show or stage it.
    if (m_file.oldPath.isEmpty() && m_file.newPath.isEmpty()) {
        m_file.hunks = {};
        m_deletedMode.reset();
        return;
    }
    if (joinTypeReplacement()) {
        m_file.hunks = {};
        m_deletedMode.reset();
        return;
    }
    placeHunks(m_file.hunks);
    m_files.append(FileDiff{QUuid::createUuid(), m_file.oldPath, m_file.newPath, m_file.status,
                            m_file.isBinary, std::move(m_file.hunks), m_file.additions,
                            m_file.deletions, m_file.hasUndecodableName, false});
    m_file.hunks = {};
    m_deletedMode = m_file.status == DiffStatus::deleted ? m_file.oldMode : std::nullopt;
}

// git never changes a path's type in one section: it prints the old file's deletion and then the
// new file's addition, each under the same "diff --git" name. Shown apart, the path's own entry
// would be only the first half.
bool Parser::joinTypeReplacement()
{
    if (m_files.isEmpty() || !m_deletedMode || m_file.status != DiffStatus::added || !m_file.newMode)
        return false;
    FileDiff &deleted = m_files.last();
    // The halves of an empty file carry the other name too, from their "diff --git" line.
    if (deleted.oldPath != m_file.newPath || deleted.hasUndecodableName || m_file.hasUndecodableName)
        return false;
    // The object type is the mode without its four permission digits (10 file, 12 link, 16
    // submodule): a regular file deleted and added again is no type change.
    const auto type = [](const QString &mode) { return mode.chopped(std::min<qsizetype>(4, mode.size())); };
    if (type(*m_deletedMode) == type(*m_file.newMode))
        return false;
    deleted.newPath = m_file.newPath;
    deleted.status = DiffStatus::typeChanged;
    deleted.isTypeReplacement = true;
    // Binary only when neither half has lines to show.
    deleted.isBinary = deleted.isBinary && m_file.isBinary;
    deleted.hunks.append(std::move(m_file.hunks));
    deleted.additions += m_file.additions;
    deleted.deletions += m_file.deletions;
    return true;
}

} // namespace

DiffResult parseDiff(const QString &output)
{
    // Counting letters walks the whole text, so it is done only when the line is written.
    if (Log::parser().isEnabled(Log::Level::debug))
        Log::parser().debug("parseDiff: %ld chars", graphemeCount(output));

    Parser parser;
    const QStringView text(output);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            parser.line(text.mid(start));
            break;
        }
        parser.line(text.mid(start, end - start));
        start = end + 1;
    }

    DiffResult result{QUuid::createUuid(), parser.finish()};
    Log::parser().debug("parseDiff: %ld files", result.files.size());
    return result;
}

QList<FileChange> parseNameStatus(const QString &output)
{
    QList<FileChange> changes;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        // At most four fields: a tab inside the last one stays part of it.
        QList<QStringView> fields;
        QStringView rest = line;
        for (int splits = 0; splits < 3; ++splits) {
            const qsizetype tab = rest.indexOf(u'\t');
            if (tab < 0)
                break;
            fields << rest.left(tab);
            rest = rest.mid(tab + 1);
        }
        fields << rest;
        fields.removeIf([](QStringView field) { return field.isEmpty(); });
        if (fields.size() < 2)
            continue;

        const QStringView status = fields.at(0);
        const bool hasOrigin = (status.startsWith(u'R') || status.startsWith(u'C')) && fields.size() >= 3;
        QByteArray undecodable;
        QByteArray undecodableOrigin;
        const QString path = unquotePath(hasOrigin ? fields.at(2) : fields.at(1), undecodable);
        std::optional<QString> originalPath;
        if (hasOrigin)
            originalPath = unquotePath(fields.at(1), undecodableOrigin);
        // A quoted name can unquote to nothing (a pair of double quotes); git never prints one.
        if (path.isEmpty() || (originalPath && originalPath->isEmpty()))
            continue;

        TrackedStatus index = TrackedStatus::modified;
        switch (status.front().unicode()) {
        case u'M': index = TrackedStatus::modified; break;
        case u'A': index = TrackedStatus::added; break;
        case u'D': index = TrackedStatus::deleted; break;
        case u'R': index = TrackedStatus::renamed; break;
        case u'C': index = TrackedStatus::copied; break;
        case u'T': index = TrackedStatus::typeChanged; break;
        default: break;
        }

        FileChange change;
        // A name that is not UTF-8 gets an id of its bytes: it may show like another file's.
        change.id = undecodable.isEmpty() ? path : FileChange::undecodableId(undecodable);
        change.path = path;
        change.originalPath = originalPath;
        change.status = FileStatusKind::tracked(index, TrackedStatus::unmodified);
        change.hasUndecodableName = !undecodable.isEmpty() || !undecodableOrigin.isEmpty();
        change.pathBytes = undecodable;
        changes << change;
    }
    return changes;
}

} // namespace GitOutputParser
