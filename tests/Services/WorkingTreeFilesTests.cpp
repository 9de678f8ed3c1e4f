/*
 * Checks the removal of items from a working tree with files in temporary folders: what goes, what
 * is refused, and that a folder with a repository at some depth stays whole. Three functions have
 * to agree: repositoryKept gives the same reason as removeItem's refusal, and repositoryKeptAtOnce
 * gives that answer early when no walk through the folder is needed, or reports it as unsettled. A
 * .git file or folder made with touch is enough to count as a repository; git itself is not run.
 */
#include "Services/WorkingTreeFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Creates the parent folders too, so touching nested/.git/HEAD is enough to make a .git folder.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\n");
}

TEST(WorkingTreeFilesRemoveItems, RemovesWhatLiesInsideAndNamesEveryRefusalInOrder)
{
    QTemporaryDir outside;
    touch(outside.filePath(u"data/kept.txt"_s));
    touch(outside.filePath(u"sibling.txt"_s));
    QTemporaryDir tree;
    const QDir root(tree.path());
    touch(root.filePath(u"a.txt"_s));
    touch(root.filePath(u"two\nlines.txt"_s));
    touch(root.filePath(u"folder/deep/b.txt"_s));
    touch(root.filePath(u"nested/.git/HEAD"_s));
    ASSERT_TRUE(QFile::link(outside.filePath(u"data"_s), root.filePath(u"link"_s)));

    // Four of the eight are refused. Both temporary folders share a parent, so the ../ path leads
    // to a file that really exists outside the tree; it is refused for its place, not for being
    // absent.
    const QList<WorkingTreeFiles::RemovalFailure> failures = WorkingTreeFiles::removeItems(
        tree.path(),
        {u"a.txt"_s, u"../"_s + QFileInfo(outside.path()).fileName() + u"/sibling.txt"_s, u"two\nlines.txt"_s,
         u"folder"_s, u"link"_s, u"nested"_s, u"missing.txt"_s, u"/etc/hostname"_s});

    QStringList refused;
    for (const WorkingTreeFiles::RemovalFailure &failure : failures) {
        refused.append(failure.path);
        EXPECT_FALSE(failure.reason.isEmpty()) << failure.path.toStdString();
    }
    EXPECT_EQ(refused, (QStringList{u"../"_s + QFileInfo(outside.path()).fileName() + u"/sibling.txt"_s,
                                    u"nested"_s, u"missing.txt"_s, u"/etc/hostname"_s}));
    // exists() follows links and is false for one with no target, so isSymLink is asked as well to
    // prove the link itself is gone.
    for (const QString &gone : {u"a.txt"_s, u"two\nlines.txt"_s, u"folder"_s, u"link"_s})
        EXPECT_FALSE(QFileInfo::exists(root.filePath(gone)) || QFileInfo(root.filePath(gone)).isSymLink()) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root.filePath(u"nested/.git/HEAD"_s)));
    // Still there because the link was removed without following it.
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(u"data/kept.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(u"sibling.txt"_s)));
}

} // namespace

