/*
 * Covers the status types, FileChange and ConflictEntry as values, and the step from a FileDiff to
 * a FileChange. The enumerations are checked against Git's letters in both directions. For the two
 * structs, a sample function builds a fixed value and each table row changes one field of a copy,
 * which must alter both equality and hash. The last tests feed diffs to FileChange::fromDiff and
 * check the chosen path, the kept origin and the id.
 */
#include "Models/ConflictEntry.h"
#include "Models/DiffResult.h"
#include "Models/FileChange.h"
#include "support/StatusPrinters.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const std::vector<TrackedStatus> allTrackedStatuses = {
    TrackedStatus::unmodified, TrackedStatus::modified, TrackedStatus::typeChanged,
    TrackedStatus::added,      TrackedStatus::deleted,  TrackedStatus::renamed,
    TrackedStatus::copied,
};

// The order matters: the test of the two-letter codes pairs this list by position with DD, AU, UD,
// UA, DU, AA, UU. Reordering one list without the other breaks it.
const std::vector<ConflictType> allConflictTypes = {
    ConflictType::bothDeleted, ConflictType::addedByUs,   ConflictType::deletedByThem,
    ConflictType::addedByThem, ConflictType::deletedByUs, ConflictType::bothAdded,
    ConflictType::bothModified,
};

} // namespace

TEST(TrackedStatus, ReadsExactlyTheGitLetters)
{
    const std::vector<std::pair<QString, TrackedStatus>> letters = {
        {u" "_s, TrackedStatus::unmodified}, {u"M"_s, TrackedStatus::modified},
        {u"T"_s, TrackedStatus::typeChanged}, {u"A"_s, TrackedStatus::added},
        {u"D"_s, TrackedStatus::deleted},    {u"R"_s, TrackedStatus::renamed},
        {u"C"_s, TrackedStatus::copied},
    };
    for (const auto &[letter, status] : letters) {
        EXPECT_EQ(trackedStatusFromRawValue(letter), status) << letter.toStdString();
        EXPECT_EQ(rawValue(status), letter);
    }
    // "U" and "?" do occur in Git's status output, but mark unmerged and untracked files, so they
    // are no tracked status. The dot that porcelain v2 writes for an unchanged side is refused as
    // well: here unmodified is a space.
    for (const QString &text : {u"."_s, u"m"_s, u""_s, u"MM"_s, u" M"_s, u"U"_s, u"?"_s})
        EXPECT_EQ(trackedStatusFromRawValue(text), std::nullopt) << '"' << text.toStdString() << '"';
}

TEST(ConflictType, ReadsExactlyTheSevenPairs)
{
    const QStringList pairs = {u"DD"_s, u"AU"_s, u"UD"_s, u"UA"_s, u"DU"_s, u"AA"_s, u"UU"_s};
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        // QStringList counts with the signed qsizetype and std::vector with size_t, hence the
        // cast.
        EXPECT_EQ(conflictTypeFromRawValue(pairs[i]), allConflictTypes[size_t(i)]) << pairs[i].toStdString();
        EXPECT_EQ(rawValue(allConflictTypes[size_t(i)]), pairs[i]);
    }
    // "AD" is made of two letters that are valid on their own, yet it is not one of the conflict
    // pairs. Letter case counts as well.
    for (const QString &text : {u"uu"_s, u"Uu"_s, u"U"_s, u"UUU"_s, u"MM"_s, u"AD"_s, u""_s})
        EXPECT_EQ(conflictTypeFromRawValue(text), std::nullopt) << '"' << text.toStdString() << '"';
}

TEST(FileStatusKind, EveryCaseAndPayloadIsDistinctAndHashesApart)
{
    // Seven index states times seven worktree states give 49 tracked kinds. The seven conflicts
    // and the two kinds without payload bring the list to 58.
    std::vector<FileStatusKind> kinds;
    for (TrackedStatus index : allTrackedStatuses)
        for (TrackedStatus worktree : allTrackedStatuses)
            kinds.push_back(FileStatusKind::tracked(index, worktree));
    for (ConflictType type : allConflictTypes)
        kinds.push_back(FileStatusKind::unmerged(type));
    kinds.push_back(FileStatusKind::untracked());
    kinds.push_back(FileStatusKind::ignored());

    // The set holds raw hash values, not kinds, so a single collision makes it smaller than the
    // list. This asks more than qHash normally promises, and the fixed seed 0 keeps the outcome
    // repeatable.
    QSet<size_t> hashes;
    for (size_t i = 0; i < kinds.size(); ++i) {
        hashes.insert(qHash(kinds[i], 0));
        for (size_t j = 0; j < kinds.size(); ++j)
            EXPECT_EQ(kinds[i] == kinds[j], i == j) << testing::PrintToString(kinds[i]) << " vs "
                                                     << testing::PrintToString(kinds[j]);
    }
    EXPECT_EQ(size_t(hashes.size()), kinds.size());
}

