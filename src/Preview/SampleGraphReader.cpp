/*
 * Parses the text line by line into plain records, then turns these into GraphCommits in a second
 * pass. Reader carries the state: the source name and line number for error messages, and the list
 * of commit records, whose last element receives the A, R and F lines that follow it. The clock is
 * read in the second pass, when ages become dates. Malformed input ends in fail(), which does not
 * return, so the parsing methods have no error results to pass on.
 */
#include "Preview/SampleGraphReader.h"

#include "Preview/PreviewDate.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype hashLength = 40;

// Stays relative until date() is called, so a record holds no point in time and a second call to
// date() can give a later result.
struct Age
{
    // Absent for "now": a plain reading of the clock.
    std::optional<std::pair<qint64, qint64>> daysAndHours;

    QDateTime date() const
    {
        return daysAndHours ? previewDate(daysAndHours->first, daysAndHours->second)
                            : QDateTime::currentDateTimeUtc();
    }
};

struct AuthorRecord
{
    QString name;
    // Absent for "-"; an empty field gives an address that is present but empty.
    std::optional<QString> email;
    Age age;
};

struct CommitRecord
{
    QString hash;
    QStringList parentHashes;
    Age age;
    QString subject;
    QString body;
    QList<AuthorRecord> authors;
    QList<GraphRef> refs;
    // Created by the first F record, so it is either absent or holds at least one file.
    std::optional<QList<FileChange>> fileChanges;
};

// Meant for one read() per object: m_records is added to and not cleared, so a second call would
// return the earlier commits as well.
class Reader
{
public:
    explicit Reader(const QString &source) : m_source(source) {}

