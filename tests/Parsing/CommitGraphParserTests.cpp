/*
 * Checks how the graph log's output becomes commits with their author, refs and parents, from
 * decoded text and from git's raw bytes. Most tests take one good record of nine fields, change a
 * field by its index and parse the result, so a failure points at that field. Decorations have
 * their own table, since a short ref name can be told local or remote just with the set of remote
 * names passed in. The last tests compare string buffers, not just text, to prove that repeated
 * hashes and names are stored once.
 */
#include "Parsing/CommitParser.h"
#include "Parsing/GitDate.h"
#include "support/LogRecords.h"
#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using GitOutputParser::parseCommitGraph;

namespace {

const QString hashA = u"0123456789abcdef0123456789abcdef01234567"_s;
const QString hashB = u"89abcdef0123456789abcdef0123456789abcdef"_s;

// The 9 fields of one record, in the order of the graph log format.
QStringList fields(const QString &hash = hashA)
{
    // Tests change these by index: 2 holds the parents, 3 and 4 the author's name and mail, 5 the
    // date, 6 the subject, 7 the body and 8 the decorations. Decorations start empty, so a commit
    // has no refs and is not HEAD unless a test says so.
    return {hash,
            hash.left(7),
            hashB,
            u"Ann Author"_s,
            u"ann@example.invalid"_s,
            u"2024-05-01T12:34:56+02:00"_s,
            u"Subject line"_s,
            u"Body line"_s,
            QString()};
}

QList<GraphCommit> parseOne(const QStringList &fields, const QSet<QString> &remotes = {})
{
    return parseCommitGraph(logRecord(fields), remotes);
}

} // namespace

TEST(CommitGraphParser, FormatIsTheGraphLogs)
{
    // The parser tells fields apart by position alone, so a placeholder moved in the format would
    // put values in the wrong members. Writing the format out in full makes such a change fail
    // here.
    EXPECT_EQ(GitOutputParser::graphLogFormat,
              u"--format=%x00.%H%x00.%h%x00.%P%x00.%aN%x00.%aE%x00.%aI%x00.%s%x00.%b%x00.%D%x00"_s);
}

TEST(CommitGraphParser, ReadsEveryField)
{
    QStringList f = fields();
    // Two spaces between the parents must not give an empty third one, and the upper-case hash
    // must keep its case.
    f[2] = hashB + u"  "_s + hashA.toUpper();
    f[7] = u"first line\n\nthird line\n"_s;
    f[8] = u"HEAD -> main"_s;
    const QList<GraphCommit> commits = parseOne(f);
    ASSERT_EQ(commits.size(), 1);
    const GraphCommit &c = commits.first();
    // 12:34:56 at +02:00 is 10:34:56 in UTC, for the commit and its author alike.
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 34, 56), Qt::UTC);
    EXPECT_EQ(c.hash, hashA);
    EXPECT_EQ(c.abbreviatedHash, hashA.left(7));
    EXPECT_EQ(c.parentHashes, (QStringList{hashB, hashA.toUpper()}));
    EXPECT_EQ(c.subject, u"Subject line"_s);
    EXPECT_EQ(c.body, u"first line\n\nthird line\n"_s);
    EXPECT_EQ(c.date, date);
    EXPECT_TRUE(c.isHead);
    EXPECT_EQ(c.refs, (QList<GraphRef>{{u"main"_s, GraphRefType::localBranch, true}}));
    EXPECT_FALSE(c.fileChanges.has_value());

    ASSERT_EQ(c.authors.size(), 1);
    const CommitAuthor &author = c.authors.first();
    EXPECT_FALSE(author.id.isNull());
    EXPECT_EQ(author.name, u"Ann Author"_s);
    EXPECT_EQ(author.email, std::optional(u"ann@example.invalid"_s));
    EXPECT_FALSE(author.avatar.has_value());
    EXPECT_EQ(author.date, date);
}

