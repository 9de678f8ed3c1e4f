/*
 * Pins down the context menu of a branch row: which entries appear, in what order, under which
 * titles, and which are disabled or destructive. Each case builds a BranchEntry with branch(),
 * hands it to BranchRowMenu::entries and flattens the result to text with described(), so one list
 * comparison covers order, names, separators and flags together. A separate test looks at the ref
 * names, because a row's short name is not always enough to identify the ref.
 */
#include "ViewModels/BranchRowMenu.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// isRemote follows from the prefix of the full ref name, so the two cannot disagree. The isLocal
// flag of a case is passed to the menu separately and has to be chosen to match.
BranchEntry branch(const QString &name, const QString &fullRefName, bool isCurrent = false,
                   const std::optional<QString> &pushRemote = std::nullopt)
{
    BranchEntry entry;
    entry.pushRemote = pushRemote;
    entry.name = name;
    entry.fullRefName = fullRefName;
    entry.isCurrent = isCurrent;
    entry.isRemote = fullRefName.startsWith(u"refs/remotes/"_s);
    return entry;
}

// "-" for a separator; else "objectName title", with " (off)" when disabled and " !" when destructive.
QStringList described(const QList<BranchRowMenu::Entry> &entries)
{
    QStringList lines;
    for (const BranchRowMenu::Entry &entry : entries) {
        // A separator is reduced to its mark alone, so any object name or title it carried would
        // not be compared.
        if (entry.action == BranchRowMenu::Action::separator) {
            lines.append(u"-"_s);
            continue;
        }
        // The conditionals need their parentheses because + binds tighter than ?:. Both marks can
        // follow one title, in this order: deleting the current branch gives "Delete 'main' (off)
        // !".
        lines.append(entry.objectName + u' ' + entry.title + (entry.enabled ? u""_s : u" (off)"_s)
                     + (entry.destructive ? u" !"_s : u""_s));
    }
    return lines;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. currentBranchName is empty for a detached HEAD.
struct MenuCase
{
    const char *name;
    BranchEntry branch;
    bool isLocal;
    QString currentBranchName;
    QStringList expected;
};

class BranchRowMenuTest : public testing::TestWithParam<MenuCase>
{
};

TEST_P(BranchRowMenuTest, ListsTheEntriesInOrder)
{
    const MenuCase &row = GetParam();
    // Among the titles, only the merge entry shows the current branch name; the others that name a
    // branch name the row's own.
    EXPECT_EQ(described(BranchRowMenu::entries(row.branch, row.isLocal, row.currentBranchName)), row.expected);
}

// Object names join "branch-" or "remote-branch-", the row's name and the action, so a rename of
// any of them shows up here. On the current branch only checkout and delete are off; merge and
// rebase stay enabled even though they name the branch itself. Push names origin unless the entry
// has a pushRemote. With a detached HEAD the merge entry stays and its title ends in empty quotes.
// A remote row has pull in place of fast-forward and push, has no rename or copy entry, and ends
// with delete.
INSTANTIATE_TEST_SUITE_P(
    Menus, BranchRowMenuTest,
    testing::Values(
        MenuCase{"localOther",
                 branch(u"feature/login"_s, u"refs/heads/feature/login"_s),
                 true,
                 u"main"_s,
                 {u"branch-feature/login.checkout Checkout 'feature/login'"_s, u"-"_s,
                  u"branch-feature/login.ff Fast-forward to 'feature/login'"_s,
                  u"branch-feature/login.push Push 'feature/login' to 'origin'"_s, u"-"_s,
                  u"branch-feature/login.merge Merge into 'main'"_s,
                  u"branch-feature/login.rebase Rebase on 'feature/login'"_s,
                  u"branch-feature/login.interactive-rebase Interactively Rebase on 'feature/login'"_s, u"-"_s,
                  u"branch-feature/login.new-branch New Branch..."_s, u"branch-feature/login.new-tag New Tag..."_s,
                  u"-"_s, u"branch-feature/login.rename Rename 'feature/login'..."_s,
                  u"branch-feature/login.delete Delete 'feature/login' !"_s, u"-"_s,
                  u"branch-feature/login.copy-name Copy Branch Name"_s}},
        MenuCase{"localCurrent",
                 branch(u"main"_s, u"refs/heads/main"_s, true),
                 true,
                 u"main"_s,
                 {u"branch-main.checkout Checkout 'main' (off)"_s, u"-"_s, u"branch-main.ff Fast-forward to 'main'"_s,
                  u"branch-main.push Push 'main' to 'origin'"_s, u"-"_s, u"branch-main.merge Merge into 'main'"_s,
                  u"branch-main.rebase Rebase on 'main'"_s,
                  u"branch-main.interactive-rebase Interactively Rebase on 'main'"_s, u"-"_s,
                  u"branch-main.new-branch New Branch..."_s, u"branch-main.new-tag New Tag..."_s, u"-"_s,
                  u"branch-main.rename Rename 'main'..."_s, u"branch-main.delete Delete 'main' (off) !"_s, u"-"_s,
                  u"branch-main.copy-name Copy Branch Name"_s}},
        // The configuration pushes the branch to "fork": the entry names it.
        MenuCase{"localPushedElsewhere",
                 branch(u"topic"_s, u"refs/heads/topic"_s, false, u"fork"_s),
                 true,
                 u"main"_s,
                 {u"branch-topic.checkout Checkout 'topic'"_s, u"-"_s, u"branch-topic.ff Fast-forward to 'topic'"_s,
                  u"branch-topic.push Push 'topic' to 'fork'"_s, u"-"_s, u"branch-topic.merge Merge into 'main'"_s,
                  u"branch-topic.rebase Rebase on 'topic'"_s,
                  u"branch-topic.interactive-rebase Interactively Rebase on 'topic'"_s, u"-"_s,
                  u"branch-topic.new-branch New Branch..."_s, u"branch-topic.new-tag New Tag..."_s, u"-"_s,
                  u"branch-topic.rename Rename 'topic'..."_s, u"branch-topic.delete Delete 'topic' !"_s, u"-"_s,
                  u"branch-topic.copy-name Copy Branch Name"_s}},
        MenuCase{"detachedHead",
                 branch(u"topic"_s, u"refs/heads/topic"_s),
                 true,
                 QString(),
                 {u"branch-topic.checkout Checkout 'topic'"_s, u"-"_s, u"branch-topic.ff Fast-forward to 'topic'"_s,
                  u"branch-topic.push Push 'topic' to 'origin'"_s, u"-"_s, u"branch-topic.merge Merge into ''"_s,
                  u"branch-topic.rebase Rebase on 'topic'"_s,
                  u"branch-topic.interactive-rebase Interactively Rebase on 'topic'"_s, u"-"_s,
                  u"branch-topic.new-branch New Branch..."_s, u"branch-topic.new-tag New Tag..."_s, u"-"_s,
                  u"branch-topic.rename Rename 'topic'..."_s, u"branch-topic.delete Delete 'topic' !"_s, u"-"_s,
                  u"branch-topic.copy-name Copy Branch Name"_s}},
        // In origin's tree the entry is "feature"; the entries that reach git name origin/feature.
        MenuCase{"remoteRow",
                 branch(u"feature"_s, u"refs/remotes/origin/feature"_s),
                 false,
                 u"main"_s,
                 {u"remote-branch-feature.checkout Checkout 'feature'"_s, u"-"_s,
                  u"remote-branch-feature.pull Pull 'origin/feature'"_s,
                  u"remote-branch-feature.merge Merge into 'main'"_s,
                  u"remote-branch-feature.rebase Rebase on 'origin/feature'"_s,
                  u"remote-branch-feature.interactive-rebase Interactively Rebase on 'origin/feature'"_s, u"-"_s,
                  u"remote-branch-feature.new-branch New Branch..."_s,
                  u"remote-branch-feature.new-tag New Tag..."_s, u"-"_s,
                  u"remote-branch-feature.delete Delete 'origin/feature' !"_s}}),
    [](const testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

// refArgument gives the full ref name for local and remote rows alike, while remoteShortName drops
// only "refs/remotes/" and keeps the remote's name. The menu titles show the short form,
// origin/feature, but the argument stays refs/remotes/origin/feature.
TEST(BranchRowMenuRefs, RemoteRowsActOnTheRemoteTrackingRef)
{
    // The entry's own name is just "feature", the same as that of the local branch below, so only
    // the full ref name tells the two apart.
    const BranchEntry remote = branch(u"feature"_s, u"refs/remotes/origin/feature"_s);
    EXPECT_EQ(BranchRowMenu::refArgument(remote, false), u"refs/remotes/origin/feature"_s);
    // The full name, which a tag "feature" does not shadow.
    EXPECT_EQ(BranchRowMenu::refArgument(branch(u"feature"_s, u"refs/heads/feature"_s), true), u"refs/heads/feature"_s);
    // A remote whose name holds a slash keeps all of it.
    EXPECT_EQ(BranchRowMenu::remoteShortName(branch(u"main"_s, u"refs/remotes/team/upstream/main"_s)),
              u"team/upstream/main"_s);
}

} // namespace