    QList<GraphCommit> read(QStringView text)
    {
        const QList<QStringView> lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Counts from 1, as editors do, and includes skipped lines, so that the number in a
            // message can be looked up directly.
            m_line = i + 1;
            readLine(lines[i]);
        }
        QList<GraphCommit> graph;
        graph.reserve(m_records.size());
        // The second argument is true while the graph is still empty, so the first commit in the
        // text becomes HEAD.
        for (const CommitRecord &record : std::as_const(m_records))
            graph.append(build(record, graph.isEmpty()));
        return graph;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        qFatal("%s:%lld: %s", qPrintable(m_source), static_cast<long long>(m_line), qPrintable(why));
    }

    void readLine(QStringView line)
    {
        // Splitting at line feeds leaves the carriage return of a CRLF line in its last field,
        // where "now" would no longer match.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A "#" counts in the first column; after a space the line is taken as an unknown record.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            return;
        const QList<QStringView> fields = line.split(u'\t');
        const QStringView kind = fields[0];
        if (kind == u"C")
            readCommit(fields);
        else if (kind == u"A")
            readAuthor(fields);
        else if (kind == u"R")
            readRef(fields);
        else if (kind == u"F")
            readFile(line, fields);
        else
            fail(u"unknown record \""_s + kind + u'"');
    }

    // A missing last field reads as empty: editors strip trailing tabs.
    void expectFields(const QList<QStringView> &fields, qsizetype least, qsizetype most) const
    {
        // Both limits count the kind letter too, while the message leaves it out: an A line with a
        // name and an e-mail has 3 fields, is below the least of 4, and is reported as having 2.
        if (fields.size() < least || fields.size() > most) {
            fail(u"a "_s + fields[0] + u" record has "_s + QString::number(fields.size() - 1) + u" fields"_s);
        }
    }

    // The reference points into m_records, so it must not be kept beyond the next readCommit().
    CommitRecord &current()
    {
        if (m_records.isEmpty())
            fail(u"a record before the first commit"_s);
        return m_records.last();
    }

    QString hashOf(QStringView key) const
    {
        if (key.isEmpty() || key.size() > hashLength)
            fail(u"bad commit key \""_s + key + u'"');
        // "hf01" becomes "hf01" followed by 36 zeros. Stems that differ just in trailing zeros,
        // such as "ab" and "ab0", give the same hash.
        return key.toString().leftJustified(hashLength, u'0');
    }

    Age ageOf(QStringView text) const
    {
        if (text == u"now")
            return Age{};
        const QList<QStringView> parts = text.split(u',');
        bool daysOk = false;
        bool hoursOk = false;
        // With any number of parts but two, both flags stay false and the check below rejects the
        // text. Hours have no upper limit: "0,30" is 30 hours.
        const qint64 days = parts.size() == 2 ? parts[0].toLongLong(&daysOk) : 0;
        const qint64 hours = parts.size() == 2 ? parts[1].toLongLong(&hoursOk) : 0;
        if (!daysOk || !hoursOk || days < 0 || hours < 0)
            fail(u"bad age \""_s + text + u'"');
        return Age{std::pair(days, hours)};
    }

    QString unescaped(QStringView text) const
    {
        QString result;
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\\') {
                result.append(text[i]);
                continue;
            }
            // A backslash at the end of the text pairs with a null character, which matches
            // neither escape and so fails.
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
            if (next == u'n')
                result.append(u'\n');
            else if (next == u'\\')
                result.append(u'\\');
            else
                fail(u"bad escape in \""_s + text + u'"');
            // Steps over the escaped character as well. Without this, the second backslash of an
            // escaped pair would start another escape.
            ++i;
        }
        return result;
    }

    void readCommit(const QList<QStringView> &fields)
    {
        expectFields(fields, 5, 6);
        CommitRecord record;
        record.hash = hashOf(fields[1]);
        if (fields[2] != u"-") {
            // Two spaces in a row yield an empty key, which hashOf() rejects. Parents are not
            // checked against the commits in the text.
            for (QStringView parent : fields[2].split(u' '))
                record.parentHashes.append(hashOf(parent));
        }
        record.age = ageOf(fields[3]);
        record.subject = unescaped(fields[4]);
        if (fields.size() > 5)
            record.body = unescaped(fields[5]);
        m_records.append(record);
    }

    void readAuthor(const QList<QStringView> &fields)
    {
        expectFields(fields, 4, 4);
        AuthorRecord author;
        author.name = fields[1].toString();
        if (fields[2] != u"-")
            author.email = fields[2].toString();
        author.age = ageOf(fields[3]);
        current().authors.append(author);
    }

    void readRef(const QList<QStringView> &fields)
    {
        expectFields(fields, 3, 4);
        GraphRef ref;
        if (fields[1] == u"local")
            ref.type = GraphRefType::localBranch;
        else if (fields[1] == u"remote")
            ref.type = GraphRefType::remoteBranch;
        else if (fields[1] == u"tag")
            ref.type = GraphRefType::tag;
        else
            fail(u"bad ref kind \""_s + fields[1] + u'"');
        ref.name = fields[2].toString();
        if (ref.name.isEmpty())
            fail(u"a ref without a name"_s);
        if (fields.size() > 3) {
            // An empty flag is accepted because a trailing tab produces one.
            if (fields[3] != u"current" && !fields[3].isEmpty())
                fail(u"bad ref flag \""_s + fields[3] + u'"');
            ref.isCurrent = fields[3] == u"current";
        }
        current().refs.append(ref);
    }

    void readFile(QStringView line, const QList<QStringView> &fields)
    {
        // There is no upper limit because a path may contain tabs: "F", "M", "a", "b" are four
        // fields, but the path is everything from offset 1 + 1 + 2 = 4, tab included.
        expectFields(fields, 3, std::numeric_limits<qsizetype>::max());
        TrackedStatus index = TrackedStatus::modified;
        if (fields[1] == u"M")
            index = TrackedStatus::modified;
        else if (fields[1] == u"A")
            index = TrackedStatus::added;
        else if (fields[1] == u"D")
            index = TrackedStatus::deleted;
        else
            fail(u"bad file status \""_s + fields[1] + u'"');
        // The path is the rest of the line.
        const QString path = line.mid(fields[0].size() + fields[1].size() + 2).toString();
        if (path.isEmpty())
            fail(u"a file without a path"_s);
        FileChange change;
        change.id = path;
        change.path = path;
        change.status = FileStatusKind::tracked(index, TrackedStatus::unmodified);
        CommitRecord &record = current();
        if (!record.fileChanges)
            record.fileChanges.emplace();
        record.fileChanges->append(change);
    }

    GraphCommit build(const CommitRecord &record, bool isHead) const
    {
        GraphCommit commit;
        commit.hash = record.hash;
        commit.parentHashes = record.parentHashes;
        commit.subject = record.subject;
        commit.body = record.body;
        for (const AuthorRecord &author : record.authors) {
            CommitAuthor built;
            built.date = author.age.date();
            built.id = QUuid::createUuid();
            built.name = author.name;
            built.email = author.email;
            commit.authors.append(built);
        }
        commit.date = record.age.date();
        commit.fileChanges = record.fileChanges;
        // Since hashes are padded first, the stem "hf01" is shown as "hf01000".
        commit.abbreviatedHash = commit.hash.left(7);
        commit.refs = record.refs;
        commit.isHead = isHead;
        return commit;
    }

    QString m_source;
    qsizetype m_line = 0;
    QList<CommitRecord> m_records;
};

} // namespace

QList<GraphCommit> SampleGraphReader::read(QStringView text, const QString &source)
{
    // A new Reader for each call starts with no records. The result holds its own strings, so the
    // text need not outlive the call.
    return Reader(source).read(text);
}

QList<GraphCommit> SampleGraphReader::readResource(const QString &name)
{
    const QString path = u":/preview/"_s + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("%s: not found", qPrintable(path));
    // The full path goes along as the source, so that messages name the resource.
    return read(QString::fromUtf8(file.readAll()), path);
}
