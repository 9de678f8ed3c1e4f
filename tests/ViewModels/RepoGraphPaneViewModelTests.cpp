/*
 * Drives a RepoGraphPaneViewModel through loads, selections, file lists and working-change counts,
 * and checks its rows, signals and log lines. Most tests use the fixture's git double: the model's
 * call is held, the test answers it by name and index with finish or fail, and
 * ManualScheduler::settle lets the answer reach the model. Indexes count from the first call of
 * that name, answered ones included, so a test picks the order in which answers arrive. File lists
 * also wait on a delay that passes when the test advances the scheduler. The last tests run real
 * git in a temporary repository, where events must be served until the answer comes.
 */
#include "GraphPaneFixture.h"

#include "Models/DiffResult.h"
#include "Models/GitServiceError.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/StatusPrinters.h"
#include "support/TempRepo.h"
#include "support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

// Adds one helper to the shared fixture, which supplies the model, the held git calls, the
// scheduler, the clock and the log.
class RepoGraphPaneTest : public GraphPaneFixture::Test
{
protected:
    // Loads the list, then the selected commit's files (answered with `files`).
    void selectWithFiles(const QString &hash, const QList<FileChange> &files)
    {
        // The steps must keep this order: the request goes out once the delay has passed, and
        // there is nothing to finish before that. The hash must name a commit with fewer than two
        // parents whose list is not cached, since a merge asks through "diff" and a cached list
        // sends no request.
        model.setSelectedHash(hash);
        model.loadFileChanges();
        scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
        // heldCount still counts answered calls, so count minus one is the newest request however
        // many lists the test fetched before.
        git->finish(u"commitFileChanges"_s, git->heldCount(u"commitFileChanges"_s) - 1, files);
        ManualScheduler::settle();
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the files.
        ASSERT_EQ(model.selectedNodeFileChanges(), files);
    }
};

// --- Loading

TEST_F(RepoGraphPaneTest, LoadAsksForTheFirst2000CommitsAndReturnsAtOnce)
{
    // The git call is held and not answered here, so whatever is checked below was set by load
    // itself before any result came.
    model.load(repo);

    ASSERT_EQ(git->heldCount(u"commitGraph"_s), 1);
    EXPECT_EQ(git->heldCall(u"commitGraph"_s, 0).arguments, (QStringList{u"/work/app"_s, u"2000"_s}));
    EXPECT_EQ(model.repo(), repo);
    // The first load brings the generation to 1, so it counts loads asked for and not loads
    // answered.
    EXPECT_EQ(model.loadGeneration(), 1u);
    EXPECT_TRUE(model.commits().isEmpty());
    EXPECT_EQ(log.lines(u"graph"_s), QStringList{u"op=graph.load"_s});
}

// One way the outdated first load can end, by an answer or by an error; both must leave the newer
// list alone.
struct StaleAnswerCase
{
    const char *name;
    bool firstFails;

    // GoogleTest finds this by argument lookup and prints the case's name in failure messages
    // instead of its raw bytes.
    friend void PrintTo(const StaleAnswerCase &c, std::ostream *os) { *os << c.name; }
};

class StaleLoad : public RepoGraphPaneTest, public testing::WithParamInterface<StaleAnswerCase>
{
};

// Starts two loads and answers the second first, so the first load's result arrives when it is
// already out of date.
TEST_P(StaleLoad, OnlyTheNewestLoadIsApplied)
{
    model.load(repo);
    model.load(repo);
    const QList<GraphCommit> second = {commit(u"b1"_s, {u"b2"_s}, {}, true), commit(u"b2"_s, {})};
    git->finish(u"commitGraph"_s, 1, second);
    ManualScheduler::settle();
    // The spies are made after the newer list is in place, so their counts cover just what the
    // late answer does.
    QSignalSpy rebuilt(&model, &RepoGraphPaneViewModel::rowsChanged);
    QSignalSpy selected(&model, &RepoGraphPaneViewModel::selectedHashChanged);

    if (GetParam().firstFails)
        git->fail(u"commitGraph"_s, 0, GitServiceError::commandFailed(u"log"_s, u"fatal: bad"_s, 128));
    else
        git->finish(u"commitGraph"_s, 0, QList<GraphCommit>{commit(u"a1"_s, {}, {}, true)});
    ManualScheduler::settle();

    // Row a1 from the first load must not show up, and the selection stays on b1, the HEAD commit
    // of the second list.
    EXPECT_EQ(rowHashes(model.commits()), (QStringList{u"b1"_s, u"b2"_s}));
    EXPECT_EQ(model.cachedGraphCommits(), second);
    EXPECT_EQ(model.selectedHash(), u"b1"_s);
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(selected.count(), 0);
    // Both loads log their start, but one "loaded" line with count 2 shows that the outdated
    // answer was dropped before it was logged.
    EXPECT_EQ(log.lines(u"graph"_s),
              (QStringList{u"op=graph.load"_s, u"op=graph.load"_s, u"op=graph.loaded count=2"_s}));
}

