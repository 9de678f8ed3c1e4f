/*
 * Feeds hand-written git blame output to the parser and checks its result at two levels.
 * parseBlame is checked for how it joins neighbouring lines of one commit into runs,
 * readBlameLines for how the key lines under a header become the commit's values. Both build their
 * input from repeated-letter hashes, so a row spells out little more than the lines it is about.
 * Runs are compared as one string each, which keeps expectations short and failures readable.
 */
#include "Parsing/BlameParser.h"

#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;
using GitOutputParser::CommitMeta;
using GitOutputParser::RawLine;

namespace GitOutputParser {

// Googletest finds PrintTo through the argument's namespace, so this one has to stand beside
// RawLine in GitOutputParser; in the unnamed namespace below it would not be found.
static void PrintTo(const RawLine &line, std::ostream *os)
{
    const CommitMeta &m = line.meta;
    *os << QStringList{line.hash, QString::number(line.origLine), QString::number(line.finalLine),
                       line.content, m.authorName, m.authorEmail, QString::number(m.authorTime), m.authorTz,
                       m.committerName, m.committerEmail, QString::number(m.committerTime),
                       m.committerTz, m.summary, m.previousHash.value_or(u"(none)"_s),
                       m.previousFilename.value_or(u"(none)"_s), m.filename,
                       m.isBoundary ? u"boundary"_s : u"-"_s}
               .join(u" | "_s)
               .toStdString();
}

} // namespace GitOutputParser

