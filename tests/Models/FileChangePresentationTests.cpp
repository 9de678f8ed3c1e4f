/*
 * Checks what a file change shows to the user: its status letter, colour, symbol and rename flag,
 * and the longer names given to files that share a file name. Small helpers build changes with
 * just the fields a row needs, and the tables pair each of them with the expected output. Tracked
 * changes follow the displayed status if there is one and the index side otherwise, while
 * conflicts keep their own two-letter code.
 */
#include "Models/FileChange.h"
#include "Models/ThemeColors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The worktree side is set to modified whatever the index side is. The row for an unmodified index
// still expects a blank letter, which shows that the worktree side does not leak into the label.
FileChange tracked(TrackedStatus index, std::optional<TrackedStatus> shown = std::nullopt)
{
    FileChange change;
    change.id = change.path = u"dir/file.txt"_s;
    change.status = FileStatusKind::tracked(index, TrackedStatus::modified);
    change.displayStatus = shown;
    return change;
}

FileChange withStatus(FileStatusKind status)
{
    FileChange change;
    change.id = change.path = u"dir/file.txt"_s;
    change.status = status;
    return change;
}

// Every colour of the group different, so a row names exactly one.
ThemeColors distinctColors()
{
    // Five colours serve all the statuses, so some rows share one: type changes use modified,
    // copies use renamed, conflicts use deleted, and unmodified or ignored files use untracked.
    ThemeColors colors;
    colors.fileStatus.added = ThemeColor(u"#00aa00"_s);
    colors.fileStatus.deleted = ThemeColor(u"#aa0000"_s);
    colors.fileStatus.modified = ThemeColor(u"#aaaa00"_s);
    colors.fileStatus.renamed = ThemeColor(u"#0000aa"_s);
    colors.fileStatus.untracked = ThemeColor(u"#888888"_s);
    return colors;
}

struct LabelCase
{
    const char *name;
    FileChange file;
    QString code;
    QString colour;
    QString symbol;
    bool renameOrCopy;
};

class FileChangeLabels : public testing::TestWithParam<LabelCase>
{
};

TEST_P(FileChangeLabels, FollowTheShownStatus)
{
    const LabelCase &row = GetParam();
    EXPECT_EQ(row.file.statusCode(), row.code);
    EXPECT_EQ(row.file.statusColor(distinctColors()), QColor(row.colour));
    EXPECT_EQ(row.file.statusSymbol(), row.symbol);
    EXPECT_EQ(row.file.isRenameOrCopy(), row.renameOrCopy);
}

// The lambda turns the name field into the test's name. GoogleTest accepts only unique names made
// of letters, digits and underscores there, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileChangeLabels,
    testing::Values(
        LabelCase{"Unmodified", tracked(TrackedStatus::unmodified), u" "_s, u"#888888"_s, u"circle"_s, false},
        LabelCase{"Modified", tracked(TrackedStatus::modified), u"M"_s, u"#aaaa00"_s, u"pencil.circle.fill"_s, false},
        LabelCase{"TypeChanged", tracked(TrackedStatus::typeChanged), u"T"_s, u"#aaaa00"_s,
                  u"arrow.triangle.2.circlepath"_s, false},
        LabelCase{"Added", tracked(TrackedStatus::added), u"A"_s, u"#00aa00"_s, u"plus.circle.fill"_s, false},
        LabelCase{"Deleted", tracked(TrackedStatus::deleted), u"D"_s, u"#aa0000"_s, u"minus.circle.fill"_s, false},
        LabelCase{"Renamed", tracked(TrackedStatus::renamed), u"R"_s, u"#0000aa"_s, u"arrow.right.circle.fill"_s, true},
        LabelCase{"Copied", tracked(TrackedStatus::copied), u"C"_s, u"#0000aa"_s, u"doc.on.doc.fill"_s, true},
        // The shown letter wins over the index side.
        LabelCase{"DisplayedCopyOverModified", tracked(TrackedStatus::modified, TrackedStatus::copied), u"C"_s,
                  u"#0000aa"_s, u"doc.on.doc.fill"_s, true},
        LabelCase{"DisplayedModifiedOverRename", tracked(TrackedStatus::renamed, TrackedStatus::modified), u"M"_s,
                  u"#aaaa00"_s, u"pencil.circle.fill"_s, false},
        LabelCase{"Unmerged", withStatus(FileStatusKind::unmerged(ConflictType::bothModified)), u"UU"_s,
                  u"#aa0000"_s, u"exclamationmark.triangle.fill"_s, false},
        LabelCase{"UnmergedDeletedByThem", withStatus(FileStatusKind::unmerged(ConflictType::deletedByThem)), u"UD"_s,
                  u"#aa0000"_s, u"exclamationmark.triangle.fill"_s, false},
        LabelCase{"Untracked", withStatus(FileStatusKind::untracked()), u"?"_s, u"#888888"_s,
                  u"questionmark.circle.fill"_s, false},
        LabelCase{"Ignored", withStatus(FileStatusKind::ignored()), u"!"_s, u"#888888"_s, u"eye.slash"_s, false}),
    [](const testing::TestParamInfo<LabelCase> &info) { return info.param.name; });

