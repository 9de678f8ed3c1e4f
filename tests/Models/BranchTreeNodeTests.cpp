/*
 * Checks how flat lists of branches become nested folders, sorted siblings and groups by remote.
 * Each test builds its entries from short strings, calls BranchTreeNode and mostly flattens the
 * outcome back into strings, so that one comparison covers content and order together. Sorting
 * siblings depends on the process-wide default locale, so tests whose outcome could change with it
 * set the locale first through a guard that puts the old one back.
 */
#include "Models/BranchTreeNode.h"

#include "support/RefPrinters.h"
#include "support/BranchSamples.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

BranchEntry remote(const QString &name)
{
    BranchEntry entry;
    entry.name = name;
    // A node that carries a branch takes its id from this full name, so the id tells a remote
    // entry from a local one of the same name.
    entry.fullRefName = u"refs/remotes/"_s + name;
    entry.isRemote = true;
    return entry;
}

// "name<id>", "*" when the node carries a branch, its children in braces.
QString describe(const QList<BranchTreeNode> &nodes)
{
    // Works depth first: children are written in the same form as their parent, so a single string
    // pins names, ids, nesting and order. A folder "feature" holding branch "x" reads
    // "feature<local/feature>{x<refs/heads/feature/x>*}".
    QStringList parts;
    for (const BranchTreeNode &node : nodes) {
        QString part = node.name + u'<' + node.id + u'>';
        if (node.branch)
            part += u'*';
        if (!node.children.isEmpty())
            part += u'{' + describe(node.children) + u'}';
        parts.append(part);
    }
    return parts.join(u", "_s);
}

// Keeps the given order, which matters when a branch and a folder share a name and either may come
// first.
QList<BranchEntry> locals(const QStringList &names)
{
    QList<BranchEntry> entries;
    for (const QString &name : names)
        entries.append(localBranch(name));
    return entries;
}

