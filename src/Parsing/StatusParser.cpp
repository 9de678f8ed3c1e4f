#include "Parsing/StatusParser.h"

#include "Parsing/TokenReaders.h"
#include "Support/Log.h"
#include "Support/TextScanning.h"

#include <QtCore/QStringDecoder>

#include <array>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Counting the characters of a large output is skipped unless the line is written.
void logCharacterCount(const char *formatText, QStringView text)
{
    const Log::Logger &log = Log::parser();
    if (log.isEnabled(Log::Level::debug))
        log.debug(formatText, graphemeCount(text));
}

// The first `count` space-separated parts of a record and everything after the count-th space
// (the path, which may hold spaces itself). False when the record has fewer spaces or no path
// (a record cut off).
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
    return !rest.isEmpty();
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
    // An empty part (two spaces in a row) names no blob either.
    if (hash.isEmpty() || hash == u"0000000000000000000000000000000000000000")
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

namespace {

// The bytes of the path at the end of a record that was read from `raw`: the record's fields
// before it are ASCII and end at the same spaces.
QByteArray rawPathOf(QStringView field, QStringView path, const QByteArray &raw)
{
    qsizetype spaces = field.first(path.data() - field.data()).count(u' ');
    qsizetype at = 0;
    while (spaces-- > 0 && at >= 0) {
        at = raw.indexOf(' ', at);
        if (at >= 0)
            ++at;
    }
    return at < 0 ? QByteArray() : raw.sliced(at);
}

// The records of the output, split at NUL; rawFields holds their bytes when some field was not
// UTF-8 (empty when all were).
StatusResult parseStatusFields(const QList<QStringView> &fields, const QList<QByteArray> &rawFields,
                               const std::vector<bool> &undecodable)
{
    StatusResult result;
    const auto isUndecodable = [&undecodable](qsizetype i) {
        return i < qsizetype(undecodable.size()) && undecodable[size_t(i)];
    };
    std::optional<QString> branch;
    qint64 stash = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const qsizetype before = result.files.size();
        const qsizetype recordIndex = i;
        const QStringView field = fields[i];
        // The path the record names, a view into the field.
        QStringView recordPath;
        if (field.startsWith(u"# ")) {
            const QStringView header = field.sliced(2);
            if (header.startsWith(u"branch.head "))
                branch = header.sliced(12).toString();
            else if (header.startsWith(u"stash "))
                stash = TokenReaders::decimal(header.sliced(6)).value_or(0);
            continue;
        }
        switch (field.front().unicode()) {
        case u'1': {
            std::array<QStringView, 8> parts;
            QStringView path;
            if (splitRecord(field, parts, path))
                result.files.append(trackedChange(parts, path));
            recordPath = path;
            break;
        }
        case u'2': {
            std::array<QStringView, 9> parts;
            QStringView path;
            if (!splitRecord(field, parts, path))
                break;
            FileChange change = trackedChange(parts, path);
            recordPath = path;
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
            recordPath = path;
            result.files.append(std::move(change));
            break;
        }
        case u'?':
        case u'!': {
            if (field.size() <= 2)
                break;
            FileChange change;
            change.id = field.mid(2).toString();
            change.path = change.id;
            change.status = field.front() == u'?' ? FileStatusKind::untracked()
                                                  : FileStatusKind::ignored();
            recordPath = field.sliced(2);
            result.files.append(std::move(change));
            break;
        }
        default:
            break;
        }
        if (result.files.size() == before)
            continue;
        FileChange &added = result.files.last();
        // Only the path is not ASCII in a record; a rename record's old path is the field after it.
        if (isUndecodable(recordIndex)) {
            added.hasUndecodableName = true;
            added.pathBytes = rawPathOf(field, recordPath, rawFields.at(recordIndex));
            if (!added.pathBytes.isEmpty())
                added.id = FileChange::undecodableId(added.pathBytes);
        }
        if (i > recordIndex && isUndecodable(i))
            added.hasUndecodableName = true;
    }

    Log::parser().debug("parseStatusResult: %ld files, branch=%s, stash=%ld", result.files.size(),
                        branch.value_or(u"nil"_s), stash);
    return result;
}

} // namespace

StatusResult parseStatusResult(const QString &output)
{
    logCharacterCount("parseStatusResult: %ld chars", output);
    if (output.isEmpty())
        return {};
    return parseStatusFields(QStringView(output).split(u'\0', Qt::SkipEmptyParts), {}, {});
}

StatusResult parseStatusResult(const QByteArray &output)
{
    QStringDecoder whole(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = whole.decode(output);
    if (!whole.hasError())
        return parseStatusResult(text);

    // Some name is not UTF-8. Each field is decoded apart, so that the records whose names came
    // out with replacement characters are known.
    logCharacterCount("parseStatusResult: %ld chars", text);
    QString decoded;
    decoded.reserve(text.size());
    std::vector<bool> undecodable;
    QList<QByteArray> rawFields = output.split('\0');
    rawFields.removeIf([](const QByteArray &field) { return field.isEmpty(); });
    for (const QByteArray &field : std::as_const(rawFields)) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        if (!decoded.isEmpty())
            decoded.append(u'\0');
        decoded.append(decoder.decode(field));
        undecodable.push_back(decoder.hasError());
    }
    return parseStatusFields(QStringView(decoded).split(u'\0'), rawFields, undecodable);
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
    return {TokenReaders::decimal(first.trimmed()).value_or(0),
            TokenReaders::decimal(second.trimmed()).value_or(0)};
}

} // namespace GitOutputParser