TEST(FileStatusKind, SidesAreNotInterchangeable)
{
    const auto staged = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    const auto unstaged = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    EXPECT_NE(staged, unstaged);
    // A hash that merely added or XORed the two sides would give the same result for both values,
    // so the order of the sides has to enter it.
    EXPECT_NE(qHash(staged, 0), qHash(unstaged, 0));
    EXPECT_EQ(staged, FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified));
    EXPECT_EQ(qHash(staged, 7), qHash(FileStatusKind::tracked(TrackedStatus::modified,
                                                                TrackedStatus::unmodified), 7));
}

namespace {

FileChange sampleChange()
{
    // The initialisers go by position, so they must follow the order in which FileChange declares
    // its fields. The original path is filled in and the optionals after the status are empty, so
    // that the rows below can change each of them by a reset or an assignment.
    return FileChange{u"id"_s,
                      u"new.txt"_s,
                      u"old.txt"_s,
                      FileStatusKind::tracked(TrackedStatus::renamed, TrackedStatus::modified),
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      false,
                      false,
                      false,
                      {}};
}

struct ChangeMutation
{
    const char *field;
    std::function<void(FileChange &)> apply;

    // GoogleTest finds this function by argument-dependent lookup and prints the field name for a
    // failing row. Without it the output would be the raw bytes of the struct.
    friend void PrintTo(const ChangeMutation &row, std::ostream *os) { *os << row.field; }
};

} // namespace

// Each row changes one field: equality and the hash must both see it.
class FileChangeField : public testing::TestWithParam<ChangeMutation> {};

TEST_P(FileChangeField, TakesPartInEqualityAndHash)
{
    const FileChange original = sampleChange();
    FileChange changed = original;
    // The mutation works on a copy, and the original is compared with a fresh sample afterwards,
    // which also shows that equal content built twice has equal hashes.
    GetParam().apply(changed);
    EXPECT_NE(original, changed);
    EXPECT_NE(qHash(original, 0), qHash(changed, 0));
    EXPECT_EQ(original, sampleChange());
    EXPECT_EQ(qHash(original, 0), qHash(sampleChange(), 0));
}

// The original path has two rows because losing it and having it empty are different changes: both
// must differ from "old.txt". The byte 0xff in the last row can't occur in valid UTF-8, so that
// row also stands for a name that only raw bytes can hold.
INSTANTIATE_TEST_SUITE_P(
    AllTen, FileChangeField,
    testing::Values(
        ChangeMutation{"id", [](FileChange &c) { c.id = u"other"_s; }},
        ChangeMutation{"path", [](FileChange &c) { c.path = u"New.txt"_s; }},
        ChangeMutation{"originalPathAbsent", [](FileChange &c) { c.originalPath.reset(); }},
        ChangeMutation{"originalPathEmpty", [](FileChange &c) { c.originalPath = QString(); }},
        ChangeMutation{"status", [](FileChange &c) {
                           // Swaps the sample's two sides instead of bringing in a new status, so
                           // a comparison that ignored which side is which would miss it.
                           c.status = FileStatusKind::tracked(TrackedStatus::modified,
                                                              TrackedStatus::renamed);
                       }},
        ChangeMutation{"displayStatus", [](FileChange &c) { c.displayStatus = TrackedStatus::modified; }},
        ChangeMutation{"baseHash", [](FileChange &c) { c.baseHash = u"a1"_s; }},
        ChangeMutation{"oursHash", [](FileChange &c) { c.oursHash = u"a1"_s; }},
        ChangeMutation{"theirsHash", [](FileChange &c) { c.theirsHash = u"a1"_s; }},
        ChangeMutation{"isSubmodule", [](FileChange &c) { c.isSubmodule = true; }},
        ChangeMutation{"isSymlink", [](FileChange &c) { c.isSymlink = true; }},
        ChangeMutation{"hasUndecodableName", [](FileChange &c) { c.hasUndecodableName = true; }},
        ChangeMutation{"pathBytes", [](FileChange &c) { c.pathBytes = "new\xff.txt"; }}),
    [](const testing::TestParamInfo<ChangeMutation> &info) { return std::string(info.param.field); });