TEST(CommitGraphParser, KeepsRecordsInOrderAndDropsMalformedOnes)
{
    // Each record has its own short hash, so the result shows which ones survived. Eight fields or
    // an empty hash drop a record; a tenth field is ignored. "xyz" is kept, so a hash need not be
    // hexadecimal here, unlike in parseCommitHistory.
    QStringList eight = fields(u"1111111"_s);
    eight.removeLast();
    QStringList noHash = fields(u"2222222"_s);
    noHash[0] = QString();
    QStringList ten = fields(u"3333333"_s);
    ten.append(u"extra"_s);

    // Blank text and a lone NUL between records must not shift the fields of the record that
    // follows.
    const QString output = logRecord(fields(u"xyz"_s)) + logRecord(eight) + logRecord(noHash)
                           + u"\n \t\n"_s + QChar(0x00) + logRecord(ten);
    const QList<GraphCommit> commits = parseCommitGraph(output, {});
    ASSERT_EQ(commits.size(), 2);
    EXPECT_EQ(commits[0].hash, u"xyz"_s);
    EXPECT_EQ(commits[1].hash, u"3333333"_s);
    EXPECT_EQ(commits[1].body, u"Body line"_s);
}

// A subject or body holding a whole record of another format, refs included, stays text.
TEST(CommitGraphParser, TextFieldsHoldAnyCharacterButNul)
{
    const QString forged = QChar(0x1E) + hashB + QChar(0x1F) + u"x"_s + QChar(0x1F) + QChar(0x1F)
                           + u"Eve"_s + QChar(0x1F) + QChar(0x1F) + QChar(0x1F) + u"s"_s + QChar(0x1F)
                           + QChar(0x1F) + u"HEAD -> main, tag: v9"_s + QChar(0x1E) + u"\n."_s;
    // These are the name, mail, subject and body. If the forged text were read as a record, there
    // would be a second commit, or this one would become HEAD with refs.
    for (const qsizetype field : {3, 4, 6, 7}) {
        QStringList f = fields();
        f[field] = forged;
        const QList<GraphCommit> commits = parseOne(f);
        ASSERT_EQ(commits.size(), 1) << field;
        const GraphCommit &c = commits.first();
        // value(0) gives a default author when the list is empty, so a missing author fails the
        // comparison and does not stop the run.
        const QStringList read{c.authors.value(0).name, c.authors.value(0).email.value_or(QString()),
                               c.subject, c.body};
        EXPECT_EQ(read, (QStringList{f[3], f[4], f[6], f[7]})) << field;
        EXPECT_EQ(c.hash, hashA);
        EXPECT_FALSE(c.isHead);
        EXPECT_TRUE(c.refs.isEmpty());
    }
}

TEST(CommitGraphParser, RootCommitEmptyEmailAndUnreadableDate)
{
    // No parents gives an empty list, not a list with one empty hash. An empty mail is present but
    // empty, not absent. A date with fractions of a second counts as unreadable and becomes
    // distantPast(), while the commit is kept.
    QStringList f = fields();
    f[2] = QString();
    f[4] = QString();
    f[5] = u"2024-05-01T12:34:56.123Z"_s;
    const QList<GraphCommit> commits = parseOne(f);
    ASSERT_EQ(commits.size(), 1);
    EXPECT_TRUE(commits[0].parentHashes.isEmpty());
    EXPECT_EQ(commits[0].authors.first().email, std::optional(QString()));
    EXPECT_EQ(commits[0].date, GitOutputParser::GitDate::distantPast());
    EXPECT_EQ(commits[0].authors.first().date, GitOutputParser::GitDate::distantPast());
    EXPECT_FALSE(commits[0].isHead);
    EXPECT_TRUE(commits[0].refs.isEmpty());
}