INSTANTIATE_TEST_SUITE_P(Answers, StaleLoad,
                         testing::Values(StaleAnswerCase{"success", false}, StaleAnswerCase{"failure", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Fills as much state as it can first (rows, a working-changes row, refs, a selection, files and a
// running file request), so that each part is seen to be cleared by the failure.
TEST_F(RepoGraphPaneTest, AFailedLoadEmptiesTheRowsAndTheSelection)
{
    QList<GraphCommit> list = chain(u"c"_s, 3);
    list[0].isHead = true;
    list[0].refs = {localBranch(u"main"_s, true)};
    model.setWIPCounts(1, 0);
    loadWith(list);
    selectWithFiles(u"c1"_s, {changed(u"a.txt"_s)});
    // Moving to c2 and letting the delay pass leaves a second file request unanswered, so the
    // failing load also has a loading state to end.
    model.setSelectedHash(u"c2"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    ASSERT_TRUE(model.isLoadingFileChanges());
    log.clear();

    model.load(repo);
    // Index 1 is the load started just above; index 0 was used up by loadWith.
    git->fail(u"commitGraph"_s, 1,
              GitServiceError::commandFailed(u"log"_s, u"fatal: not a git repository: /srv/repos/app/.git"_s, 128));
    ManualScheduler::settle();

    EXPECT_TRUE(model.commits().isEmpty());
    EXPECT_TRUE(model.commitsByHash().isEmpty());
    EXPECT_TRUE(model.cachedGraphCommits().isEmpty());
    EXPECT_TRUE(model.refsByRow().isEmpty());
    EXPECT_TRUE(model.refOpacitiesByRow().isEmpty());
    EXPECT_EQ(model.selectedHash(), std::nullopt);
    EXPECT_EQ(model.selectedCommit(), std::nullopt);
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
    EXPECT_FALSE(model.isLoadingFileChanges());
    // The repository path in git's message reaches the log as a placeholder, while the rest of the
    // reason is kept.
    EXPECT_EQ(log.lines(u"graph"_s, Log::Level::error),
              QStringList{u"op=graph.load reason=git log failed: fatal: not a git repository: <path>"_s});

    // The file list asked for before the failure finds nothing selected.
    git->finish(u"commitFileChanges"_s, 1, QList<FileChange>{changed(u"b.txt"_s)});
    ManualScheduler::settle();
    // The late file list belongs to c2, but the failed load cleared the selection, so there is no
    // commit to show it for.
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
    EXPECT_FALSE(model.isLoadingFileChanges());
}

TEST_F(RepoGraphPaneTest, ALoadSelectsTheFirstHeadCommitWhereverItStands)
{
    // Two commits are marked HEAD and neither is in row 0. The first one in list order wins, so m1
    // in row 1 is chosen over both f1 and m2.
    const QList<GraphCommit> list = {commit(u"f1"_s, {u"m1"_s}), commit(u"m1"_s, {u"m2"_s}, {}, true),
                                     commit(u"m2"_s, {}, {}, true)};
    QSignalSpy userDriven(&model, &RepoGraphPaneViewModel::isUserDrivenSelectionChanged);
    // The hash is not in the list about to load, so the load cannot keep it and has to fall back
    // to HEAD.
    model.selectCommit(u"elsewhere"_s);

    loadWith(list);

    EXPECT_EQ(model.selectedHash(), u"m1"_s);
    ASSERT_TRUE(model.selectedCommit());
    EXPECT_EQ(model.selectedCommit()->subject, u"Subject of m1"_s);
    EXPECT_FALSE(model.isUserDrivenSelection());
    // One signal comes from selectCommit turning the flag on, the second from the load turning it
    // off when it picks a commit itself.
    EXPECT_EQ(userDriven.count(), 2);
}

// A kept selection is more than a kept hash: the commit object behind it must come from the new
// list, while the files already shown stay.
TEST_F(RepoGraphPaneTest, AReloadKeepsAStillLoadedSelectionWithItsFreshCommitAndFiles)
{
    QList<GraphCommit> list = chain(u"c"_s, 3);
    list[0].isHead = true;
    loadWith(list);
    selectWithFiles(u"c1"_s, {changed(u"a.txt"_s)});

    // The new tag on c1 is the one difference between the two lists, so finding it on the selected
    // commit proves the old copy was replaced.
    list[1].refs = {tag(u"v2"_s)};
    loadWith(list);

    EXPECT_EQ(model.selectedHash(), u"c1"_s);
    ASSERT_TRUE(model.selectedCommit());
    EXPECT_EQ(model.selectedCommit()->refs, QList<GraphRef>{tag(u"v2"_s)});
    EXPECT_EQ(model.selectedNodeFileChanges(), QList<FileChange>{changed(u"a.txt"_s)});
    // The cache went with the load: the same commit is fetched again.
    EXPECT_TRUE(model.fileChangesCache().isEmpty());
}

TEST_F(RepoGraphPaneTest, AReloadWithoutTheSelectedCommitMovesToHeadAndDropsTheFiles)
{
    QList<GraphCommit> list = chain(u"c"_s, 3);
    list[1].isHead = true;
    loadWith(list);
    selectWithFiles(u"c0"_s, {changed(u"a.txt"_s)});

    // Dropping the first entry leaves c1 and c2, with c1 as HEAD, so the selection moves from c0
    // to c1 and the files of c0 go with it.
    loadWith(list.mid(1));

    EXPECT_EQ(model.selectedHash(), u"c1"_s);
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
}

TEST_F(RepoGraphPaneTest, AReloadKeepsOnlyACommitItStillListsWithOrWithoutHead)
{
    // The rule behind the three cases: a selected commit that is still listed wins, then HEAD, and
    // with neither the selection becomes empty.
    const struct
    {
        const char *name;
        // The second load: d0 and d1, plus c0 when `keepsSelected`; d0 is HEAD when `hasHead`.
        bool keepsSelected;
        bool hasHead;
        std::optional<QString> selected;
    } cases[] = {
        {"selected still there, no HEAD", true, false, u"c0"_s},
        {"selected gone, no HEAD", false, false, std::nullopt},
        {"selected gone, HEAD there", false, true, u"d0"_s},
    };
    // All cases share one model, so each begins by loading the c list again. That load also
    // empties the file cache, which lets selectWithFiles find a request to answer for c0 each
    // time.
    for (const auto &c : cases) {
        QList<GraphCommit> list = chain(u"c"_s, 3);
        list[2].isHead = true;
        loadWith(list);
        selectWithFiles(u"c0"_s, {changed(u"a.txt"_s)});
        ASSERT_TRUE(model.selectedCommit()) << c.name;

        QList<GraphCommit> next = chain(u"d"_s, 2);
        // HEAD is d0 or no commit at all. The HEAD of the first list, c2, is not part of the
        // second one.
        next[0].isHead = c.hasHead;
        if (c.keepsSelected)
            next.prepend(list[0]);
        loadWith(next);

        EXPECT_EQ(model.selectedHash(), c.selected) << c.name;
        EXPECT_EQ(model.selectedCommit().has_value(), c.selected.has_value()) << c.name;
        // With no commit there is nothing to dereference; the line above has already checked that
        // this matches the expected case.
        if (model.selectedCommit()) {
            EXPECT_EQ(model.selectedCommit()->hash, *c.selected) << c.name;
        }
        if (!c.keepsSelected) {
            EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt) << c.name;
        }
    }
}

// --- Working-changes row

struct WipCase
{
    const char *name;
    int unstaged;
    int staged;
    // Which commit of the three is HEAD (-1: none); an empty list when `empty`.
    int head;
    bool empty;
    // The row's date text, or none when no row is expected.
    std::optional<QString> dateText;

    // Names the case in GoogleTest's failure messages.
    friend void PrintTo(const WipCase &c, std::ostream *os) { *os << c.name; }
};

// Runs one check over combinations of counts and HEAD positions, including those for which no
// working-changes row may appear.
class WorkingChangesRow : public RepoGraphPaneTest, public testing::WithParamInterface<WipCase>
{
};

TEST_P(WorkingChangesRow, StandsOnTopOfHeadWithTheCounts)
{
    const WipCase &c = GetParam();
    QList<GraphCommit> list = c.empty ? QList<GraphCommit>() : chain(u"c"_s, 3);
    // The emptyList case also has head 0, so both conditions are needed to keep the index inside
    // the list.
    if (c.head >= 0 && !c.empty)
        list[c.head].isHead = true;
    loadWith(list);
    // The clock moves on 90 seconds after the load. The row's date is compared with this later
    // time, so it must be taken when the row is built and not when the list was loaded.
    now = kNow.addSecs(90);

    model.setWIPCounts(c.unstaged, c.staged);

    // Without a date text the rows must equal the loaded commits in order, and the lookup by hash
    // must not hold the placeholder either.
    if (!c.dateText) {
        QStringList loaded;
        for (const GraphCommit &c : list)
            loaded.append(c.hash);
        EXPECT_EQ(rowHashes(model.commits()), loaded);
        EXPECT_FALSE(model.commitsByHash().contains(u"wip"_s));
        return;
    }
    // Three commits and the extra row, which stands first even when HEAD is further down.
    ASSERT_EQ(model.commits().size(), 4);
    const CommitRow &row = model.commits().first();
    EXPECT_EQ(row.hash, u"wip"_s);
    EXPECT_EQ(row.message, u"// WIP"_s);
    EXPECT_EQ(row.author, QString());
    EXPECT_EQ(row.date, *c.dateText);
    const GraphCommit wip = model.commitsByHash().value(u"wip"_s);
    // The parent is the HEAD commit and not simply the next row: with head 2 it is c2, although c0
    // and c1 stand in between.
    EXPECT_EQ(wip.parentHashes, QStringList{u"c"_s + QString::number(c.head)});
    EXPECT_EQ(wip.date, now);
    EXPECT_TRUE(wip.refs.isEmpty());
    EXPECT_FALSE(wip.isHead);
    // The layout draws its line down to HEAD, never to a commit above it.
    EXPECT_EQ(model.cachedGraphCommits(), list);
}

// The text is a pencil sign and the counts that are not zero, unstaged first: 3 and 2 give "3 /
// 2", while 0 and 2 give just "2". Without changes, without a HEAD or without commits there is no
// row.
INSTANTIATE_TEST_SUITE_P(
    Counts, WorkingChangesRow,
    testing::Values(WipCase{"unstagedOnly", 3, 0, 0, false, u"\u270E 3"_s},
                    WipCase{"both", 3, 2, 0, false, u"\u270E 3 / 2"_s},
                    WipCase{"stagedOnly", 0, 2, 0, false, u"\u270E 2"_s},
                    WipCase{"headFurtherDown", 1, 0, 2, false, u"\u270E 1"_s},
                    WipCase{"noChanges", 0, 0, 0, false, std::nullopt},
                    WipCase{"noHead", 3, 0, -1, false, std::nullopt},
                    WipCase{"emptyList", 3, 0, 0, true, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The counts can change often, so they must be applied to the list in memory. The final count of
// one git call is the one made by loadWith.
TEST_F(RepoGraphPaneTest, NewCountsRebuildFromTheLoadedListWithoutAskingGit)
{
    QList<GraphCommit> list = chain(u"c"_s, 2);
    list[0].isHead = true;
    loadWith(list);
    QSignalSpy rebuilt(&model, &RepoGraphPaneViewModel::rowsChanged);

    // The counts start at zero, so setting them to zero changes nothing and must not announce new
    // rows.
    model.setWIPCounts(0, 0);
    EXPECT_EQ(rebuilt.count(), 0);

    model.setWIPCounts(2, 0);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(rowHashes(model.commits()), (QStringList{u"wip"_s, u"c0"_s, u"c1"_s}));

    // Repeating the same pair is no change, so the rebuild count stays at 1.
    model.setWIPCounts(2, 0);
    EXPECT_EQ(rebuilt.count(), 1);

    model.setWIPCounts(2, 1);
    EXPECT_EQ(rebuilt.count(), 2);
    EXPECT_EQ(model.commits().first().date, u"\u270E 2 / 1"_s);

    // Going back to zero takes the row away again and leaves the two loaded commits.
    model.setWIPCounts(0, 0);
    EXPECT_EQ(rowHashes(model.commits()), (QStringList{u"c0"_s, u"c1"_s}));
    EXPECT_EQ(git->heldCount(u"commitGraph"_s), 1);
}

// A merge, rebase, cherry-pick or revert stopped on a clean tree: the row stays, the way to the
// controls that continue or abort it.
TEST_F(RepoGraphPaneTest, AStoppedOperationKeepsTheWorkingChangesRowOnACleanTree)
{
    QList<GraphCommit> list = chain(u"c"_s, 2);
    list[0].isHead = true;
    loadWith(list);
    QSignalSpy rebuilt(&model, &RepoGraphPaneViewModel::rowsChanged);

    // Both counts are zero, so the operation flag alone brings the row, and its text then shows a
    // plain 0.
    model.setWorkingChanges(0, 0, true);
    EXPECT_TRUE(model.isOperationInProgress());
    EXPECT_EQ(rowHashes(model.commits()), (QStringList{u"wip"_s, u"c0"_s, u"c1"_s}));
    EXPECT_EQ(model.commits().first().date, u"\u270E 0"_s);
    model.setWorkingChanges(0, 0, true);
    // Two identical calls give one rebuild, because the second one changes neither the counts nor
    // the flag.
    EXPECT_EQ(rebuilt.count(), 1);

    // Counts set on their own keep the operation's row.
    model.setWIPCounts(1, 0);
    EXPECT_EQ(model.commits().first().date, u"\u270E 1"_s);
    // setWIPCounts leaves the operation flag as it is, so zero counts do not remove the row while
    // the operation lasts.
    model.setWIPCounts(0, 0);
    EXPECT_EQ(model.commits().first().hash, u"wip"_s);

    // Clearing the flag with zero counts removes the last reason for the row.
    model.setWorkingChanges(0, 0, false);
    EXPECT_EQ(rowHashes(model.commits()), (QStringList{u"c0"_s, u"c1"_s}));
    EXPECT_EQ(git->heldCount(u"commitGraph"_s), 1);
}

// Covers the fields a row takes from its commit. With two authors the first one's name is shown,
// and with none the author text is empty.
TEST_F(RepoGraphPaneTest, RowsCarryTheSubjectFirstAuthorAndRelativeDate)
{
    GraphCommit c = commit(u"c0"_s, {}, {}, true);
    // Three minutes before the test clock, which the row must show as "3 min. ago". The other
    // commit keeps the date that commit() gives it.
    c.date = kNow.addSecs(-3 * 60);
    CommitAuthor second;
    second.name = u"Grace"_s;
    c.authors.append(second);
    GraphCommit anonymous = commit(u"c1"_s, {});
    anonymous.authors.clear();
    c.parentHashes = {u"c1"_s};

    loadWith({c, anonymous});

    ASSERT_EQ(model.commits().size(), 2);
    EXPECT_EQ(model.commits().at(0).message, u"Subject of c0"_s);
    EXPECT_EQ(model.commits().at(0).author, u"Ada"_s);
    EXPECT_EQ(model.commits().at(0).date, u"3 min. ago"_s);
    EXPECT_EQ(model.commits().at(1).author, QString());
    EXPECT_EQ(model.commits().at(1).date, u"1 hr. ago"_s);
}

// The dates move on with the clock without a reload: only rows whose text changed are announced,
// and the working-changes row keeps its counts.
TEST_F(RepoGraphPaneTest, RowDatesMoveOnWithTheClockWithoutAReload)
{
    // The three dates are chosen around text changes: 33 seconds changes each second, 59 minutes
    // 50 seconds is ten seconds short of an hour, and three days stays the same throughout the
    // test.
    QList<GraphCommit> list = chain(u"c"_s, 3);
    list[0].isHead = true;
    list[0].date = kNow.addSecs(-33);
    list[1].date = kNow.addSecs(-59 * 60 - 50);
    list[2].date = kNow.addDays(-3);
    // Counts set before the load put the working-changes row at index 0, so c0, c1 and c2 are rows
    // 1, 2 and 3.
    model.presetWIPCounts(1, 0);
    loadWith(list);
    ASSERT_EQ(model.commits().size(), 4);
    EXPECT_EQ(model.commits().at(1).date, u"33 sec. ago"_s);
    // The row showing seconds is the next to change, a full second from now, so it decides the
    // wait.
    EXPECT_EQ(model.msecsUntilDatesChange(), 1000);

    // Collects each announced range as first and last row, both included.
    QList<std::pair<int, int>> announced;
    QObject::connect(&model, &RepoGraphPaneViewModel::rowDatesChanged, &model,
                     [&](int first, int last) { announced.append({first, last}); });
    int rebuilds = 0;
    QObject::connect(&model, &RepoGraphPaneViewModel::rowsChanged, &model, [&] { ++rebuilds; });

    // At 33.999 seconds the text still reads 33, so a refresh one millisecond early must stay
    // silent.
    now = kNow.addMSecs(999);
    model.refreshDates();
    EXPECT_TRUE(announced.isEmpty()) << "nothing reads differently yet";

    // Exactly 34 seconds: one row reads differently, and the range is that row alone, 1 to 1.
    now = kNow.addSecs(1);
    model.refreshDates();
    EXPECT_EQ(model.commits().at(1).date, u"34 sec. ago"_s);
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{1, 1}}));

    // Now c0 is 43 seconds old and c1 is 59:50 plus 10 seconds, exactly one hour. Rows 1 and 2
    // change and are announced as one range, while row 3 still reads 3 days.
    now = kNow.addSecs(10);
    announced.clear();
    model.refreshDates();
    EXPECT_EQ(model.commits().at(1).date, u"43 sec. ago"_s);
    EXPECT_EQ(model.commits().at(2).date, u"1 hr. ago"_s);
    EXPECT_EQ(model.commits().at(3).date, u"3 days ago"_s);
    EXPECT_EQ(model.commits().at(0).date, u"\u270E 1"_s);
    EXPECT_EQ(announced, (QList<std::pair<int, int>>{{1, 2}}));
    // Moving the dates on must not count as a rebuild, which would announce all rows as new.
    EXPECT_EQ(rebuilds, 0);

    // A rebuild for new working-change counts keeps the moved-on texts.
    model.setWIPCounts(2, 0);
    // The rebuild works out the texts from the current clock, so the row does not fall back to the
    // 33 seconds it showed at load time.
    EXPECT_EQ(model.commits().at(1).date, u"43 sec. ago"_s);
}

// --- Ref fading

struct FadeCase
{
    const char *name;
    // Both lists are made by functions, so they are built when the test calls them and not when
    // the suite is registered.
    std::function<QList<GraphCommit>()> commits;
    // Row hash → the refs on that row, in order, with their opacities. Rows not named have none.
    std::function<QMap<QString, QList<QPair<QString, double>>>()> expected;

    friend void PrintTo(const FadeCase &c, std::ostream *os) { *os << c.name; }
};

// Checks which rows each ref is drawn on and how strongly, one commit graph per case.
class RefFading : public RepoGraphPaneTest, public testing::WithParamInterface<FadeCase>
{
};

// Reads the model's two maps back into the shape of the expected value, keyed by commit hash
// instead of row number, and compares order and opacity of the pills.
TEST_P(RefFading, FollowsFirstParentsWithFadingPills)
{
    // The rows are built straight from a list, so no load and no git answer take part.
    model.rebuildRows(GetParam().commits());

    const auto expected = GetParam().expected();
    QMap<QString, QList<QPair<QString, double>>> actual;
    for (auto row = model.refsByRow().cbegin(); row != model.refsByRow().cend(); ++row) {
        const RefOpacities opacities = model.refOpacitiesByRow().value(row.key());
        QList<QPair<QString, double>> pills;
        // A ref with no opacity of its own reads as -1 here, which matches no expected value and
        // so makes the test fail.
        for (const GraphRef &ref : row.value())
            pills.append({ref.id(), opacities.value(ref.id(), -1)});
        // Equal sizes also rule out the reverse fault, an opacity for a ref that is not on the
        // row.
        EXPECT_EQ(opacities.size(), pills.size()) << "row " << row.key();
        actual.insert(model.commits().at(row.key()).hash, pills);
    }
    EXPECT_EQ(model.refOpacitiesByRow().size(), model.refsByRow().size());
    ASSERT_EQ(actual.keys(), expected.keys());
    for (auto row = expected.cbegin(); row != expected.cend(); ++row) {
        const auto &pills = actual.value(row.key());
        // Stops before the loop below could index past the shorter list.
        ASSERT_EQ(pills.size(), row.value().size()) << row.key().toStdString();
        for (qsizetype i = 0; i < pills.size(); ++i) {
            EXPECT_EQ(pills.at(i).first, row.value().at(i).first) << row.key().toStdString();
            EXPECT_DOUBLE_EQ(pills.at(i).second, row.value().at(i).second) << row.key().toStdString();
        }
    }
}

// Takes the list by value, so the caller's copy keeps its refs and the changed one is returned.
QList<GraphCommit> withRefs(QList<GraphCommit> list, qsizetype index, const QList<GraphRef> &refs)
{
    list[index].refs = refs;
    return list;
}

// The pill `key` on rows prefix0 … prefix(count-1), fading 0.1 a row down to `floor`.
QMap<QString, QList<QPair<QString, double>>> fading(const QString &prefix, int count, const QString &key,
                                                    double floor)
{
    QMap<QString, QList<QPair<QString, double>>> rows;
    // Row k gets 1.0 less 0.1 per step but not less than the floor. With floor 0.05, row 3 has
    // 0.7, row 9 about 0.1, and row 10 and later stay at 0.05.
    for (int k = 0; k < count; ++k)
        rows[prefix + QString::number(k)] = {{key, std::max(floor, 1.0 + k * -0.1)}};
    return rows;
}

// Branches, local or remote, cover ten rows, from 1.0 down to about 0.1. Tags cover up to 200 rows
// and stay at 0.05 once faded. A walk also ends at a commit without parents, or at a parent that
// is not in the list.
INSTANTIATE_TEST_SUITE_P(
    Chains, RefFading,
    testing::Values(
        FadeCase{"branchReachesTenRows",
                 [] { return withRefs(chain(u"c"_s, 21), 0, {localBranch(u"main"_s)}); },
                 [] { return fading(u"c"_s, 10, u"localBranch:main"_s, 0); }},
        FadeCase{"remoteBranchLikewise",
                 [] { return withRefs(chain(u"c"_s, 21), 0, {GraphRef{u"origin/main"_s, GraphRefType::remoteBranch}}); },
                 [] { return fading(u"c"_s, 10, u"remoteBranch:origin/main"_s, 0); }},
        FadeCase{"tagReaches200RowsWithAFloor",
                 [] { return withRefs(chain(u"c"_s, 301), 0, {tag(u"v1"_s)}); },
                 [] { return fading(u"c"_s, 200, u"tag:v1"_s, 0.05); }},
        FadeCase{"tagInAShortGraph",
                 [] { return withRefs(chain(u"c"_s, 50), 0, {tag(u"v1"_s)}); },
                 [] { return fading(u"c"_s, 50, u"tag:v1"_s, 0.05); }},
        FadeCase{"walkStopsAtTheRoot",
                 [] { return withRefs(chain(u"c"_s, 4), 0, {localBranch(u"main"_s)}); },
                 [] { return fading(u"c"_s, 4, u"localBranch:main"_s, 0); }},
        FadeCase{"walkStopsAtAParentNotLoaded",
                 [] { return withRefs(chain(u"c"_s, 3, u"beyond"_s), 0, {localBranch(u"main"_s)}); },
                 [] { return fading(u"c"_s, 3, u"localBranch:main"_s, 0); }},
        FadeCase{"walkStartsMidGraph",
                 [] { return withRefs(chain(u"c"_s, 6), 3, {tag(u"v1"_s)}); },
                 [] {
                     // The tag sits on c3, so the rows above it, c0 to c2, are left out of the map
                     // and must carry no pill.
                     return QMap<QString, QList<QPair<QString, double>>>{
                         {u"c3"_s, {{u"tag:v1"_s, 1.0}}}, {u"c4"_s, {{u"tag:v1"_s, 0.9}}},
                         {u"c5"_s, {{u"tag:v1"_s, 1.0 + 2 * -0.1}}}};
                 }},
        FadeCase{"mergeFollowsItsFirstParentOnly",
                 [] {
                     // Commit s stands between m and its first parent a. It gets no pill, and a
                     // has 0.9 although it is two rows down, so the fade counts steps along the
                     // walk and not rows.
                     return QList<GraphCommit>{commit(u"m"_s, {u"a"_s, u"s"_s}, {localBranch(u"main"_s)}),
                                               commit(u"s"_s, {u"a"_s}), commit(u"a"_s, {})};
                 },
                 [] {
                     return QMap<QString, QList<QPair<QString, double>>>{
                         {u"m"_s, {{u"localBranch:main"_s, 1.0}}}, {u"a"_s, {{u"localBranch:main"_s, 0.9}}}};
                 }},
        FadeCase{"meetingChainsListTheHigherRefFirst",
                 [] {
                     // Both f and m have x as parent, so three refs meet there. They are listed by
                     // the row they start from, and refs of the same commit keep their order.
                     return QList<GraphCommit>{
                         commit(u"f"_s, {u"x"_s}, {localBranch(u"feature"_s)}),
                         commit(u"m"_s, {u"x"_s}, {localBranch(u"main"_s), tag(u"v1"_s)}),
                         commit(u"x"_s, {})};
                 },
                 [] {
                     // On x all three pills have 0.9, since each walk took one step to get there,
                     // whatever the distance in rows.
                     return QMap<QString, QList<QPair<QString, double>>>{
                         {u"f"_s, {{u"localBranch:feature"_s, 1.0}}},
                         {u"m"_s, {{u"localBranch:main"_s, 1.0}, {u"tag:v1"_s, 1.0}}},
                         {u"x"_s,
                          {{u"localBranch:feature"_s, 0.9}, {u"localBranch:main"_s, 0.9}, {u"tag:v1"_s, 0.9}}}};
                 }}),
    [](const auto &info) { return std::string(info.param.name); });

// Row keys must match what is displayed. With the working-changes row at 0, main starts at row 1,
// and c2 at row 3 is two steps on, which gives 0.8.
TEST_F(RepoGraphPaneTest, RefRowsCountTheWorkingChangesRow)
{
    QList<GraphCommit> list = withRefs(chain(u"c"_s, 3), 0, {localBranch(u"main"_s, true)});
    list[0].isHead = true;
    model.setWIPCounts(1, 0);
    loadWith(list);

    EXPECT_FALSE(model.refsByRow().contains(0));
    EXPECT_EQ(model.refsByRow().value(1), QList<GraphRef>{localBranch(u"main"_s, true)});
    EXPECT_DOUBLE_EQ(model.refOpacitiesByRow().value(3).value(u"localBranch:main"_s), 0.8);
}

// --- Selection

TEST_F(RepoGraphPaneTest, WritingTheSelectionFollowsTheCommitAndDropsTheFiles)
{
    QList<GraphCommit> list = chain(u"c"_s, 3);
    list[0].isHead = true;
    loadWith(list);
    selectWithFiles(u"c1"_s, {changed(u"a.txt"_s)});
    QSignalSpy files(&model, &RepoGraphPaneViewModel::selectedNodeFileChangesChanged);

    // Writing the hash that is already selected must not drop the files or send a signal.
    model.setSelectedHash(u"c1"_s);
    EXPECT_EQ(model.selectedNodeFileChanges(), QList<FileChange>{changed(u"a.txt"_s)});
    EXPECT_EQ(files.count(), 0);

    model.setSelectedHash(u"c2"_s);
    EXPECT_EQ(model.selectedCommit()->hash, u"c2"_s);
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);

    // An unknown hash is kept as written but resolves to no commit, so a caller must not take a
    // set hash as proof of a selected commit.
    model.setSelectedHash(u"unknown"_s);
    EXPECT_EQ(model.selectedHash(), u"unknown"_s);
    EXPECT_EQ(model.selectedCommit(), std::nullopt);

    model.setSelectedHash(std::nullopt);
    EXPECT_EQ(model.selectedCommit(), std::nullopt);
}

TEST_F(RepoGraphPaneTest, SelectCommitIsTheUsersChoice)
{
    QList<GraphCommit> list = chain(u"c"_s, 2);
    list[0].isHead = true;
    loadWith(list);
    // Removes the load's own lines, so the check below sees just what the selection logs.
    log.clear();

    model.selectCommit(u"c1"_s);

    EXPECT_EQ(model.selectedHash(), u"c1"_s);
    EXPECT_EQ(model.selectedCommit()->hash, u"c1"_s);
    EXPECT_TRUE(model.isUserDrivenSelection());
    EXPECT_EQ(log.lines(u"graph"_s), QStringList{u"op=commit.select"_s});
    // One usage signal per choice, sent without parameters, so the chosen hash is not part of it.
    ASSERT_EQ(usage->receivedSignals().size(), 1);
    EXPECT_EQ(usage->receivedSignals().first().name, u"commit.select"_s);
    EXPECT_TRUE(usage->receivedSignals().first().parameters.isEmpty());
}

// --- File changes of the selected commit

class FileChangesTest : public RepoGraphPaneTest
{
protected:
    // Loads a merge m at HEAD with a plain commit s and their shared parent a. The load selects m,
    // so a test that wants the commitFileChanges route first moves to s or a.
    void SetUp() override
    {
        QList<GraphCommit> list = {commit(u"m"_s, {u"a"_s, u"s"_s}, {}, true), commit(u"s"_s, {u"a"_s}),
                                   commit(u"a"_s, {})};
        loadWith(list);
        log.clear();
    }
};

TEST_F(FileChangesTest, NothingSelectedMeansNoList)
{
    model.setSelectedHash(std::nullopt);
    model.loadFileChanges();
    // Lets plenty of time pass, so a request that was merely delayed would show up in the pending
    // count.
    scheduler.advance(1000);
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
    EXPECT_EQ(git->pendingCount(), 0);
}

TEST_F(FileChangesTest, AskWaitsForTheSelectionToRestThenShowsAndCachesTheList)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    // One millisecond short of the delay nothing has been sent; the next single millisecond
    // releases the request.
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs - 1);
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 0);

    scheduler.advance(1);
    ASSERT_EQ(git->heldCount(u"commitFileChanges"_s), 1);
    EXPECT_EQ(git->heldCall(u"commitFileChanges"_s, 0).arguments, (QStringList{u"/work/app"_s, u"s"_s}));
    EXPECT_TRUE(model.isLoadingFileChanges());
    // While the request runs there is no list at all, which is different from the empty list shown
    // after a failure.
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);

    const QList<FileChange> files = {changed(u"a.txt"_s), changed(u"b.txt"_s)};
    git->finish(u"commitFileChanges"_s, 0, files);
    ManualScheduler::settle();

    EXPECT_EQ(model.selectedNodeFileChanges(), files);
    EXPECT_EQ(model.fileChangesCache().value(u"s"_s), files);
    EXPECT_FALSE(model.isLoadingFileChanges());
    EXPECT_EQ(log.lines(u"graph"_s), (QStringList{u"op=fileChanges.load"_s, u"op=fileChanges.loaded count=2"_s}));
}

