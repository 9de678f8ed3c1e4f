/*
 * Checks that CommitFileChanges behaves like an optional list of FileChange: absent and present
 * but empty stay apart through construction, comparison and conversion, and a changed copy leaves
 * the original's list alone. untracked() builds the entries, and changesOf() turns optional paths
 * into the values that the equality table compares.
 */
#include "Models/CommitFileChanges.h"
#include "Models/GraphCommit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

FileChange untracked(const QString &path)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::untracked();
    return change;
}

TEST(CommitFileChanges, AnEmptyListIsPresentAndDiffersFromAbsent)
{
    CommitFileChanges absent;
    EXPECT_FALSE(absent.has_value());
    EXPECT_FALSE(absent);
    EXPECT_TRUE(absent == std::nullopt);
    // Fails as std::optional does, by throwing, where value_or hands back the given list.
    EXPECT_THROW(absent.value(), std::bad_optional_access);
    EXPECT_EQ(absent.value_or({untracked(u"x"_s)}).size(), 1);
    EXPECT_EQ(absent.toOptional(), std::nullopt);

    // A commit whose list was loaded and found empty is not one still to load.
    const CommitFileChanges empty = QList<FileChange>();
    EXPECT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty.toOptional(), std::optional<QList<FileChange>>(QList<FileChange>()));
    EXPECT_FALSE(empty == absent);
    EXPECT_FALSE(CommitFileChanges(std::optional<QList<FileChange>>()).has_value());
    EXPECT_TRUE(CommitFileChanges(std::optional<QList<FileChange>>(QList<FileChange>())).has_value());
}

struct EqualityCase
{
    const char *label;
    std::optional<QStringList> a;
    std::optional<QStringList> b;
    bool equal;
};

// GoogleTest finds this by argument lookup and prints the label in place of the struct's raw
// bytes.
void PrintTo(const EqualityCase &row, std::ostream *os) { *os << row.label; }

CommitFileChanges changesOf(const std::optional<QStringList> &paths)
{
    // Absent paths give an absent value, while an empty path list falls through and gives a
    // present, empty one.
    if (!paths)
        return std::nullopt;
    QList<FileChange> changes;
    for (const QString &path : *paths)
        changes.append(untracked(path));
    return changes;
}

class CommitFileChangesEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(CommitFileChangesEquality, ComparesLikeAnOptionalList)
{
    const EqualityCase &row = GetParam();
    EXPECT_EQ(changesOf(row.a) == changesOf(row.b), row.equal);
    // The swapped comparison catches an operator that looks at one side only, as in
    // absentAndEmpty.
    EXPECT_EQ(changesOf(row.b) == changesOf(row.a), row.equal);
}

// An absent and an empty list differ, and a list differs from one that merely extends it.
INSTANTIATE_TEST_SUITE_P(Rows, CommitFileChangesEquality,
                         testing::Values(EqualityCase{"bothAbsent", std::nullopt, std::nullopt, true},
                                         EqualityCase{"absentAndEmpty", std::nullopt, QStringList{}, false},
                                         EqualityCase{"bothEmpty", QStringList{}, QStringList{}, true},
                                         EqualityCase{"same", QStringList{u"a"_s}, QStringList{u"a"_s}, true},
                                         EqualityCase{"other", QStringList{u"a"_s}, QStringList{u"b"_s}, false},
                                         EqualityCase{"longer", QStringList{u"a"_s},
                                                      QStringList{u"a"_s, u"b"_s}, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(CommitFileChanges, CopiesKeepTheirOwnList)
{
    GraphCommit commit;
    commit.fileChanges = QList<FileChange>{untracked(u"a"_s)};
    GraphCommit copy = commit;
    // Writing through the copy must separate it from the original if the two share their list.
    copy.fileChanges->append(untracked(u"b"_s));
    EXPECT_EQ(commit.fileChanges->size(), 1);
    EXPECT_EQ(copy.fileChanges->size(), 2);

    (*copy.fileChanges)[0].path = u"changed"_s;
    EXPECT_EQ(commit.fileChanges->at(0).path, u"a"_s);

    copy.fileChanges = std::nullopt;
    EXPECT_FALSE(copy.fileChanges.has_value());
    EXPECT_TRUE(commit.fileChanges.has_value());

    // emplace() makes the absent value a present, empty list and returns that list itself, so the
    // append is stored and c is the only entry.
    copy.fileChanges.emplace().append(untracked(u"c"_s));
    EXPECT_EQ(copy.fileChanges->size(), 1);
    EXPECT_EQ(commit.fileChanges->at(0).path, u"a"_s);
}

} // namespace