TEST(FileChange, HashesInSetsByContent)
{
    FileChange oursOnly = sampleChange();
    oursOnly.oursHash = u"a1"_s;
    FileChange theirsOnly = sampleChange();
    theirsOnly.theirsHash = u"a1"_s;
    const QSet<FileChange> set = {sampleChange(), sampleChange(), oursOnly, theirsOnly};
    // The two equal samples merge, leaving three. oursOnly and theirsOnly carry the same text in
    // neighbouring fields and must still count as different.
    EXPECT_EQ(set.size(), 3);
}

namespace {

ConflictEntry sampleEntry()
{
    // The UUID is a constant because the test builds the sample more than once and expects equal
    // results. A random one would make every fresh sample different.
    return ConflictEntry{QUuid(u"{6f1c7a30-2a4e-4c1e-9a35-0d5c0e2b7a11}"_s),
                         u"both.txt"_s,
                         ConflictType::bothModified,
                         u"100644"_s,
                         u"100644"_s,
                         u"100644"_s,
                         u"b1"_s,
                         u"b2"_s,
                         u"b3"_s};
}

struct EntryMutation
{
    const char *field;
    std::function<void(ConflictEntry &)> apply;

    // Gives failing rows a readable field name, as for ChangeMutation.
    friend void PrintTo(const EntryMutation &row, std::ostream *os) { *os << row.field; }
};

} // namespace

class ConflictEntryField : public testing::TestWithParam<EntryMutation> {};

TEST_P(ConflictEntryField, TakesPartInEqualityAndHash)
{
    const ConflictEntry original = sampleEntry();
    ConflictEntry changed = original;
    GetParam().apply(changed);
    EXPECT_NE(original, changed);
    EXPECT_NE(qHash(original, 0), qHash(changed, 0));
    EXPECT_EQ(original, sampleEntry());
    EXPECT_EQ(qHash(original, 0), qHash(sampleEntry(), 0));
}

// Some changes are small on purpose: one space added to the path, or theirsHash set to the value
// that oursHash already holds. Resetting an optional and storing an empty string in it are both
// covered, on different fields. The id row uses a random UUID, which in practice does not match
// the sample's.
INSTANTIATE_TEST_SUITE_P(
    AllNine, ConflictEntryField,
    testing::Values(
        EntryMutation{"id", [](ConflictEntry &e) { e.id = QUuid::createUuid(); }},
        EntryMutation{"path", [](ConflictEntry &e) { e.path = u"both .txt"_s; }},
        EntryMutation{"conflictType", [](ConflictEntry &e) { e.conflictType = ConflictType::bothAdded; }},
        EntryMutation{"baseMode", [](ConflictEntry &e) { e.baseMode = u"000000"_s; }},
        EntryMutation{"oursMode", [](ConflictEntry &e) { e.oursMode.reset(); }},
        EntryMutation{"theirsMode", [](ConflictEntry &e) { e.theirsMode = u"120000"_s; }},
        EntryMutation{"baseHash", [](ConflictEntry &e) { e.baseHash.reset(); }},
        EntryMutation{"oursHashEmpty", [](ConflictEntry &e) { e.oursHash = QString(); }},
        EntryMutation{"theirsHash", [](ConflictEntry &e) { e.theirsHash = u"b2"_s; }}),
    [](const testing::TestParamInfo<EntryMutation> &info) { return std::string(info.param.field); });

// One file of a commit's diff becomes a staged-side change; only renames and copies keep where
// the file came from.
struct FromDiffCase
{
    const char *name;
    DiffStatus status;
    QString oldPath;
    QString newPath;
    QString path;
    TrackedStatus index;
    std::optional<QString> originalPath;
};

class FileChangeFromDiff : public testing::TestWithParam<FromDiffCase> {};