// The cached path skips the delay as well as the request: the list is there without advancing the
// scheduler or settling.
TEST_F(FileChangesTest, ACachedListComesAtOnceWithoutARequestOrLogLine)
{
    selectWithFiles(u"s"_s, {changed(u"a.txt"_s)});
    model.setSelectedHash(u"a"_s);
    log.clear();

    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();

    EXPECT_EQ(model.selectedNodeFileChanges(), QList<FileChange>{changed(u"a.txt"_s)});
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 1);
    // No wait was even started, so nothing is left to fire later for this selection.
    EXPECT_EQ(scheduler.pendingDelays(), 0);
    EXPECT_TRUE(log.lines(u"graph"_s).isEmpty());
}

TEST_F(FileChangesTest, ASelectionMovedDuringTheWaitSendsNothing)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    scheduler.advance(100);
    // Moving the selection does not ask for files by itself. The wait begun for s finds another
    // commit selected and sends nothing, so no request of either kind is pending.
    model.setSelectedHash(u"a"_s);
    scheduler.advance(100);

    EXPECT_EQ(git->pendingCount(), 0);
    EXPECT_FALSE(model.isLoadingFileChanges());
    EXPECT_TRUE(log.lines(u"graph"_s).isEmpty());
}

// The wait can be ended through a stop token, and the caller's coroutine must then go on at once
// instead of sitting out the delay.
TEST_F(FileChangesTest, AStopDuringTheWaitEndsItEarlyAndSendsNothing)
{
    model.setSelectedHash(u"s"_s);
    std::stop_source stop;
    bool done = false;
    // The lambda is kept in a variable because its coroutine reads the captures through it after
    // suspending; a temporary lambda would be gone by then.
    auto run = [&]() -> QCoro::Task<> {
        co_await model.loadFileChanges(stop.get_token());
        done = true;
    };
    run();
    scheduler.advance(50);
    stop.request_stop();
    ManualScheduler::settle();

    // Just 50 ms have been advanced, and the awaiting coroutine has finished because of the stop.
    // The long advance that follows shows that the ended wait sends nothing later.
    EXPECT_TRUE(done);
    scheduler.advance(1000);
    EXPECT_EQ(git->pendingCount(), 0);
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
}

