/*
 * Feeds the status parser records written by hand and compares the entries, their order and the
 * lines it logs. Small builders make the expected entries, and tables of named rows run through
 * one test body for the full status and one for the conflicts. A recording sink has to exist
 * before the parser is called, or its log lines would be missed. Further tests cover the
 * two-letter codes, the integer reader and output given as bytes, where names that are not UTF-8
 * must stay apart from names that merely read the same.
 */
#include "Parsing/StatusParser.h"

#include "support/StatusPrinters.h"
#include "support/RecordingLogSink.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Three different blob names, so that a mix-up of base, ours and theirs shows in the comparison.
const QString h1 = u"d670460b4b4aece5915caf5c68d12f560a9fe3e4"_s;
const QString h2 = u"ce013625030ba8dba906f756967f9e9ca394464a"_s;
const QString h3 = u"1f9d725a9de833a65966881dce2e907b86e72c5e"_s;
// Git writes an all-zero name where there is no object: 40 digits with SHA-1, 64 with SHA-256.
// parseStatusResult takes both lengths as absent, parseConflictFiles only the one with 40.
const QString zeros40 = QString(40, u'0');
const QString zeros64 = QString(64, u'0');

// Records as git writes them with -z: each one ends with a NUL.
QString nulTerminated(const QStringList &fields)
{
    // The last field gets its NUL too, so a split at NUL leaves an empty piece at the end, which
    // must count neither as a record nor as the old path of a rename.
    QString out;
    for (const QString &field : fields)
        out += field + QChar(u'\0');
    return out;
}

// The id equals the path, which holds for names that are valid UTF-8. Tests with other names set
// the id themselves.
FileChange tracked(const QString &path, TrackedStatus index, TrackedStatus worktree)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::tracked(index, worktree);
    return change;
}

// Expects the rename in the index and nothing in the working tree, as the code "R." says. Pass
// std::nullopt for a rename record that no further field follows.
FileChange renamed(const QString &path, std::optional<QString> originalPath)
{
    FileChange change = tracked(path, TrackedStatus::renamed, TrackedStatus::unmodified);
    change.originalPath = std::move(originalPath);
    return change;
}

FileChange withFlags(FileChange change, bool isSubmodule, bool isSymlink)
{
    change.isSubmodule = isSubmodule;
    change.isSymlink = isSymlink;
    return change;
}

// A stage without a blob is std::nullopt, not a string of zeros: a file added by us has ours only,
// one deleted by them has base and ours.
FileChange unmerged(const QString &path, ConflictType type, std::optional<QString> base,
                    std::optional<QString> ours, std::optional<QString> theirs)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::unmerged(type);
    change.baseHash = std::move(base);
    change.oursHash = std::move(ours);
    change.theirsHash = std::move(theirs);
    return change;
}

FileChange untracked(const QString &path)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::untracked();
    return change;
}

FileChange ignored(const QString &path)
{
    // Differs from an untracked entry in its status alone, so the id and path rules are shared.
    FileChange change = untracked(path);
    change.status = FileStatusKind::ignored();
    return change;
}

// Shows "%s" values in the recorded lines while it lives.
class PrivateDataShown
{
public:
    // The setting belongs to the log as a whole, not to one sink. The destructor turns it off
    // whatever it was before, so two of these must not overlap: the first to end would hide the
    // values for the other.
    PrivateDataShown() { Log::setShowsPrivateData(true); }
    ~PrivateDataShown() { Log::setShowsPrivateData(false); }
};

// One row: the output to parse, the entries expected in output order, and the last line the parser
// logs, which carries the file count, the branch and the stash count.
struct StatusCase
{
    const char *name;
    QString output;
    QList<FileChange> files;
    QString closingLine;

    // GoogleTest finds this friend by argument lookup and prints the row's name in place of a dump
    // of the object's bytes.
    friend void PrintTo(const StatusCase &row, std::ostream *os) { *os << row.name; }
};

} // namespace

