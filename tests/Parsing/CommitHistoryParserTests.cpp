/*
 * Checks how the full commit log becomes a list of entries: which records are kept, how each field
 * is read and which fields are ignored. Most tests change one field of a good record of fourteen
 * and parse it, often with a second good record behind it to show that the damage does not spread.
 * One test runs git itself on a small repository, so that the format string and the parser are
 * tried together. The last ones compare the bytes form with the text form and check that repeated
 * strings share one buffer.
 */
#include "Parsing/CommitParser.h"
#include "Parsing/GitDate.h"
#include "support/LogRecords.h"
#include "support/RecordingLogSink.h"
#include "support/TempRepo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using GitOutputParser::parseCommitHistory;

namespace {

const QString hashA = u"0123456789abcdef0123456789abcdef01234567"_s;
const QString hashB = u"89abcdef0123456789abcdef0123456789abcdef"_s;
const QString hashC = u"fedcba9876543210fedcba9876543210fedcba98"_s;

// The 14 fields of one record, in the order of the commit log format.
QStringList fields(const QString &hash = hashA)
{
    // Tests change these by index: 2 holds the parents, 3 to 5 the author, 6 to 8 the committer, 9
    // the subject, 10 the body, 11 the decorations, 12 the signature state and 13 the co-authors.
    return {hash,
            hash.left(7),
            hashB + u' ' + hashC,
            u"Ann Author"_s,
            u"ann@example.invalid"_s,
            u"2024-05-01T12:34:56+02:00"_s,
            u"Carl Committer"_s,
            u"carl@example.invalid"_s,
            u"2024-06-01T00:00:00Z"_s,
            u"Subject line"_s,
            u"Body line\n"_s,
            u"HEAD -> main"_s,
            u"G"_s,
            u"Bo <bo@example.invalid>"_s};
}

QList<CommitEntry> parseOne(const QStringList &fields)
{
    return parseCommitHistory(logRecord(fields));
}

} // namespace

TEST(CommitHistoryParser, FormatIsTheOneEveryCommitListUses)
{
    // Fields are read by position, so this text and the order in fields() have to change together
    // with the parser.
    EXPECT_EQ(GitOutputParser::commitLogFormat,
              u"--format=%x00.%H%x00.%h%x00.%P%x00.%aN%x00.%aE%x00.%aI%x00.%cN%x00.%cE%x00.%cI%x00.%s"
              u"%x00.%b%x00.%D%x00.%G?%x00.%(trailers:key=Co-Authored-By,valueonly,separator=%x1E)%x00"_s);
}

TEST(CommitHistoryParser, ReadsEveryKeptField)
{
    const QList<CommitEntry> entries = parseOne(fields());
    ASSERT_EQ(entries.size(), 1);
    const CommitEntry &e = entries.first();
    EXPECT_EQ(e.hash, hashA);
    EXPECT_EQ(e.abbreviatedHash, hashA.left(7));
    EXPECT_EQ(e.parentHashes, (QStringList{hashB, hashC}));
    EXPECT_EQ(e.authorName, u"Ann Author"_s);
    EXPECT_EQ(e.authorEmail, u"ann@example.invalid"_s);
    // 12:34:56 at +02:00 is 10:34:56 in UTC.
    EXPECT_EQ(e.authorDate, QDateTime(QDate(2024, 5, 1), QTime(10, 34, 56), Qt::UTC));
    EXPECT_EQ(e.subject, u"Subject line"_s);
    EXPECT_EQ(e.body, u"Body line\n"_s);
    // The decoration stays whole, arrow included; parseCommitGraph splits the same text into a ref
    // and a HEAD flag.
    EXPECT_EQ(e.refs, QStringList{u"HEAD -> main"_s});
}

