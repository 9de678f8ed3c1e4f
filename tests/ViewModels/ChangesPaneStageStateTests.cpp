/*
 * Checks how a selection, a bulk button or a row action travels from the state to the model and on
 * to git. Selections are kept per list as ids, and the files behind them are looked up in the
 * model's lists when they are asked for, so an id may match no row for a while. The fixture puts
 * "a.c" in both lists, which shows whether the two are kept apart. Tests that reach git hold its
 * operations by name before they act, then count the calls and read their arguments.
 */
#include "ViewModels/ChangesPaneStageState.h"

#include "ViewModels/ChangesPaneViewModel.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

FileChange modifiedSide(const QString &id, const QString &path)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    file.displayStatus = TrackedStatus::modified;
    return file;
}

// A path changed on both sides has a row in each list; the ids "a.c" and "staged:a.c" keep the two
// apart.
FileChange unstaged(const QString &path) { return modifiedSide(path, path); }
FileChange staged(const QString &path) { return modifiedSide(u"staged:"_s + path, path); }

FileChange withStatus(const QString &path, FileStatusKind status)
{
    FileChange file;
    file.id = file.path = path;
    file.status = status;
    return file;
}

QStringList paths(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.path);
    return out;
}

// Gives ids, not paths, so the "staged:" prefix shows which list a file came from. They are sorted
// because a QSet has no fixed order to compare.
QStringList sortedPaths(const QSet<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.id);
    out.sort();
    return out;
}

class StageStateTest : public testing::Test
{
protected:
    StageStateTest()
    {
        repo.path = u"/r"_s;
        model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s), unstaged(u"src/c.c"_s)});
        model.setStagedFiles({staged(u"a.c"_s), staged(u"d.c"_s)});
    }
    ~StageStateTest() override
    {
        git.failPending();
        ManualScheduler::settle();
    }

    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ChangesPaneViewModel model{gitService, repo};
    ChangesPaneStageState state{&model};
};

} // namespace

// The state holds ids and the model whole files, so both sides are looked at after a change.
TEST_F(StageStateTest, ASelectionInOneListEmptiesTheOtherAndBecomesTheModels)
{
    state.setSelection(false, {u"a.c"_s, u"b.c"_s});
    EXPECT_EQ(sortedPaths(model.selectedFiles()), (QStringList{u"a.c"_s, u"b.c"_s}));
    state.setSelection(true, {u"staged:a.c"_s});
    EXPECT_TRUE(state.selectedUnstaged().isEmpty());
    // Emptying the unstaged list's selection does not take the staged choice away again.
    EXPECT_EQ(sortedPaths(model.selectedFiles()), QStringList{u"staged:a.c"_s});
    EXPECT_EQ(paths(state.selectedFiles(true)), QStringList{u"a.c"_s});
    // An empty choice empties the model's selection and leaves the other list alone.
    state.setSelection(false, {});
    EXPECT_EQ(state.selectedStaged(), QSet<QString>{u"staged:a.c"_s});
}

TEST_F(StageStateTest, AnIdWhoseFileLeftMatchesNothingAndOperationsKeepTheSelection)
{
    // Held, so the first checks see the selection while the staging is still under way.
    git.hold(u"stageFiles"_s);
    git.hold(u"stage"_s);
    state.setSelection(false, {u"a.c"_s, u"b.c"_s});
    model.stageFile(unstaged(u"b.c"_s));
    EXPECT_EQ(state.selectedUnstaged(), (QSet<QString>{u"a.c"_s, u"b.c"_s}));
    EXPECT_EQ(state.selectedCount(false), 2);
    EXPECT_TRUE(state.isInSelection(unstaged(u"b.c"_s), false));
    // git has staged it: the refresh's list no longer holds it.
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"src/c.c"_s)});
    // The ids stay at two while the files and the count drop to one: only ids that match a row of
    // the current list count, and isInSelection() follows the same rule.
    EXPECT_EQ(state.selectedUnstaged(), (QSet<QString>{u"a.c"_s, u"b.c"_s}));
    EXPECT_EQ(paths(state.selectedFiles(false)), QStringList{u"a.c"_s});
    EXPECT_EQ(state.selectedCount(false), 1);
    EXPECT_FALSE(state.isInSelection(unstaged(u"b.c"_s), false));
    EXPECT_TRUE(state.isInSelection(unstaged(u"a.c"_s), false));
    // Back in the list, it is selected again.
    model.setUnstagedFiles({unstaged(u"a.c"_s), unstaged(u"b.c"_s)});
    EXPECT_EQ(state.selectedCount(false), 2);
    EXPECT_TRUE(state.isInSelection(unstaged(u"b.c"_s), false));
    model.setDisplayMode(ChangesDisplayMode::tree);
    EXPECT_EQ(state.selectedUnstaged(), (QSet<QString>{u"a.c"_s, u"b.c"_s}));
}

namespace {

struct BulkCase
{
    std::string name;
    bool staged;
    QSet<QString> selection;
    // The title and an optional id; the "All" forms carry an id, the "Selected" forms have none.
    ChangesPaneStageState::BulkButton button;
    QString operation;
    // Without the repository's path. The files of one call come as a single string with commas:
    // "a.c,b.c".
    QStringList arguments;
};

void PrintTo(const BulkCase &row, std::ostream *os) { *os << row.name; }

class StageStateBulk : public StageStateTest, public testing::WithParamInterface<BulkCase>
{
};

} // namespace