// The plain tests below use the same suite name. The two do not clash, because the rows are
// registered under their prefix as Rows/ParseStatusResult.
class ParseStatusResult : public testing::TestWithParam<StatusCase> {};

TEST_P(ParseStatusResult, GivesTheEntriesAndTheirCount)
{
    const StatusCase &row = GetParam();
    RecordingLogSink sink;
    // The closing line holds the branch name, which the rows compare letter by letter, so private
    // values must be visible before the parser runs.
    PrivateDataShown shown;

    const StatusResult result = GitOutputParser::parseStatusResult(row.output);

    EXPECT_EQ(result.files, row.files);
    const QStringList lines = sink.lines(u"parser"_s, Log::Level::debug);
    // An assertion that ends the test, since the next lines index into the list; the message shows
    // what was logged instead.
    ASSERT_EQ(lines.size(), 2) << lines.join(u" | "_s).toStdString();
    // The number of characters is left open here, as CountsCharactersAsTheUserSeesThem covers it.
    EXPECT_TRUE(lines[0].startsWith(u"parseStatusResult: "_s) && lines[0].endsWith(u" chars"_s));
    EXPECT_EQ(lines[1], row.closingLine);
}

// In everyKindOfRecord eleven fields give four files: three are headers, old.txt belongs to the
// rename before it, and the lower-case "uu", the cut-off "1 .M" and "x junk" are dropped without
// stopping the parse. A header that cannot be read sets its value back: after "# stash 2" the
// doubled space in "# stash  3" leaves 0, not 2. Paths keep their spaces, as they are the rest of
// the record. The submodule flag follows the "S" field, not mode 160000, so "gitlink" stays
// unflagged; a deleted symlink is still known by its mode in HEAD.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseStatusResult,
    testing::Values(
        StatusCase{
            "everyKindOfRecord",
            nulTerminated({
                u"# branch.oid "_s + h1,
                u"# branch.head main"_s,
                u"# stash 3"_s,
                u"1 .M N... 100644 100644 100644 "_s + h1 + u' ' + h1 + u" my file.txt"_s,
                u"2 R. N... 100644 100644 100644 "_s + h2 + u' ' + h2 + u" R100 new.txt"_s,
                u"old.txt"_s,
                u"u UU N... 100644 100644 100644 100644 "_s + zeros40 + u' ' + h2 + u' ' + h3
                    + u" both.txt"_s,
                u"u uu N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' ' + h3
                    + u" lower.txt"_s,
                u"1 .M N... 100644"_s,
                u"? dir/new file.txt"_s,
                u"x junk"_s,
            }),
            {tracked(u"my file.txt"_s, TrackedStatus::unmodified, TrackedStatus::modified),
             renamed(u"new.txt"_s, u"old.txt"_s),
             unmerged(u"both.txt"_s, ConflictType::bothModified, std::nullopt, h2, h3),
             untracked(u"dir/new file.txt"_s)},
            u"parseStatusResult: 4 files, branch=main, stash=3"_s},
        StatusCase{
            "renameAsLastFieldHasNoOriginalPath",
            nulTerminated({u"2 C. N... 100644 100644 100644 "_s + h2 + u' ' + h2 + u" C75 copy.txt"_s,
                           u"# branch.head dev"_s,
                           u"2 R. N... 100644 100644 100644 "_s + h2 + u' ' + h2 + u" R100 a b.txt"_s}),
            {[] {
                 // A lambda called on the spot, because the entry needs one more field set inside
                 // the braced list. The copy takes the header that follows as its old path, so
                 // that header is never read and the closing line says branch=nil.
                 FileChange copy = tracked(u"copy.txt"_s, TrackedStatus::copied, TrackedStatus::unmodified);
                 // The field after a rename record is its old path, whatever it looks like.
                 copy.originalPath = u"# branch.head dev"_s;
                 return copy;
             }(),
             renamed(u"a b.txt"_s, std::nullopt)},
            u"parseStatusResult: 2 files, branch=nil, stash=0"_s},
        StatusCase{
            "shortRenameLeavesTheNextFieldARecord",
            nulTerminated({u"2 R. N... 100644 100644 100644 "_s + h2 + u' ' + h2 + u" R100"_s,
                           u"? a.txt"_s}),
            {untracked(u"a.txt"_s)},
            u"parseStatusResult: 1 files, branch=nil, stash=0"_s},
        StatusCase{
            "zeroOrEmptyHashesAreAbsent",
            nulTerminated({
                u"u AU N... 000000 100644 000000 100644 0000000 "_s + h2 + u" 0 au.txt"_s,
                u"u UD N... 100644 100644 000000 100644 "_s + h1 + u' ' + h2 + u"  u d.txt"_s,
                u"u DU N... 100644 000000 100644 100644 "_s + h1 + u' ' + zeros64 + u' ' + h3
                    + u" du.txt"_s,
                u"u UU N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' ' + h3
                    + u" -x"_s,
                u"u UU N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' ' + h3,
            }),
            {unmerged(u"au.txt"_s, ConflictType::addedByUs, std::nullopt, h2, std::nullopt),
             unmerged(u"u d.txt"_s, ConflictType::deletedByThem, h1, h2, std::nullopt),
             unmerged(u"du.txt"_s, ConflictType::deletedByUs, h1, std::nullopt, h3),
             unmerged(u"-x"_s, ConflictType::bothModified, h1, h2, h3)},
            u"parseStatusResult: 4 files, branch=nil, stash=0"_s},
        StatusCase{
            "submoduleAndSymlinkFlags",
            nulTerminated({
                u"1 .M SC.. 160000 160000 160000 "_s + h1 + u' ' + h1 + u" lib"_s,
                u"1 .M N... 160000 160000 160000 "_s + h1 + u' ' + h1 + u" gitlink"_s,
                u"1 .T N... 100644 100644 120000 "_s + h1 + u' ' + h1 + u" link"_s,
                u"1 A. N... 000000 120000 120000 "_s + zeros40 + u' ' + h1 + u" added link"_s,
                u"1 D. N... 120000 000000 000000 "_s + h1 + u' ' + zeros40 + u" gone"_s,
                u"1 M. N... 100644 100644 100755 "_s + h1 + u' ' + h2 + u" run.sh"_s,
                u"! build/out.o"_s,
                u"? untracked"_s,
            }),
            {withFlags(tracked(u"lib"_s, TrackedStatus::unmodified, TrackedStatus::modified), true, false),
             tracked(u"gitlink"_s, TrackedStatus::unmodified, TrackedStatus::modified),
             withFlags(tracked(u"link"_s, TrackedStatus::unmodified, TrackedStatus::typeChanged), false, true),
             withFlags(tracked(u"added link"_s, TrackedStatus::added, TrackedStatus::unmodified), false, true),
             withFlags(tracked(u"gone"_s, TrackedStatus::deleted, TrackedStatus::unmodified), false, true),
             tracked(u"run.sh"_s, TrackedStatus::modified, TrackedStatus::unmodified),
             ignored(u"build/out.o"_s),
             untracked(u"untracked"_s)},
            u"parseStatusResult: 8 files, branch=nil, stash=0"_s},
        StatusCase{"stashThatIsNoNumberCountsZero",
                   nulTerminated({u"# branch.head (detached)"_s, u"# stash x3"_s}),
                   {},
                   u"parseStatusResult: 0 files, branch=(detached), stash=0"_s},
        StatusCase{"stashIsReadWithoutTrimming",
                   nulTerminated({u"# stash 2"_s, u"# stash  3"_s}),
                   {},
                   u"parseStatusResult: 0 files, branch=nil, stash=0"_s},
        StatusCase{"signedStashAndLastHeaderWins",
                   nulTerminated({u"# branch.head main"_s, u"# branch.head topic/a b"_s,
                                  u"# stash +12"_s, u"# branch.ab +1 -2"_s}),
                   {},
                   u"parseStatusResult: 0 files, branch=topic/a b, stash=12"_s},
        StatusCase{"emptyFieldsAreSkipped",
                   u"\0\0? a\0\0\0? b"_s,
                   {untracked(u"a"_s), untracked(u"b"_s)},
                   u"parseStatusResult: 2 files, branch=nil, stash=0"_s},
        // Output cut off after a record's last space, or a lone letter, names no path.
        StatusCase{"recordsWithoutAPathAreDropped",
                   nulTerminated({u"?"_s, u"? "_s, u"!"_s,
                                  u"1 .M N... 100644 100644 100644 "_s + h1 + u' ' + h1 + u' ',
                                  u"2 R. N... 100644 100644 100644 "_s + h2 + u' ' + h2 + u" R100 "_s,
                                  u"u UU N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' '
                                      + h3 + u' ',
                                  u"? kept"_s}),
                   {untracked(u"kept"_s)},
                   u"parseStatusResult: 1 files, branch=nil, stash=0"_s}),
    [](const testing::TestParamInfo<StatusCase> &info) { return std::string(info.param.name); });