TEST(CommitHistoryParser, KeepsRecordsInOutputOrder)
{
    const QString output = logRecord(fields(hashA)) + logRecord(fields(hashB)) + logRecord(fields(hashC));
    const QList<CommitEntry> entries = parseCommitHistory(output);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].hash, hashA);
    EXPECT_EQ(entries[1].hash, hashB);
    EXPECT_EQ(entries[2].hash, hashC);
}

namespace {

struct RecordCase
{
    const char *name;
    // Works on the whole list and not on one value, so a row can also remove or add fields.
    std::function<void(QStringList &)> change;
    bool kept;
};

void PrintTo(const RecordCase &row, std::ostream *os) { *os << row.name; }

class CommitHistoryRecord : public testing::TestWithParam<RecordCase>
{
};

} // namespace

TEST_P(CommitHistoryRecord, IsKeptOnlyWithAllFieldsAndAHexHash)
{
    QStringList f = fields();
    GetParam().change(f);
    // A good record after the one under test shows that a dropped record spoils nothing else.
    const QList<CommitEntry> entries = parseCommitHistory(logRecord(f) + logRecord(fields(hashC)));
    ASSERT_EQ(entries.size(), GetParam().kept ? 2 : 1);
    EXPECT_EQ(entries.last().hash, hashC);
    // The guard is needed: the row "empty" leaves f without a first element to compare.
    if (GetParam().kept) {
        EXPECT_EQ(entries.first().hash, f.first());
    }
}

// A hash needs 7 to 64 hexadecimal digits of either case, and the rows stand on both sides of each
// limit: 40 + 24 characters pass, 40 + 25 do not. A field too few drops the record, while one too
// many is ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommitHistoryRecord,
    testing::Values(
        RecordCase{"thirteen fields", [](QStringList &f) { f.removeLast(); }, false},
        RecordCase{"fifteen fields", [](QStringList &f) { f.append(u"extra"_s); }, true},
        RecordCase{"six-character hash", [](QStringList &f) { f[0] = u"abcdef"_s; }, false},
        RecordCase{"65-character hash", [](QStringList &f) { f[0] = hashA + hashB.left(25); }, false},
        RecordCase{"hash holding g", [](QStringList &f) { f[0] = u"abcdefg1"_s; }, false},
        RecordCase{"hash after a space", [](QStringList &f) { f[0] = u' ' + hashA; }, false},
        RecordCase{"seven-character hash", [](QStringList &f) { f[0] = u"abc1234"_s; }, true},
        RecordCase{"64-character hash", [](QStringList &f) { f[0] = hashA + hashB.left(24); }, true},
        RecordCase{"upper-case hash", [](QStringList &f) { f[0] = hashA.toUpper(); }, true},
        RecordCase{"empty", [](QStringList &f) { f = {}; }, false}),
    [](const testing::TestParamInfo<RecordCase> &info) {
        // Googletest allows just letters, digits and underscores in a test's name, so
        // "65-character hash" becomes 65_character_hash.
        return QString::fromLatin1(info.param.name).replace(u' ', u'_').replace(u'-', u'_').toStdString();
    });

// Only NUL, which no commit text can hold, separates; every other character is text, the
// mark itself included, wherever it stands.
TEST(CommitHistoryParser, TextFieldsHoldAnyCharacterButNul)
{
    const QList<QString> texts{QString(QChar(0x01)), QString(QChar(0x1E)), QString(QChar(0x1F)),
                               u"."_s, u".\n."_s, u"\n"_s, u"\r\n"_s, QChar(0x01) + hashB + QChar(0x01)};
    // These are the author's name and mail, the subject, the body and the decorations: the kept
    // fields that hold free text.
    for (const qsizetype field : {3, 4, 9, 10, 11}) {
        for (const QString &text : texts) {
            QStringList f = fields();
            // The text goes on both ends, next to the separators, where trimming or a search for
            // the mark would do the most harm.
            f[field] = text + f[field] + text;
            const QList<CommitEntry> entries = parseCommitHistory(logRecord(f) + logRecord(fields(hashC)));
            ASSERT_EQ(entries.size(), 2) << field << ' ' << text.toStdString();
            const CommitEntry &e = entries.first();
            // Joining the refs with a comma and a space gives back the field as it was, since none
            // of the texts contains that pair.
            const QStringList read{e.authorName, e.authorEmail, e.subject, e.body, e.refs.join(u", "_s)};
            EXPECT_EQ(read, (QStringList{f[3], f[4], f[9], f[10], f[11]})) << field;
            EXPECT_EQ(entries.last().hash, hashC);
        }
    }
}