// A commit with several parents has no single list of changes, so the model asks for a diff
// against parent index 0 and turns each file of the result into a FileChange.
TEST_F(FileChangesTest, AMergeListsItsDiffAgainstTheFirstParent)
{
    model.setSelectedHash(u"m"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);

    ASSERT_EQ(git->heldCount(u"diff"_s), 1);
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 0);
    // Compares the repository and the diff target, and leaves the remaining arguments of the call
    // open.
    EXPECT_EQ(git->heldCall(u"diff"_s, 0).arguments.mid(0, 2),
              (QStringList{u"/work/app"_s, u"commit(hash: \"m\", parentIndex: 0)"_s}));

    FileDiff renamed;
    renamed.oldPath = u"old name.txt"_s;
    renamed.newPath = u"new name.txt"_s;
    renamed.status = DiffStatus::renamed;
    FileDiff unmerged;
    unmerged.oldPath = u"z.txt"_s;
    unmerged.newPath = u"z.txt"_s;
    unmerged.status = DiffStatus::unmerged;
    FileDiff deleted;
    deleted.oldPath = u"gone.txt"_s;
    deleted.status = DiffStatus::deleted;
    DiffResult result;
    // The files are given out of alphabetical order, and the model must keep the order of the
    // answer.
    result.files = {unmerged, renamed, deleted};
    git->finish(u"diff"_s, 0, result);
    ManualScheduler::settle();

    const QList<FileChange> expected = {FileChange::fromDiff(unmerged), FileChange::fromDiff(renamed),
                                        FileChange::fromDiff(deleted)};
    ASSERT_EQ(model.selectedNodeFileChanges(), expected);
    EXPECT_EQ(expected.at(1).originalPath, u"old name.txt"_s);
    // An unmerged file in the diff is listed as modified, with the second half of its status
    // unmodified.
    EXPECT_EQ(expected.at(0).status, FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified));
    EXPECT_EQ(model.fileChangesCache().value(u"m"_s), expected);
}