// Empty output returns early: one line with the length and no closing line with counts. The length
// shows without PrivateDataShown, so it is not private.
TEST(ParseStatusResult, EmptyOutputLogsOnlyItsLength)
{
    RecordingLogSink sink;
    EXPECT_TRUE(GitOutputParser::parseStatusResult(QString()).files.isEmpty());
    EXPECT_EQ(sink.lines(u"parser"_s), QStringList{u"parseStatusResult: 0 chars"_s});
}

TEST(ParseStatusResult, CountsCharactersAsTheUserSeesThem)
{
    const std::vector<std::pair<QString, long>> rows = {
        {u"? a\0"_s, 4},
        // CR LF is one character.
        {u"? a\r\nb\0"_s, 6},
        // A combining accent and a skin-tone emoji each join the character before them.
        {u"? e\u0301.txt\0? \U0001F44D\U0001F3FD\0"_s, 12},
    };
    for (const auto &[output, count] : rows) {
        // A new sink for each row, so that first() is the line of this row and not of an earlier
        // one.
        RecordingLogSink sink;
        GitOutputParser::parseStatusResult(output);
        const QStringList lines = sink.lines(u"parser"_s);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), u"parseStatusResult: %1 chars"_s.arg(count));
    }
}

TEST(ParseStatusCode, ReadsTwoLettersEachOnItsOwn)
{
    using enum TrackedStatus;
    // Input that is not two characters long gives unmodified twice, so a lone "M" is not half
    // read. A letter that is unknown, in lower case or a "U" gives unmodified for its own side and
    // leaves the other side as it is: " D" is still deleted in the working tree. The last row has
    // three UTF-16 units but counts as two characters, so "A" is read and the accented "M" is not.
    const std::vector<std::tuple<QString, TrackedStatus, TrackedStatus>> rows = {
        {u"MM"_s, modified, modified},
        {u".M"_s, unmodified, modified},
        {u"R."_s, renamed, unmodified},
        {u"AD"_s, added, deleted},
        {u"CT"_s, copied, typeChanged},
        {u"m."_s, unmodified, unmodified},
        {u"UU"_s, unmodified, unmodified},
        {u" D"_s, unmodified, deleted},
        {u"M"_s, unmodified, unmodified},
        {u"MMM"_s, unmodified, unmodified},
        {u""_s, unmodified, unmodified},
        // Two characters, the second carrying an accent: it matches no letter.
        {u"AM\u0301"_s, added, unmodified},
    };
    for (const auto &[code, index, worktree] : rows)
        EXPECT_EQ(GitOutputParser::parseStatusCode(code), FileStatusKind::tracked(index, worktree))
            << '"' << code.toStdString() << '"';
}

