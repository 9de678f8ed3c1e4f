/*
 * Tests the parsers that turn git's NUL-separated listings into branches, tags and stashes, and
 * the one for the tracking text. Small helpers build records the way git prints them, and the
 * tests compare the parsed entries with expected values or with the rows of a table. Records with
 * too few fields must vanish without harming their neighbours, while unreadable single fields fall
 * back to an absent or default value. A recording log sink also lets some tests check the parsers'
 * log lines.
 */
#include "Parsing/RefListParser.h"

#include "Parsing/GitDate.h"
#include "support/RecordingLogSink.h"
#include "support/RefPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GitOutputParser;

namespace {

// Three distinct hashes, so that a parser which mixes up the hash, target or parent fields yields
// a visibly different value.
const QString h1 = u"d670460b4b4aece5915caf5c68d12f560a9fe3e4"_s;
const QString h2 = u"ce013625030ba8dba906f756967f9e9ca394464a"_s;
const QString h3 = u"1f9d725a9de833a65966881dce2e907b86e72c5e"_s;

// A record as git prints it for a format whose every field ends with %00: each field followed by
// a NUL, then the line feed.
QString line(const QStringList &fields)
{
    // The last field gets its NUL as well: two fields a and b become a, NUL, b, NUL, line feed. A
    // test that needs a record without the closing NUL must join the fields itself.
    QString out;
    for (const QString &field : fields)
        out += field + QChar(u'\0');
    return out + u'\n';
}

QDateTime utc(int h, int m, int s)
{
    // The day is fixed at 2024-05-01, the one the branch and stash rows use, so an expected moment
    // needs just its time in UTC.
    return QDateTime(QDate(2024, 5, 1), QTime(h, m, s), Qt::UTC);
}

} // namespace

// --- Branches

TEST(ParseBranches, ReadsEveryKindOfLineInOrder)
{
    // Four records go in and three come out. The first carries a value in each of its ten fields,
    // the second has a vanished upstream, the third is too short, and the fourth is a remote's
    // HEAD with an unreadable date.
    const QString output =
        line({u"main"_s, u"refs/heads/main"_s, h1, u"*"_s, u"origin/main"_s, u"origin"_s,
              u"ahead 3, behind 2"_s, u"/work/repo"_s, u"Fix the parser"_s,
              u"2024-05-01T12:34:56+02:00"_s})
        + line({u"old"_s, u"refs/heads/old"_s, h2, u" "_s, u"origin/old"_s, u"origin"_s, u"gone"_s,
                QString(), QString(), u"2024-05-01T10:00:00Z"_s})
        // Nine fields, the last without its NUL. The line is skipped, its neighbours are kept.
        + QStringList{u"broken"_s, u"refs/heads/broken"_s, h2, u" "_s, QString(), QString(),
                      QString(), QString(), u"s"_s}
              .join(QChar(0))
        + u'\n'
        + line({u"origin"_s, u"refs/remotes/origin/HEAD"_s, h3, u" "_s, QString(), QString(),
                QString(), QString(), u"Base"_s, u"not a date"_s});

    const QList<BranchEntry> branches = parseBranches(output);

    // Expected values are set field by field on a default entry, so whatever is not named here
    // must stay at its default in the parsed one too. The date 12:34:56+02:00 is expected as
    // 10:34:56 UTC.
    BranchEntry main;
    main.name = u"main"_s;
    main.fullRefName = u"refs/heads/main"_s;
    main.isCurrent = true;
    main.hash = h1;
    main.upstream = UpstreamInfo{u"origin/main"_s, u"origin"_s, 3, 2, false, std::nullopt};
    main.worktreePath = u"/work/repo"_s;
    main.lastCommitDate = utc(10, 34, 56);
    main.lastCommitSubject = u"Fix the parser"_s;

    BranchEntry old;
    old.name = u"old"_s;
    old.fullRefName = u"refs/heads/old"_s;
    old.hash = h2;
    // "gone" sets the flag and leaves both counts at zero, whereas "ahead 3, behind 2" above fills
    // the counts and leaves the flag off.
    old.upstream = UpstreamInfo{u"origin/old"_s, u"origin"_s, 0, 0, true, std::nullopt};
    old.lastCommitDate = utc(10, 0, 0);

    // A remote's symbolic HEAD is a remote entry like the others, though its short name has no
    // slash.
    BranchEntry originHead;
    // The flag for a remote entry has to come from the full ref name, as "origin" alone would look
    // like a local branch. The date "not a date" does not cost the record; it just leaves
    // lastCommitDate unset.
    originHead.name = u"origin"_s;
    originHead.fullRefName = u"refs/remotes/origin/HEAD"_s;
    originHead.isRemote = true;
    originHead.hash = h3;
    originHead.lastCommitSubject = u"Base"_s;

    // Comparing whole lists checks the order and the absence of the broken record together with
    // the fields.
    EXPECT_EQ(branches, (QList<BranchEntry>{main, old, originHead}));
}