// "b.c" is hidden by the filter; it counts and is staged all the same.
TEST_P(StageStateBulk, TakesTheSelectionFromTheWholeListAtThePress)
{
    // The four operations are all held, so a press that chose the wrong one leaves the expected
    // count at 0.
    for (const QString &operation : {u"stageAll"_s, u"unstageAll"_s, u"stageFiles"_s, u"unstageFiles"_s})
        git.hold(operation);
    state.setSelection(GetParam().staged, GetParam().selection);
    model.setSearchActive(true);
    // Matches "a.c" but not "b.c", and is set after the selection, so b.c is first selected and
    // then hidden.
    model.setSearchText(u"a."_s);
    EXPECT_EQ(state.bulkButton(GetParam().staged), GetParam().button);
    state.pressBulkButton(GetParam().staged);
    ASSERT_EQ(git.heldCount(GetParam().operation), 1);
    EXPECT_EQ(git.heldCall(GetParam().operation, 0).arguments.mid(1), GetParam().arguments);
}

// One selected file still gives "Stage All" and stages everything; the button turns to "Selected"
// with two, and its call then names just the chosen files. Staged ids carry the prefix, while the
// arguments are plain paths: "staged:a.c" is passed as "a.c".
INSTANTIATE_TEST_SUITE_P(
    Rows, StageStateBulk,
    testing::Values(BulkCase{"unstaged_none", false, {}, {u"Stage All"_s, u"changes-pane.stage-all"_s}, u"stageAll"_s, {}},
                    BulkCase{"unstaged_one", false, {u"b.c"_s}, {u"Stage All"_s, u"changes-pane.stage-all"_s}, u"stageAll"_s, {}},
                    BulkCase{"unstaged_two_one_hidden", false, {u"a.c"_s, u"b.c"_s}, {u"Stage Selected"_s, std::nullopt},
                             u"stageFiles"_s, {u"a.c,b.c"_s}},
                    BulkCase{"staged_none", true, {}, {u"Unstage All"_s, u"changes-pane.unstage-all"_s}, u"unstageAll"_s, {}},
                    BulkCase{"staged_two", true, {u"staged:a.c"_s, u"staged:d.c"_s}, {u"Unstage Selected"_s, std::nullopt},
                             u"unstageFiles"_s, {u"a.c,d.c"_s}}),
    [](const testing::TestParamInfo<BulkCase> &info) { return info.param.name; });

namespace {

struct DiscardCase
{
    std::string name;
    FileChange file;
    bool asksAboutUntracked;
};

void PrintTo(const DiscardCase &row, std::ostream *os) { *os << row.name; }

class StageStateDiscard : public StageStateTest, public testing::WithParamInterface<DiscardCase>
{
};

} // namespace

TEST_P(StageStateDiscard, AsksTheRightQuestionAndDiscardsNothingYet)
{
    // Held so that a discard sent before the question is answered would be counted.
    git.hold(u"discardChanges"_s);
    state.perform(StageRowAction::discard, GetParam().file);
    EXPECT_EQ(state.untrackedToDiscard().has_value(), GetParam().asksAboutUntracked);
    EXPECT_EQ(state.fileToDiscard().has_value(), !GetParam().asksAboutUntracked);
    // The target is compared as a whole row, so the question has to carry the file just as
    // perform() was given it.
    EXPECT_EQ(GetParam().asksAboutUntracked ? state.untrackedToDiscard() : state.fileToDiscard(), GetParam().file);
    EXPECT_EQ(git.heldCount(u"discardChanges"_s), 0);
}

// Only the untracked file gets the question of its own; unmerged and ignored files are asked about
// like modified ones.
INSTANTIATE_TEST_SUITE_P(
    Rows, StageStateDiscard,
    testing::Values(DiscardCase{"untracked", withStatus(u"n.txt"_s, FileStatusKind::untracked()), true},
                    DiscardCase{"modified", unstaged(u"a.c"_s), false},
                    DiscardCase{"unmerged", withStatus(u"u.c"_s, FileStatusKind::unmerged(ConflictType::bothModified)), false},
                    DiscardCase{"ignored", withStatus(u"i.log"_s, FileStatusKind::ignored()), false}),
    [](const testing::TestParamInfo<DiscardCase> &info) { return info.param.name; });

TEST_F(StageStateTest, RowActionsReachTheModelWithTheRowsFile)
{
    git.hold(u"stage"_s);
    git.hold(u"unstage"_s);
    git.hold(u"stageFiles"_s);
    state.perform(StageRowAction::stage, unstaged(u"src/c.c"_s));
    state.perform(StageRowAction::unstage, staged(u"d.c"_s));
    ASSERT_EQ(git.heldCount(u"stage"_s), 1);
    EXPECT_EQ(git.heldCall(u"stage"_s, 0).arguments.value(1), u"src/c.c"_s);
    // The unstage runs once the stage pressed before it has ended.
    git.finish(u"stage"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"unstage"_s) == 1; }));
    // The row's id is "staged:d.c", yet git is given the path "d.c".
    EXPECT_EQ(git.heldCall(u"unstage"_s, 0).arguments.value(1), u"d.c"_s);
    state.perform(StageRowAction::deleteFile, unstaged(u"b.c"_s));
    // No event is served after perform(): for this file the question is there when the call
    // returns.
    EXPECT_EQ(state.fileToDelete(), unstaged(u"b.c"_s));
}