TEST(ParseTrimmedInt, ReadsTwoSignedDecimalsOrZero)
{
    // The limits are named because the lowest value cannot be written as a plain literal: C++
    // reads 9223372036854775808 first, which does not fit in 64 signed bits, and applies the minus
    // afterwards.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // White space around the number is dropped and one sign is allowed. Everything else gives 0
    // instead of a partial or clamped value: one above the maximum, "3 4" with a space inside, the
    // hexadecimal "0x10", a sign alone, and U+0663, a digit outside ASCII.
    const std::vector<std::tuple<QString, QString, qint64, qint64>> rows = {
        {u" 3\n"_s, u"12"_s, 3, 12},
        {u""_s, u"x"_s, 0, 0},
        {u"\t-2\r\n"_s, u"+7"_s, -2, 7},
        {u"9223372036854775807"_s, u"-9223372036854775808"_s, max, min},
        {u"9223372036854775808"_s, u"99999999999999999999"_s, 0, 0},
        {u"3 4"_s, u"0x10"_s, 0, 0},
        {u"+"_s, u"\u0663"_s, 0, 0},
        {u" \n "_s, u"-0"_s, 0, 0},
    };
    // Structured bindings name the expected pair, and the failure text quotes both inputs so that
    // blanks and line ends in them can be told apart.
    for (const auto &[first, second, a, b] : rows)
        EXPECT_EQ(GitOutputParser::parseTrimmedInt(first, second), std::make_pair(a, b))
            << '"' << first.toStdString() << "\", \"" << second.toStdString() << '"';
}