TEST(CommitGraphParser, EveryParseGivesFreshAuthorIdentifiers)
{
    const QString output = logRecord(fields(hashA)) + logRecord(fields(hashB));
    const QList<GraphCommit> first = parseCommitGraph(output, {});
    const QList<GraphCommit> second = parseCommitGraph(output, {});
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    const QSet<QUuid> ids{first[0].authors[0].id, first[1].authors[0].id, second[0].authors[0].id,
                          second[1].authors[0].id};
    EXPECT_EQ(ids.size(), 4);
    // The ids differ, as the set of four has just shown, so equality of authors must leave the id
    // out. Other tests rely on this to compare authors from two parses.
    EXPECT_EQ(first[0].authors[0], second[0].authors[0]);
}

namespace {

struct DecorationCase
{
    QString decorations;
    // Names of the configured remotes; they decide just the short names, not those that begin with
    // refs/.
    QSet<QString> remotes;
    QList<GraphRef> refs;
    bool isHead;
};

void PrintTo(const DecorationCase &row, std::ostream *os)
{
    *os << '"' << row.decorations.toStdString() << "\" with {"
        << QStringList(row.remotes.values()).join(u',').toStdString() << '}';
}

class Decorations : public testing::TestWithParam<DecorationCase>
{
};

const GraphRefType local = GraphRefType::localBranch;
const GraphRefType remote = GraphRefType::remoteBranch;
const GraphRefType tag = GraphRefType::tag;

} // namespace

TEST_P(Decorations, AreClassifiedInOrder)
{
    QStringList f = fields();
    f[8] = GetParam().decorations;
    const QList<GraphCommit> commits = parseOne(f, GetParam().remotes);
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0].isHead, GetParam().isHead);
    // An assertion, because the loop below indexes both lists by the same position.
    ASSERT_EQ(commits[0].refs.size(), GetParam().refs.size());
    for (qsizetype i = 0; i < commits[0].refs.size(); ++i) {
        const GraphRef &got = commits[0].refs[i];
        const GraphRef &want = GetParam().refs[i];
        EXPECT_EQ(got.name, want.name) << "ref " << i;
        EXPECT_EQ(got.type, want.type) << "ref " << i << ' ' << want.name.toStdString();
        EXPECT_EQ(got.isCurrent, want.isCurrent) << "ref " << i << ' ' << want.name.toStdString();
    }
}

// HEAD sets isHead and adds no ref of its own; the branch after the arrow is the current one. A
// short name is remote when it begins with a known remote, a slash and at least one more
// character, compared by case: with origin known, origin/feature/x is remote, but Origin/main,
// upstream/main and origin/ are local. An empty remote name matches nothing, so /main stays local.
// Spaces around a name are trimmed, the no-break space included, empty pieces are skipped and
// duplicates are kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, Decorations,
    testing::Values(
        DecorationCase{u"HEAD -> main, origin/main, origin/HEAD, tag: release-2"_s,
                       {u"origin"_s},
                       {{u"main"_s, local, true},
                        {u"origin/main"_s, remote, false},
                        {u"origin/HEAD"_s, remote, false},
                        {u"release-2"_s, tag, false}},
                       true},
        DecorationCase{u"HEAD, tag: release-2"_s, {u"origin"_s}, {{u"release-2"_s, tag, false}}, true},
        // Full names need no remote names, and win over them.
        DecorationCase{u"HEAD -> refs/heads/main, refs/remotes/origin/main, refs/remotes/origin/HEAD, tag: refs/tags/release-2"_s,
                       {},
                       {{u"main"_s, local, true},
                        {u"origin/main"_s, remote, false},
                        {u"origin/HEAD"_s, remote, false},
                        {u"release-2"_s, tag, false}},
                       true},
        DecorationCase{u"refs/remotes/up/stream/x, refs/heads/origin/main"_s, {u"origin"_s},
                       {{u"up/stream/x"_s, remote, false}, {u"origin/main"_s, local, false}}, false},
        DecorationCase{u"refs/heads/feature/login, tag: refs/tags/v1/rc"_s, {},
                       {{u"feature/login"_s, local, false}, {u"v1/rc"_s, tag, false}}, false},
        DecorationCase{u"HEAD"_s, {}, {}, true},
        DecorationCase{u"feature/login"_s, {u"origin"_s}, {{u"feature/login"_s, local, false}}, false},
        DecorationCase{u"origin/feature/x"_s, {u"origin"_s},
                       {{u"origin/feature/x"_s, remote, false}}, false},
        DecorationCase{u"upstream/main"_s, {u"origin"_s}, {{u"upstream/main"_s, local, false}}, false},
        DecorationCase{u"upstream/main"_s, {u"origin"_s, u"upstream"_s},
                       {{u"upstream/main"_s, remote, false}}, false},
        DecorationCase{u"Origin/main"_s, {u"origin"_s}, {{u"Origin/main"_s, local, false}}, false},
        DecorationCase{u"refs/stash"_s, {u"origin"_s}, {{u"refs/stash"_s, local, false}}, false},
        DecorationCase{u"origin/, /main"_s, {u"origin"_s, u"main"_s, QString()},
                       {{u"origin/"_s, local, false}, {u"/main"_s, local, false}}, false},
        DecorationCase{u"a//b"_s, {u"a"_s}, {{u"a//b"_s, remote, false}}, false},
        DecorationCase{u"origin/main, feature/x"_s, {},
                       {{u"origin/main"_s, local, false}, {u"feature/x"_s, local, false}}, false},
        DecorationCase{u"main, main, tag: v1, tag: v1"_s, {},
                       {{u"main"_s, local, false},
                        {u"main"_s, local, false},
                        {u"v1"_s, tag, false},
                        {u"v1"_s, tag, false}},
                       false},
        DecorationCase{u" \tHEAD -> main\t, \u00A0origin/main "_s, {u"origin"_s},
                       {{u"main"_s, local, true}, {u"origin/main"_s, remote, false}}, true},
        DecorationCase{u"main, , v2"_s, {}, {{u"main"_s, local, false}, {u"v2"_s, local, false}},
                       false}));

