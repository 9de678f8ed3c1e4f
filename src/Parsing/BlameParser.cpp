/*
 * Reads porcelain blame output in two passes. readBlameLines walks the text line by line: a header
 * sets the commit and the line numbers, key lines fill that commit's values, and a line starting
 * with a tab completes one line of the file. The values are kept by hash, because later headers of
 * the same commit come without them. parseBlame then joins neighbouring lines of one commit into
 * entries.
 */
#include "Parsing/BlameParser.h"

#include "Parsing/PathUnquoting.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"

#include <QtCore/QHash>

#include <limits>

namespace GitOutputParser {

namespace {

bool isLowerHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
}

// The hash is a view into the line being read, so a Header is good only as long as that text
// lives.
struct Header
{
    QStringView hash;
    qint64 origLine = 0;
    qint64 finalLine = 0;
};

// "<40 lower-case hex> <orig> <final>[ <count>]". Longer hashes are not ours to read.
std::optional<Header> readHeader(QStringView line)
{
    constexpr qsizetype hashLength = 40;
    // A 64-digit hash has a digit at index 40, not a space, and is turned away here. The size is
    // tested first so that the index stays in range.
    if (line.size() < hashLength + 1 || line[hashLength] != u' ')
        return std::nullopt;
    for (qsizetype i = 0; i < hashLength; ++i) {
        if (!isLowerHexDigit(line[i]))
            return std::nullopt;
    }
    const QStringView rest = line.mid(hashLength + 1);
    const qsizetype firstSpace = rest.indexOf(u' ');
    if (firstSpace < 0)
        return std::nullopt;
    const QStringView afterOrig = rest.mid(firstSpace + 1);
    // For "12 7 3" the text after the first space is "7 3", and the count 3 is cut off and not
    // used; for "12 7" there is no second space and the rest is taken whole.
    const qsizetype secondSpace = afterOrig.indexOf(u' ');
    const auto origLine = TokenReaders::count(rest.left(firstSpace));
    const auto finalLine = TokenReaders::count(secondSpace < 0 ? afterOrig : afterOrig.left(secondSpace));
    // Lines count from 1; a header with another number is not git's.
    if (!origLine || !finalLine || *origLine < 1 || *finalLine < 1)
        return std::nullopt;
    return Header{line.left(hashLength), *origLine, *finalLine};
}

// Each bracket is dropped on its own, so "<a@b" also gives "a@b", and "<>" gives an empty string.
QString withoutAngleBrackets(QStringView value)
{
    if (value.startsWith(u'<'))
        value = value.mid(1);
    if (value.endsWith(u'>'))
        value.chop(1);
    return value.toString();
}

void applyPrevious(QStringView value, CommitMeta &meta)
{
    // Only the first space separates; the path keeps any spaces of its own.
    const qsizetype space = value.indexOf(u' ');
    // Without a space there is no path, and both values stay as they were.
    if (space < 0)
        return;
    meta.previousHash = value.left(space).toString();
    meta.previousFilename = unquotePath(value.mid(space + 1));
}

// Applies a key line to the commit's values; false when the line is no key line.
bool applyKey(QStringView line, CommitMeta &meta)
{
    const auto value = [&](QStringView prefix) { return line.mid(prefix.size()); };
    // Each prefix ends with its space, so "author " cannot match an "author-mail " line and the
    // order of the tests does not matter. A time that cannot be read becomes 0.
    if (line.startsWith(u"author "))
        meta.authorName = value(u"author ").toString();
    else if (line.startsWith(u"author-mail "))
        meta.authorEmail = withoutAngleBrackets(value(u"author-mail "));
    else if (line.startsWith(u"author-time "))
        meta.authorTime = TokenReaders::decimal(value(u"author-time ")).value_or(0);
    else if (line.startsWith(u"author-tz "))
        meta.authorTz = value(u"author-tz ").toString();
    else if (line.startsWith(u"committer "))
        meta.committerName = value(u"committer ").toString();
    else if (line.startsWith(u"committer-mail "))
        meta.committerEmail = withoutAngleBrackets(value(u"committer-mail "));
    else if (line.startsWith(u"committer-time "))
        meta.committerTime = TokenReaders::decimal(value(u"committer-time ")).value_or(0);
    else if (line.startsWith(u"committer-tz "))
        meta.committerTz = value(u"committer-tz ").toString();
    else if (line.startsWith(u"summary "))
        meta.summary = value(u"summary ").toString();
    else if (line.startsWith(u"previous "))
        applyPrevious(value(u"previous "), meta);
    else if (line.startsWith(u"filename "))
        // git quotes a name with unusual characters in C style, as it does everywhere.
        meta.filename = unquotePath(value(u"filename "));
    else
        return false;
    return true;
}

} // namespace

