#include "Services/WorkingTreeFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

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
    for (const QString &gone : {u"a.txt"_s, u"two\nlines.txt"_s, u"folder"_s, u"link"_s})
        EXPECT_FALSE(QFileInfo::exists(root.filePath(gone)) || QFileInfo(root.filePath(gone)).isSymLink()) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(root.filePath(u"nested/.git/HEAD"_s)));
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
    EXPECT_TRUE(refused->contains(u"(" + GetParam().gitEntry + u")")) << refused->toStdString();
    for (const QString &file : GetParam().files)
        EXPECT_TRUE(QFileInfo::exists(root.filePath(file))) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Places, WorkingTreeFilesKeepsRepositories,
    testing::Values(KeptCase{"OwnGitFolder", {u"item/.git/HEAD"_s, u"item/a.txt"_s}, u"item/.git"_s},
                    // A submodule's link to its repository under the parent's .git/modules.
                    KeptCase{"OwnGitFile", {u"item/.git"_s, u"item/a.txt"_s}, u"item/.git"_s},
                    KeptCase{"TwoLevelsDown", {u"item/a.txt"_s, u"item/a/b/.git/HEAD"_s, u"item/z/c.txt"_s},
                             u"item/a/b/.git"_s}),
    [](const testing::TestParamInfo<KeptCase> &info) { return info.param.name; });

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