namespace {

struct ConflictCase
{
    const char *name;
    QString output;
    QList<ConflictEntry> entries; // ids are not compared

    friend void PrintTo(const ConflictCase &row, std::ostream *os) { *os << row.name; }
};

// The modes come as one string in the order base, ours, theirs, and must hold three parts divided
// by single spaces, since m[0] to m[2] are read unchecked. The null id matches what the test puts
// into the parsed entries before it compares them.
ConflictEntry conflict(const QString &path, ConflictType type, const QString &modes,
                       std::optional<QString> base, std::optional<QString> ours,
                       std::optional<QString> theirs)
{
    const QStringList m = modes.split(u' ');
    return ConflictEntry{QUuid(), path, type, m[0], m[1], m[2], base, ours, theirs};
}

} // namespace

class ParseConflictFiles : public testing::TestWithParam<ConflictCase> {};

TEST_P(ParseConflictFiles, ReadsTheUnmergedRecords)
{
    const ConflictCase &row = GetParam();
    RecordingLogSink sink;

    // Not const, because the loop below clears the ids. They differ from parse to parse and could
    // not be written into a row.
    QList<ConflictEntry> entries = GitOutputParser::parseConflictFiles(row.output);

    QSet<QUuid> ids;
    for (ConflictEntry &entry : entries) {
        EXPECT_FALSE(entry.id.isNull());
        ids.insert(entry.id);
        // Cleared only after the id was checked and collected; the other way round, every entry
        // would fail the null check.
        entry.id = QUuid();
    }
    // A set drops duplicates, so equal sizes mean that no two conflicts of one parse share an id.
    EXPECT_EQ(ids.size(), entries.size());
    EXPECT_EQ(entries, row.entries);
    // Both lines are expected in this order, even when no conflict was found. The rows are plain
    // ASCII without line ends, so size() is also their number of characters.
    EXPECT_EQ(sink.lines(u"parser"_s, Log::Level::debug),
              (QStringList{u"parseConflictFiles: %1 chars"_s.arg(row.output.size()),
                           u"parseConflictFiles: %1 conflicts"_s.arg(row.entries.size())}));
}