TEST_F(FileChangesTest, AFailureShowsAnEmptyListAndCachesNothing)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    git->fail(u"commitFileChanges"_s, 0,
              GitServiceError::commandFailed(u"show"_s, u"fatal: bad object in /srv/repos/app/.git"_s, 128));
    ManualScheduler::settle();

    // After a failure the value is set but empty, so the pane can tell "nothing to list" from "not
    // loaded yet", which is nullopt.
    EXPECT_EQ(model.selectedNodeFileChanges(), QList<FileChange>());
    EXPECT_FALSE(model.isLoadingFileChanges());
    EXPECT_FALSE(model.fileChangesCache().contains(u"s"_s));
    EXPECT_EQ(log.lines(u"graph"_s, Log::Level::error),
              QStringList{u"op=fileChanges.load reason=git show failed: fatal: bad object in <path>"_s});

    // Because the failure was not cached, asking again for the same commit sends a second request.
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 2);
}

// The list is still right for s, so it is kept for the next visit, but it must not appear under a,
// which is selected by now.
TEST_F(FileChangesTest, AnAnswerForACommitNoLongerSelectedIsCachedButNotShown)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    model.setSelectedHash(u"a"_s);

    git->finish(u"commitFileChanges"_s, 0, QList<FileChange>{changed(u"a.txt"_s)});
    ManualScheduler::settle();

    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
    EXPECT_EQ(model.fileChangesCache().value(u"s"_s), QList<FileChange>{changed(u"a.txt"_s)});
    EXPECT_FALSE(model.isLoadingFileChanges());
}

