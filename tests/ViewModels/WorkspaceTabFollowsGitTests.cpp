#include "ViewModels/WorkspaceTabState.h"

#include "Services/FileSystemWatcher.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"

#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

// How the tab's panes follow what the user and git do: the graph's working-changes row, the
// shown diff and the graph's highlight. The watcher stays silent here, so every change the panes
// show comes from the operation itself.

namespace {

constexpr std::chrono::seconds guard(15);

std::shared_ptr<NativeGitService> realGit()
{
    return std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                              Preferences::shared());
}

class SilentWatcher : public FileSystemWatcher
{
public:
    void stop() override {}
};

WorkspaceTabState::WatcherFactory silentWatchers()
{
    return [](const QStringList &, double, std::function<void()>) { return std::make_unique<SilentWatcher>(); };
}

std::optional<FileChange> entryOf(const QList<FileChange> &files, const QString &path)
{
    const auto found = std::find_if(files.cbegin(), files.cend(), [&](const FileChange &file) { return file.path == path; });
    return found == files.cend() ? std::nullopt : std::optional(*found);
}

struct OpenTab
{
    explicit OpenTab(const TempRepo &repo)
        : git(realGit()), tab(git->open(repo.path()).result(), git, scheduler, silentWatchers())
    {
    }
    ~OpenTab() { settleGitWork(); }

    ChangesPaneViewModel &changes() { return *tab.changesPaneViewModel(); }
    RepoGraphPaneViewModel &graph() { return *tab.repoGraphPaneViewModel(); }
    WorkspaceViewModel &workspace() { return *tab.workspaceViewModel(); }

    // Loads the tab and waits for its graph and the status's counts.
    bool load(int unstaged, int staged)
    {
        tab.loadData();
        return serveEventsUntil(
            [&] {
                return !graph().commits().isEmpty() && !tab.sidebarViewModel()->isLoading()
                    && changes().unstagedFiles().size() == unstaged && changes().stagedFiles().size() == staged
                    && graph().wipUnstagedCount() == unstaged && graph().wipStagedCount() == staged;
            },
            guard);
    }

    // Waits for a graph load started now or earlier to be applied, and what follows it.
    bool graphLoaded(QSignalSpy &loads, qsizetype before)
    {
        const bool done = serveEventsUntil([&] { return loads.count() > before; }, guard);
        ManualScheduler::settle();
        return done;
    }

    std::shared_ptr<NativeGitService> git;
    ManualScheduler scheduler;
    WorkspaceTabState tab;
};

// a.txt and b.txt, committed.
void commitTwoFiles(const TempRepo &repo)
{
    repo.write(u"a.txt"_s, "a\n");
    repo.write(u"b.txt"_s, "b\n");
    repo.commitAll(u"first"_s);
}

struct CountCase
{
    const char *name;
    // The working tree before, and the counts the pane shows for it.
    std::function<void(const TempRepo &)> prepare;
    int unstaged;
    int staged;
    std::function<void(ChangesPaneViewModel &)> act;
    int unstagedAfter;
    int stagedAfter;
};

void PrintTo(const CountCase &c, std::ostream *os) { *os << c.name; }

class WorkspaceTabWorkingChangesRow : public testing::TestWithParam<CountCase>
{
};

void commitWith(ChangesPaneViewModel &changes, const QString &subject, bool amend)
{
    changes.setCommitSubject(subject);
    changes.setAmend(amend);
    changes.commit();
}

void stageBAndAddC(const TempRepo &repo)
{
    repo.write(u"a.txt"_s, "a2\n");
    repo.write(u"b.txt"_s, "b2\n");
    repo.git({u"add"_s, u"b.txt"_s});
    repo.write(u"c.txt"_s, "c\n");
}

} // namespace