// The eleventh field is the remote git pushes the branch to; a record of ten is still read.
TEST(ParseBranches, ReadsThePushRemoteWhenGitNamesOne)
{
    const QStringList fields{u"v2"_s, u"refs/heads/v2"_s, h1, u" "_s, QString(), QString(),
                             QString(), QString(), u"s"_s, u"2024-05-01T10:00:00Z"_s};
    // The same ten fields are sent three times: with "fork" as the eleventh, with an empty
    // eleventh, and without one. The last two must give the same result, no push remote.
    const QList<BranchEntry> branches = parseBranches(line(fields + QStringList{u"fork"_s})
                                                      + line(fields + QStringList{QString()}) + line(fields));
    // An ASSERT, since the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(branches.size(), 3);
    EXPECT_EQ(branches[0].pushRemote, u"fork"_s);
    EXPECT_EQ(branches[0].name, u"v2"_s);
    EXPECT_EQ(branches[1].pushRemote, std::nullopt);
    EXPECT_EQ(branches[2].pushRemote, std::nullopt);
}

struct BranchLineCase
{
    const char *label;
    QStringList fields;
    bool isCurrent;
    bool isRemote;
    // Absent when the record names no upstream, which differs from an upstream with zero counts.
    std::optional<UpstreamInfo> upstream;
    // Absent when the date field is empty or not in the accepted form; the record itself is still
    // read.
    std::optional<QDateTime> date;
};

void PrintTo(const BranchLineCase &row, std::ostream *os)
{
    *os << row.label;
}

class BranchLine : public testing::TestWithParam<BranchLineCase>
{
};

TEST_P(BranchLine, ReadsFlagsUpstreamAndDate)
{
    const QList<BranchEntry> branches = parseBranches(line(GetParam().fields));
    ASSERT_EQ(branches.size(), 1);
    const BranchEntry &branch = branches.first();
    EXPECT_EQ(branch.isCurrent, GetParam().isCurrent);
    EXPECT_EQ(branch.isRemote, GetParam().isRemote);
    EXPECT_EQ(branch.upstream, GetParam().upstream);
    EXPECT_EQ(branch.lastCommitDate, GetParam().date);
    // Never read from the listing.
    EXPECT_EQ(branch.description, std::nullopt);
    // Rows without an upstream have nothing to look into, so the optional is tested before it is
    // dereferenced.
    if (branch.upstream) {
        EXPECT_EQ(branch.upstream->fullRemoteRef, std::nullopt);
    }
}

namespace {

// Builds the ten fields of a branch record from the ones the rows vary. The short name is the ref
// from its third part on: refs/heads/a gives "a" and refs/remotes/origin/a gives "origin/a". Hash
// and subject are fixed and the worktree path is empty.
QStringList fields(const QString &ref, const QString &head, const QString &upstream,
                   const QString &remote, const QString &track, const QString &date)
{
    return {ref.section(u'/', 2), ref, h1, head, upstream, remote, track, QString(), u"s"_s, date};
}

const QString aDate = u"2024-05-01T12:34:56Z"_s;

} // namespace