// The empty list that stands for a failure belongs to s. Shown under a, it would claim that a has
// no changes.
TEST_F(FileChangesTest, AFailureForACommitNoLongerSelectedLeavesItsListAlone)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    model.setSelectedHash(u"a"_s);

    git->fail(u"commitFileChanges"_s, 0, GitServiceError::commandFailed(u"show"_s, u"fatal"_s, 128));
    ManualScheduler::settle();

    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
}

// Two requests overlap and the older one is answered first. Its end must not switch off the
// loading state while the newer one still runs.
TEST_F(FileChangesTest, OnlyTheNewestRequestEndsTheLoadingState)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    model.setSelectedHash(u"a"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    ASSERT_EQ(git->heldCount(u"commitFileChanges"_s), 2);

    git->finish(u"commitFileChanges"_s, 0, QList<FileChange>{changed(u"s.txt"_s)});
    ManualScheduler::settle();
    EXPECT_TRUE(model.isLoadingFileChanges());

    git->finish(u"commitFileChanges"_s, 1, QList<FileChange>{changed(u"a.txt"_s)});
    ManualScheduler::settle();
    EXPECT_FALSE(model.isLoadingFileChanges());
    EXPECT_EQ(model.selectedNodeFileChanges(), QList<FileChange>{changed(u"a.txt"_s)});
}

