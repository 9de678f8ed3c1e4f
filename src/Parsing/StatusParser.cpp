#include "Parsing/StatusParser.h"

#include "Support/Log.h"

#include <QtCore/QTextBoundaryFinder>

#include <array>
#include <limits>
#include <span>

using namespace Qt::StringLiterals;

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The user-perceived characters of a text, at most `limit` of them (enough to tell a count).
QList<QStringView> graphemes(QStringView text, qsizetype limit)
{
    QList<QStringView> out;
    if (isAscii(text)) {
        // Every ASCII character stands alone except a CR LF pair.
        qsizetype i = 0;
        while (i < text.size() && out.size() < limit) {
            const qsizetype length = text.sliced(i).startsWith(u"\r\n") ? 2 : 1;
            out.append(text.sliced(i, length));
            i += length;
        }
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (out.size() < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next <= start)
            break;
        out.append(text.sliced(start, next - start));
        start = next;
    }
    return out;
}

qsizetype graphemeCount(QStringView text)
{
    if (isAscii(text)) {
        qsizetype pairs = 0;
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i] == u'\r' && text[i + 1] == u'\n')
                ++pairs;
        return text.size() - pairs;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Counting the characters of a large output is skipped unless the line is written.
void logCharacterCount(const char *formatText, QStringView text)
{
    const Log::Logger &log = Log::parser();
    if (log.isEnabled(Log::Level::debug))
        log.debug(formatText, graphemeCount(text));
}

// A decimal integer with an optional sign and ASCII digits only; nothing else, no white space.
std::optional<qint64> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? qint64(0 - value) : qint64(value);
}

// The first `count` space-separated parts of a record and everything after the count-th space
// (the path, which may hold spaces itself). False when the record has fewer spaces.
template <std::size_t count>
bool splitRecord(QStringView field, std::array<QStringView, count> &parts, QStringView &rest)
{
    qsizetype start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const qsizetype space = field.indexOf(u' ', start);
        if (space < 0)
            return false;
        parts[i] = field.sliced(start, space - start);
        start = space + 1;
    }
    rest = field.sliced(start);
    return true;
}

// Status records write a hash of zeros for a stage that does not exist.
std::optional<QString> statusHash(QStringView hash)
{
    for (QChar c : hash)
        if (c != u'0')
            return hash.toString();
    return std::nullopt;
}

std::optional<QString> conflictHash(QStringView hash)
{
    if (hash == u"0000000000000000000000000000000000000000")
        return std::nullopt;
    return hash.toString();
}

bool isSymlinkMode(QStringView mode) { return mode == u"120000"; }

// An ordinary or rename record; parts 1 to 5 are XY, sub, mH, mI and mW.
FileChange trackedChange(std::span<const QStringView> parts, QStringView path)
{
    FileChange change;
    change.id = path.toString();
    change.path = change.id;
    change.status = GitOutputParser::parseStatusCode(parts[1]);
    change.isSubmodule = parts[2].startsWith(u'S');
    change.isSymlink = isSymlinkMode(parts[3]) || isSymlinkMode(parts[4]) || isSymlinkMode(parts[5]);
    return change;
}

} // namespace

namespace GitOutputParser {

StatusResult parseStatusResult(const QString &output)
{
    logCharacterCount("parseStatusResult: %ld chars", output);
    StatusResult result;
    if (output.isEmpty())
        return result;

    std::optional<QString> branch;
    qint64 stash = 0;
    const QList<QStringView> fields = QStringView(output).split(u'\0', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QStringView field = fields[i];
        if (field.startsWith(u"# ")) {
            const QStringView header = field.sliced(2);
            if (header.startsWith(u"branch.head "))
                branch = header.sliced(12).toString();
            else if (header.startsWith(u"stash "))
                stash = parseDecimal(header.sliced(6)).value_or(0);
            continue;
        }
        switch (field.front().unicode()) {
        case u'1': {
            std::array<QStringView, 8> parts;
            QStringView path;
            if (splitRecord(field, parts, path))
                result.files.append(trackedChange(parts, path));
            break;
        }
        case u'2': {
            std::array<QStringView, 9> parts;
            QStringView path;
            if (!splitRecord(field, parts, path))
                break;
            FileChange change = trackedChange(parts, path);
            // The path before the rename or copy is the next field.
            if (i + 1 < fields.size())
                change.originalPath = fields[++i].toString();
            result.files.append(std::move(change));
            break;
        }
        case u'u': {
            std::array<QStringView, 10> parts;
            QStringView path;
            if (!splitRecord(field, parts, path))
                break;
            const std::optional<ConflictType> type = conflictTypeFromRawValue(parts[1]);
            if (!type)
                break;
            FileChange change;
            change.id = path.toString();
            change.path = change.id;
            change.status = FileStatusKind::unmerged(*type);
            change.baseHash = statusHash(parts[7]);
            change.oursHash = statusHash(parts[8]);
            change.theirsHash = statusHash(parts[9]);
            result.files.append(std::move(change));
            break;
        }
        case u'?':
        case u'!': {
            FileChange change;
            change.id = field.mid(2).toString();
            change.path = change.id;
            change.status = field.front() == u'?' ? FileStatusKind::untracked()
                                                  : FileStatusKind::ignored();
            result.files.append(std::move(change));
            break;
        }
        default:
            break;
        }
    }

    Log::parser().debug("parseStatusResult: %ld files, branch=%s, stash=%ld", result.files.size(),
                        branch.value_or(u"nil"_s), stash);
    return result;
}

FileStatusKind parseStatusCode(QStringView code)
{
    const QList<QStringView> symbols = graphemes(code, 3);
    if (symbols.size() != 2)
        return FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::unmodified);
    return FileStatusKind::tracked(
        trackedStatusFromRawValue(symbols[0]).value_or(TrackedStatus::unmodified),
        trackedStatusFromRawValue(symbols[1]).value_or(TrackedStatus::unmodified));
}

QList<ConflictEntry> parseConflictFiles(const QString &output)
{
    logCharacterCount("parseConflictFiles: %ld chars", output);
    QList<ConflictEntry> entries;
    if (output.isEmpty())
        return entries;

    const QList<QStringView> fields = QStringView(output).split(u'\0', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QStringView field = fields[i];
        if (field.startsWith(u"2 ")) {
            // The field after a rename record is the old path, never a record: a file once
            // named like an unmerged record must not turn into a conflict.
            std::array<QStringView, 9> parts;
            QStringView path;
            if (splitRecord(field, parts, path))
                ++i;
            continue;
        }
        if (!field.startsWith(u"u "))
            continue;
        std::array<QStringView, 10> parts;
        QStringView path;
        if (!splitRecord(field, parts, path))
            continue;
        const std::optional<ConflictType> type = conflictTypeFromRawValue(parts[1]);
        if (!type)
            continue;
        entries.append(ConflictEntry{
            QUuid::createUuid(),
            path.toString(),
            *type,
            parts[3].toString(),
            parts[4].toString(),
            parts[5].toString(),
            conflictHash(parts[7]),
            conflictHash(parts[8]),
            conflictHash(parts[9]),
        });
    }

    Log::parser().debug("parseConflictFiles: %ld conflicts", entries.size());
    return entries;
}

std::pair<qint64, qint64> parseTrimmedInt(const QString &first, const QString &second)
{
    return {parseDecimal(first.trimmed()).value_or(0), parseDecimal(second.trimmed()).value_or(0)};
}

} // namespace GitOutputParser