// An unmerged record has eleven parts: "u", the pair, the submodule field, four modes, three blob
// names and the path. The fourth mode, that of the working tree, is not kept: "100644 100644
// 100755 100644" gives the first three. Modes stay as printed, "000000" included. Blob names are
// stricter than in parseStatusResult: 64 zeros or "0000000" stay as text here and are absent
// there. Pairs that are no conflict, such as "MM" and "uu", are skipped, and so is "? u AA ...",
// an untracked file whose name reads like a record.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseConflictFiles,
    testing::Values(
        ConflictCase{"bothModifiedWithoutAncestor",
                     nulTerminated({u"# branch.head main"_s,
                                    u"u UU N... 100644 100644 100755 100644 "_s + zeros40 + u' ' + h2
                                        + u' ' + h3 + u" my both.txt"_s}),
                     {conflict(u"my both.txt"_s, ConflictType::bothModified, u"100644 100644 100755"_s,
                               std::nullopt, h2, h3)}},
        ConflictCase{"addedByUsKeepsOursOnlyAndPrintedModes",
                     nulTerminated({u"u AU N... 000000 100644 000000 100644 "_s + zeros40 + u' ' + h2
                                    + u' ' + zeros40 + u" au.txt"_s}),
                     {conflict(u"au.txt"_s, ConflictType::addedByUs, u"000000 100644 000000"_s,
                               std::nullopt, h2, std::nullopt)}},
        ConflictCase{"onlyFortyZerosAreAbsent",
                     nulTerminated({u"u UU N... 100644 100644 100644 100644 "_s + zeros64 + u" 0000000 "_s
                                    + h3 + u" long.txt"_s}),
                     {conflict(u"long.txt"_s, ConflictType::bothModified, u"100644 100644 100644"_s,
                               zeros64, u"0000000"_s, h3)}},
        ConflictCase{"lowerCasePairAndTenPartsAreSkipped",
                     nulTerminated({u"u uu N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' '
                                        + h3 + u" lower.txt"_s,
                                    u"u UU N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' '
                                        + h3,
                                    u"u MM N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' '
                                        + h3 + u" mm.txt"_s}),
                     {}},
        ConflictCase{"outputOrderAndOtherRecordsIgnored",
                     nulTerminated({u"1 .M N... 100644 100644 100644 "_s + h1 + u' ' + h1 + u" m.txt"_s,
                                    u"u DD N... 100644 000000 000000 000000 "_s + h1 + u' ' + zeros40
                                        + u' ' + zeros40 + u" z.txt"_s,
                                    u"? u AA N... 0 0 0 0 a b c d"_s,
                                    u"u AA N... 000000 100644 100644 100644 "_s + zeros40 + u' ' + h2
                                        + u' ' + h3 + u" a.txt"_s}),
                     {conflict(u"z.txt"_s, ConflictType::bothDeleted, u"100644 000000 000000"_s, h1,
                               std::nullopt, std::nullopt),
                      conflict(u"a.txt"_s, ConflictType::bothAdded, u"000000 100644 100644"_s,
                               std::nullopt, h2, h3)}},
        // A file renamed away from a name that reads like an unmerged record is no conflict.
        ConflictCase{"oldPathOfARenameIsNeverARecord",
                     nulTerminated({u"2 R. N... 100644 100644 100644 "_s + h2 + u' ' + h2 + u" R100 new"_s,
                                    u"u AA N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' '
                                        + h3 + u" old"_s,
                                    u"u UA N... 000000 000000 100644 100644 "_s + zeros40 + u' '
                                        + zeros40 + u' ' + h3 + u" ua.txt"_s}),
                     {conflict(u"ua.txt"_s, ConflictType::addedByThem, u"000000 000000 100644"_s,
                               std::nullopt, std::nullopt, h3)}},
        // A doubled space leaves a stage without a blob name; a record cut off after its last
        // space has no path.
        ConflictCase{"emptyHashIsAbsentAndRecordWithoutPathSkipped",
                     nulTerminated({u"u UU N... 100644 100644 100644 100644 "_s + h1 + u"  "_s + h3
                                        + u" two.txt"_s,
                                    u"u UU N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2 + u' '
                                        + h3 + u' '}),
                     {conflict(u"two.txt"_s, ConflictType::bothModified, u"100644 100644 100644"_s, h1,
                               std::nullopt, h3)}}),
    [](const testing::TestParamInfo<ConflictCase> &info) { return std::string(info.param.name); });