namespace {

const QString hashA = QString(40, u'a');
const QString hashB = QString(40, u'b');

// The key lines git prints after a commit's first header.
QString keys(const QString &author, qint64 time, const QString &summary, const QString &filename)
{
    // This form of arg() fills all places in one pass, so %1 may stand four times and a percent
    // sign inside a value is left alone. The closing line break lets a content line follow
    // directly.
    return u"author %1\nauthor-mail <%1@example.com>\nauthor-time %2\nauthor-tz +0200\n"
           "committer %1\ncommitter-mail <%1@example.com>\ncommitter-time %2\ncommitter-tz +0200\n"
           "summary %3\nboundary\nfilename %4\n"_s
        .arg(author, QString::number(time), summary, filename);
}

QString describe(const BlameEntry &e)
{
    return u"%1@%2 [%3] %4 %5 %6 %7"_s.arg(e.hash.left(1), QString::number(e.finalLineNumber),
                                           e.lines.join(u'|'), e.authorName,
                                           e.authorDate.toString(Qt::ISODate), e.summary, e.filename);
}

QStringList describe(const QList<BlameEntry> &entries)
{
    QStringList out;
    for (const BlameEntry &e : entries)
        out.append(describe(e));
    return out;
}

struct BlameCase
{
    const char *name;
    QString input;
    QStringList expected;
};

void PrintTo(const BlameCase &row, std::ostream *os)
{
    *os << row.name;
}

class ParseBlame : public testing::TestWithParam<BlameCase> {};

TEST_P(ParseBlame, GroupsLinesIntoRuns)
{
    EXPECT_EQ(describe(GitOutputParser::parseBlame(GetParam().input)), GetParam().expected);
}

const QString annKeys = keys(u"Ann"_s, 60, u"first"_s, u"a.txt"_s);
const QString bobKeys = keys(u"Bob"_s, 120, u"second"_s, u"old.txt"_s);

INSTANTIATE_TEST_SUITE_P(Rows, ParseBlame, testing::Values(
    BlameCase{"Empty", u""_s, {}},
    BlameCase{"NoHeaders", u"author Ann\nsummary s\n\tline\n"_s, {}},
    BlameCase{"OneCommitOneRun",
              hashA + u" 1 1 3\n"_s + annKeys + u"\tone\n"_s + hashA + u" 2 2\n\ttwo\n"_s
                  + hashA + u" 3 3\n\tthree\n"_s,
              {u"a@1 [one|two|three] Ann 1970-01-01T00:01:00Z first a.txt"_s}},
    BlameCase{"LaterRunTakesMetaFromTable",
              hashA + u" 1 1 2\n"_s + annKeys + u"\tone\n"_s + hashA + u" 2 2\n\ttwo\n"_s
                  + hashB + u" 1 3 1\n"_s + bobKeys + u"\tthree\n"_s
                  + hashA + u" 3 4 1\n\tfour\n"_s,
              {u"a@1 [one|two] Ann 1970-01-01T00:01:00Z first a.txt"_s,
               u"b@3 [three] Bob 1970-01-01T00:02:00Z second old.txt"_s,
               u"a@4 [four] Ann 1970-01-01T00:01:00Z first a.txt"_s}},
    BlameCase{"GapInFinalLinesSplitsRun",
              hashA + u" 5 5 1\n"_s + annKeys + u"\tfive\n"_s + hashA + u" 7 7 1\n\tseven\n"_s,
              {u"a@5 [five] Ann 1970-01-01T00:01:00Z first a.txt"_s,
               u"a@7 [seven] Ann 1970-01-01T00:01:00Z first a.txt"_s}},
    BlameCase{"TabsAfterTheFirstAreContent",
              hashA + u" 1 1 3\n"_s + annKeys + u"\t\tx\n"_s + hashA + u" 2 2\n\t\n"_s
                  + hashA + u" 3 3\n\tlast line without break"_s,
              {u"a@1 [\tx||last line without break] Ann 1970-01-01T00:01:00Z first a.txt"_s}},
    BlameCase{"UpperCaseHashFallsUnderPreviousHeader",
              hashA + u" 1 1 1\n"_s + annKeys + u"\tone\n"_s + hashA.toUpper()
                  + u" 2 2 1\nauthor Zed\n\ttwo\n"_s,
              {u"a@1 [one] Ann 1970-01-01T00:01:00Z first a.txt"_s,
               u"a@1 [two] Zed 1970-01-01T00:01:00Z first a.txt"_s}},
    BlameCase{"LongHashBeforeAnyHeaderIsIgnored",
              QString(64, u'a') + u" 1 1 1\n"_s + annKeys + u"\tone\n"_s, {}},
    // Lines count from 1: a header with 0 or a signed number is not git's.
    BlameCase{"LineNumbersBelowOneAreNoHeader",
              hashA + u" 0 1 1\n"_s + annKeys + u"\tzero\n"_s + hashA + u" 1 -2 1\n\tminus\n"_s
                  + hashB + u" 1 1 1\n"_s + bobKeys + u"\tone\n"_s,
              {u"b@1 [one] Bob 1970-01-01T00:02:00Z second old.txt"_s}},
    BlameCase{"HeaderNeedsTwoNumbers",
              hashA + u" 1\n"_s + annKeys + u"\tone\n"_s + hashA + u" x 1 1\n\ttwo\n"_s
                  + hashA + u"  1 1\n\tthree\n"_s,
              {}}), [](const auto &info) { return std::string(info.param.name); });

TEST(ParseBlame, AuthorTimeIsUtcSecondsWhateverTheZone)
{
    const auto parse = [](const QString &time) {
        // The zone is -0700 for both inputs, so a parser that applied it would be seven hours off.
        return GitOutputParser::parseBlame(hashA + u" 1 1 1\nauthor-time "_s + time
                                           + u"\nauthor-tz -0700\n\tx\n"_s);
    };
    const auto sixty = parse(u"60"_s);
    ASSERT_EQ(sixty.size(), 1);
    EXPECT_EQ(sixty[0].authorDate, QDateTime(QDate(1970, 1, 1), QTime(0, 1), Qt::UTC));
    // QDateTime's == compares moments, so the same moment in another zone would pass the check
    // above; the spec needs its own.
    EXPECT_EQ(sixty[0].authorDate.timeSpec(), Qt::UTC);

    // Text that is no number leaves the time at 0, the start of 1970, and the line still gives an
    // entry.
    const auto unreadable = parse(u"abc"_s);
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_EQ(unreadable[0].authorDate, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(ParseBlame, LogsCharsAndEntries)
{
    RecordingLogSink sink;
    const QString input = hashA + u" 1 1 1\n"_s + annKeys + u"\tone\n"_s + hashB + u" 1 2 1\n"_s
                        + bobKeys + u"\ttwo\n"_s;
    GitOutputParser::parseBlame(input);
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug),
              (QStringList{u"parseBlame: %1 chars"_s.arg(input.size()), u"parseBlame: 2 entries"_s}));
}

// The key lines, read into the commit's values.
struct MetaCase
{
    const char *name;
    QString keyLines;
    // Applied to a default CommitMeta to make the expected one. A row that changes nothing says
    // its key lines must leave no trace.
    std::function<void(CommitMeta &)> change;
};

void PrintTo(const MetaCase &row, std::ostream *os)
{
    *os << row.name;
}

class ReadBlameLines : public testing::TestWithParam<MetaCase> {};

TEST_P(ReadBlameLines, ReadsKeyLines)
{
    CommitMeta expected;
    GetParam().change(expected);
    const QList<RawLine> lines =
        GitOutputParser::readBlameLines(hashA + u" 3 1 1\n"_s + GetParam().keyLines + u"\n\tx\n"_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], (RawLine{hashA, 3, 1, u"x"_s, expected}));
}