// The sibling order follows the user's locale; each test pins one.
class WithLocale
{
public:
    // QLocale() is the current default, and the initialiser runs before the body replaces it, so
    // m_saved holds the earlier locale.
    explicit WithLocale(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    // Runs also when a failed ASSERT leaves the test early, so the next test does not inherit the
    // locale.
    ~WithLocale() { QLocale::setDefault(m_saved); }
    // A copy would set the saved locale a second time, at whatever moment the copy happened to be
    // destroyed.
    WithLocale(const WithLocale &) = delete;
    WithLocale &operator=(const WithLocale &) = delete;

private:
    QLocale m_saved;
};

const QLocale english{QLocale::English, QLocale::UnitedStates};

struct TreeCase
{
    const char *name;
    QStringList branches;
    // Starts the ids of folders that carry no branch. When it is empty the id has no leading
    // slash: "feature", not "/feature".
    QString idPrefix;
    QString expected;
};

class BuildTree : public testing::TestWithParam<TreeCase> {};

TEST_P(BuildTree, NestsFoldersAndSortsEveryLevel)
{
    const WithLocale locale(english);
    EXPECT_EQ(describe(BranchTreeNode::buildTree(locals(GetParam().branches), GetParam().idPrefix)),
              GetParam().expected);
}

// Names are cut at "/" and empty pieces are dropped, so "a//b" nests b under a while the branch
// keeps its ref refs/heads/a//b, and "//" adds no node. When "a" and "a/b" both exist they share
// one node, whichever comes first. That node takes the branch's id and sorts as a branch, which is
// why "0" precedes "a" although "a" has children.
INSTANTIATE_TEST_SUITE_P(
    Rows, BuildTree,
    testing::Values(
        TreeCase{"empty", {}, u"local"_s, u""_s},
        TreeCase{"foldersFirst",
                 {u"feature/x"_s, u"feature/y"_s, u"bugfix"_s},
                 u"local"_s,
                 u"feature<local/feature>{x<refs/heads/feature/x>*, y<refs/heads/feature/y>*}, "
                 u"bugfix<refs/heads/bugfix>*"_s},
        TreeCase{"branchThenItsFolder",
                 {u"a"_s, u"a/b"_s, u"0"_s},
                 u"local"_s,
                 u"0<refs/heads/0>*, a<refs/heads/a>*{b<refs/heads/a/b>*}"_s},
        TreeCase{"folderThenItsBranch",
                 {u"a/b"_s, u"a"_s, u"0"_s},
                 u"local"_s,
                 u"0<refs/heads/0>*, a<refs/heads/a>*{b<refs/heads/a/b>*}"_s},
        TreeCase{"branchAndFolderSortsAmongBranches",
                 {u"m/x"_s, u"z/y"_s, u"z"_s},
                 u"local"_s,
                 u"m<local/m>{x<refs/heads/m/x>*}, z<refs/heads/z>*{y<refs/heads/z/y>*}"_s},
        TreeCase{"deepNesting",
                 {u"a/b/c/d"_s},
                 u"local"_s,
                 u"a<local/a>{b<local/a/b>{c<local/a/b/c>{d<refs/heads/a/b/c/d>*}}}"_s},
        TreeCase{"emptyPiecesDropped",
                 {u"a//b"_s, u"/c"_s, u"d/"_s},
                 u"local"_s,
                 u"a<local/a>{b<refs/heads/a//b>*}, c<refs/heads//c>*, d<refs/heads/d/>*"_s},
        TreeCase{"nothingToAdd", {u""_s, u"/"_s, u"//"_s}, u"local"_s, u""_s},
        TreeCase{"emptyPrefix",
                 {u"feature/login/form"_s},
                 u""_s,
                 u"feature<feature>{login<feature/login>{form<refs/heads/feature/login/form>*}}"_s},
        TreeCase{"remotePrefix",
                 {u"feature/x"_s},
                 u"origin"_s,
                 u"feature<origin/feature>{x<refs/heads/feature/x>*}"_s},
        TreeCase{"siblingOrderInsideFolders",
                 {u"f/main"_s, u"f/alpha"_s, u"f/b/x"_s, u"f/Bugfix/x"_s},
                 u"local"_s,
                 u"f<local/f>{b<local/f/b>{x<refs/heads/f/b/x>*}, Bugfix<local/f/Bugfix>{"
                 u"x<refs/heads/f/Bugfix/x>*}, alpha<refs/heads/f/alpha>*, main<refs/heads/f/main>*}"_s}),
    [](const testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

TEST(BuildTreeNodes, KeepTheWholeEntry)
{
    BranchEntry main = localBranch(u"main"_s);
    main.isCurrent = true;
    main.hash = u"0123456789abcdef0123456789abcdef01234567"_s;
    main.upstream = UpstreamInfo{u"origin/main"_s, u"origin"_s, 3, 2, false, std::nullopt};
    main.lastCommitSubject = u"Subject"_s;

    const QList<BranchTreeNode> tree = BranchTreeNode::buildTree({main}, u"local"_s);
    // Stops the test here if the list is empty, because indexing it below would be out of range.
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].id, u"refs/heads/main"_s);
    EXPECT_EQ(tree[0].name, u"main"_s);
    EXPECT_TRUE(tree[0].children.isEmpty());
    EXPECT_EQ(tree[0].branch, main);
}

TEST(BuildTreeNodes, ALaterEntryOfOneNameReplacesTheEarlierAndItsChildren)
{
    BranchEntry later = remote(u"a"_s);
    later.hash = u"later"_s;
    // The local "a" gets child "b", then the remote "a" takes over the whole node and "b" is gone
    // with it; "c" is untouched. The prefix "x" does not show up, since no node without a branch
    // is left.
    const QList<BranchTreeNode> tree =
        BranchTreeNode::buildTree({localBranch(u"a"_s), localBranch(u"a/b"_s), later, localBranch(u"c"_s)}, u"x"_s);
    EXPECT_EQ(describe(tree), u"a<refs/remotes/a>*, c<refs/heads/c>*"_s);
    // The branch must be present before the next line reaches through it.
    ASSERT_TRUE(tree[0].branch);
    EXPECT_EQ(tree[0].branch->hash, u"later"_s);

    // A folder that becomes a branch keeps what is below it; the branch that replaces that branch
    // does not.
    EXPECT_EQ(describe(BranchTreeNode::buildTree({localBranch(u"a/b"_s), localBranch(u"a"_s), later}, u"x"_s)),
              u"a<refs/remotes/a>*"_s);
}

TEST(BuildTreeNodes, ManyBranchesInOneFolderAreSorted)
{
    const WithLocale locale(english);
    QList<BranchEntry> entries;
    // Counts down so that the input is the exact reverse of the expected order. Padding to four
    // digits makes text order equal number order; without it bump-10 would sort before bump-2.
    for (int i = 999; i >= 0; --i)
        entries.append(localBranch(u"deps/bump-%1"_s.arg(i, 4, 10, QLatin1Char('0'))));
    const QList<BranchTreeNode> tree = BranchTreeNode::buildTree(entries, u"local"_s);
    ASSERT_EQ(tree.size(), 1);
    ASSERT_EQ(tree[0].children.size(), 1000);
    for (qsizetype i = 0; i < 1000; ++i)
        EXPECT_EQ(tree[0].children[i].name, u"bump-%1"_s.arg(i, 4, 10, QLatin1Char('0')));
}

struct SortCase
{
    // Owns its text because sortCases builds it from two parts, such as "KindsThenNames" and
    // "English"; a pointer into that temporary would dangle.
    std::string name;
    QLocale locale;
    // A trailing "/" marks a folder.
    QStringList input;
    // Compared with the node ids, so the trailing "/" of a folder is kept here too.
    QStringList expected;
};

class SortSiblings : public testing::TestWithParam<SortCase> {};

// The id keeps the mark while the name loses it: "Fix/" gives name "Fix", id "Fix/" and no branch.
// The expected order can then tell a folder from a branch of the same name.
BranchTreeNode node(const QString &marked)
{
    BranchTreeNode out;
    out.name = marked.endsWith(u'/') ? marked.chopped(1) : marked;
    out.id = marked;
    if (!marked.endsWith(u'/'))
        out.branch = localBranch(out.name);
    return out;
}

TEST_P(SortSiblings, FoldersFirstThenNamesIgnoringCase)
{
    const WithLocale locale(GetParam().locale);
    QList<BranchTreeNode> nodes;
    for (const QString &marked : GetParam().input)
        nodes.append(node(marked));
    // Sorts the list in place, so the loop below reads the new order from the same nodes.
    BranchTreeNode::sortSiblings(nodes);
    QStringList order;
    for (const BranchTreeNode &sorted : nodes)
        order.append(sorted.id);
    EXPECT_EQ(order, GetParam().expected);
}

// Repeats six rows under two locales, giving twelve tests. The label is added to the row's name
// because test names must be unique within the suite.
std::vector<SortCase> sortCases()
{
    std::vector<SortCase> rows;
    for (const auto &[label, locale] : {std::pair{"English", english}, std::pair{"C", QLocale::c()}}) {
        const auto row = [&](const std::string &name, QStringList input, QStringList expected) {
            rows.push_back({name + label, locale, std::move(input), std::move(expected)});
        };
        row("KindsThenNames", {u"main"_s, u"alpha"_s, u"feature/"_s, u"Bugfix/"_s},
            {u"Bugfix/"_s, u"feature/"_s, u"alpha"_s, u"main"_s});
        // Digits are compared as characters: after "release-" the "1" of 10 is below the "2", so
        // 10 comes first.
        row("DigitsOneByOne", {u"release-2"_s, u"release-10"_s}, {u"release-10"_s, u"release-2"_s});
        row("CaseIgnored", {u"zz"_s, u"Zeta"_s, u"alpha"_s}, {u"alpha"_s, u"Zeta"_s, u"zz"_s});
        row("EqualNamesKeepTheirOrder", {u"fix"_s, u"b"_s, u"Fix"_s}, {u"b"_s, u"fix"_s, u"Fix"_s});
        // With the row above, this shows that names differing only in case keep their arrival
        // order: fix before Fix there, Fix before fix here.
        row("EqualNamesKeepTheirOrderReversed", {u"Fix"_s, u"fix"_s}, {u"Fix"_s, u"fix"_s});
        row("FoldersKeepTheirOrderToo", {u"Fix/"_s, u"a"_s, u"fix/"_s}, {u"Fix/"_s, u"fix/"_s, u"a"_s});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, SortSiblings, testing::ValuesIn(sortCases()),
                         [](const testing::TestParamInfo<SortCase> &info) { return info.param.name; });

TEST(SortSiblingsLocale, FollowsTheUsersLanguage)
{
    // Swedish puts "ä" after "z"; German sorts it with "a".
    QList<BranchTreeNode> nodes{node(u"\u00e4pple"_s), node(u"zebra"_s), node(u"apple"_s)};
    {
        // The inner block ends this guard's life before the German one begins, so each saves and
        // restores the same outer locale.
        const WithLocale locale(QLocale(QLocale::Swedish, QLocale::Sweden));
        BranchTreeNode::sortSiblings(nodes);
        EXPECT_EQ(nodes[2].name, u"\u00e4pple"_s);
    }
    {
        const WithLocale locale(QLocale(QLocale::German, QLocale::Germany));
        // Sorts the list the Swedish pass left behind, where "äpple" was last, so "zebra" has to
        // move to the end.
        BranchTreeNode::sortSiblings(nodes);
        EXPECT_EQ(nodes[2].name, u"zebra"_s);
    }
}

struct GroupCase
{
    const char *name;
    QStringList branches;
    // "remote: name, name; remote: name".
    QString expected;
};

class GroupByRemote : public testing::TestWithParam<GroupCase> {};

// Checks two orders at once: the groups are sorted by remote, while the branches inside a group
// stay in the order they arrived.
TEST_P(GroupByRemote, GroupsByTheFirstPieceInPlainTextOrder)
{
    QList<BranchEntry> entries;
    for (const QString &name : GetParam().branches)
        entries.append(remote(name));
    QStringList groups;
    for (const RemoteBranchGroup &group : BranchTreeNode::groupByRemote(entries)) {
        QStringList names;
        for (const BranchEntry &branch : group.branches)
            names.append(branch.name);
        groups.append(group.remote + u": "_s + names.join(u", "_s));
    }
    EXPECT_EQ(groups.join(u"; "_s), GetParam().expected);
}

// A name with fewer than two non-empty pieces names no remote and goes to origin: "stray", "/main"
// and "fork/" all do. Otherwise the first non-empty piece is the remote, so "//fork/main" belongs
// to fork, and the branch keeps its name unchanged. Unlike sibling sorting, case counts here: "U"
// is below "o", so Upstream precedes origin.
INSTANTIATE_TEST_SUITE_P(
    Rows, GroupByRemote,
    testing::Values(
        GroupCase{"empty", {}, u""_s},
        GroupCase{"threeRemotes",
                  {u"origin/main"_s, u"upstream/main"_s, u"origin/dev"_s, u"fork/x"_s, u"stray"_s},
                  u"fork: fork/x; origin: origin/main, origin/dev, stray; upstream: upstream/main"_s},
        GroupCase{"leadingSlash", {u"/main"_s}, u"origin: /main"_s},
        GroupCase{"leadingSlashes", {u"//fork/main"_s}, u"fork: //fork/main"_s},
        GroupCase{"trailingSlash", {u"fork/"_s}, u"origin: fork/"_s},
        GroupCase{"doubledSlashAfterCut", {u"fork//x"_s}, u"fork: fork//x"_s},
        GroupCase{"capitalsFirst", {u"origin/a"_s, u"Upstream/b"_s}, u"Upstream: Upstream/b; origin: origin/a"_s},
        GroupCase{"slashInRemoteName", {u"team/upstream/main"_s}, u"team: team/upstream/main"_s},
        // Code point order: U+FF5E is below U+1F600 although its UTF-16 unit is above the
        // surrogates.
        GroupCase{"beyondTheFirstPlane",
                  {u"\U0001F600/a"_s, u"\uFF5E/b"_s},
                  u"\uFF5E: \uFF5E/b; \U0001F600: \U0001F600/a"_s},
        // Composed and decomposed forms compare as one text (the decomposed one would otherwise
        // come before "fz"); both groups stay, in arrival order.
        GroupCase{"normalisedBeforeComparing",
                  {u"f\u00e9/a"_s, u"g/b"_s, u"fe\u0301/c"_s, u"fz/d"_s},
                  u"fz: fz/d; f\u00e9: f\u00e9/a; fe\u0301: fe\u0301/c; g: g/b"_s}),
    [](const testing::TestParamInfo<GroupCase> &info) { return std::string(info.param.name); });

} // namespace