// The current branch is marked by exactly "*", so "* " with a blank does not count. The remote
// prefix must match in full: refs/remote/ without its s stays local. An upstream with an empty
// remote name is still an upstream, and "behind 4" gives it the counts 0 and 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, BranchLine,
    testing::Values(
        BranchLineCase{"star is current", fields(u"refs/heads/a"_s, u"*"_s, {}, {}, {}, aDate),
                       true, false, std::nullopt, utc(12, 34, 56)},
        BranchLineCase{"blank is not current", fields(u"refs/heads/a"_s, u" "_s, {}, {}, {}, aDate),
                       false, false, std::nullopt, utc(12, 34, 56)},
        BranchLineCase{"star with a blank is not current",
                       fields(u"refs/heads/a"_s, u"* "_s, {}, {}, {}, aDate), false, false,
                       std::nullopt, utc(12, 34, 56)},
        BranchLineCase{"remote ref", fields(u"refs/remotes/origin/a"_s, u" "_s, {}, {}, {}, aDate),
                       false, true, std::nullopt, utc(12, 34, 56)},
        BranchLineCase{"another namespace is local",
                       fields(u"refs/remote/origin/a"_s, u" "_s, {}, {}, {}, aDate), false, false,
                       std::nullopt, utc(12, 34, 56)},
        // Without field 5 there is no upstream, whatever fields 6 and 7 say.
        BranchLineCase{"remote name without upstream",
                       fields(u"refs/heads/a"_s, u" "_s, {}, u"origin"_s, u"ahead 1"_s, aDate),
                       false, false, std::nullopt, utc(12, 34, 56)},
        BranchLineCase{"upstream with an empty remote name",
                       fields(u"refs/heads/a"_s, u" "_s, u"up"_s, {}, u"behind 4"_s, aDate), false,
                       false, UpstreamInfo{u"up"_s, QString(), 0, 4, false, std::nullopt},
                       utc(12, 34, 56)},
        BranchLineCase{"empty date", fields(u"refs/heads/a"_s, u" "_s, {}, {}, {}, QString()),
                       false, false, std::nullopt, std::nullopt},
        BranchLineCase{"date without zone",
                       fields(u"refs/heads/a"_s, u" "_s, {}, {}, {}, u"2024-05-01T12:34:56"_s),
                       false, false, std::nullopt, std::nullopt},
        BranchLineCase{"date with a space for T",
                       fields(u"refs/heads/a"_s, u" "_s, {}, {}, {}, u"2024-05-01 12:34:56 +0200"_s),
                       false, false, std::nullopt, std::nullopt}));

TEST(ParseBranches, KeepsDuplicatesAndFieldsAsTheyStand)
{
    // Eleven fields, of which name, ref, hash and the current mark are filled. The second record
    // adds a twelfth, and must come out equal to the first.
    const QStringList record{u" main "_s, u"refs/heads/main"_s, h1, u"*"_s, QString(), QString(),
                             QString(), QString(), QString(), QString(), QString()};
    // Anything after the eleventh field is ignored.
    const QList<BranchEntry> branches =
        parseBranches(line(record) + line(record + QStringList{u"extra"_s}));
    ASSERT_EQ(branches.size(), 2);
    EXPECT_EQ(branches[0], branches[1]);
    // Blanks around a name survive, so the parser may not trim its fields.
    EXPECT_EQ(branches[0].name, u" main "_s);
    // An empty field becomes an absent value here, not an empty string.
    EXPECT_EQ(branches[0].worktreePath, std::nullopt);
    EXPECT_EQ(branches[0].lastCommitSubject, std::nullopt);
}

TEST(ParseBranches, LogsCharactersThenBranches)
{
    // Set up before the first parse so that it can record that call's lines, and cleared between
    // the two halves so that each sees its own.
    RecordingLogSink sink;
    EXPECT_TRUE(parseBranches(QString()).isEmpty());
    // Empty output logs its length and nothing more: the line with the count is missing because
    // there was nothing to parse.
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug), QStringList{u"parseBranches: 0 chars"_s});

    sink.clear();
    EXPECT_TRUE(parseBranches(u"\n\n\n"_s).isEmpty());
    // Three line feeds are not empty output. They log 3 characters, then a count of 0, as blank
    // lines yield no branches.
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug),
              (QStringList{u"parseBranches: 3 chars"_s, u"parseBranches: 0 branches"_s}));
}

// --- Tracking text

struct TrackCase
{
    QString text;
    UpstreamTrack expected;
};

void PrintTo(const TrackCase &row, std::ostream *os)
{
    *os << '"' << row.text.toStdString() << '"';
}

class TrackingText : public testing::TestWithParam<TrackCase>
{
};

TEST_P(TrackingText, GivesAheadBehindAndGone)
{
    // The members are compared one by one, so a failure tells which of the three is off.
    const UpstreamTrack track = parseUpstreamTrack(GetParam().text);
    EXPECT_EQ(track.ahead, GetParam().expected.ahead);
    EXPECT_EQ(track.behind, GetParam().expected.behind);
    EXPECT_EQ(track.isGone, GetParam().expected.isGone);
}

