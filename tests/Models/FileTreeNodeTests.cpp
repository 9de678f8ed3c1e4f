#include "Models/FileTreeNode.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

FileChange changeAt(const QString &path, const QString &id = {})
{
    FileChange change;
    change.path = path;
    change.id = id.isEmpty() ? path : id;
    change.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    return change;
}

// "folder[child child] file": each level in its order, folders with their contents.
QString describe(const QList<FileTreeNode> &nodes)
{
    QStringList parts;
    for (const FileTreeNode &node : nodes)
        parts.append(node.isFolder() ? node.name + u'[' + describe(node.children) + u']' : node.name);
    return parts.join(u' ');
}

QList<FileChange> changesAt(const QStringList &paths)
{
    QList<FileChange> changes;
    for (const QString &path : paths)
        changes.append(changeAt(path));
    return changes;
}

struct TreeCase
{
    const char *name;
    QStringList paths;
    QString tree;
};

class FileTreeBuild : public testing::TestWithParam<TreeCase>
{
};

TEST_P(FileTreeBuild, GivesFoldersFirstThenFilesInCodePointOrder)
{
    EXPECT_EQ(describe(FileTreeNode::buildTree(changesAt(GetParam().paths))), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileTreeBuild,
    testing::Values(
        TreeCase{"Mixed", {u"src/b.c"_s, u"README"_s, u"src/a/x.c"_s, u"Makefile"_s}, u"src[a[x.c] b.c] Makefile README"_s},
        TreeCase{"CaseSensitive", {u"src/b.txt"_s, u"src/a.txt"_s, u"README"_s, u"Src/x.txt"_s},
                 u"Src[x.txt] src[a.txt b.txt] README"_s},
        TreeCase{"NoNaturalNumbers", {u"file2"_s, u"file10"_s}, u"file10 file2"_s},
        TreeCase{"UpperBeforeLower", {u"alpha"_s, u"Zeta"_s}, u"Zeta alpha"_s},
        TreeCase{"DigitsBeforeLetters", {u"b"_s, u"1"_s, u"B"_s}, u"1 B b"_s},
        TreeCase{"EmptyPiecesDropped", {u"/a//b/"_s}, u"a[b]"_s},
        TreeCase{"NoPiecesSkipped", {u"/"_s, u""_s, u"x"_s}, u"x"_s},
        TreeCase{"ChainsNotMerged", {u"a/b/c/d.txt"_s}, u"a[b[c[d.txt]]]"_s},
        // A deleted file and the untracked folder now in its place: both are changes.
        TreeCase{"FileThenFolderOfOneName", {u"a"_s, u"a/b"_s}, u"a[b] a"_s},
        TreeCase{"FolderThenFileOfOneName", {u"a/b"_s, u"a"_s}, u"a[b] a"_s},
        TreeCase{"FolderAroundAFileOfItsName", {u"a/b"_s, u"a"_s, u"a/c"_s}, u"a[b c] a"_s},
        TreeCase{"FileAndFolderOnTwoLevels", {u"a"_s, u"a/b"_s, u"a/b/c"_s}, u"a[b[c] b] a"_s},
        TreeCase{"DeepFileAndFolder", {u"a/b/c"_s, u"a/d"_s, u"a/b"_s}, u"a[b[c] b d]"_s},
        TreeCase{"NeighboursOfAFileAndFolder", {u"a/x/1"_s, u"a/x/2"_s, u"a/x"_s, u"a/y"_s}, u"a[x[1 2] x y]"_s},
        TreeCase{"NeighboursBelowAFileAndFolder", {u"w"_s, u"a/b/x"_s, u"a/b/y"_s, u"a/b"_s, u"a/b/z"_s},
                 u"a[b[x y z] b] w"_s},
        TreeCase{"SameNameLaterKeepsOnePlace", {u"b"_s, u"a/c"_s, u"b"_s, u"a/c"_s}, u"a[c] b"_s},
        // U+FB01 (a ligature) is above the surrogates in UTF-16 but below U+1F600 as a code point.
        TreeCase{"CodePointsNotCodeUnits", {u"\U0001F600"_s, u"\uFB01"_s}, u"\uFB01 \U0001F600"_s},
        // A decomposed "é" sorts as the precomposed U+00E9, after "z", not as the "e" it starts with.
        TreeCase{"NormalisedBeforeCompared", {u"z"_s, u"e\u0301"_s, u"f"_s}, u"f z e\u0301"_s},
        TreeCase{"Empty", {}, u""_s}),
    [](const testing::TestParamInfo<TreeCase> &info) { return info.param.name; });

TEST(FileTreeNode, IdsAreJoinedPathsAndTheLaterChangeOfAPathWins)
{
    const QList<FileTreeNode> tree = FileTreeNode::buildTree(
        {changeAt(u"src/a/x.c"_s, u"staged:src/a/x.c"_s), changeAt(u"/src//a/x.c"_s, u"later"_s)});
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].id, u"src"_s);
    EXPECT_FALSE(tree[0].file.has_value());
    const FileTreeNode &folder = tree[0].children.at(0);
    EXPECT_EQ(folder.id, u"src/a"_s);
    ASSERT_EQ(folder.children.size(), 1);
    const FileTreeNode &file = folder.children[0];
    EXPECT_EQ(file.id, u"src/a/x.c"_s);
    EXPECT_EQ(file.name, u"x.c"_s);
    EXPECT_TRUE(file.children.isEmpty());
    ASSERT_TRUE(file.file.has_value());
    EXPECT_EQ(file.file->id, u"later"_s);
}

