/*
 * Checks how the sidebar's data becomes a tree of rows, and how that tree changes when the data
 * does. Each tree test builds a SidebarTreeModel over the fixture's SidebarViewModel, then loads
 * refs through the fake git service, so the rows arrive by way of the view model's updates.
 * Content is compared as an indented text outline, and signal spies tell which rows were removed
 * or merely repainted. Search results are set on the tree model directly, without running a
 * search. Rows are found again by their id, which a walk over the whole tree checks. The last test
 * exercises the view model alone.
 */
#include "ViewModels/SidebarTreeModel.h"

#include "ViewModels/SidebarViewModel.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/SidebarSamples.h"

#include <QtCore/QHash>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Kind = SidebarTreeModel::RowKind;

// "title" of every row of the subtree, indented by depth, branches' rows marked with their kind.
QStringList outline(const QAbstractItemModel &model, const QModelIndex &parent = {}, int depth = 0)
{
    // A line is two spaces per level, the title, and the row's identifier in brackets, for example
    // "  main [branch-main]". The search bar's title is empty, so its line starts with the single
    // space before the bracket.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        lines.append(QString(depth * 2, u' ') + index.data(Qt::DisplayRole).toString() + u" ["_s
                     + index.data(SidebarTreeModel::IdentifierRole).toString() + u']');
        // The children follow directly after their parent, so the lines read from top to bottom
        // like a fully expanded tree.
        lines += outline(model, index, depth + 1);
    }
    return lines;
}

class SidebarTreeModelTest : public testing::Test
{
protected:
    SidebarTreeModelTest() : git(std::make_shared<FakeGitService>()), sidebar(git, scheduler)
    {
        repo.path = u"/r"_s;
        git->branchEntries = sampleSidebarBranches();
    }
    ~SidebarTreeModelTest() override
    {
        // Calls a test left held are failed here and then settled, so that nothing still waits on
        // git when the sidebar and the scheduler are destroyed.
        git->failPending();
        ManualScheduler::settle();
    }

    void load(const QList<TagEntry> &tags, const QList<StashEntry> &stashes)
    {
        // "old" is the branch whose row later answers true for IsMergedRole.
        loadSidebar(sidebar, *git, repo, tags, stashes, {u"old"_s});
    }

    // The sidebar is constructed from git and the scheduler, so both have to be declared before
    // it.
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    SidebarViewModel sidebar;
    RepoEntry repo;
};

TEST_F(SidebarTreeModelTest, ListsTheSectionsInOrderWithTheirRows)
{
    SidebarTreeModel model(sidebar);
    // The tester is attached before the first load, so it watches the rows being inserted as well
    // as the finished tree. In fatal mode an inconsistency aborts the run instead of being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    load({}, {});
    // Names are split at the slash: feature/a and feature/b share one folder row, and remote
    // branches are grouped by remote first. With no tags the TAGS section is missing, whereas
    // STASHES stays with a placeholder row. The bracketed identifiers repeat, as branch-main does
    // in three sections, so they cannot serve to find a row.
    EXPECT_EQ(outline(model),
              (QStringList{u"CURRENT BRANCH [section-current]"_s,
                           u"  main [branch-main]"_s,
                           u" [sidebar-search]"_s,
                           u"LOCAL [section-local]"_s,
                           u"  feature [folder-feature]"_s,
                           u"    a [branch-feature/a]"_s,
                           u"    b [branch-feature/b]"_s,
                           u"  main [branch-main]"_s,
                           u"  old [branch-old]"_s,
                           u"REMOTE [section-remote]"_s,
                           u"  origin [remote-group-origin]"_s,
                           u"    feature [folder-feature]"_s,
                           u"      x [branch-feature/x]"_s,
                           u"    main [branch-main]"_s,
                           u"  upstream [remote-group-upstream]"_s,
                           u"    hotfix [branch-hotfix]"_s,
                           u"STASHES (0) [section-stashes]"_s,
                           u"  No stashes [stash-empty]"_s}));
    const QModelIndex empty = model.index(0, 0, model.sectionIndex(SidebarTreeModel::Section::stashes));
    EXPECT_EQ(empty.data(SidebarTreeModel::DetailRole).toString(),
              u"Stash changes to save work in progress without committing."_s);

    // The same model is loaded again, so the tags and stashes must be worked into a tree that
    // already has rows.
    load(sampleSidebarTags(), sampleSidebarStashes(QDateTime::currentDateTimeUtc()));
    const QStringList withTags = outline(model);
    const qsizetype tags = withTags.indexOf(u"TAGS (2) [section-tags]"_s);
    ASSERT_GE(tags, 0);
    // Compares everything from the TAGS header to the end, which also pins that TAGS comes before
    // STASHES and that the placeholder row is gone.
    EXPECT_EQ(withTags.mid(tags),
              (QStringList{u"TAGS (2) [section-tags]"_s, u"  v1.0 [tag-v1.0]"_s, u"  beta [tag-beta]"_s,
                           u"STASHES (2) [section-stashes]"_s,
                           u"  WIP on main: 1a2b3c4 Fix the parser [stash-row.0]"_s,
                           u"  On feature/a: before the rebase [stash-row.1]"_s}));
}