// A load empties the cache, and an answer asked for before it must not fill the cache again. The
// list is still shown, because s is still selected while the new load is unanswered.
TEST_F(FileChangesTest, AnAnswerThatOutlivesALoadIsNotCached)
{
    model.setSelectedHash(u"s"_s);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    model.load(repo);

    git->finish(u"commitFileChanges"_s, 0, QList<FileChange>{changed(u"a.txt"_s)});
    ManualScheduler::settle();

    EXPECT_EQ(model.selectedNodeFileChanges(), QList<FileChange>{changed(u"a.txt"_s)});
    EXPECT_TRUE(model.fileChangesCache().isEmpty());
}

TEST_F(FileChangesTest, AModelClosedWhileAskingIgnoresTheAnswer)
{
    // A second model on the same git double, so that it can be destroyed in the middle of the test
    // while the fixture's model lives on.
    auto closing = std::make_unique<RepoGraphPaneViewModel>(git, scheduler, [] { return kNow; });
    closing->load(repo);
    // The fixture's model made the first graph call during SetUp, so the newest one is this
    // model's.
    git->finish(u"commitGraph"_s, git->heldCount(u"commitGraph"_s) - 1,
                QList<GraphCommit>{commit(u"c"_s, {}, {}, true)});
    ManualScheduler::settle();
    closing->loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    // Starting another load leaves two kinds of answers outstanding at the close, a file list and
    // a commit list.
    closing->load(repo);
    ASSERT_EQ(git->heldCount(u"commitFileChanges"_s), 1) << "the file changes were asked for before the close";
    const qsizetype graphLoads = git->heldCount(u"commitGraph"_s);
    // Destroys the model while both calls are held; the answers below then arrive for a model that
    // is gone.
    closing.reset();

    git->finish(u"commitFileChanges"_s, 0, QList<FileChange>{changed(u"a.txt"_s)});
    git->finish(u"commitGraph"_s, graphLoads - 1, QList<GraphCommit>{});
    ManualScheduler::settle();
    // Nothing touched the closed model (the sanitizers watch), and its answers asked for nothing more.
    EXPECT_EQ(git->heldCount(u"commitFileChanges"_s), 1);
    EXPECT_EQ(git->heldCount(u"commitGraph"_s), graphLoads);
}

// --- Real git

