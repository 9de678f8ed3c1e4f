#include "Parsing/CommitParser.h"

#include "Parsing/GitDate.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

#include <algorithm>
#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace GitOutputParser {

namespace {

constexpr qsizetype historyFieldCount = 14;
constexpr qsizetype graphFieldCount = 9;

using TokenReaders::isBlank;

template <class Predicate>
QStringView trimmed(QStringView text, Predicate drop)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text[begin]))
        ++begin;
    while (end > begin && drop(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Calls `emit(fields, count)` for each record of a log run with one of the formats above, with
// its fields without their marks (the first N of them; `count` says how many there were), in
// output order. A record holds at least one field. NUL and the mark are single bytes in UTF-8,
// never parts of a longer character, so the bytes split as the decoded text would.
template <qsizetype N, class Emit>
void forEachRecord(QByteArrayView output, Emit emit)
{
    std::array<QByteArrayView, N> fields;
    qsizetype count = 0;
    const char *const data = output.data();
    const qsizetype size = output.size();
    for (qsizetype start = 0; start <= size;) {
        const void *nul = start < size ? std::memchr(data + start, 0, size_t(size - start)) : nullptr;
        const qsizetype end = nul ? static_cast<const char *>(nul) - data : size;
        const QByteArrayView piece(data + start, end - start);
        if (!piece.isEmpty() && piece.front() == '.') {
            if (count < N)
                fields[count] = piece.sliced(1);
            ++count;
        } else if (count > 0) {
            emit(fields, count);
            count = 0;
        }
        start = end + 1;
    }
    if (count > 0)
        emit(fields, count);
}

// An upper bound of the records in an output: each one takes a NUL per field and one more.
qsizetype recordEstimate(QByteArrayView output, qsizetype fieldCount)
{
    return qsizetype(std::count(output.begin(), output.end(), '\0')) / (fieldCount + 1) + 1;
}

bool isAscii(QByteArrayView text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QString decoded(QByteArrayView text)
{
    return QString::fromUtf8(text);
}

QDateTime readDate(QStringView text)
{
    return dateFormatter().read(text).value_or(GitDate::distantPast());
}

QDateTime readDate(QByteArrayView text)
{
    // git writes its dates in ASCII: they are widened in place, anything else decoded.
    constexpr qsizetype longest = 64;
    if (text.size() > longest || !isAscii(text))
        return readDate(QStringView(decoded(text)));
    std::array<char16_t, longest> wide;
    for (qsizetype i = 0; i < text.size(); ++i)
        wide[i] = char16_t(static_cast<unsigned char>(text[i]));
    return readDate(QStringView(wide.data(), text.size()));
}

bool isHexHash(QByteArrayView text)
{
    if (text.size() < 7 || text.size() > 64)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The first part of a decoration cut once at "/" with empty parts left out ("a//b" gives "a" and
// "/b", "/main" and "origin/" give one part), or nothing when the cut leaves a single part.
std::optional<QStringView> firstOfTwoParts(QStringView piece)
{
    qsizetype start = 0;
    while (start < piece.size() && piece[start] == u'/')
        ++start;
    const qsizetype slash = piece.indexOf(u'/', start);
    if (slash < 0 || slash + 1 >= piece.size())
        return std::nullopt;
    return piece.sliced(start, slash - start);
}

void addDecorations(GraphCommit &commit, QStringView field, const QSet<QString> &remoteNames)
{
    if (field.isEmpty())
        return;
    for (const QStringView rawPiece : field.split(u", "_s)) {
        const QStringView piece = trimmed(rawPiece, isBlank);
        if (piece.startsWith(u"HEAD -> ")) {
            commit.refs.append({piece.sliced(8).toString(), GraphRefType::localBranch, true});
            commit.isHead = true;
        } else if (piece == u"HEAD") {
            // A detached HEAD names the commit but no branch.
            commit.isHead = true;
        } else if (piece.startsWith(u"tag: ")) {
            commit.refs.append({piece.sliced(5).toString(), GraphRefType::tag, false});
        } else if (!piece.isEmpty()) {
            const std::optional<QStringView> remote = firstOfTwoParts(piece);
            const bool isRemote = remote && remoteNames.contains(remote->toString());
            commit.refs.append({piece.toString(),
                                isRemote ? GraphRefType::remoteBranch : GraphRefType::localBranch,
                                false});
        }
    }
}

// A long history has a few hundred authors for a hundred thousand commits, and nearly every
// commit is the parent of another: names, addresses and hashes are made once and shared by every
// record that repeats them.
class SharedTexts
{
public:
    explicit SharedTexts(qsizetype expected = 0) { m_texts.reserve(expected); }

    QString get(QByteArrayView text)
    {
        const auto found = m_texts.constFind(text);
        if (found != m_texts.constEnd())
            return *found;
        QString made = decoded(text);
        // The key views the output being parsed, which outlives this object.
        m_texts.insert(text, made);
        return made;
    }

private:
    QHash<QByteArrayView, QString> m_texts;
};

// One person record per distinct name and e-mail, shared by all of that person's commits.
class SharedPeople
{
public:
    CommitAuthors::PersonPointer get(QByteArrayView name, QByteArrayView email)
    {
        // The two fields follow each other in the output with only a NUL and a mark between
        // them, and a name holds no NUL: the bytes from the name's start to the e-mail's end
        // name the pair.
        Q_ASSERT(email.data() == name.data() + name.size() + 2);
        const QByteArrayView both(name.data(), email.data() + email.size() - name.data());
        const auto found = m_people.constFind(both);
        if (found != m_people.constEnd())
            return *found;
        CommitAuthors::PersonPointer made = CommitAuthors::person(decoded(name), decoded(email));
        // The key views the output being parsed, which outlives this object.
        m_people.insert(both, made);
        return made;
    }

private:
    QHash<QByteArrayView, CommitAuthors::PersonPointer> m_people;
};

QStringList parents(QByteArrayView field, SharedTexts &hashes)
{
    if (field.isEmpty())
        return {};
    QStringList list;
    list.reserve(qsizetype(std::count(field.begin(), field.end(), ' ')) + 1);
    qsizetype start = 0;
    while (start <= field.size()) {
        qsizetype end = field.indexOf(' ', start);
        if (end < 0)
            end = field.size();
        if (end > start)
            list.append(hashes.get(field.sliced(start, end - start)));
        start = end + 1;
    }
    if (list.isEmpty())
        return {};
    return list;
}

// Every author of a parsed commit gets an id of its own. The system's random source costs a
// system call per draw, so a long history draws them in batches.
class FreshIds
{
public:
    explicit FreshIds(qsizetype expected) : m_batch(std::clamp<qsizetype>(expected, 1, 4096)) {}

    QUuid next()
    {
        if (m_used == m_bytes.size()) {
            m_bytes.resize(m_batch * 16);
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_bytes.data()), m_batch * 4);
            m_used = 0;
        }
        std::array<char, 16> bytes;
        std::memcpy(bytes.data(), m_bytes.data() + m_used, bytes.size());
        m_used += 16;
        // A random (version 4) identifier of the standard variant.
        bytes[6] = char((bytes[6] & 0x0F) | 0x40);
        bytes[8] = char((bytes[8] & 0x3F) | 0x80);
        return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()));
    }

private:
    qsizetype m_batch;
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

} // namespace

namespace {

QList<CommitEntry> historyOf(QByteArrayView output)
{
    QList<CommitEntry> entries;
    if (output.isEmpty())
        return entries;
    const qsizetype expected = recordEstimate(output, historyFieldCount);
    entries.reserve(expected);
    SharedTexts people;
    SharedTexts hashes(expected);
    forEachRecord<historyFieldCount>(output, [&](const auto &fields, qsizetype count) {
        if (count < historyFieldCount || !isHexHash(fields[0]))
            return;
        CommitEntry entry;
        entry.hash = hashes.get(fields[0]);
        entry.abbreviatedHash = decoded(fields[1]);
        entry.authorName = people.get(fields[3]);
        entry.authorEmail = people.get(fields[4]);
        entry.authorDate = readDate(fields[5]);
        entry.subject = decoded(fields[9]);
        entry.body = decoded(fields[10]);
        entry.parentHashes = parents(fields[2], hashes);
        if (!fields[11].isEmpty()) {
            const QString refs = decoded(fields[11]);
            for (const QStringView ref : QStringView(refs).split(u", "_s, Qt::SkipEmptyParts))
                entry.refs.append(ref.toString());
        }
        entries.append(std::move(entry));
    });
    Log::parser().debug("parseCommitHistory: %ld commits", entries.size());
    return entries;
}

QList<GraphCommit> graphOf(QByteArrayView output, const QSet<QString> &remoteNames)
{
    QList<GraphCommit> commits;
    if (output.isEmpty())
        return commits;
    const qsizetype expected = recordEstimate(output, graphFieldCount);
    commits.reserve(expected);
    SharedPeople people;
    SharedTexts hashes(expected);
    FreshIds ids(expected);
    forEachRecord<graphFieldCount>(output, [&](const auto &fields, qsizetype count) {
        if (count < graphFieldCount || fields[0].isEmpty())
            return;
        GraphCommit &commit = commits.emplaceBack();
        commit.hash = hashes.get(fields[0]);
        commit.abbreviatedHash = decoded(fields[1]);
        commit.parentHashes = parents(fields[2], hashes);
        commit.date = readDate(fields[5]);
        commit.authors.append(ids.next(), people.get(fields[3], fields[4]), commit.date);
        commit.subject = decoded(fields[6]);
        commit.body = decoded(fields[7]);
        if (!fields[8].isEmpty())
            addDecorations(commit, decoded(fields[8]), remoteNames);
    });
    Log::parser().debug("parseCommitGraph: %ld commits", commits.size());
    return commits;
}

} // namespace

QList<CommitEntry> parseCommitHistory(const QString &output)
{
    Log::parser().debug("parseCommitHistory: %ld chars", output.size());
    return historyOf(output.toUtf8());
}

QList<CommitEntry> parseCommitHistory(QByteArrayView output)
{
    Log::parser().debug("parseCommitHistory: %ld bytes", output.size());
    return historyOf(output);
}

QList<GraphCommit> parseCommitGraph(const QString &output, const QSet<QString> &remoteNames)
{
    Log::parser().debug("parseCommitGraph: %ld chars", output.size());
    return graphOf(output.toUtf8(), remoteNames);
}

QList<GraphCommit> parseCommitGraph(QByteArrayView output, const QSet<QString> &remoteNames)
{
    Log::parser().debug("parseCommitGraph: %ld bytes", output.size());
    return graphOf(output, remoteNames);
}

} // namespace GitOutputParser