TEST(CommitGraphParser, LogsCharactersAndCommits)
{
    RecordingLogSink sink;
    const QString output = logRecord(fields(hashA)) + logRecord(fields(hashB));
    // An empty output logs its length but no count of commits, hence three lines for two parses.
    parseCommitGraph(output, {});
    parseCommitGraph(QString(), {});
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug),
              (QStringList{u"parseCommitGraph: %1 chars"_s.arg(output.size()),
                           u"parseCommitGraph: 2 commits"_s, u"parseCommitGraph: 0 chars"_s}));
}

namespace {

// One record in bytes, each field as given.
QByteArray byteRecord(const QList<QByteArray> &fields)
{
    // The NUL is built with a count, since a "\0" literal would be read as an empty C string. Each
    // field is a NUL, a dot and its bytes; a last NUL and a line feed close the record.
    QByteArray record;
    for (const QByteArray &field : fields)
        record += QByteArray(1, '\0') + '.' + field;
    return record + QByteArray(1, '\0') + '\n';
}

QList<QByteArray> byteFields(const QByteArray &subject)
{
    QList<QByteArray> f;
    for (const QString &field : fields())
        f.append(field.toUtf8());
    // Set as raw bytes after the other fields were encoded, because a QString could not carry
    // invalid UTF-8 this far.
    f[6] = subject;
    return f;
}

} // namespace