TEST(FileChangeLabels, AConflictWithARenameLetterIsNoRename)
{
    FileChange file = withStatus(FileStatusKind::unmerged(ConflictType::bothAdded));
    // On a tracked file this letter would make it a rename. On an unmerged one the conflict wins,
    // and the code stays AA.
    file.displayStatus = TrackedStatus::renamed;
    EXPECT_FALSE(file.isRenameOrCopy());
    EXPECT_EQ(file.statusCode(), u"AA"_s);
}

QList<FileChange> filesAt(const QStringList &paths)
{
    QList<FileChange> files;
    for (const QString &path : paths) {
        FileChange file = withStatus(FileStatusKind::untracked());
        file.path = path;
        // The prefix keeps id and path apart, so the expected maps prove that names are keyed by
        // id.
        file.id = u"id:"_s + path;
        files.append(file);
    }
    return files;
}

struct NamesCase
{
    const char *name;
    QStringList paths;
    QHash<QString, QString> names;
};

class DisambiguatedDisplayNames : public testing::TestWithParam<NamesCase>
{
};

// Only files that need a longer name appear in the map, so a caller has to fall back to the plain
// file name when an id is missing.
TEST_P(DisambiguatedDisplayNames, UseTheLastTwoPiecesOfSharedNames)
{
    EXPECT_EQ(FileChange::disambiguatedDisplayNames(filesAt(GetParam().paths)), GetParam().names);
}

// For a/x.txt and x.txt, both named x.txt, only the first gets an entry, since the second has no
// folder to add. p/a/b/x.txt and q/a/b/x.txt both become b/x.txt: the name is not widened further,
// so results can still coincide. Readme and README count as different names, and neither gets an
// entry.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisambiguatedDisplayNames,
    testing::Values(
        NamesCase{"Unique", {u"a/x.txt"_s, u"b/y.txt"_s, u"z.txt"_s}, {}},
        NamesCase{"TopLevelGetsNone", {u"a/x.txt"_s, u"x.txt"_s}, {{u"id:a/x.txt"_s, u"a/x.txt"_s}}},
        NamesCase{"OnlyTwoPieces",
                  {u"p/a/b/x.txt"_s, u"q/a/b/x.txt"_s},
                  {{u"id:p/a/b/x.txt"_s, u"b/x.txt"_s}, {u"id:q/a/b/x.txt"_s, u"b/x.txt"_s}}},
        NamesCase{"EmptyPiecesDropped",
                  {u"docs//guide/intro.md"_s, u"intro.md"_s},
                  {{u"id:docs//guide/intro.md"_s, u"guide/intro.md"_s}}},
        NamesCase{"CaseMatters", {u"a/Readme"_s, u"b/README"_s}, {}}),
    [](const testing::TestParamInfo<NamesCase> &info) { return info.param.name; });

} // namespace