TEST_P(FileChangeFromDiff, MakesATrackedIndexChange)
{
    const FromDiffCase &row = GetParam();
    FileDiff diff;
    diff.status = row.status;
    diff.oldPath = row.oldPath;
    diff.newPath = row.newPath;
    // A line count that must leave no trace in the result, as expected is built without it.
    diff.additions = 3;

    // Fields not set here keep their defaults, so the comparison also checks that fromDiff leaves
    // the display status, the three hashes and the flags alone.
    FileChange expected;
    expected.id = row.path;
    expected.path = row.path;
    expected.originalPath = row.originalPath;
    // A commit's diff says nothing about the working tree, so that side has to read as unmodified.
    expected.status = FileStatusKind::tracked(row.index, TrackedStatus::unmodified);

    EXPECT_EQ(FileChange::fromDiff(diff), expected);
}

// The new path is used unless it is empty, and then the old one takes its place. A rename from
// a.txt to b.txt gives path b.txt with origin a.txt. Without a new path, both path and origin are
// a.txt. A modified file has two equal paths as well, but its origin stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileChangeFromDiff,
    testing::Values(
        FromDiffCase{"added", DiffStatus::added, QString(), u"n.txt"_s, u"n.txt"_s, TrackedStatus::added, std::nullopt},
        FromDiffCase{"copied", DiffStatus::copied, u"a.txt"_s, u"c.txt"_s, u"c.txt"_s, TrackedStatus::copied, u"a.txt"_s},
        FromDiffCase{"deleted", DiffStatus::deleted, u"d.txt"_s, u"d.txt"_s, u"d.txt"_s, TrackedStatus::deleted, std::nullopt},
        FromDiffCase{"modified", DiffStatus::modified, u"m.txt"_s, u"m.txt"_s, u"m.txt"_s, TrackedStatus::modified, std::nullopt},
        FromDiffCase{"renamed", DiffStatus::renamed, u"a.txt"_s, u"b.txt"_s, u"b.txt"_s, TrackedStatus::renamed, u"a.txt"_s},
        FromDiffCase{"typeChanged", DiffStatus::typeChanged, u"l"_s, u"l"_s, u"l"_s, TrackedStatus::typeChanged, std::nullopt},
        FromDiffCase{"unmergedReadsAsModified", DiffStatus::unmerged, u"u.txt"_s, u"u.txt"_s, u"u.txt"_s, TrackedStatus::modified, std::nullopt},
        // A side that was /dev/null is empty: a deletion may carry only its old path.
        FromDiffCase{"emptyNewPathTakesTheOldPath", DiffStatus::deleted, u"gone.txt"_s, QString(), u"gone.txt"_s, TrackedStatus::deleted, std::nullopt},
        FromDiffCase{"renameWithoutNewPath", DiffStatus::renamed, u"a.txt"_s, QString(), u"a.txt"_s, TrackedStatus::renamed, u"a.txt"_s}),
    [](const testing::TestParamInfo<FromDiffCase> &info) { return std::string(info.param.name); });

// A merge's file list comes from its diff: two files whose names show alike, one of them not
// UTF-8, are two rows there too.
TEST(FileChangeFromDiffNames, AnUndecodableNameGetsAnIdOfItsOwn)
{
    FileDiff bad;
    bad.id = QUuid::createUuid();
    // U+FFFD is the replacement character that decoders put in place of invalid bytes, so the path
    // text no longer tells which bytes the name had.
    bad.newPath = bad.oldPath = u"lat\uFFFD\uFFFD.txt"_s;
    bad.hasUndecodableName = true;
    // The twin starts as a copy, so that only the diff id and the flag differ and the shown path
    // is the same.
    FileDiff twin = bad;
    twin.id = QUuid::createUuid();
    twin.hasUndecodableName = false;

    const FileChange badChange = FileChange::fromDiff(bad);
    const FileChange twinChange = FileChange::fromDiff(twin);
    EXPECT_TRUE(badChange.hasUndecodableName);
    EXPECT_EQ(badChange.path, twinChange.path);
    EXPECT_EQ(twinChange.id, twinChange.path);
    // The decodable file keeps its path as id, so the other one needs something else. With equal
    // ids, code that looks up rows by id could not tell the two files apart.
    EXPECT_NE(badChange.id, twinChange.id);
}