// git's bytes are read as they came: a field decodes as it would in the decoded whole output,
// whatever bytes it holds, and never ends early.
TEST(CommitGraphParser, TheBytesFormDecodesEachFieldAsTheWholeOutputWould)
{
    // Besides valid text these hold Latin-1 bytes, a three-byte character cut after two and a lone
    // lead byte right before the NUL. A decoder that took the NUL as part of such a broken
    // character would run into the next field.
    const QList<QByteArray> subjects{"caf\xC3\xA9 \xE6\x95\xB0\xE6\x8D\xAE", "\xF0\x9F\x8E\x89 party",
                                     "latin \xE9t\xE9", "cut \xE2\x82", "\xFF\xFE", ". dot first",
                                     "\xC3", ""};
    QByteArray output;
    for (const QByteArray &subject : subjects)
        output += byteRecord(byteFields(subject));
    const QList<GraphCommit> commits = parseCommitGraph(QByteArrayView(output), {});
    ASSERT_EQ(commits.size(), subjects.size());
    // The output begins with a NUL, so piece 0 is empty and field k of record i is piece i * 10 +
    // 1 + k. The subject is field 6, so record 2 has it in piece 27; sliced(1) takes off the dot.
    const QStringList decoded = QString::fromUtf8(output).split(QChar(0x00));
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        // Each record is 10 pieces: 9 fields and the closing line break.
        EXPECT_EQ(commits[i].subject, decoded[i * 10 + 7].sliced(1)) << subjects[i].toStdString();
        EXPECT_EQ(commits[i].body, u"Body line"_s);
        EXPECT_EQ(commits[i].authors[0].name, u"Ann Author"_s);
    }
    // A check against written-out text, in case both ways of decoding went wrong alike.
    EXPECT_EQ(commits[0].subject, u"café 数据"_s);
}

TEST(CommitGraphParser, TheBytesFormReadsWhatTheTextFormReads)
{
    QStringList merge = fields(hashA);
    merge[2] = hashB + u' ' + hashA.toUpper();
    merge[3] = u"Zoë Ünal"_s;
    merge[8] = u"HEAD -> main, origin/main, tag: v1 ✓"_s;
    QStringList root = fields(hashB);
    root[2] = QString();
    root[7] = u"multi\nline\n"_s;
    // The stray text belongs to no record, and both forms must pass over it.
    const QString output = logRecord(merge) + u"stray"_s + logRecord(root);
    const QSet<QString> remotes{u"origin"_s};
    const QList<GraphCommit> fromText = parseCommitGraph(output, remotes);
    // The encoded bytes are a temporary that is gone after this statement, so the commits read
    // below must own their text and not point into the input.
    const QList<GraphCommit> fromBytes = parseCommitGraph(QByteArrayView(output.toUtf8()), remotes);
    ASSERT_EQ(fromText.size(), 2);
    ASSERT_EQ(fromBytes.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const GraphCommit &a = fromText[i];
        const GraphCommit &b = fromBytes[i];
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.abbreviatedHash, b.abbreviatedHash);
        EXPECT_EQ(a.parentHashes, b.parentHashes);
        EXPECT_EQ(a.subject, b.subject);
        EXPECT_EQ(a.body, b.body);
        EXPECT_EQ(a.authors, b.authors);
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.refs, b.refs);
        EXPECT_EQ(a.isHead, b.isHead);
    }
    EXPECT_EQ(fromBytes[0].authors[0].name, u"Zoë Ünal"_s);
    EXPECT_EQ(fromBytes[0].refs.last().name, u"v1 ✓"_s);
    EXPECT_EQ(fromBytes[0].refs[1].type, GraphRefType::remoteBranch);
    EXPECT_TRUE(fromBytes[1].parentHashes.isEmpty());
}

// Ids are drawn in batches in a long history: every one is still a distinct random identifier.
TEST(CommitGraphParser, EveryAuthorOfALongHistoryHasItsOwnRandomId)
{
    QString output;
    // The counter is written as 40 hexadecimal digits padded with zeros, so each record has a hash
    // of its own.
    for (int i = 0; i < 5000; ++i)
        output += logRecord(fields(u"%1"_s.arg(i, 40, 16, QLatin1Char('0'))));
    const QList<GraphCommit> commits = parseCommitGraph(QByteArrayView(output.toUtf8()), {});
    ASSERT_EQ(commits.size(), 5000);
    QSet<QUuid> ids;
    for (const GraphCommit &commit : commits) {
        const QUuid id = commit.authors[0].id;
        // Version and variant bits are checked for each id, as an id cut straight from a batch of
        // random bytes would lack them.
        EXPECT_EQ(id.version(), QUuid::Random);
        EXPECT_EQ(id.variant(), QUuid::DCE);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 5000);
}

