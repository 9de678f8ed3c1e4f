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

// Values made once from a piece of the output and shared by every record that repeats the
// piece: a long history has a few hundred authors for a hundred thousand commits, and nearly
// every commit is also the parent of another. There is a look-up per hash of the output, so the
// table is a plain one of its own: slots small enough to stay in the cache, pointing into the
// entries in the order they were made. A commit's hash was nearly always made by its child, a
// record or two before, so its entry is still in the cache too.
template <class Value>
class SharedValues
{
public:
    explicit SharedValues(qsizetype expected = 0) : m_seed(QHashSeed::globalSeed())
    {
        m_entries.reserve(size_t(expected));
        m_slots.resize(size_t(expected + expected / 2 + 16));
    }

    // The value of `key`, made by `make(key)` the first time. The key views the output being
    // parsed, which outlives this table.
    template <class Make>
    const Value &get(QByteArrayView key, Make make)
    {
        Q_ASSERT(key.data());
        // At most two thirds full, so that a search ends soon.
        if (qsizetype(m_entries.size() + 1) * 3 > qsizetype(m_slots.size()) * 2)
            grow();
        const quint64 code = hashCode(key);
        const quint32 tag = quint32(code);
        for (size_t index = place(code);; index = next(index)) {
            Slot &slot = m_slots[index];
            if (slot.entry == 0) {
                m_entries.push_back({key, make(key)});
                slot = {tag, quint32(m_entries.size())};
                return m_entries.back().value;
            }
            if (slot.tag == tag) {
                const Entry &entry = m_entries[slot.entry - 1];
                if (entry.key.size() == key.size()
                    && std::memcmp(entry.key.data(), key.data(), size_t(key.size())) == 0)
                    return entry.value;
            }
        }
    }

    // Asks for the place of `key` to be brought into the cache ahead of its look-up.
    void prefetch(QByteArrayView key) const { __builtin_prefetch(&m_slots[place(hashCode(key))]); }

private:
    struct Entry
    {
        QByteArrayView key;
        Value value;
    };

    // An entry's place in `m_entries` plus one (0 for a free slot) and its code's low half.
    struct Slot
    {
        quint32 tag = 0;
        quint32 entry = 0;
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

    void grow()
    {
        m_slots.assign(m_slots.size() * 2, Slot());
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const quint64 code = hashCode(m_entries[i].key);
            size_t index = place(code);
            while (m_slots[index].entry != 0)
                index = next(index);
            m_slots[index] = {quint32(code), quint32(i + 1)};
        }
    }

    const quint64 m_seed;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
};

using SharedHashes = SharedValues<QString>;

const QString &sharedHash(SharedHashes &hashes, QByteArrayView hash)
{
    return hashes.get(hash, decoded);
}

// A name and an e-mail follow each other in the output with only a NUL and a mark between them,
// and a name holds no NUL: the bytes from the name's start to the e-mail's end name the pair.
QByteArrayView nameAndEmail(QByteArrayView name, QByteArrayView email)
{
    Q_ASSERT(email.data() == name.data() + name.size() + 2);
    return QByteArrayView(name.data(), email.data() + email.size() - name.data());
}

// Calls `use(hash)` for each hash of a parents field, in order.
template <class Use>
void forEachParent(QByteArrayView field, Use use)
{
    const char *at = field.data();
    const char *const end = at + field.size();
    while (at < end) {
        const char *space = static_cast<const char *>(std::memchr(at, ' ', size_t(end - at)));
        if (!space)
            space = end;
        if (space > at)
            use(QByteArrayView(at, space));
        at = space + 1;
    }
}

// A new hash's place in the table is seldom in the cache: the places of a record's parents are
// asked for first, and looked up once the record's other fields are read.
void prefetchParents(QByteArrayView field, const SharedHashes &hashes)
{
    forEachParent(field, [&](QByteArrayView hash) { hashes.prefetch(hash); });
}

QStringList parents(QByteArrayView field, SharedHashes &hashes)
{
    if (field.isEmpty())
        return {};
    // Nearly always one: a list of exactly that size, without counting first.
    if (!std::memchr(field.data(), ' ', size_t(field.size())))
        return QStringList{sharedHash(hashes, field)};
    QStringList list;
    list.reserve(qsizetype(std::count(field.begin(), field.end(), ' ')) + 1);
    forEachParent(field, [&](QByteArrayView hash) { list.append(sharedHash(hashes, hash)); });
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
    SharedHashes hashes(expected);
    forEachRecord<historyFieldCount>(output, [&](const auto &fields, qsizetype count) {
        if (count < historyFieldCount || !isHexHash(fields[0]))
            return;
        prefetchParents(fields[2], hashes);
        CommitEntry entry;
        entry.hash = sharedHash(hashes, fields[0]);
        entry.abbreviatedHash = decoded(fields[1]);
        const auto &[name, email] = people.get(nameAndEmail(fields[3], fields[4]), [&](QByteArrayView) {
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
    SharedValues<CommitAuthors::PersonPointer> people;
    SharedHashes hashes(expected);
    FreshIds ids(expected);
    forEachRecord<graphFieldCount>(output, [&](const auto &fields, qsizetype count) {
        if (count < graphFieldCount || fields[0].isEmpty())
            return;
        prefetchParents(fields[2], hashes);
        GraphCommit &commit = commits.emplaceBack();
        commit.hash = sharedHash(hashes, fields[0]);
        commit.abbreviatedHash = decoded(fields[1]);
        commit.date = readDate(fields[5]);
        const CommitAuthors::PersonPointer &person = people.get(nameAndEmail(fields[3], fields[4]), [&](QByteArrayView) {
            return CommitAuthors::person(decoded(fields[3]), decoded(fields[4]));
        });
        commit.authors.append(ids.next(), person, commit.date);
        commit.subject = decoded(fields[6]);
        commit.body = decoded(fields[7]);
        commit.parentHashes = parents(fields[2], hashes);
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
