/*
 * Checks how a commit's file list is filtered, ordered, counted and named for display. Each table
 * row holds input files, search and sort settings and the expected result; one parameterized test
 * passes the row through HistoryFileListing::derive and compares paths, display names and counts.
 * Shared lists let several rows run the same files through different settings. Two tests outside
 * the table cover a file's own display status and the switch that turns display names off.
 */
#include "ViewModels/HistoryFileListing.h"

#include <QtCore/QMap>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The letter fills the first of the two sides and the other stays unmodified, so the badge follows
// this letter unless a test sets displayStatus.
FileChange tracked(const QString &path, TrackedStatus letter, std::optional<QString> from = std::nullopt)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.originalPath = std::move(from);
    file.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    return file;
}

FileChange modified(const QString &path) { return tracked(path, TrackedStatus::modified); }

FileChange untracked(const QString &path)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::untracked();
    return file;
}

// Rows fill these fields by position, so a new field belongs at the end; placed between others it
// would shift the values after it.
struct ListingCase
{
    const char *name;
    QList<FileChange> files;
    bool searchActive = false;
    QString text;
    FileChangesSortOrder order = FileChangesSortOrder::ascend;
    QStringList shownPaths;
    // Path → display name; paths without one are absent.
    QMap<QString, QString> displayNames;
    // Badges cover the unfiltered input: searching fourKinds for "zzz" shows no file and still
    // expects 1, 1 and 1.
    int added = 0;
    int modified = 0;
    int deleted = 0;
};

// Row names may contain spaces, which gtest does not allow in test names, so rows run under their
// index and this printout tells which one failed.
void PrintTo(const ListingCase &c, std::ostream *os) { *os << c.name; }

class HistoryFileListingTable : public testing::TestWithParam<ListingCase>
{
};