TEST(CommitGraphParser, TheBytesFormLogsBytes)
{
    RecordingLogSink sink;
    const QByteArray output = logRecord(fields(hashA)).toUtf8();
    parseCommitGraph(QByteArrayView(output), {});
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug),
              (QStringList{u"parseCommitGraph: %1 bytes"_s.arg(output.size()), u"parseCommitGraph: 1 commits"_s}));
}

// Merges can name far more hashes than the output has records, and a long history far more
// authors than a short one: every commit still reads its own, and what repeats is made once.
TEST(CommitGraphParser, ManyParentsAndAuthorsReadTheirOwnAndShareWhatRepeats)
{
    // With more commits than people the authors repeat: commit 40 has the same one as commit 0.
    constexpr int commitCount = 60;
    constexpr int people = 40;
    const QString output = manyMergesLog([](const QString &hash) { return fields(hash); }, commitCount, people);
    const QList<GraphCommit> commits = parseCommitGraph(QByteArrayView(output.toUtf8()), {});
    ASSERT_EQ(commits.size(), commitCount);
    for (int i = 0; i < commitCount; ++i) {
        EXPECT_EQ(commits[i].hash, numberedHash(i));
        EXPECT_EQ(commits[i].parentHashes, numberedParents(i));
        EXPECT_EQ(commits[i].authors[0].name, u"Person %1"_s.arg(i % people));
        EXPECT_EQ(commits[i].authors[0].email, std::optional(u"p%1@example.invalid"_s.arg(i % people)));
    }
    // A commit's hash is its child's first parent's very text, and a person is made once.
    for (int i = 0; i + 1 < commitCount; ++i)
        EXPECT_EQ(commits[i + 1].hash.constData(), commits[i].parentHashes[0].constData()) << i;
    // Commits 0 to 19 share their authors with 40 to 59. Equal constData() pointers mean one
    // buffer, which equal text alone would not prove.
    for (int i = 0; i + people < commitCount; ++i)
        EXPECT_EQ(commits[i].authors[0].name.constData(), commits[i + people].authors[0].name.constData()) << i;
}

// A merge of many branches awaits many parents at once, met in any order afterwards: each one's
// commit still shares the very text of the merge's parent.
TEST(CommitGraphParser, ParentsAwaitedTogetherAreSharedWhateverOrderTheyArriveIn)
{
    constexpr int branches = 90;
    QStringList merge = fields(numberedHash(0));
    QStringList tips;
    // The step scatters the numbers: 1 gives 920 and 2 gives 839. 7919 has no factor in common
    // with 1000, so the 90 numbers are distinct, and adding 1 keeps them clear of the merge's own
    // number 0.
    for (int i = 1; i <= branches; ++i)
        tips.append(numberedHash(i * 7919 % 1000 + 1));
    merge[2] = tips.join(u' ');
    QString output = logRecord(merge);
    // Every third tip first, then the rest from the last.
    QList<int> order;
    // Gives 0, 3, 6 up to 87, then 89, 88, 86, 85 down to 1, so parents are met neither in the
    // order awaited nor in its reverse.
    for (int i = 0; i < branches; i += 3)
        order.append(i);
    for (int i = branches - 1; i >= 0; --i)
        if (i % 3 != 0)
            order.append(i);
    for (const int i : order) {
        QStringList tip = fields(tips[i]);
        // The tips have no parents, so the merge's 90 are the only hashes awaited.
        tip[2] = QString();
        output += logRecord(tip);
    }
    const QList<GraphCommit> commits = parseCommitGraph(QByteArrayView(output.toUtf8()), {});
    ASSERT_EQ(commits.size(), branches + 1);
    ASSERT_EQ(commits[0].parentHashes, tips);
    for (qsizetype k = 0; k < order.size(); ++k) {
        // The merge is commit 0, so the tip written at step k is commit k + 1.
        const GraphCommit &commit = commits[k + 1];
        EXPECT_EQ(commit.hash, tips[order[k]]);
        EXPECT_EQ(commit.hash.constData(), commits[0].parentHashes[order[k]].constData()) << k;
    }
}