TEST_F(SidebarTreeModelTest, ABranchThatIsAlsoAFolderIsOneRow)
{
    // Git's file-based ref storage cannot hold a and a/b side by side, but the model must still
    // cope with such a list. The name that is a branch wins: its row has kind branch and no
    // children, so a/b gets no row in LOCAL.
    BranchEntry a;
    a.name = u"a"_s;
    a.fullRefName = u"refs/heads/a"_s;
    BranchEntry ab = a;
    ab.name = u"a/b"_s;
    ab.fullRefName = u"refs/heads/a/b"_s;
    git->branchEntries = {a, ab};
    SidebarTreeModel model(sidebar);
    load({}, {});
    const QModelIndex local = model.sectionIndex(SidebarTreeModel::Section::local);
    ASSERT_EQ(model.rowCount(local), 1);
    EXPECT_EQ(model.kind(model.index(0, 0, local)), Kind::branch);
    EXPECT_EQ(model.rowCount(model.index(0, 0, local)), 0);
}

TEST_F(SidebarTreeModelTest, ARefreshOfTheSameRefsChangesNoRowAndDetailsOnlyRepaint)
{
    SidebarTreeModel model(sidebar);
    load(sampleSidebarTags(), {});
    // The spies are created after the first load, so they count only what the repeated load
    // causes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
    load(sampleSidebarTags(), {});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_GT(repainted.count(), 0) << "the details flag rose and fell";

    // A moved branch replaces only the branch sections' rows.
    QList<BranchEntry> moved = sampleSidebarBranches();
    // Index 2 is feature/b, a local branch that is not the current one. A new hash is enough to
    // make its section's rows be replaced, although no name changed.
    moved[2].hash = QString(40, u'9');
    git->branchEntries = moved;
    removed.clear();
    load(sampleSidebarTags(), {});
    QList<QString> parents;
    // The first argument of the signal is the parent of the removed rows. These parents are
    // section rows that stay in place, so the recorded indexes can still be read after the load.
    // One entry per section also means that each was emptied in a single step.
    for (const QList<QVariant> &call : removed)
        parents.append(call.at(0).toModelIndex().data(SidebarTreeModel::IdRole).toString());
    EXPECT_EQ(parents, (QList<QString>{u"section.local"_s, u"section.remote"_s}));
}

TEST_F(SidebarTreeModelTest, TheRemoteRowOfMainSharesTheNameAndTheSelection)
{
    SidebarTreeModel model(sidebar);
    load({}, {});
    // Looked up by the full ref name, since the title "main" is the same for the local and the
    // remote row.
    const QModelIndex remoteMain = model.indexOfId(u"refs/remotes/origin/main"_s);
    ASSERT_TRUE(remoteMain.isValid());
    EXPECT_EQ(remoteMain.data().toString(), u"main"_s);
    EXPECT_TRUE(remoteMain.data(SidebarTreeModel::IsMainRole).toBool()) << "the default branch is main";
    EXPECT_FALSE(remoteMain.data(SidebarTreeModel::IsLocalRole).toBool());
    EXPECT_FALSE(remoteMain.data(SidebarTreeModel::IsSelectedRole).toBool());

    QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
    // The local branch is selected, yet the remote row has to show it too. remoteMain is a plain
    // index kept across this call, so reading it afterwards relies on a selection moving no rows.
    sidebar.selectBranch(*model.branchAt(model.indexOfId(u"refs/heads/main"_s)));
    EXPECT_GT(repainted.count(), 0);
    EXPECT_TRUE(remoteMain.data(SidebarTreeModel::IsSelectedRole).toBool());
    EXPECT_TRUE(remoteMain.data(SidebarTreeModel::IsNavigatingRole).toBool());
    EXPECT_TRUE(model.indexOfId(u"refs/heads/old"_s).data(SidebarTreeModel::IsMergedRole).toBool());
}