// As with the full status, empty output ends the parse after the first line, so no "0 conflicts"
// follows. Output that has records but no conflict does log that line.
TEST(ParseConflictFiles, EmptyOutputLogsOnlyItsLength)
{
    RecordingLogSink sink;
    EXPECT_TRUE(GitOutputParser::parseConflictFiles(QString()).isEmpty());
    EXPECT_EQ(sink.lines(u"parser"_s), QStringList{u"parseConflictFiles: 0 chars"_s});
}

// The id takes part in the comparison, so entries of two parses are unequal even when git printed
// the same text. Code that wants to know whether a conflict changed has to compare the other
// fields.
TEST(ParseConflictFiles, TwoParsesOfOneStatusGiveUnequalEntries)
{
    const QString output = nulTerminated({u"u UU N... 100644 100644 100644 100644 "_s + h1 + u' ' + h2
                                          + u' ' + h3 + u" both.txt"_s});
    const QList<ConflictEntry> first = GitOutputParser::parseConflictFiles(output);
    const QList<ConflictEntry> second = GitOutputParser::parseConflictFiles(output);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(first[0], second[0]);
    EXPECT_NE(first[0].id, second[0].id);
    ConflictEntry sameId = second[0];
    // With the id made equal the entries match, which shows that nothing but the id differed.
    sameId.id = first[0].id;
    EXPECT_EQ(first[0], sameId);
}

// Names git wrote in bytes that are not UTF-8 come out with replacement characters and marked,
// so that nothing hands them back to git as if they named the file; every other entry is read
// as from text.
TEST(ParseStatusResultBytes, MarksTheEntriesWhoseNamesAreNotUtf8)
{
    QByteArray output;
    // Adds the NUL itself, because a QByteArray made from a string literal ends at the first NUL
    // and one written inside the literal would be lost.
    const auto field = [&output](const QByteArray &bytes) { output += bytes + '\0'; };
    field("# branch.head main");
    field("? bad\xffutf8.txt");
    field("? caf\xc3\xa9.txt");
    field("1 .M N... 100644 100644 100644 " + h1.toLatin1() + ' ' + h1.toLatin1() + " dir/\xfe.c");
    // This rename has a valid new name and takes the next field, with its byte 0x80, as the old
    // one. The rename after it is valid on both sides and shows that the mark does not carry over
    // to later entries.
    field("2 R. N... 100644 100644 100644 " + h2.toLatin1() + ' ' + h2.toLatin1() + " R100 new.txt");
    field("old\x80.txt");
    field("2 R. N... 100644 100644 100644 " + h2.toLatin1() + ' ' + h2.toLatin1() + " R100 b.txt");
    field("a.txt");

    const StatusResult result = GitOutputParser::parseStatusResult(output);

    FileChange bad = untracked(u"bad\uFFFDutf8.txt"_s);
    bad.hasUndecodableName = true;
    bad.pathBytes = "bad\xffutf8.txt";
    // The id is the shown path, a NUL and the raw bytes in hex. Git ends each name with a NUL, so
    // no name can contain one, and such an id cannot equal a valid path. This name has no slash,
    // so the whole of it is in the hex part.
    bad.id = u"bad\uFFFDutf8.txt"_s + QChar(u'\0') + QString::fromLatin1(bad.pathBytes.toHex());
    // pathBytes holds the full path, while the id adds hex for the piece after the slash: fe2e63
    // is the byte FE, then "." and "c". "dir" is valid and adds nothing.
    FileChange modified = tracked(u"dir/\uFFFD.c"_s, TrackedStatus::unmodified, TrackedStatus::modified);
    modified.hasUndecodableName = true;
    modified.pathBytes = "dir/\xfe.c";
    // Only the piece that is not UTF-8 carries its bytes.
    modified.id = u"dir/\uFFFD.c"_s + QChar(u'\0') + u"fe2e63"_s;
    // Here the old name is the unreadable one. The entry is marked, but its own path is valid, so
    // its id stays the path and pathBytes stays empty. A mark therefore does not imply that
    // pathBytes is filled.
    FileChange fromBadName = renamed(u"new.txt"_s, u"old\uFFFD.txt"_s);
    fromBadName.hasUndecodableName = true;
    EXPECT_EQ(result.files, (QList<FileChange>{bad, untracked(u"caf\u00e9.txt"_s), modified, fromBadName,
                                               renamed(u"b.txt"_s, u"a.txt"_s)}));
}

