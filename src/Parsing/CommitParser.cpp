#include "Parsing/CommitParser.h"

#include "Parsing/GitDate.h"
#include "Parsing/TokenReaders.h"
#include "Support/Log.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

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
    // Counted in blocks that a byte-wide count can hold, a form the compiler turns into a
    // count of many bytes at a time.
    constexpr qsizetype block = 255;
    const char *const data = output.data();
    qsizetype nuls = 0;
    for (qsizetype start = 0; start < output.size(); start += block) {
        const qsizetype end = std::min(output.size(), start + block);
        uchar inBlock = 0;
        for (qsizetype i = start; i < end; ++i)
            inBlock += uchar(data[i] == 0);
        nuls += inBlock;
    }
    return nuls / (fieldCount + 1) + 1;
}

QString decoded(QByteArrayView text)
{
    if (text.isEmpty())
        return QString::fromUtf8(text);
    // Nearly all of a log is ASCII: each byte is widened while noting whether any had its high
    // bit set, with no early exit, so that the compiler widens many bytes at a time. Only text
    // with such a byte goes through UTF-8's decoding.
    QString text16(text.size(), Qt::Uninitialized);
    char16_t *const out = reinterpret_cast<char16_t *>(text16.data());
    const char *const in = text.data();
    uchar seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar c = uchar(in[i]);
        seen |= c;
        out[i] = c;
    }
    if (seen < 0x80)
        return text16;
    return QString::fromUtf8(text);
}