TEST_F(SidebarTreeModelTest, TagsAppearAndLeaveAsTheirSectionAndTheHeadersTellTheDetailsLoad)
{
    SidebarTreeModel model(sidebar);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    load({}, {});
    EXPECT_FALSE(model.sectionIndex(SidebarTreeModel::Section::tags).isValid());
    load(sampleSidebarTags(), {});
    // The section is inserted directly below REMOTE instead of being appended, so the rows after
    // it move down by one.
    EXPECT_EQ(model.sectionIndex(SidebarTreeModel::Section::tags).row(),
              model.sectionIndex(SidebarTreeModel::Section::remote).row() + 1);
    load({}, {});
    EXPECT_FALSE(model.sectionIndex(SidebarTreeModel::Section::tags).isValid());

    // Holding the tag list keeps the details load unfinished, so the loading state can be
    // observed. The call is never answered here; the fixture's destructor fails it.
    git->hold(u"listTags"_s);
    QList<BranchEntry> moved = sampleSidebarBranches();
    moved[3].hash = QString(40, u'8');
    git->branchEntries = moved;
    sidebar.loadBranches(repo);
    ManualScheduler::settle();
    ASSERT_TRUE(sidebar.isLoadingDetails());
    // There is no TAGS section at this point, so the REMOTE and STASHES headers show the load.
    // LOCAL does not, as its branches have already arrived.
    EXPECT_TRUE(model.sectionIndex(SidebarTreeModel::Section::remote).data(SidebarTreeModel::IsLoadingRole).toBool());
    EXPECT_TRUE(model.sectionIndex(SidebarTreeModel::Section::stashes).data(SidebarTreeModel::IsLoadingRole).toBool());
    EXPECT_FALSE(model.sectionIndex(SidebarTreeModel::Section::local).data(SidebarTreeModel::IsLoadingRole).toBool());
}

TEST_F(SidebarTreeModelTest, SearchResultsStandInForTheRefSectionsWhileTheyShow)
{
    SidebarTreeModel model(sidebar);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    load({}, {});
    const QModelIndex search = model.sectionIndex(SidebarTreeModel::Section::search);
    // A persistent index becomes invalid when its row is removed, so it can tell a search bar that
    // stayed from one that was taken out and inserted again.
    const QPersistentModelIndex bar(search);
    SidebarSearchResults results;
    results.remoteBranches = {sampleSidebarBranches().at(5)};
    model.setSearchResults(results);
    EXPECT_TRUE(bar.isValid()) << "the search bar's row stays";
    const QStringList shown = outline(model);
    // Taking everything after the search bar proves that no ordinary section is left below it.
    // Matches are listed flat under their full name, "origin/feature/x", without remote or folder
    // rows, and their ids start with "match.".
    EXPECT_EQ(shown.mid(shown.indexOf(u" [sidebar-search]"_s) + 1),
              (QStringList{u"REMOTE [section-match-remote]"_s, u"  origin/feature/x [branch-origin/feature/x]"_s}));
    EXPECT_FALSE(model.data(model.indexOfId(u"match.refs/remotes/origin/feature/x"_s), SidebarTreeModel::IsLocalRole)
                     .toBool());

    // New tags while results show make no TAGS section; it is there once the results go.
    load(sampleSidebarTags(), {});
    EXPECT_FALSE(model.sectionIndex(SidebarTreeModel::Section::tags).isValid());
    // Empty results and no results are different states: an empty object means a search that found
    // nothing and gives the "No matches" row, while nullopt ends the search and brings the
    // ordinary sections back, including the tags loaded in the meantime.
    model.setSearchResults(SidebarSearchResults{});
    EXPECT_EQ(outline(model).last(), u"No matches [sidebar-no-matches]"_s);
    model.setSearchResults(std::nullopt);
    EXPECT_TRUE(model.sectionIndex(SidebarTreeModel::Section::tags).isValid());
    EXPECT_EQ(model.rowCount(model.sectionIndex(SidebarTreeModel::Section::tags)), 2);
}

// Every row of the subtree, parents before their children.
QList<QModelIndex> rowsOf(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QList<QModelIndex> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // The row goes in ahead of its children, giving the top-to-bottom order on which "first
        // row with this id" depends in the check below.
        rows.append(index);
        rows += rowsOf(model, index);
    }
    return rows;
}