// git ends each record with a line break, or with a NUL when run with -z.
TEST(CommitHistoryParser, RecordsEndWithALineBreakOrANul)
{
    // The third end is empty, so the NUL that closes one record is directly followed by the one
    // that opens the next. chopped(1) takes off the record's last character, and the end under
    // test goes in its place.
    for (const QString &end : {u"\n"_s, QString(QChar(0x00)), QString()}) {
        QString output;
        for (const QString &hash : {hashA, hashB, hashC})
            output += logRecord(fields(hash)).chopped(1) + end;
        const QList<CommitEntry> entries = parseCommitHistory(output);
        ASSERT_EQ(entries.size(), 3) << end.size();
        EXPECT_EQ(entries[1].hash, hashB);
        EXPECT_EQ(entries[2].subject, u"Subject line"_s);
    }
}

TEST(CommitHistoryParser, ReadsParentsSplitAtSpaces)
{
    // A root commit gives no parents, and a doubled space gives no empty one.
    const std::vector<std::pair<QString, QStringList>> rows{
        {QString(), {}},
        {hashB, {hashB}},
        {hashB + u' ' + hashC, {hashB, hashC}},
        {hashB + u"  "_s + hashC, {hashB, hashC}},
    };
    for (const auto &[field, parents] : rows) {
        QStringList f = fields();
        f[2] = field;
        const QList<CommitEntry> entries = parseOne(f);
        ASSERT_EQ(entries.size(), 1) << field.toStdString();
        EXPECT_EQ(entries.first().parentHashes, parents) << field.toStdString();
    }
}

TEST(CommitHistoryParser, KeepsDecorationsVerbatim)
{
    QStringList f = fields();
    f[11] = u"HEAD -> main, origin/main, tag: release-2"_s;
    EXPECT_EQ(parseOne(f).first().refs,
              (QStringList{u"HEAD -> main"_s, u"origin/main"_s, u"tag: release-2"_s}));

    // An empty field means no refs, not one empty ref.
    f[11] = QString();
    EXPECT_TRUE(parseOne(f).first().refs.isEmpty());
}

TEST(CommitHistoryParser, TakesMessageFieldsAsTheyStand)
{
    QStringList f = fields();
    // Leading spaces of the subject and the body's blank line and last line break must all
    // survive, so neither field may be trimmed.
    f[9] = u"  indented subject"_s;
    f[10] = u"first\n\nsecond\n"_s;
    const CommitEntry e = parseOne(f).first();
    EXPECT_EQ(e.subject, u"  indented subject"_s);
    EXPECT_EQ(e.body, u"first\n\nsecond\n"_s);
}

TEST(CommitHistoryParser, IgnoresCommitterSignatureAndTrailers)
{
    QStringList odd = fields();
    // Each ignored field gets a value that could upset a parser that read it: a separator in the
    // committer's name, an empty mail, a date that is none and two co-authors in one field. The
    // entry must equal that of the plain record.
    odd[6] = u"Zed"_s + QChar(0x1E);
    odd[7] = QString();
    odd[8] = u"not a date"_s;
    odd[12] = u"N"_s;
    odd[13] = u"Bo <bo@example.invalid>"_s + QChar(0x1E) + u"Cy <cy@example.invalid>"_s;
    const QList<CommitEntry> plain = parseOne(fields());
    const QList<CommitEntry> changed = parseOne(odd);
    ASSERT_EQ(changed.size(), 1);
    const CommitEntry &a = plain.first();
    const CommitEntry &b = changed.first();
    EXPECT_EQ(std::tie(a.hash, a.abbreviatedHash, a.authorName, a.authorEmail, a.authorDate,
                       a.subject, a.body, a.parentHashes, a.refs),
              std::tie(b.hash, b.abbreviatedHash, b.authorName, b.authorEmail, b.authorDate,
                       b.subject, b.body, b.parentHashes, b.refs));
}