namespace {

struct KeptCase
{
    const char *name;
    // Files made under the root; the item removed is "item".
    QStringList files;
    QString gitEntry;
    // Told by the item's own ".git", without a walk through the folder.
    bool atOnce;
};

void PrintTo(const KeptCase &row, std::ostream *os) { *os << row.name; }

class WorkingTreeFilesKeepsRepositories : public testing::TestWithParam<KeptCase>
{
};

TEST_P(WorkingTreeFilesKeepsRepositories, AtAnyDepthAndRemovesNothing)
{
    QTemporaryDir tree;
    const QDir root(tree.path());
    for (const QString &file : GetParam().files)
        touch(root.filePath(file));

    const std::optional<QString> refused = WorkingTreeFiles::removeItem(tree.path(), u"item/"_s);

    ASSERT_TRUE(refused.has_value());
    // The parentheses pin the whole entry: (item/.git) would not match a reason naming
    // (item/.git/HEAD).
    EXPECT_TRUE(refused->contains(u"(" + GetParam().gitEntry + u")")) << refused->toStdString();
    for (const QString &file : GetParam().files)
        EXPECT_TRUE(QFileInfo::exists(root.filePath(file))) << file.toStdString();
    // What a question is told before it is asked is the removal's own answer.
    EXPECT_EQ(WorkingTreeFiles::repositoryKept(tree.path(), u"item/"_s), refused);
    const WorkingTreeFiles::KeptAnswer early = WorkingTreeFiles::repositoryKeptAtOnce(tree.path(), u"item/"_s);
    EXPECT_EQ(early.settled, GetParam().atOnce);
    // An unsettled answer carries no reason, even though a walk will find a repository.
    EXPECT_EQ(early.reason, GetParam().atOnce ? refused : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WorkingTreeFilesKeepsRepositories,
    testing::Values(KeptCase{"OwnGitFolder", {u"item/.git/HEAD"_s, u"item/a.txt"_s}, u"item/.git"_s, true},
                    // A submodule's link to its repository under the parent's .git/modules.
                    KeptCase{"OwnGitFile", {u"item/.git"_s, u"item/a.txt"_s}, u"item/.git"_s, true},
                    KeptCase{"TwoLevelsDown", {u"item/a.txt"_s, u"item/a/b/.git/HEAD"_s, u"item/z/c.txt"_s},
                             u"item/a/b/.git"_s, false},
                    // Its own ".git" is named first, whatever a walk would meet before it.
                    KeptCase{"OwnAndDeeper", {u"item/a/.git/HEAD"_s, u"item/.git/HEAD"_s}, u"item/.git"_s, true}),
    [](const testing::TestParamInfo<KeptCase> &info) { return info.param.name; });

// Names that merely resemble .git, such as .gitignore and x.git, do not count as a repository.
TEST(WorkingTreeFilesRemoveItem, AFolderWithoutARepositoryGoesWhole)
{
    QTemporaryDir tree;
    const QDir root(tree.path());
    touch(root.filePath(u"item/a/b/c.txt"_s));
    touch(root.filePath(u"item/.gitignore"_s));
    touch(root.filePath(u"item/x.git"_s));
    EXPECT_EQ(WorkingTreeFiles::removeItem(tree.path(), u"item"_s), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"item"_s)));
}

} // namespace

namespace {

struct EarlyCase
{
    const char *name;
    // Made under the root before the item "item" is looked at; a "->" line is a symbolic link.
    QStringList files;
    QString path;
    // Whether the answer is final without a walk. When this is false, kept has to be false as
    // well, since no reason is given yet.
    bool settled;
    bool kept;
};

void PrintTo(const EarlyCase &row, std::ostream *os) { *os << row.name; }

class WorkingTreeFilesKeptAtOnce : public testing::TestWithParam<EarlyCase>
{
};

TEST_P(WorkingTreeFilesKeptAtOnce, SettlesWhatNeedsNoWalk)
{
    QTemporaryDir tree;
    const QDir root(tree.path());
    for (const QString &file : GetParam().files) {
        // Splitting "item -> repo" gives item, the link to make, and repo, its target; QFile::link
        // takes the target first. A plain path gives one part.
        const QStringList link = file.split(u" -> "_s);
        if (link.size() == 2)
            ASSERT_TRUE(QFile::link(root.filePath(link.at(1)), root.filePath(link.at(0))));
        else
            touch(root.filePath(file));
    }
    const WorkingTreeFiles::KeptAnswer early = WorkingTreeFiles::repositoryKeptAtOnce(tree.path(), GetParam().path);
    EXPECT_EQ(early.settled, GetParam().settled);
    EXPECT_EQ(early.reason.has_value(), GetParam().kept) << early.reason.value_or(QString()).toStdString();
    // An unsettled result makes no claim, so it is compared with the full check only when settled.
    if (early.settled) {
        EXPECT_EQ(early.reason, WorkingTreeFiles::repositoryKept(tree.path(), GetParam().path));
    }
}

// The folder without its own .git is the one row left unsettled; a path outside the tree settles
// at once with nothing kept.
INSTANTIATE_TEST_SUITE_P(
    Items, WorkingTreeFilesKeptAtOnce,
    testing::Values(EarlyCase{"PlainFile", {u"item"_s}, u"item"_s, true, false},
                    EarlyCase{"Missing", {}, u"item"_s, true, false},
                    // Removing the link leaves what it points at.
                    EarlyCase{"LinkToARepository", {u"repo/.git/HEAD"_s, u"item -> repo"_s}, u"item"_s, true, false},
                    EarlyCase{"FolderWithoutItsOwnGit", {u"item/a/b.txt"_s}, u"item/"_s, false, false},
                    EarlyCase{"GitEntryItself", {u"item/.git/HEAD"_s}, u"item/.git"_s, true, true},
                    EarlyCase{"OutsideTheTree", {}, u"../item"_s, true, false}),
    [](const testing::TestParamInfo<EarlyCase> &info) { return info.param.name; });

} // namespace