// Expansion and the views' lookups go by id: each id leads back to the first row that has it, and
// only the current branch's row repeats one (its LOCAL row's).
void expectIdsLeadBackToTheirRows(const SidebarTreeModel &model)
{
    QHash<QString, QModelIndex> first;
    for (const QModelIndex &index : rowsOf(model)) {
        const QString id = index.data(SidebarTreeModel::IdRole).toString();
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_FALSE(id.isEmpty()) << index.data().toString().toStdString();
        // For the current branch main, refs/heads/main is met under CURRENT BRANCH and again under
        // LOCAL. The second row is not looked up, because indexOfId() answers with the first. A
        // repeat whose first row lies in another section fails.
        if (first.contains(id)) {
            EXPECT_EQ(first.value(id).parent(), model.sectionIndex(SidebarTreeModel::Section::currentBranch))
                << id.toStdString();
            continue;
        }
        first.insert(id, index);
        EXPECT_EQ(model.indexOfId(id), index) << id.toStdString();
    }
}

TEST_F(SidebarTreeModelTest, EveryIdLeadsBackToItsRowAndNoPartOfOneDoes)
{
    SidebarTreeModel model(sidebar);
    const QList<StashEntry> stashes = sampleSidebarStashes(QDateTime::currentDateTimeUtc());
    load(sampleSidebarTags(), stashes);
    expectIdsLeadBackToTheirRows(model);
    const TagEntry beta = sampleSidebarTags().at(1);
    const QModelIndex betaRow = model.indexOfId(u"tag."_s + beta.id());
    ASSERT_TRUE(betaRow.isValid());
    EXPECT_EQ(model.tagAt(betaRow)->name, u"beta"_s);
    EXPECT_EQ(model.stashAt(model.indexOfId(u"stash."_s + stashes.at(1).hash))->index, 1);
    EXPECT_EQ(model.branchAt(model.indexOfId(u"refs/heads/feature/b"_s))->name, u"feature/b"_s);
    // Near misses that must not be found: ids cut short or with a character too many, the name of
    // one tag joined to the hash of another, a folder's path, a trailing slash, a match id while
    // no results show, and the empty string.
    const QStringList partial{u"tag.beta"_s,
                              u"tag.beta:"_s,
                              QString(u"tag."_s + beta.id() + u'0'),
                              QString(u"tag.v1.0:"_s + beta.hash),
                              u"stash."_s,
                              u"refs/heads/feature"_s,
                              u"refs/heads/feature/b/"_s,
                              QString(u"match.tag."_s + beta.id()),
                              QString()};
    for (const QString &id : partial)
        EXPECT_FALSE(model.indexOfId(id).isValid()) << id.toStdString();

    SidebarSearchResults results;
    results.localBranches = {sampleSidebarBranches().at(2)};
    results.tags = {beta};
    results.stashes = {stashes.at(0)};
    // From here on the matches replace the ordinary rows. The same tag is found under "match.tag."
    // and no longer under "tag.", so an id remembered from before the search does not resolve
    // until the results go.
    model.setSearchResults(results);
    expectIdsLeadBackToTheirRows(model);
    EXPECT_EQ(model.tagAt(model.indexOfId(u"match.tag."_s + beta.id()))->name, u"beta"_s);
    EXPECT_EQ(model.stashAt(model.indexOfId(u"match.stash."_s + stashes.at(0).hash))->index, 0);
    EXPECT_EQ(model.branchAt(model.indexOfId(u"match.refs/heads/feature/b"_s))->name, u"feature/b"_s);
    EXPECT_FALSE(model.indexOfId(u"tag."_s + beta.id()).isValid());
}

TEST_F(SidebarTreeModelTest, ATagClickSelectsAndTheFlagClearsAfterTheWait)
{
    load(sampleSidebarTags(), {});
    // Selecting a tag fills the same selected name and hash that branches use. The hash has to be
    // that of the commit the tag points to, not that of the annotated tag object.
    sidebar.selectTag(sampleSidebarTags().at(1));
    EXPECT_EQ(sidebar.selectedBranchName(), u"beta"_s);
    EXPECT_EQ(sidebar.selectedBranchHash(), QString(40, u'd')) << "the annotated tag's commit";
    EXPECT_TRUE(sidebar.isNavigatingToCommit());
    // The flag is cleared by a timer on the scheduler, so moving the manual clock by the full
    // timeout fires it without any real waiting.
    scheduler.advance(SidebarViewModel::navigationTimeoutMs);
    EXPECT_FALSE(sidebar.isNavigatingToCommit());
}

} // namespace