QList<RawLine> readBlameLines(const QString &output)
{
    QHash<QString, CommitMeta> metaByHash;
    QList<RawLine> rawLines;
    QString currentHash;
    qint64 currentOrigLine = 0;
    qint64 currentFinalLine = 0;
    CommitMeta currentMeta;
    bool seenHeader = false;

    const QStringView text = output;
    qsizetype start = 0;
    // Runs once more when the text ends in a line feed; that last empty line matches nothing and
    // is dropped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;

        // File content starts with a tab, so a source line that looks like a header or a key line
        // cannot be taken for one.
        if (const auto header = readHeader(line)) {
            // Runs of one commit share one copy of its hash.
            if (currentHash != header->hash)
                currentHash = header->hash.toString();
            currentOrigLine = header->origLine;
            currentFinalLine = header->finalLine;
            const auto known = metaByHash.constFind(currentHash);
            // A new commit starts from empty values, so nothing carries over from the commit
            // before it; a known one starts from its stored values, which any key lines that
            // follow then overwrite.
            currentMeta = known != metaByHash.cend() ? *known : CommitMeta{};
            seenHeader = true;
        } else if (!seenHeader) {
            continue;
        } else if (line.startsWith(u'\t')) {
            // Stored only now, when the key lines between the header and the content have been
            // applied.
            metaByHash.insert(currentHash, currentMeta);
            rawLines.append(RawLine{currentHash, currentOrigLine, currentFinalLine,
                                    line.mid(1).toString(), currentMeta});
        } else if (!applyKey(line, currentMeta) && line == u"boundary") {
            currentMeta.isBoundary = true;
        }
    }
    return rawLines;
}

namespace {

bool continuesRun(const RawLine &previous, const RawLine &next)
{
    return next.hash == previous.hash
        && previous.finalLine < std::numeric_limits<qint64>::max()
        && next.finalLine == previous.finalLine + 1;
}

} // namespace

QList<BlameEntry> parseBlame(const QString &output)
{
    Log::parser().debug("parseBlame: %ld chars", output.size());

    const QList<RawLine> rawLines = readBlameLines(output);
    QList<BlameEntry> entries;
    for (qsizetype i = 0; i < rawLines.size();) {
        const RawLine &first = rawLines[i];
        // The values come from the run's first line alone. The time is given in UTC; the author's
        // own zone is not applied.
        BlameEntry entry{first.hash,
                         first.finalLine,
                         {first.content},
                         first.meta.authorName,
                         QDateTime::fromSecsSinceEpoch(first.meta.authorTime, Qt::UTC),
                         first.meta.summary,
                         first.meta.filename};
        qsizetype next = i + 1;
        for (; next < rawLines.size() && continuesRun(rawLines[next - 1], rawLines[next]); ++next)
            entry.lines.append(rawLines[next].content);
        entries.append(std::move(entry));
        i = next;
    }

    Log::parser().debug("parseBlame: %ld entries", entries.size());
    return entries;
}

} // namespace GitOutputParser
