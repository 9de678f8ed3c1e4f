/*
 * Feeds git's name-status output to parseNameStatus and compares the whole resulting list, order
 * included, with changes built by hand. Each row of the table holds one output text, and its name
 * becomes the test's suffix. The rows cover the status letters, renames and copies with their two
 * paths, quoted names, and lines that must yield nothing.
 */
#include "Parsing/DiffParser.h"

#include "support/StatusPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A commit's change as the graph's file list gets it: the index side only, nothing else set.
FileChange change(const QString &path, TrackedStatus index,
                  const std::optional<QString> &originalPath = std::nullopt)
{
    // Fields not set here keep their defaults, and FileChange is compared as a whole, so a parser
    // that filled in anything more would fail the rows.
    FileChange c;
    c.id = path;
    c.path = path;
    c.originalPath = originalPath;
    c.status = FileStatusKind::tracked(index, TrackedStatus::unmodified);
    return c;
}

struct NameStatusRow
{
    // Used as the test's name by the generator at the end of the table, so it must be unique and
    // made of letters, digits or underscores.
    const char *name;
    const char *output; // git's name-status output, UTF-8
    QList<FileChange> changes;
};

void PrintTo(const NameStatusRow &row, std::ostream *os)
{
    *os << row.name;
}

class ParseNameStatus : public testing::TestWithParam<NameStatusRow> {};

TEST_P(ParseNameStatus, GivesOneIndexSideChangePerPath)
{
    EXPECT_EQ(GitOutputParser::parseNameStatus(QString::fromUtf8(GetParam().output)),
              GetParam().changes);
}

// The digits after R or C do not reach the result, and the unknown letters X and U count as
// modified. In a two-path line the first path is the origin, so "R100, old.txt, new.txt" gives
// new.txt from old.txt. If either of them is a quoted empty name, the whole line goes. An empty
// unquoted field is merely dropped, which leaves "R90, empty, new" as a rename without an origin.
INSTANTIATE_TEST_SUITE_P(Rows, ParseNameStatus, testing::Values(
    NameStatusRow{"ModifiedRenamedCopied",
        "M\tsrc/a.c\nR100\told.txt\tnew.txt\nC075\tx.h\ty.h\n",
        {change(u"src/a.c"_s, TrackedStatus::modified),
         change(u"new.txt"_s, TrackedStatus::renamed, u"old.txt"_s),
         change(u"y.h"_s, TrackedStatus::copied, u"x.h"_s)}},
    NameStatusRow{"EveryLetter",
        "A\ta\nD\td\nT\tt\nM\tm\nX\tx\nU\tu\n",
        {change(u"a"_s, TrackedStatus::added), change(u"d"_s, TrackedStatus::deleted),
         change(u"t"_s, TrackedStatus::typeChanged), change(u"m"_s, TrackedStatus::modified),
         change(u"x"_s, TrackedStatus::modified), change(u"u"_s, TrackedStatus::modified)}},
    NameStatusRow{"RenameWithOnePathHasNoOrigin",
        "R\tf\n",
        {change(u"f"_s, TrackedStatus::renamed)}},
    NameStatusRow{"QuotedEmptyNamesAreSkipped",
        "M\t\"\"\nR100\t\"\"\tnew\nR100\told\t\"\"\nA\tkept\n",
        {change(u"kept"_s, TrackedStatus::added)}},
    NameStatusRow{"LinesWithoutAPathAreSkipped",
        "no tab here\n\nM\n\nM\t\nA\tkept",
        {change(u"kept"_s, TrackedStatus::added)}},
    NameStatusRow{"EmptyFieldsAreDropped",
        "M\t\tspaced\nR90\t\tnew\n",
        {change(u"spaced"_s, TrackedStatus::modified), change(u"new"_s, TrackedStatus::renamed)}},
    NameStatusRow{"QuotedNamesAreUnquoted",
        "A\t\"caf\\303\\251.txt\"\nR100\t\"caf\\303\\251.txt\"\t\"th\\303\\251 x.txt\"\n"
        "M\tmy file.txt\n",
        {change(u"café.txt"_s, TrackedStatus::added),
         change(u"thé x.txt"_s, TrackedStatus::renamed, u"café.txt"_s),
         change(u"my file.txt"_s, TrackedStatus::modified)}},
    NameStatusRow{"NothingForAMerge", "", {}}),
    [](const testing::TestParamInfo<NameStatusRow> &info) { return std::string(info.param.name); });

} // namespace