TEST(CommitHistoryParser, AnUnreadableDateBecomesTheDistantPast)
{
    // Fractions of a second, nothing and a plain word: all three keep the commit and change just
    // its date.
    for (const QString &date : {u"2024-05-01T12:34:56.123Z"_s, QString(), u"yesterday"_s}) {
        QStringList f = fields();
        f[5] = date;
        const QList<CommitEntry> entries = parseOne(f);
        ASSERT_EQ(entries.size(), 1) << date.toStdString();
        EXPECT_EQ(entries.first().authorDate, GitOutputParser::GitDate::distantPast());
    }
}

TEST(CommitHistoryParser, LogsCharactersAndCommits)
{
    RecordingLogSink sink;
    const QString output = logRecord(fields(hashA)) + logRecord(fields(hashB));
    parseCommitHistory(output);
    parseCommitHistory(QString());
    // The second, empty parse logs its length and no count of commits.
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug),
              (QStringList{u"parseCommitHistory: %1 chars"_s.arg(output.size()),
                           u"parseCommitHistory: 2 commits"_s, u"parseCommitHistory: 0 chars"_s}));
}

// The format and the parser meet on what git really prints: a trailer-bearing body, a merge,
// a tag and a root commit.
TEST(CommitHistoryParser, ReadsRealGitOutput)
{
    TempRepo repo;
    const QString root = repo.commitAll(u"root"_s);
    repo.git({u"checkout"_s, u"-q"_s, u"-b"_s, u"side"_s});
    // The two leading spaces test the subject, and the trailer tests that git leaves it in the
    // body as well as listing it apart.
    const QString side = repo.commitAll(u"  side\n\nWhy it matters.\n\nCo-Authored-By: Bo <bo@x.invalid>"_s);
    repo.checkout(u"main"_s);
    // main has not moved since side left it, so git would just fast-forward; --no-ff forces a real
    // merge with two parents.
    repo.git({u"merge"_s, u"-q"_s, u"--no-ff"_s, u"-m"_s, u"merge side"_s, u"side"_s});
    repo.git({u"tag"_s, u"release-2"_s});
    const QString merge = repo.head();

    // Topological order puts children before their parents, so the merge, side and root come in a
    // fixed order even if their dates are equal.
    const QList<CommitEntry> entries = parseCommitHistory(
        repo.git({u"log"_s, u"--topo-order"_s, GitOutputParser::commitLogFormat}));
    ASSERT_EQ(entries.size(), 3);

    EXPECT_EQ(entries[0].hash, merge);
    // The first parent is the branch merged into, so root comes before side.
    EXPECT_EQ(entries[0].parentHashes, (QStringList{root, side}));
    EXPECT_EQ(entries[0].refs, (QStringList{u"HEAD -> main"_s, u"tag: release-2"_s}));
    EXPECT_EQ(entries[0].subject, u"merge side"_s);
    EXPECT_EQ(entries[0].body, QString());

    EXPECT_EQ(entries[1].hash, side);
    EXPECT_TRUE(side.startsWith(entries[1].abbreviatedHash));
    EXPECT_EQ(entries[1].subject, u"  side"_s);
    // git takes the blank line after the subject away and ends the body with a line break.
    EXPECT_EQ(entries[1].body, u"Why it matters.\n\nCo-Authored-By: Bo <bo@x.invalid>\n"_s);
    EXPECT_EQ(entries[1].refs, QStringList{u"side"_s});
    EXPECT_EQ(entries[1].authorName, u"Tovik Test"_s);
    EXPECT_EQ(entries[1].authorEmail, u"test@tovik.invalid"_s);
    EXPECT_EQ(entries[1].authorDate, QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));

    EXPECT_EQ(entries[2].hash, root);
    EXPECT_TRUE(entries[2].parentHashes.isEmpty());
}