TEST(ParseStatusResultBytes, ReadsValidOutputAsItsText)
{
    // The last name holds a real U+FFFD, which is valid UTF-8. A parser that took a replacement
    // character in the decoded text as the sign of a bad name would mark it wrongly.
    const QString text = nulTerminated({u"# branch.head main"_s, u"? caf\u00e9.txt"_s, u"? \uFFFD.txt"_s});
    EXPECT_EQ(GitOutputParser::parseStatusResult(text.toUtf8()).files,
              GitOutputParser::parseStatusResult(text).files);
    // Index 1 is the name with U+FFFD, as the branch header gives no entry.
    EXPECT_FALSE(GitOutputParser::parseStatusResult(text.toUtf8()).files.at(1).hasUndecodableName);
}

// A name in bytes that are not UTF-8 and a valid name with replacement characters read alike:
// they are still two files, with ids of their own, and only the first is marked.
TEST(ParseStatusResultBytes, TwinsThatReadAlikeKeepIdsOfTheirOwn)
{
    QByteArray output;
    const auto field = [&output](const QByteArray &bytes) { output += bytes + '\0'; };
    // The same code, modes and hashes for all four tracked files, so that nothing but the name can
    // tell them apart.
    const QByteArray record = "1 .M N... 100644 100644 100644 " + h1.toLatin1() + ' ' + h1.toLatin1() + ' ';
    field("# branch.head main");
    field(record + "lat\351\377.txt");
    field(record + "lat\xef\xbf\xbd\xef\xbf\xbd.txt");
    field(record + "dir\376/lat\351\377.txt");
    field(record + "dir\375/lat\351\377.txt");
    field("? new\351\377.txt");
    field("? new\xef\xbf\xbd\xef\xbf\xbd.txt");

    const QList<FileChange> files = GitOutputParser::parseStatusResult(output).files;
    // Six records must stay six entries although they show three different paths; the indexes
    // below rely on that.
    ASSERT_EQ(files.size(), 6);
    const QString shown = u"lat\uFFFD\uFFFD.txt"_s;
    EXPECT_EQ(files[0].path, shown);
    EXPECT_EQ(files[1].path, shown);
    EXPECT_EQ(files[2].path, files[3].path);
    EXPECT_EQ(files[4].path, files[5].path);
    QSet<QString> ids;
    for (const FileChange &file : files) {
        ids.insert(file.id);
        // No valid name is the id of a name that is not UTF-8.
        EXPECT_EQ(file.id == file.path, !file.hasUndecodableName) << file.id.toStdString();
    }
    // Six different ids over three shown paths: code that looks files up by id can tell the twins
    // apart, while a lookup by path could not.
    EXPECT_EQ(ids.size(), 6);
    // The valid twins equal ordinary entries in every compared field, so a neighbour that reads
    // the same does not change how a valid name is parsed.
    EXPECT_EQ(files[1], tracked(shown, TrackedStatus::unmodified, TrackedStatus::modified));
    EXPECT_EQ(files[5], untracked(u"new\uFFFD\uFFFD.txt"_s));
    // The entries left over, including both with an unreadable directory, are the ones that must
    // carry the mark.
    for (int i : {0, 2, 3, 4})
        EXPECT_TRUE(files[i].hasUndecodableName) << i;
}