// Parts are split at a comma followed by a blank, so "ahead 1,behind 2" gives no count at all.
// Square brackets around the text are ignored, even when doubled, and the two kinds may come in
// either order. A number with a plus sign counts, but a second blank before it spoils it. The
// largest 64-bit signed value, 9223372036854775807, is still read; one more overflows and gives 0.
// Letter case matters: "Gone" sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, TrackingText,
    testing::Values(TrackCase{u"ahead 3, behind 2"_s, {3, 2, false}},
                    TrackCase{u"behind 4"_s, {0, 4, false}},
                    TrackCase{u"gone"_s, {0, 0, true}},
                    TrackCase{u"[gone]"_s, {0, 0, true}},
                    TrackCase{u"[ahead 1]"_s, {1, 0, false}},
                    TrackCase{u"[[ahead 1, behind 7]]"_s, {1, 7, false}},
                    TrackCase{u"ahead x"_s, {0, 0, false}},
                    TrackCase{u"ahead "_s, {0, 0, false}},
                    TrackCase{u"ahead  2"_s, {0, 0, false}},
                    TrackCase{u"ahead +2"_s, {2, 0, false}},
                    // A count is never negative.
                    TrackCase{u"ahead -3, behind -0"_s, {0, 0, false}},
                    TrackCase{QString(), {0, 0, false}},
                    TrackCase{u"[]"_s, {0, 0, false}},
                    TrackCase{u"behind 2, ahead 5"_s, {5, 2, false}},
                    // A later part of the same kind replaces the earlier one.
                    TrackCase{u"ahead 1, ahead 9"_s, {9, 0, false}},
                    TrackCase{u"ahead 9223372036854775807"_s, {9223372036854775807, 0, false}},
                    TrackCase{u"ahead 9223372036854775808"_s, {0, 0, false}},
                    TrackCase{u"ahead 1,behind 2"_s, {0, 0, false}},
                    TrackCase{u"Gone"_s, {0, 0, false}}));

// --- Tags

namespace {

const QString tagger = u"Tovik Test"_s;
const QString email = u"<test@tovik.invalid>"_s;
const QString taggerDate = u"2024-01-01T12:00:00+00:00"_s;

} // namespace

TEST(ParseTags, ReadsLightweightAnnotatedAndSignedTags)
{
    // As "tag -l --format" prints them, sorted by name. The signed tag's signature spans lines;
    // its closing NUL stands on a line of its own.
    const QString output =
        line({u"ann"_s, h2, h1, u"tag"_s, tagger, email, taggerDate, u"First release"_s, QString()})
        + line({u"light"_s, h1, QString(), u"commit"_s, QString(), QString(), QString(),
                u"two"_s, QString()})
        + line({u"sig"_s, h3, h1, u"tag"_s, tagger, email, taggerDate, u"signed one"_s,
                u"-----BEGIN PGP SIGNATURE-----\n"
                "\n"
                "iHoEABYIACIWIQQf3pZW5wx1XaQbGpAJsfebLjCIwAUCax9VOwQcdEB4AAoJEAmx\n"
                "95suMIjAfzYBAJh9XqnxWlI1zfUP3PdMe0jGW8EYeq3DcrtOF8mAEzPUAP9fi/TT\n"
                "=x0lp\n"
                "-----END PGP SIGNATURE-----\n"_s});

    const QList<TagEntry> tags = parseTags(output);

    // The signature's inner lines and its closing NUL must not turn into tags of their own. The
    // signed record's first line already has nine pieces: eight fields closed by a NUL, then the
    // start of the signature.
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags[0].name, u"ann"_s);
    EXPECT_EQ(tags[0].hash, h2);
    // For an annotated or signed tag, hash is the second field, the tag object, and targetHash the
    // third, the object it points to.
    EXPECT_EQ(tags[0].targetHash, h1);
    // The id joins name and hash with a colon, and uses the tag's own hash, not its target.
    EXPECT_EQ(tags[0].id(), u"ann:"_s + h2);
    EXPECT_EQ(tags[1].name, u"light"_s);
    EXPECT_EQ(tags[1].hash, h1);
    // A lightweight tag has an empty third field. Its hash is already that of the commit, so there
    // is no separate target.
    EXPECT_EQ(tags[1].targetHash, std::nullopt);
    EXPECT_EQ(tags[2].name, u"sig"_s);
    EXPECT_EQ(tags[2].hash, h3);
    EXPECT_EQ(tags[2].targetHash, h1);
}