// The row on top of the graph counts what the changes pane lists after each of its operations,
// without any file of the working tree changing afterwards.
TEST_P(WorkspaceTabWorkingChangesRow, CountsWhatThePaneListsAfterTheOperation)
{
    const CountCase &c = GetParam();
    const TempRepo repo;
    commitTwoFiles(repo);
    c.prepare(repo);
    OpenTab open(repo);
    ASSERT_TRUE(open.load(c.unstaged, c.staged));

    c.act(open.changes());
    const bool followed = serveEventsUntil(
        [&] {
            return open.changes().unstagedFiles().size() == c.unstagedAfter
                && open.changes().stagedFiles().size() == c.stagedAfter
                && open.graph().wipUnstagedCount() == c.unstagedAfter && open.graph().wipStagedCount() == c.stagedAfter;
        },
        guard);
    EXPECT_TRUE(followed) << "row " << open.graph().wipUnstagedCount() << " / " << open.graph().wipStagedCount()
                          << ", pane " << open.changes().unstagedFiles().size() << " / "
                          << open.changes().stagedFiles().size();
    const QString top = open.graph().commits().isEmpty() ? QString() : open.graph().commits().first().hash;
    EXPECT_EQ(top == RepoGraphPaneViewModel::wipHash, c.unstagedAfter + c.stagedAfter > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WorkspaceTabWorkingChangesRow,
    testing::Values(
        CountCase{"StageAll",
                  [](const TempRepo &r) {
                      r.write(u"a.txt"_s, "a2\n");
                      r.write(u"c.txt"_s, "c\n");
                  },
                  2, 0, [](ChangesPaneViewModel &m) { m.stageAll(); }, 0, 2},
        CountCase{"UnstageAll",
                  [](const TempRepo &r) {
                      r.write(u"a.txt"_s, "a2\n");
                      r.git({u"add"_s, u"a.txt"_s});
                  },
                  0, 1, [](ChangesPaneViewModel &m) { m.unstageAll(); }, 1, 0},
        CountCase{"Commit", stageBAndAddC, 2, 1,
                  [](ChangesPaneViewModel &m) { commitWith(m, u"second"_s, false); }, 2, 0},
        CountCase{"Amend", stageBAndAddC, 2, 1,
                  [](ChangesPaneViewModel &m) { commitWith(m, u"first again"_s, true); }, 2, 0},
        CountCase{"Discard", [](const TempRepo &r) { r.write(u"a.txt"_s, "a2\n"); }, 1, 0,
                  [](ChangesPaneViewModel &m) { m.discardFile(*entryOf(m.unstagedFiles(), u"a.txt"_s)); }, 0, 0},
        CountCase{"StashFile",
                  [](const TempRepo &r) {
                      r.write(u"a.txt"_s, "a2\n");
                      r.write(u"b.txt"_s, "b2\n");
                  },
                  2, 0, [](ChangesPaneViewModel &m) { m.stashFile(*entryOf(m.unstagedFiles(), u"a.txt"_s)); }, 1, 0}),
    [](const testing::TestParamInfo<CountCase> &info) { return std::string(info.param.name); });

namespace {

struct MoveCase
{
    const char *name;
    // a.txt is shown from this side.
    bool shownStaged;
    std::function<void(const TempRepo &)> prepare;
    std::function<void(OpenTab &, const TempRepo &)> act;
    // The side it is shown from afterwards, or none when the pane closes.
    std::optional<bool> stagedAfter;
};

void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }

class WorkspaceTabShownFileMoves : public testing::TestWithParam<MoveCase>
{
};

void modifyA(const TempRepo &repo) { repo.write(u"a.txt"_s, "a2\n"); }

void modifyAndStageA(const TempRepo &repo)
{
    modifyA(repo);
    repo.git({u"add"_s, u"a.txt"_s});
}

} // namespace