// The services hand git's bytes over as they came.
TEST(CommitHistoryParser, TheBytesFormReadsWhatTheTextFormReads)
{
    QStringList first = fields(hashA);
    first[3] = u"Zoë Ünal"_s;
    first[9] = u"Füße ✓"_s;
    first[11] = u"HEAD -> main, tag: v1"_s;
    const QString output = logRecord(first) + logRecord(fields(hashB));
    const QList<CommitEntry> fromText = parseCommitHistory(output);
    // The encoded bytes live just until this statement ends, so the entries compared below have to
    // own their text.
    const QList<CommitEntry> fromBytes = parseCommitHistory(QByteArrayView(output.toUtf8()));
    ASSERT_EQ(fromText.size(), 2);
    ASSERT_EQ(fromBytes.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const CommitEntry &a = fromText[i];
        const CommitEntry &b = fromBytes[i];
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.abbreviatedHash, b.abbreviatedHash);
        EXPECT_EQ(a.authorName, b.authorName);
        EXPECT_EQ(a.authorEmail, b.authorEmail);
        EXPECT_EQ(a.authorDate, b.authorDate);
        EXPECT_EQ(a.subject, b.subject);
        EXPECT_EQ(a.body, b.body);
        EXPECT_EQ(a.parentHashes, b.parentHashes);
        EXPECT_EQ(a.refs, b.refs);
    }
    EXPECT_EQ(fromBytes[0].authorName, u"Zoë Ünal"_s);
    EXPECT_EQ(fromBytes[0].subject, u"Füße ✓"_s);
    EXPECT_EQ(fromBytes[0].refs, (QStringList{u"HEAD -> main"_s, u"tag: v1"_s}));
}

// Merges can name far more hashes than the output has records, and a long history far more
// authors than a short one: every commit still reads its own, and what repeats is made once.
TEST(CommitHistoryParser, ManyParentsAndAuthorsReadTheirOwnAndShareWhatRepeats)
{
    // With 60 commits and 40 people, commit 40 has the author of commit 0, so repeats of names and
    // mails do occur.
    constexpr int commitCount = 60;
    constexpr int people = 40;
    const QString output = manyMergesLog([](const QString &hash) { return fields(hash); }, commitCount, people);
    const QList<CommitEntry> entries = parseCommitHistory(QByteArrayView(output.toUtf8()));
    ASSERT_EQ(entries.size(), commitCount);
    for (int i = 0; i < commitCount; ++i) {
        EXPECT_EQ(entries[i].hash, numberedHash(i));
        EXPECT_EQ(entries[i].parentHashes, numberedParents(i));
        EXPECT_EQ(entries[i].authorName, u"Person %1"_s.arg(i % people));
        EXPECT_EQ(entries[i].authorEmail, u"p%1@example.invalid"_s.arg(i % people));
    }
    // Equal constData() pointers prove one shared buffer where equal text would not: a commit's
    // hash is the very string its child lists as first parent.
    for (int i = 0; i + 1 < commitCount; ++i)
        EXPECT_EQ(entries[i + 1].hash.constData(), entries[i].parentHashes[0].constData()) << i;
    // Compares commits 0 to 19 with 40 to 59. Name and mail are checked apart, as each is a string
    // of its own in the entry.
    for (int i = 0; i + people < commitCount; ++i) {
        EXPECT_EQ(entries[i].authorName.constData(), entries[i + people].authorName.constData()) << i;
        EXPECT_EQ(entries[i].authorEmail.constData(), entries[i + people].authorEmail.constData()) << i;
    }
}