// Mail loses one bracket at each end, so <<a>> gives <a> and a bare x stays x. Times that are no
// whole number keep the default, while -5 is read as it stands. A previous line without a path
// sets neither of its two values, and a trailing space is enough to spoil boundary.
INSTANTIATE_TEST_SUITE_P(Rows, ReadBlameLines, testing::Values(
    MetaCase{"NoKeys", u"unknown key"_s, [](CommitMeta &) {}},
    MetaCase{"AuthorNameKeepsSpaces", u"author Ann  Lee "_s, [](CommitMeta &m) { m.authorName = u"Ann  Lee "_s; }},
    MetaCase{"MailInBrackets", u"author-mail <someone>"_s, [](CommitMeta &m) { m.authorEmail = u"someone"_s; }},
    MetaCase{"MailBare", u"author-mail x"_s, [](CommitMeta &m) { m.authorEmail = u"x"_s; }},
    MetaCase{"MailEmpty", u"author-mail <>"_s, [](CommitMeta &m) { m.authorEmail = u""_s; }},
    MetaCase{"MailOneBracketEachSide", u"author-mail <<a>>"_s, [](CommitMeta &m) { m.authorEmail = u"<a>"_s; }},
    MetaCase{"CommitterMail", u"committer-mail <c@x>"_s, [](CommitMeta &m) { m.committerEmail = u"c@x"_s; }},
    MetaCase{"Time", u"author-time 60\ncommitter-time -5"_s, [](CommitMeta &m) { m.authorTime = 60; m.committerTime = -5; }},
    MetaCase{"UnreadableTimes", u"author-time abc\ncommitter-time 1.5\nauthor-time "_s, [](CommitMeta &) {}},
    MetaCase{"TimeZones", u"author-tz -0700\ncommitter-tz +0530"_s, [](CommitMeta &m) { m.authorTz = u"-0700"_s; m.committerTz = u"+0530"_s; }},
    MetaCase{"PreviousKeepsSpacesInPath", u"previous "_s + hashB + u" dir/my file.txt"_s,
             [](CommitMeta &m) { m.previousHash = hashB; m.previousFilename = u"dir/my file.txt"_s; }},
    MetaCase{"PreviousWithoutPath", u"previous "_s + hashB, [](CommitMeta &) {}},
    MetaCase{"QuotedNamesUnquoted",
             u"previous "_s + hashB + u" \"caf\\303\\251 \\\"old\\\".txt\"\nfilename \"caf\\303\\251 file.txt\""_s,
             [](CommitMeta &m) {
                 // git quotes é as its two UTF-8 bytes in octal, \303\251. Neither byte is a
                 // character alone, so both must be gathered before they are decoded.
                 m.previousHash = hashB;
                 m.previousFilename = u"caf\u00e9 \"old\".txt"_s;
                 m.filename = u"caf\u00e9 file.txt"_s;
             }},
    MetaCase{"Boundary", u"boundary"_s, [](CommitMeta &m) { m.isBoundary = true; }},
    MetaCase{"BoundaryMustBeExact", u"boundary \nboundaryx"_s, [](CommitMeta &) {}},
    MetaCase{"SummaryAndFilename", u"summary  fix: a b\nfilename dir/my file.txt"_s,
             [](CommitMeta &m) { m.summary = u" fix: a b"_s; m.filename = u"dir/my file.txt"_s; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