// A shown file that moves between the lists is shown from the side it moved to, at once; one
// with nothing left closes the pane.
TEST_P(WorkspaceTabShownFileMoves, ThePaneShowsItFromItsNewSide)
{
    const MoveCase &c = GetParam();
    const TempRepo repo;
    commitTwoFiles(repo);
    c.prepare(repo);
    OpenTab open(repo);
    ASSERT_TRUE(open.load(c.shownStaged ? 0 : 1, c.shownStaged ? 1 : 0));
    const QList<FileChange> &side = c.shownStaged ? open.changes().stagedFiles() : open.changes().unstagedFiles();
    open.workspace().showDiff(*entryOf(side, u"a.txt"_s), std::nullopt, false, c.shownStaged);

    c.act(open, repo);
    if (!c.stagedAfter) {
        EXPECT_TRUE(serveEventsUntil([&] { return !open.workspace().isDiffPaneVisible(); }, guard));
        return;
    }
    const bool moved = serveEventsUntil([&] { return open.workspace().diffSourceIsStaged() == *c.stagedAfter; }, guard);
    EXPECT_TRUE(moved);
    ASSERT_TRUE(open.workspace().isDiffPaneVisible());
    ASSERT_TRUE(open.workspace().selectedDiffFile());
    EXPECT_EQ(open.workspace().selectedDiffFile()->id, *c.stagedAfter ? u"staged:a.txt"_s : u"a.txt"_s);
    EXPECT_EQ(open.workspace().selectedDiffFile(),
              entryOf(*c.stagedAfter ? open.changes().stagedFiles() : open.changes().unstagedFiles(), u"a.txt"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, WorkspaceTabShownFileMoves,
    testing::Values(
        MoveCase{"Staged", false, modifyA,
                 [](OpenTab &o, const TempRepo &) { o.changes().stageFile(*entryOf(o.changes().unstagedFiles(), u"a.txt"_s)); },
                 true},
        MoveCase{"StagedFromAShell", false, modifyA,
                 [](OpenTab &o, const TempRepo &r) {
                     r.git({u"add"_s, u"a.txt"_s});
                     o.tab.refresh();
                 },
                 true},
        MoveCase{"Unstaged", true, modifyAndStageA,
                 [](OpenTab &o, const TempRepo &) { o.changes().unstageFile(*entryOf(o.changes().stagedFiles(), u"a.txt"_s)); },
                 false},
        MoveCase{"Discarded", false, modifyA,
                 [](OpenTab &o, const TempRepo &) { o.changes().discardFile(*entryOf(o.changes().unstagedFiles(), u"a.txt"_s)); },
                 std::nullopt}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

// While the changes pane is shown the graph highlights the working-changes row, or nothing when
// the working tree is clean: never a commit whose history the left pane does not show.
TEST(WorkspaceTabFollowsGit, TheGraphHighlightsOnlyWhatTheLeftPaneShows)
{
    const TempRepo repo;
    commitTwoFiles(repo);
    modifyA(repo);
    OpenTab open(repo);
    ASSERT_TRUE(open.load(1, 0));
    RepoGraphPaneViewModel &graph = open.graph();
    ASSERT_EQ(open.workspace().activeTab(), WorkspaceTab::repoHistory);
    EXPECT_EQ(graph.selectedHash(), std::optional(repo.head()));

    // As "Go to Changes" does.
    open.workspace().setActiveTab(WorkspaceTab::changes);
    EXPECT_TRUE(serveEventsUntil([&] { return graph.selectedHash() == RepoGraphPaneViewModel::wipHash; }, guard));

    // Everything committed: the row goes, and the new HEAD a reload picks is not highlighted.
    QSignalSpy loads(&graph, &RepoGraphPaneViewModel::commitsLoaded);
    open.changes().stageAll();
    ASSERT_TRUE(serveEventsUntil([&] { return open.changes().stagedFiles().size() == 1; }, guard));
    qsizetype before = loads.count();
    commitWith(open.changes(), u"second"_s, false);
    ASSERT_TRUE(serveEventsUntil([&] { return open.changes().stagedFiles().isEmpty(); }, guard));
    ASSERT_TRUE(open.graphLoaded(loads, before));
    ASSERT_FALSE(graph.commitsByHash().contains(RepoGraphPaneViewModel::wipHash));
    EXPECT_EQ(graph.selectedHash(), std::nullopt);
    EXPECT_EQ(open.workspace().activeTab(), WorkspaceTab::changes);

    // A tag made from a shell, then a reload of everything on a clean tree.
    repo.git({u"tag"_s, u"v1"_s});
    before = loads.count();
    open.tab.refresh();
    ASSERT_TRUE(open.graphLoaded(loads, before));
    EXPECT_EQ(graph.selectedHash(), std::nullopt);

    // A change on disk brings the row back, highlighted.
    repo.write(u"b.txt"_s, "b2\n");
    open.tab.refresh();
    EXPECT_TRUE(serveEventsUntil([&] { return graph.selectedHash() == RepoGraphPaneViewModel::wipHash; }, guard));

    // The history pane keeps the commit it shows.
    graph.selectCommit(repo.head());
    open.workspace().setActiveTab(WorkspaceTab::repoHistory);
    graph.setUserDrivenSelection(false);
    before = loads.count();
    open.tab.refresh();
    ASSERT_TRUE(open.graphLoaded(loads, before));
    EXPECT_EQ(graph.selectedHash(), std::optional(repo.head()));
}

// A rebase stopped at an edit step leaves a clean working tree: the working-changes row stays on
// top of the graph all the same, the way to the controls that continue or abort it.
TEST(WorkspaceTabFollowsGit, AStoppedRebaseKeepsTheWayToItsControls)
{
    const TempRepo repo;
    commitTwoFiles(repo);
    repo.write(u"b.txt"_s, "b2\n");
    repo.commitAll(u"second"_s);
    OpenTab open(repo);
    ASSERT_TRUE(open.load(0, 0));
    RepoGraphPaneViewModel &graph = open.graph();
    ASSERT_NE(graph.commits().first().hash, RepoGraphPaneViewModel::wipHash);

    repo.git({u"-c"_s, u"sequence.editor=sed -i -e 1s/^pick/edit/"_s, u"rebase"_s, u"-q"_s, u"-i"_s, u"HEAD~1"_s});
    ASSERT_TRUE(QFileInfo::exists(repo.filePath(u".git/rebase-merge"_s)));
    open.tab.refresh();
    EXPECT_TRUE(serveEventsUntil(
        [&] { return !graph.commits().isEmpty() && graph.commits().first().hash == RepoGraphPaneViewModel::wipHash; },
        guard));
    EXPECT_EQ(open.changes().repoState(), RepositoryState::rebasing);
    EXPECT_TRUE(open.changes().unstagedFiles().isEmpty());
    EXPECT_TRUE(open.changes().stagedFiles().isEmpty());

    // Picking the row shows the changes pane, as the graph's container does on a click.
    graph.selectCommit(RepoGraphPaneViewModel::wipHash);
    EXPECT_EQ(graph.selectedCommit()->hash, RepoGraphPaneViewModel::wipHash);

    open.changes().continueRebase();
    EXPECT_TRUE(serveEventsUntil(
        [&] {
            return open.changes().repoState() == RepositoryState::clean && !graph.commits().isEmpty()
                && graph.commits().first().hash != RepoGraphPaneViewModel::wipHash;
        },
        guard));
}