TEST(RepoGraphPaneGit, LoadsSelectsHeadAndListsTheRenameOfAMerge)
{
    TempRepo temp;
    // The file is moved later without a change to its text, which lets git report a rename instead
    // of a deletion and an addition.
    temp.write(u"a.txt"_s, "one\ntwo\nthree\nfour\n");
    temp.commitAll(u"base"_s);
    temp.git({u"tag"_s, u"v1"_s});
    temp.branch(u"side"_s);
    temp.checkout(u"side"_s);
    temp.git({u"mv"_s, u"a.txt"_s, u"renamed.txt"_s});
    temp.commitAll(u"rename on side"_s);
    temp.checkout(u"main"_s);
    temp.write(u"c.txt"_s, "c\n");
    temp.commitAll(u"main work"_s);
    // With --no-ff git makes a merge commit, so the head has the two parents checked below.
    temp.git({u"merge"_s, u"--no-ff"_s, u"-m"_s, u"merge side"_s, u"side"_s});
    const QString head = temp.head();

    auto service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                      Preferences::shared());
    ManualScheduler scheduler;
    RepoGraphPaneViewModel model(service, scheduler);
    model.load(temp.entry());
    // Real git answers from another process, so events are served until the rows arrive. The
    // scheduler is still manual, and the file delay further down has to be advanced by hand.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));

    // The base, the rename on side, the work on main and the merge. No counts were set, so there
    // is no working-changes row.
    EXPECT_EQ(model.commits().size(), 4);
    EXPECT_EQ(model.selectedHash(), head);
    ASSERT_TRUE(model.selectedCommit());
    EXPECT_EQ(model.selectedCommit()->parentHashes.size(), 2);
    // A ref fades over several rows, so its id can occur more than once here; the checks just ask
    // whether it occurs.
    QStringList refIds;
    for (const QList<GraphRef> &refs : model.refsByRow())
        for (const GraphRef &ref : refs)
            refIds.append(ref.id());
    EXPECT_TRUE(refIds.contains(u"tag:v1"_s));
    EXPECT_TRUE(refIds.contains(u"localBranch:side"_s));

    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    ASSERT_TRUE(serveEventsUntil([&] { return model.selectedNodeFileChanges().has_value(); }));

    const QList<FileChange> files = *model.selectedNodeFileChanges();
    // Against the first parent the merge brings in the rename alone. c.txt was already on main, so
    // it must not be listed.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().path, u"renamed.txt"_s);
    EXPECT_EQ(files.first().originalPath, u"a.txt"_s);
    EXPECT_EQ(files.first().status, FileStatusKind::tracked(TrackedStatus::renamed, TrackedStatus::unmodified));
}

} // namespace

namespace {

// The working-changes row stands for no commit: selecting it asks git nothing, whether or not a
// branch carries its placeholder name.
class WorkingChangesRowWithGit : public testing::TestWithParam<bool>
{
};

TEST_P(WorkingChangesRowWithGit, AsksGitNothingForItsFiles)
{
    // With a branch called wip the placeholder hash is also a name git can resolve, so a request
    // sent by mistake would succeed and show that branch's files.
    const bool branchNamedWip = GetParam();
    TempRepo temp;
    temp.write(u"a.txt"_s, "a\n");
    temp.commitAll(u"base"_s);
    if (branchNamedWip) {
        temp.branch(u"wip"_s);
        temp.checkout(u"wip"_s);
        temp.write(u"only-on-wip.txt"_s, "w\n");
        temp.commitAll(u"on the wip branch"_s);
        temp.checkout(u"main"_s);
    }
    temp.write(u"a.txt"_s, "changed\n");

    auto service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                      Preferences::shared());
    ManualScheduler scheduler;
    RecordingLogSink log;
    RepoGraphPaneViewModel model(service, scheduler);
    // The counts are given by hand before the load, so the row is already on top when the first
    // rows appear.
    model.presetWIPCounts(1, 0);
    model.load(temp.entry());
    ASSERT_TRUE(serveEventsUntil([&] { return !model.commits().isEmpty(); }));
    ASSERT_EQ(model.commits().first().hash, RepoGraphPaneViewModel::wipHash);

    model.selectCommit(RepoGraphPaneViewModel::wipHash);
    model.loadFileChanges();
    scheduler.advance(RepoGraphPaneViewModel::fileChangesDelayMs);
    // Waits for any git work to end before checking, since a request still under way would
    // otherwise go unnoticed.
    settleGitWork();
    ManualScheduler::settle();

    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
    EXPECT_FALSE(model.isLoadingFileChanges());
    // The absence of the load line shows that no request was begun, which the empty result alone
    // would not prove.
    EXPECT_FALSE(log.lines(u"graph"_s).contains(u"op=fileChanges.load"_s));
    EXPECT_TRUE(log.lines(u"graph"_s, Log::Level::error).isEmpty());
}

// Runs the test once with and once without the branch; the names use underscores because
// GoogleTest allows letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Branches, WorkingChangesRowWithGit, testing::Bool(),
                         [](const auto &info) { return info.param ? "with_a_branch_named_wip" : "without"; });

} // namespace

TEST(RepoGraphPaneGit, ASelectedCommitGoneWithItsBranchIsUnselectedWithoutAHeadToMoveTo)
{
    TempRepo temp;
    temp.write(u"a.txt"_s, "a\n");
    temp.commitAll(u"base"_s);
    temp.branch(u"side"_s);
    temp.checkout(u"side"_s);
    temp.write(u"b.txt"_s, "b\n");
    const QString sideCommit = temp.commitAll(u"side work"_s);
    temp.checkout(u"main"_s);

    auto service = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                      Preferences::shared());
    ManualScheduler scheduler;
    RepoGraphPaneViewModel model(service, scheduler);
    model.load(temp.entry());
    // Both commits are listed although HEAD is on main, so the graph also covers commits reachable
    // from other branches alone.
    ASSERT_TRUE(serveEventsUntil([&] { return model.commits().size() == 2; }));
    model.selectCommit(sideCommit);
    ASSERT_TRUE(model.selectedCommit());

    // The branch goes, and HEAD moves to a branch without commits: no loaded commit is HEAD.
    temp.git({u"checkout"_s, u"-q"_s, u"--orphan"_s, u"fresh"_s});
    // The forced delete is needed because side was never merged. Its commit is then reachable from
    // no branch, while main still holds the base commit.
    temp.git({u"branch"_s, u"-D"_s, u"side"_s});
    model.load(temp.entry());
    // Waits for the row count to drop to one, because the two old rows stay in place until the new
    // answer arrives.
    ASSERT_TRUE(serveEventsUntil([&] { return model.commits().size() == 1; }));

    // The selected commit is gone and no listed commit is HEAD, so the selection is cleared
    // instead of moving to the remaining commit.
    EXPECT_EQ(model.selectedHash(), std::nullopt);
    EXPECT_EQ(model.selectedCommit(), std::nullopt);
    EXPECT_EQ(model.selectedNodeFileChanges(), std::nullopt);
}

// Ties the number in the README to the constant in the code: changing graphLimit fails here until
// the text gives the same number.
TEST(RepoGraphPaneReadme, StatesHowManyCommitsTheGraphShows)
{
    QFile readme(QDir(testSupportDir()).absoluteFilePath(u"../../README.md"_s));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
    // found even where the README wraps it.
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    EXPECT_TRUE(text.contains(u"newest %1 commits; older ones cannot be loaded"_s.arg(RepoGraphPaneViewModel::graphLimit)));
}