TEST_P(HistoryFileListingTable, FiltersOrdersCountsAndNames)
{
    const ListingCase &c = GetParam();
    // The fixed locale keeps the expected order the same on each machine; true asks for the
    // display names.
    const HistoryFileListing listing = HistoryFileListing::derive(c.files, c.searchActive, c.text, c.order, true,
                                                                  QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList shown;
    for (const FileChange &file : listing.files)
        shown.append(file.path);
    EXPECT_EQ(shown, c.shownPaths);

    // A surplus name fails the comparison too, so a row with an empty map demands that no file
    // gets a display name.
    QMap<QString, QString> names;
    for (auto it = listing.displayNames.cbegin(); it != listing.displayNames.cend(); ++it)
        names.insert(it.key(), it.value());
    EXPECT_EQ(names, c.displayNames);

    EXPECT_EQ(listing.addedCount, c.added);
    EXPECT_EQ(listing.modifiedCount, c.modified);
    EXPECT_EQ(listing.deletedCount, c.deleted);
    // The header counts the whole list, whatever the filter leaves.
    EXPECT_EQ(listing.totalCount, c.files.size());
}

// d.txt comes first here but is expected last in both directions. Descending by name alone would
// put it first, so its status must decide its place.
const QList<FileChange> fourKinds = {tracked(u"d.txt"_s, TrackedStatus::typeChanged),
                                     tracked(u"a.txt"_s, TrackedStatus::added), modified(u"b.txt"_s),
                                     tracked(u"c.txt"_s, TrackedStatus::deleted)};
const QList<FileChange> mixedCase = {modified(u"b.txt"_s), modified(u"A.txt"_s), modified(u"c.txt"_s)};
// Both files are called notes.md, so they tie and keep this order in either direction; comparing
// full paths would put lib first when ascending. The display name adds just the parent folder:
// src/x/notes.md becomes x/notes.md.
const QList<FileChange> twoNotes = {modified(u"src/x/notes.md"_s), modified(u"lib/notes.md"_s)};
// The matches for "readme" are ordered by file name, not by folder: logo.png, README.md,
// ReadMe.txt.
const QList<FileChange> readmes = {modified(u"docs/README.md"_s), modified(u"ReadMe.txt"_s),
                                   modified(u"readme-assets/logo.png"_s), modified(u"src/main.cpp"_s),
                                   tracked(u"guide.md"_s, TrackedStatus::renamed, u"readme/guide.md"_s)};
// The new path decides the order among renames and copies: descending gives b-copy.txt before
// a-new.txt, though the latter came from z-old.txt.
const QList<FileChange> lastGroup = {tracked(u"a-new.txt"_s, TrackedStatus::renamed, u"z-old.txt"_s),
                                     tracked(u"b-copy.txt"_s, TrackedStatus::copied, u"b.txt"_s),
                                     modified(u"y.txt"_s), untracked(u"z.txt"_s)};

// In the top-level row notes.md has no folder to put in front, so it is absent from the expected
// names and only lib/notes.md gets one.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryFileListingTable,
    testing::Values(
        ListingCase{"empty", {}, false, {}, FileChangesSortOrder::ascend, {}, {}, 0, 0, 0},
        ListingCase{"type change last ascending", fourKinds, false, {}, FileChangesSortOrder::ascend,
                    {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d.txt"_s}, {}, 1, 1, 1},
        ListingCase{"type change last descending", fourKinds, false, {}, FileChangesSortOrder::descend,
                    {u"c.txt"_s, u"b.txt"_s, u"a.txt"_s, u"d.txt"_s}, {}, 1, 1, 1},
        ListingCase{"names by the locale ascending", mixedCase, false, {}, FileChangesSortOrder::ascend,
                    {u"A.txt"_s, u"b.txt"_s, u"c.txt"_s}, {}, 0, 3, 0},
        ListingCase{"names by the locale descending", mixedCase, false, {}, FileChangesSortOrder::descend,
                    {u"c.txt"_s, u"b.txt"_s, u"A.txt"_s}, {}, 0, 3, 0},
        ListingCase{"one name in two folders keeps the commit order",
                    twoNotes,
                    false,
                    {},
                    FileChangesSortOrder::descend,
                    {u"src/x/notes.md"_s, u"lib/notes.md"_s},
                    {{u"src/x/notes.md"_s, u"x/notes.md"_s}, {u"lib/notes.md"_s, u"lib/notes.md"_s}},
                    0,
                    2,
                    0},
        ListingCase{"names are told apart among the filtered files only", twoNotes, true, u"src"_s,
                    FileChangesSortOrder::ascend, {u"src/x/notes.md"_s}, {}, 0, 2, 0},
        ListingCase{"a top-level file keeps its name",
                    {modified(u"notes.md"_s), modified(u"lib/notes.md"_s)},
                    false,
                    {},
                    FileChangesSortOrder::ascend,
                    {u"notes.md"_s, u"lib/notes.md"_s},
                    {{u"lib/notes.md"_s, u"lib/notes.md"_s}},
                    0,
                    2,
                    0},
        ListingCase{"text is ignored while search is off", twoNotes, false, u"src"_s, FileChangesSortOrder::ascend,
                    {u"src/x/notes.md"_s, u"lib/notes.md"_s},
                    {{u"src/x/notes.md"_s, u"x/notes.md"_s}, {u"lib/notes.md"_s, u"lib/notes.md"_s}},
                    0, 2, 0},
        // Folders and names alike, any case; the earlier path of a rename is not searched.
        ListingCase{"filter on the full path, case-insensitive",
                    readmes, true, u"readme"_s, FileChangesSortOrder::ascend,
                    {u"readme-assets/logo.png"_s, u"docs/README.md"_s, u"ReadMe.txt"_s}, {}, 0, 4, 0},
        ListingCase{"a text of spaces is a real filter",
                    {modified(u"a b.txt"_s), modified(u"ab.txt"_s)}, true, u" "_s, FileChangesSortOrder::ascend,
                    {u"a b.txt"_s}, {}, 0, 2, 0},
        ListingCase{"a filter that matches nothing leaves the counts", fourKinds, true, u"zzz"_s,
                    FileChangesSortOrder::ascend, {}, {}, 1, 1, 1},
        // Renames and copies count in no badge and go last; an untracked file counts in none either.
        ListingCase{"renames and copies last in both orders", lastGroup, false, {}, FileChangesSortOrder::descend,
                    {u"z.txt"_s, u"y.txt"_s, u"b-copy.txt"_s, u"a-new.txt"_s}, {}, 0, 1, 0}));

TEST(HistoryFileListing, ShownStatusOfOneSideDecidesTheBadge)
{
    // The tracked letter says modified and displayStatus says added. The file must count once,
    // under added, and not under both.
    FileChange file = modified(u"a.txt"_s);
    file.displayStatus = TrackedStatus::added;
    const HistoryFileListing listing =
        HistoryFileListing::derive({file}, false, {}, FileChangesSortOrder::ascend);
    EXPECT_EQ(listing.addedCount, 1);
    EXPECT_EQ(listing.modifiedCount, 0);
}

TEST(HistoryFileListing, TreeListingsSkipTheDisplayNames)
{
    // The table shows that these two files do get display names when asked for, so an empty map
    // here comes from the final false.
    const HistoryFileListing listing =
        HistoryFileListing::derive(twoNotes, false, {}, FileChangesSortOrder::ascend, false);
    EXPECT_EQ(listing.files.size(), 2);
    EXPECT_TRUE(listing.displayNames.isEmpty());
}

} // namespace