// The plain rule: insert the changes one by one; a later change of a path replaces the earlier
// one, and a file and a folder of one name stand side by side.
struct PlainFolder
{
    struct Entry
    {
        QString fileId; // empty when no file has the name
        std::unique_ptr<PlainFolder> folder;
    };
    std::map<QString, Entry> entries;

    void insert(const FileChange &change)
    {
        const QStringList pieces = change.path.split(u'/', Qt::SkipEmptyParts);
        PlainFolder *level = this;
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            Entry &entry = level->entries[pieces[i]];
            if (!entry.folder)
                entry.folder = std::make_unique<PlainFolder>();
            level = entry.folder.get();
        }
        if (!pieces.isEmpty())
            level->entries[pieces.last()].fileId = change.id;
    }

    // "name[...]" for folders, then "name(id)" for files, by name.
    QString describe() const
    {
        QStringList parts;
        for (const auto &[name, entry] : entries) {
            if (entry.folder)
                parts.append(name + u'[' + entry.folder->describe() + u']');
            if (!entry.fileId.isEmpty())
                parts.append(name + u'(' + entry.fileId + u')');
        }
        return parts.join(u' ');
    }
};

QString describeByName(const QList<FileTreeNode> &nodes)
{
    // A folder sorts before the file of its name.
    std::map<std::pair<QString, bool>, QString> parts;
    for (const FileTreeNode &node : nodes)
        parts[{node.name, !node.isFolder()}] = node.isFolder() ? node.name + u'[' + describeByName(node.children) + u']'
                                                               : node.name + u'(' + node.file->id + u')';
    QStringList out;
    for (const auto &[name, part] : parts)
        out.append(part);
    return out.join(u' ');
}

// Many paths over a few names, so that files, folders and repeats of one path collide often,
// also far apart in a long list.
TEST(FileTreeNode, KeepsWhatInsertingOneByOneKeeps)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        QList<FileChange> changes;
        PlainFolder plain;
        const int count = int(random() % 200);
        for (int i = 0; i < count; ++i) {
            QString path;
            const int depth = 1 + int(random() % 4);
            for (int d = 0; d < depth; ++d)
                path += (random() % 8 == 0 ? u"/"_s : QString()) + QChar(u'a' + char16_t(random() % 3)) + u'/';
            path.chop(random() % 2);
            const FileChange change = changeAt(path, u"#"_s + QString::number(i));
            changes.append(change);
            plain.insert(change);
        }
        EXPECT_EQ(describeByName(FileTreeNode::buildTree(changes)), plain.describe()) << "seed " << seed;
    }
}

TEST(FileTreeNode, TwoSpellingsOfOneAccentedNameAreTwoFiles)
{
    const QList<FileTreeNode> tree = FileTreeNode::buildTree({changeAt(u"caf\u00e9"_s), changeAt(u"cafe\u0301"_s)});
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].file->path, u"cafe\u0301"_s);
    EXPECT_EQ(tree[1].file->path, u"caf\u00e9"_s);
}

} // namespace

// Names in bytes that are not UTF-8 read like valid names with replacement characters: each is
// still a node of its own, a file or a folder, with the name it shows and an id apart.
TEST(FileTreeNode, NamesThatAreNotUtf8NeverShareANodeWithALookAlike)
{
    const auto undecodable = [](const QByteArray &bytes) {
        FileChange change;
        change.path = QString::fromUtf8(bytes);
        change.pathBytes = bytes;
        change.hasUndecodableName = true;
        change.id = FileChange::undecodableId(bytes);
        return change;
    };
    const QString shown = u"lat\uFFFD\uFFFD.txt"_s;
    const QList<FileChange> changes{
        undecodable("lat\351\377.txt"),      changeAt(shown),
        undecodable("lat\350\377.txt"),      undecodable("d\377/a.txt"),
        changeAt(u"d\uFFFD/a.txt"_s),
    };
    const QList<FileTreeNode> tree = FileTreeNode::buildTree(changes);
    ASSERT_EQ(tree.size(), 5);
    QSet<QString> ids;
    for (const FileTreeNode &node : tree)
        ids.insert(node.id);
    EXPECT_EQ(ids.size(), 5);
    // Two folders "d\uFFFD", each with its own a.txt.
    ASSERT_TRUE(tree[0].isFolder());
    ASSERT_TRUE(tree[1].isFolder());
    EXPECT_EQ(tree[0].name, u"d\uFFFD"_s);
    EXPECT_EQ(tree[1].name, u"d\uFFFD"_s);
    ASSERT_EQ(tree[0].children.size(), 1);
    ASSERT_EQ(tree[1].children.size(), 1);
    EXPECT_NE(tree[0].children[0].file, tree[1].children[0].file);
    EXPECT_NE(tree[0].children[0].id, tree[1].children[0].id);
    QList<FileChange> files;
    for (qsizetype i = 2; i < tree.size(); ++i) {
        EXPECT_EQ(tree[i].name, shown);
        ASSERT_TRUE(tree[i].file.has_value());
        files.append(*tree[i].file);
    }
    EXPECT_TRUE(files.contains(changes[0]));
    EXPECT_TRUE(files.contains(changes[1]));
    EXPECT_TRUE(files.contains(changes[2]));
    // The valid name keeps its path as id.
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const FileTreeNode &node) { return node.id == shown; }));
}