TEST(ParseTags, SkipsShortLinesAndLogsTheCount)
{
    RecordingLogSink sink;
    // Eight pieces: a record cut short.
    const QString eight = QStringList{u"x"_s, h1, QString(), u"commit"_s, QString(), QString(),
                                      QString(), QString()}
                              .join(QChar(0))
        + u'\n';
    // Nine fields, the smallest complete tag record, although most of them are empty.
    const QString nine = line({u"v1"_s, h1, QString(), u"commit"_s, QString(), QString(), QString(),
                               QString(), QString()});
    // The last record lacks its closing NUL: nine pieces are still a record.
    const QString unterminated = u"v2"_s + QChar(0) + h2 + QString(7, QChar(0));

    // The cut record and a blank line come first, so the two good records must be found after
    // lines that are skipped. The last one has no line feed either; its eight NULs still make nine
    // pieces.
    const QList<TagEntry> tags = parseTags(eight + u"\n"_s + nine + unterminated);

    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0].name, u"v1"_s);
    EXPECT_EQ(tags[1].name, u"v2"_s);
    // The count covers the tags kept, not the lines seen.
    EXPECT_EQ(sink.lines(u"parser"_s).last(), u"parseTags: 2 tags"_s);

    sink.clear();
    EXPECT_TRUE(parseTags(QString()).isEmpty());
    EXPECT_EQ(sink.lines(u"parser"_s), QStringList{u"parseTags: 0 chars"_s});
}

// --- Stashes

namespace {

// A stash line: five fields split by NULs, no NUL after the last.
QString stashLine(const QString &selector, const QString &parents, const QString &subject,
                  const QString &date = u"2024-05-01T12:34:56+02:00"_s)
{
    // Joining five fields gives four NULs, unlike the records from line(). The hash is fixed to
    // h1, and the default date 12:34:56+02:00 is the 10:34:56 UTC that the rows expect.
    return QStringList{selector, h1, parents, subject, date}.join(QChar(0)) + u'\n';
}

struct StashCase
{
    const char *label;
    QString line;
    qint64 index;
    // Absent when the subject names no branch, but present and empty for "On : x", where nothing
    // stands before the colon.
    std::optional<QString> branchName;
    // The first of the parents, or empty when the record lists none.
    QString baseHash;
    bool includesUntracked;
    // Not optional, unlike a branch's date: an empty date field gives GitDate::distantPast().
    QDateTime date;
};

void PrintTo(const StashCase &row, std::ostream *os)
{
    *os << row.label;
}

class StashLine : public testing::TestWithParam<StashCase>
{
};

// The usual parents of a stash: h2 is the base, h3 the second parent. A third hash after them is
// what marks a stash with untracked files.
const QString twoParents = h2 + u' ' + h3;

} // namespace

TEST_P(StashLine, ReadsIndexBranchParentsAndDate)
{
    const StashCase &row = GetParam();
    const QList<StashEntry> stashes = parseStashList(row.line);
    ASSERT_EQ(stashes.size(), 1);
    const StashEntry &stash = stashes.first();
    EXPECT_EQ(stash.index, row.index);
    EXPECT_EQ(stash.hash, h1);
    EXPECT_EQ(stash.branchName, row.branchName);
    // The message is always the whole subject.
    EXPECT_EQ(stash.message, row.line.section(QChar(0), 3, 3));
    EXPECT_EQ(stash.baseHash, row.baseHash);
    EXPECT_EQ(stash.includesUntracked, row.includesUntracked);
    // Stays false for the whole table, even though most rows have a second parent.
    EXPECT_FALSE(stash.includesIndex);
    EXPECT_EQ(stash.date, row.date);
}