QDateTime readDate(QByteArrayView text)
{
    if (std::optional<QDateTime> date = dateFormatter().read(text))
        return *std::move(date);
    return GitDate::distantPast();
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

// A full ref name without its namespace; any other text as it stands.
QStringView withoutPrefix(QStringView name, QStringView prefix)
{
    return name.size() > prefix.size() && name.startsWith(prefix) ? name.sliced(prefix.size()) : name;
}

void addDecorations(GraphCommit &commit, QStringView field, const QSet<QString> &remoteNames)
{
    if (field.isEmpty())
        return;
    // Full names ("--decorate=full") say what a ref is; a short name is a remote branch when its
    // first part names a remote.
    const QStringView heads = u"refs/heads/";
    const QStringView remotes = u"refs/remotes/";
    for (const QStringView rawPiece : field.split(u", "_s)) {
        const QStringView piece = trimmed(rawPiece, isBlank);
        if (piece.startsWith(u"HEAD -> ")) {
            commit.refs.append({withoutPrefix(piece.sliced(8), heads).toString(), GraphRefType::localBranch, true});
            commit.isHead = true;
        } else if (piece == u"HEAD") {
            // A detached HEAD names the commit but no branch.
            commit.isHead = true;
        } else if (piece.startsWith(u"tag: ")) {
            commit.refs.append({withoutPrefix(piece.sliced(5), u"refs/tags/").toString(), GraphRefType::tag, false});
        } else if (piece.size() > heads.size() && piece.startsWith(heads)) {
            commit.refs.append({piece.sliced(heads.size()).toString(), GraphRefType::localBranch, false});
        } else if (piece.size() > remotes.size() && piece.startsWith(remotes)) {
            commit.refs.append({piece.sliced(remotes.size()).toString(), GraphRefType::remoteBranch, false});
        } else if (!piece.isEmpty()) {
            const std::optional<QStringView> remote = firstOfTwoParts(piece);
            const bool isRemote = remote && remoteNames.contains(remote->toString());
            commit.refs.append({piece.toString(),
                                isRemote ? GraphRefType::remoteBranch : GraphRefType::localBranch,
                                false});
        }
    }
}

// Values made once from a piece of the output and shared by every record that repeats the
// piece, found by the piece's bytes. The keys view the output being parsed, which outlives the
// table. A plain table of its own: it is asked once per hash of the output, and git's hashes are
// evenly spread already, so a few multiplications place them.
template <class Value>
class SharedValues
{
public:
    SharedValues() : m_seed(QHashSeed::globalSeed()) { m_slots.resize(64); }

    // The value of `key`, made by `make()` the first time and kept for the next.
    template <class Make>
    const Value &get(QByteArrayView key, Make make)
    {
        const quint64 code = hashCode(key);
        const size_t index = find(key, code);
        if (m_slots[index].key.data())
            return m_slots[index].value;
        // At most half full, so that a search ends soon.
        if ((m_used + 1) * 2 > m_slots.size()) {
            grow();
            return insert(key, code, make());
        }
        m_slots[index] = {key, code, make()};
        ++m_used;
        return m_slots[index].value;
    }

    // The value of `key`, taken out of the table, or `make()` when the table has none.
    template <class Make>
    Value take(QByteArrayView key, Make make)
    {
        size_t index = find(key, hashCode(key));
        if (!m_slots[index].key.data())
            return make();
        Value taken = std::move(m_slots[index].value);
        m_slots[index] = Slot();
        --m_used;
        // Slots after the freed one move back into it where their search would pass it, so
        // that no search stops early at the gap.
        for (size_t later = next(index); m_slots[later].key.data(); later = next(later)) {
            const size_t home = place(m_slots[later].code);
            const bool passesGap = index <= later ? (home <= index || home > later) : (home <= index && home > later);
            if (passesGap) {
                m_slots[index] = std::move(m_slots[later]);
                m_slots[later] = Slot();
                index = later;
            }
        }
        return taken;
    }

private:
    struct Slot
    {
        QByteArrayView key;
        quint64 code = 0;
        Value value;
    };

    // Eight bytes at a time, mixed by multiplication; the process's seed keeps a crafted history
    // from piling its names into one place.
    quint64 hashCode(QByteArrayView key) const
    {
        constexpr quint64 odd = 0x9E3779B97F4A7C15ull;
        quint64 code = m_seed ^ quint64(key.size());
        qsizetype at = 0;
        for (; at + 8 <= key.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, key.data() + at, 8);
            code = (code ^ word) * odd;
            code ^= code >> 32;
        }
        quint64 rest = 0;
        if (at < key.size())
            std::memcpy(&rest, key.data() + at, size_t(key.size() - at));
        code = (code ^ rest) * odd;
        return code ^ (code >> 29);
    }

    // The code's high half scaled to the table's size.
    size_t place(quint64 code) const { return size_t(((code >> 32) * m_slots.size()) >> 32); }
    size_t next(size_t index) const { return index + 1 == m_slots.size() ? 0 : index + 1; }

    // The slot holding `key`, or the free slot where its search ends.
    size_t find(QByteArrayView key, quint64 code) const
    {
        Q_ASSERT(key.data());
        size_t index = place(code);
        for (; m_slots[index].key.data(); index = next(index)) {
            const Slot &slot = m_slots[index];
            if (slot.code == code && slot.key.size() == key.size()
                && std::memcmp(slot.key.data(), key.data(), size_t(key.size())) == 0)
                break;
        }
        return index;
    }

    const Value &insert(QByteArrayView key, quint64 code, Value value)
    {
        const size_t index = find(key, code);
        m_slots[index] = {key, code, std::move(value)};
        ++m_used;
        return m_slots[index].value;
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
        m_used = 0;
        for (Slot &slot : old) {
            if (slot.key.data())
                insert(slot.key, slot.code, std::move(slot.value));
        }
    }

    const quint64 m_seed;
    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// The hashes named as parents and not yet met as commits. A log lists children before their
// parents, so a commit's hash was nearly always made for a child's list of parents: the commit
// takes it from here, and the table holds only the parents still awaited, a few for each line of
// the graph, so that it stays in the cache however long the history.
class SharedHashes
{
public:
    // A hash named in a list of parents, shared with the other children of that parent.
    QString parent(QByteArrayView hash) { return m_awaited.get(hash, [&] { return decoded(hash); }); }
    // The hash of a record's own commit: the one its children named, or a new one. A parent
    // that appears after its commit is made anew; it reads the same.
    QString own(QByteArrayView hash) { return m_awaited.take(hash, [&] { return decoded(hash); }); }

private:
    SharedValues<QString> m_awaited;
};

// A name and an e-mail follow each other in the output with only a NUL and a mark between them,
// and a name holds no NUL: the bytes from the name's start to the e-mail's end name the pair.
QByteArrayView nameAndEmail(QByteArrayView name, QByteArrayView email)
{
    Q_ASSERT(email.data() == name.data() + name.size() + 2);
    return QByteArrayView(name.data(), email.data() + email.size() - name.data());
}

QStringList parents(QByteArrayView field, SharedHashes &hashes)
{
    if (field.isEmpty())
        return {};
    // Nearly always one: a list of exactly that size, without counting first.
    if (!std::memchr(field.data(), ' ', size_t(field.size())))
        return QStringList{hashes.parent(field)};
    QStringList list;
    list.reserve(qsizetype(std::count(field.begin(), field.end(), ' ')) + 1);
    qsizetype start = 0;
    while (start <= field.size()) {
        qsizetype end = field.indexOf(' ', start);
        if (end < 0)
            end = field.size();
        if (end > start)
            list.append(hashes.parent(field.sliced(start, end - start)));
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
    SharedValues<std::pair<QString, QString>> people;
    SharedHashes hashes;
    forEachRecord<historyFieldCount>(output, [&](const auto &fields, qsizetype count) {
        if (count < historyFieldCount || !isHexHash(fields[0]))
            return;
        CommitEntry &entry = entries.emplaceBack();
        entry.hash = hashes.own(fields[0]);
        entry.abbreviatedHash = decoded(fields[1]);
        const auto &[name, email] = people.get(nameAndEmail(fields[3], fields[4]), [&] {
            return std::pair{decoded(fields[3]), decoded(fields[4])};
        });
        entry.authorName = name;
        entry.authorEmail = email;
        entry.authorDate = readDate(fields[5]);
        entry.subject = decoded(fields[9]);
        entry.body = decoded(fields[10]);
        entry.parentHashes = parents(fields[2], hashes);
        if (!fields[11].isEmpty()) {
            const QString refs = decoded(fields[11]);
            for (const QStringView ref : QStringView(refs).split(u", "_s, Qt::SkipEmptyParts))
                entry.refs.append(ref.toString());
        }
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
    SharedValues<CommitAuthors::PersonPointer> people;
    SharedHashes hashes;
    FreshIds ids(expected);
    forEachRecord<graphFieldCount>(output, [&](const auto &fields, qsizetype count) {
        if (count < graphFieldCount || fields[0].isEmpty())
            return;
        GraphCommit &commit = commits.emplaceBack();
        commit.hash = hashes.own(fields[0]);
        commit.abbreviatedHash = decoded(fields[1]);
        commit.parentHashes = parents(fields[2], hashes);
        commit.date = readDate(fields[5]);
        const CommitAuthors::PersonPointer &person = people.get(nameAndEmail(fields[3], fields[4]), [&] {
            return CommitAuthors::person(decoded(fields[3]), decoded(fields[4]));
        });
        commit.authors.append(ids.next(), person, commit.date);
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