// The index is the number between the braces, so stash@{12} gives 12; missing, reversed or empty
// braces, a letter or a negative number give 0. The branch is the text between "WIP on " or "On "
// and the colon, which makes feature/login out of "On feature/login: work in progress". Without a
// colon, or with "wip on" in lower case, there is no branch, yet the stash is still listed.
INSTANTIATE_TEST_SUITE_P(
    Rows, StashLine,
    testing::Values(
        StashCase{"WIP subject", stashLine(u"stash@{0}"_s, twoParents, u"WIP on main: 1a2b3c4 Fix the parser"_s),
                  0, u"main"_s, h2, false, utc(10, 34, 56)},
        StashCase{"On subject with a slash",
                  stashLine(u"stash@{12}"_s, twoParents, u"On feature/login: work in progress"_s), 12,
                  u"feature/login"_s, h2, false, utc(10, 34, 56)},
        StashCase{"no branch", stashLine(u"stash@{1}"_s, twoParents, u"WIP on (no branch): 1a2b3c4 Fix"_s),
                  1, u"(no branch)"_s, h2, false, utc(10, 34, 56)},
        StashCase{"autostash", stashLine(u"stash@{2}"_s, twoParents, u"autostash"_s), 2, std::nullopt,
                  h2, false, utc(10, 34, 56)},
        StashCase{"prefix without a colon", stashLine(u"stash@{2}"_s, twoParents, u"On main"_s), 2,
                  std::nullopt, h2, false, utc(10, 34, 56)},
        StashCase{"empty branch", stashLine(u"stash@{2}"_s, twoParents, u"On : x"_s), 2, QString(), h2,
                  false, utc(10, 34, 56)},
        StashCase{"prefixes compared exactly", stashLine(u"stash@{2}"_s, twoParents, u"wip on main: x"_s),
                  2, std::nullopt, h2, false, utc(10, 34, 56)},
        StashCase{"untracked files", stashLine(u"stash@{3}"_s, twoParents + u' ' + h1, u"On main: u"_s),
                  3, u"main"_s, h2, true, utc(10, 34, 56)},
        StashCase{"no parents", stashLine(u"stash@{3}"_s, u" "_s, u"On main: u"_s), 3, u"main"_s,
                  QString(), false, utc(10, 34, 56)},
        StashCase{"empty braces", stashLine(u"stash@{}"_s, twoParents, u"On main: x"_s), 0, u"main"_s,
                  h2, false, utc(10, 34, 56)},
        StashCase{"no braces", stashLine(u"stash"_s, twoParents, u"On main: x"_s), 0, u"main"_s, h2,
                  false, utc(10, 34, 56)},
        StashCase{"braces the wrong way", stashLine(u"stash}3{"_s, twoParents, u"On main: x"_s), 0,
                  u"main"_s, h2, false, utc(10, 34, 56)},
        StashCase{"not a number", stashLine(u"stash@{x}"_s, twoParents, u"On main: x"_s), 0, u"main"_s,
                  h2, false, utc(10, 34, 56)},
        StashCase{"negative index", stashLine(u"stash@{-1}"_s, twoParents, u"On main: x"_s), 0, u"main"_s,
                  h2, false, utc(10, 34, 56)},
        StashCase{"empty date", stashLine(u"stash@{4}"_s, twoParents, u"On main: x"_s, QString()), 4,
                  u"main"_s, h2, false, GitDate::distantPast()}));

TEST(ParseStashList, SkipsShortLinesAndKeepsTheirNeighbours)
{
    RecordingLogSink sink;
    // Four fields are one short of a stash. The two line feeds added below end this record and
    // leave a blank line behind it.
    const QString four = QStringList{u"stash@{1}"_s, h1, twoParents, u"On main: x"_s}.join(QChar(0));
    const QList<StashEntry> stashes = parseStashList(
        stashLine(u"stash@{0}"_s, twoParents, u"On a: x"_s) + four + u"\n\n"_s
        + stashLine(u"stash@{2}"_s, twoParents, u"On b: x"_s));

    ASSERT_EQ(stashes.size(), 2);
    EXPECT_EQ(stashes[0].index, 0);
    // The second entry keeps index 2: the index comes from git's selector, not from the position
    // in the list.
    EXPECT_EQ(stashes[1].index, 2);
    EXPECT_EQ(sink.lines(u"parser"_s).last(), u"parseStashList: 2 stashes"_s);

    sink.clear();
    EXPECT_TRUE(parseStashList(QString()).isEmpty());
    EXPECT_EQ(sink.lines(u"parser"_s), QStringList{u"parseStashList: 0 chars"_s});
}
