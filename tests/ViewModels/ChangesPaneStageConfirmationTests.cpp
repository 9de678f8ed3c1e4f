/*
 * Checks the texts of the pane's questions, then what perform(), the answer buttons and the blame
 * and history loads do. The text tests call static functions and need no fixture. The others work
 * with a fake git service that holds calls back: perform() sets a target or starts a load, the
 * test inspects the held call by operation name and index, finishes or fails it, and serves events
 * until the state shows the result. Finished calls keep their place, so the index of a later call
 * goes on from theirs.
 */
#include "ViewModels/ChangesPaneStageState.h"

#include "Models/GitServiceError.h"
#include "Models/LastPathComponent.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

FileChange fileAt(const QString &path, FileStatusKind status)
{
    FileChange file;
    file.id = file.path = path;
    file.status = status;
    return file;
}

FileChange modifiedAt(const QString &path)
{
    return fileAt(path, FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified));
}

FileChange untrackedAt(const QString &path) { return fileAt(path, FileStatusKind::untracked()); }

BlameEntry blameOf(const QString &hash, qint64 line, QStringList lines)
{
    BlameEntry entry;
    entry.hash = hash;
    entry.finalLineNumber = line;
    entry.lines = std::move(lines);
    entry.authorName = u"Ana"_s;
    return entry;
}

struct TextCase
{
    std::string name;
    QString path;
    QString discard;
    QString untracked;
    QString remove;
};

void PrintTo(const TextCase &row, std::ostream *os) { *os << row.name; }

class StageConfirmationTexts : public testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(StageConfirmationTexts, NameTheFileByItsLastComponent)
{
    const FileChange file = modifiedAt(GetParam().path);
    EXPECT_EQ(ChangesPaneStageState::discardMessage(file), GetParam().discard);
    EXPECT_EQ(ChangesPaneStageState::untrackedTitle(file), GetParam().untracked);
    EXPECT_EQ(ChangesPaneStageState::deleteMessage(file), GetParam().remove);
    EXPECT_EQ(ChangesPaneStageState::untrackedTitle(std::nullopt), u"Discard Untracked File"_s);
}

// A path is cut to what follows its last slash: "src/app/main.c" gives "main.c". In the last row
// the file name has a real line break, and the expected texts have a backslash and an "n" in its
// place, so the name stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Paths, StageConfirmationTexts,
    testing::Values(TextCase{"in_folders", u"src/app/main.c"_s,
                             u"Are you sure you want to discard all changes to \"main.c\"? This cannot be undone."_s,
                             u"Discard \"main.c\""_s, u"Are you sure you want to delete \"main.c\"? This cannot be undone."_s},
                    TextCase{"top_level", u"README"_s,
                             u"Are you sure you want to discard all changes to \"README\"? This cannot be undone."_s,
                             u"Discard \"README\""_s, u"Are you sure you want to delete \"README\"? This cannot be undone."_s},
                    TextCase{"line_break", u"dir/new\nline.txt"_s,
                             u"Are you sure you want to discard all changes to \"new\\nline.txt\"? This cannot be undone."_s,
                             u"Discard \"new\\nline.txt\""_s,
                             u"Are you sure you want to delete \"new\\nline.txt\"? This cannot be undone."_s}),
    [](const testing::TestParamInfo<TextCase> &info) { return info.param.name; });

// A folder shows in one of two ways: the isSubmodule flag, on a path without a closing slash, or
// the closing slash of an untracked path. Neither holds for "folder/a.txt", which is named as a
// file, as is a missing target.
TEST(StageConfirmationFolderTexts, AFolderIsNamedAsOne)
{
    FileChange submodule = modifiedAt(u"libs/inner"_s);
    submodule.isSubmodule = true;
    const FileChange nested = untrackedAt(u"folder/a/b/"_s);
    for (const FileChange &folder : {submodule, nested}) {
        const QString name = lastPathComponent(folder.path);
        EXPECT_EQ(ChangesPaneStageState::deleteTitle(folder), u"Delete Folder"_s);
        EXPECT_EQ(ChangesPaneStageState::deleteMessage(folder),
                  u"Are you sure you want to delete the folder \""_s + name
                      + u"\" and everything in it? This cannot be undone."_s);
        EXPECT_EQ(ChangesPaneStageState::untrackedMessage(folder),
                  u"This folder is untracked. It cannot be restored by git. Choose how to discard it:"_s);
    }
    const FileChange file = untrackedAt(u"folder/a.txt"_s);
    EXPECT_EQ(ChangesPaneStageState::deleteTitle(file), u"Delete File"_s);
    EXPECT_EQ(ChangesPaneStageState::deleteTitle(std::nullopt), u"Delete File"_s);
    EXPECT_EQ(ChangesPaneStageState::untrackedMessage(file),
              u"This file is untracked. It cannot be restored by git. Choose how to discard it:"_s);
}

namespace {

class StageConfirmationTest : public testing::Test
{
protected:
    StageConfirmationTest()
    {
        // state exists by now, as members are built before this body, so it cannot have taken the
        // toast manager at its own construction.
        model.setToastManager(&toasts);
        model.setUnstagedFiles({modifiedAt(u"a.c"_s), untrackedAt(u"n.txt"_s)});
        for (const QString &operation : {u"discardChanges"_s, u"stashFile"_s, u"blame"_s, u"fileHistory"_s})
            git.hold(operation);
    }
    ~StageConfirmationTest() override
    {
        // Code that waits on a held call has to run to its end while model and state still exist;
        // once this body is left they are destroyed.
        git.failPending();
        ManualScheduler::settle();
    }

    QStringList toastTexts() const
    {
        QStringList out;
        for (const ToastItem &toast : toasts.toasts())
            out.append(toast.message);
        return out;
    }

    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    // Filled by a lambda called on the spot, so the path is set before model, declared below, is
    // given the entry.
    RepoEntry repo = [] {
        RepoEntry entry;
        entry.path = u"/r"_s;
        return entry;
    }();
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    ChangesPaneViewModel model{gitService, repo};
    ChangesPaneStageState state{&model};
};

} // namespace

TEST_F(StageConfirmationTest, EachButtonActsOnceOnTheTargetItFindsAndClearsIt)
{
    git.fileChanges = {modifiedAt(u"a.c"_s), modifiedAt(u"b.c"_s), untrackedAt(u"n.txt"_s)};
    state.perform(StageRowAction::discard, modifiedAt(u"a.c"_s));
    // A second request replaces the target.
    state.perform(StageRowAction::discard, modifiedAt(u"b.c"_s));
    // The press takes the target at once, not when git has ended, so a second press finds nothing.
    state.confirmDiscard();
    EXPECT_FALSE(state.fileToDiscard().has_value());
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"discardChanges"_s) == 1; }));
    // Argument 0 is the repository's path and 1 the file's: the request for a.c was dropped when
    // b.c replaced it.
    EXPECT_EQ(git.heldCall(u"discardChanges"_s, 0).arguments.value(1), u"b.c"_s);
    // The target is gone: the button does nothing.
    state.confirmDiscard();
    git.finish(u"discardChanges"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return git.pendingCount() == 0; }));
    // A finished call is still counted, so 1 means that the second press started none.
    EXPECT_EQ(git.heldCount(u"discardChanges"_s), 1);

    state.perform(StageRowAction::discard, untrackedAt(u"n.txt"_s));
    EXPECT_FALSE(state.fileToDiscard().has_value());
    state.stashUntracked();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashFile"_s) == 1; }));
    EXPECT_FALSE(state.untrackedToDiscard().has_value());
    // Stash and delete are two answers to one question and share its target; the stash has taken
    // it, so this finds nothing to delete.
    state.deleteUntracked();
    EXPECT_EQ(git.heldCount(u"stashFile"_s), 1);

    state.perform(StageRowAction::deleteFile, modifiedAt(u"a.c"_s));
    // Clearing the target is how a question ends without an answer: confirmDelete() then has no
    // file, and a.c stays in the list.
    state.setFileToDelete(std::nullopt);
    state.confirmDelete();
    EXPECT_TRUE(ChangesPaneViewModel::firstIndexWithPath(model.unstagedFiles(), u"a.c"_s).has_value());
}

// git would restore nothing: there is nothing to ask, only where such changes are discarded.
TEST_F(StageConfirmationTest, AChangedSubmoduleIsNotAskedAboutNorHandedToGit)
{
    FileChange submodule = modifiedAt(u"sub"_s);
    submodule.isSubmodule = true;
    model.setUnstagedFiles({submodule});
    // The refusal is complete when perform() returns: no target, no git call, one toast with the
    // model's own text, and the row still listed.
    state.perform(StageRowAction::discard, submodule);
    EXPECT_FALSE(state.fileToDiscard().has_value());
    EXPECT_EQ(git.heldCount(u"discardChanges"_s), 0);
    EXPECT_EQ(toastTexts(), QStringList{ChangesPaneViewModel::submoduleDiscardText(submodule)});
    EXPECT_EQ(model.unstagedFiles().size(), 1);

    // A submodule whose folder is gone is restored by git as any path is.
    FileChange deleted = submodule;
    deleted.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::deleted);
    git.fileChanges = {deleted};
    state.perform(StageRowAction::discard, deleted);
    ASSERT_TRUE(state.fileToDiscard().has_value());
    state.confirmDiscard();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"discardChanges"_s) == 1; }));
}

TEST_F(StageConfirmationTest, ABlameThatFailsWarnsAndKeepsWhatWasShown)
{
    state.perform(StageRowAction::blame, modifiedAt(u"src/a.c"_s));
    ASSERT_EQ(git.heldCount(u"blame"_s), 1);
    EXPECT_EQ(git.heldCall(u"blame"_s, 0).arguments, (QStringList{u"/r"_s, u"src/a.c"_s}));
    git.finish(u"blame"_s, 0, QList<BlameEntry>{blameOf(u"abc"_s, 1, {u"x"_s})});
    ASSERT_TRUE(serveEventsUntil([&] { return state.blameFile().has_value(); }));
    EXPECT_EQ(state.blameFile()->path, u"src/a.c"_s);
    // Ends the showing of the file but leaves its entries, which the last checks rely on.
    state.closeBlame();

    state.perform(StageRowAction::blame, modifiedAt(u"b.c"_s));
    git.fail(u"blame"_s, 1,
             GitServiceError::commandFailed(u"git blame"_s, u"fatal: could not fetch from 'https://alice:s3cret@h/r.git'"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    ASSERT_EQ(toastTexts().size(), 1);
    EXPECT_TRUE(toastTexts().first().startsWith(u"Blame failed: "_s));
    // The address in git's message carries a user name and password before the host; both are cut
    // out, and the rest of the address is kept, before the message becomes a toast.
    EXPECT_TRUE(toastTexts().first().contains(u"https://h/r.git"_s));
    EXPECT_FALSE(toastTexts().first().contains(u"s3cret"_s));
    EXPECT_EQ(toasts.toasts().first().type, ToastType::warning);
    // The failed load sets no file, so nothing new is shown, and the entry "abc" from the first
    // blame is still there.
    EXPECT_FALSE(state.blameFile().has_value());
    ASSERT_EQ(state.blameEntries().size(), 1);
    EXPECT_EQ(state.blameEntries().first().hash, u"abc"_s);
}

TEST_F(StageConfirmationTest, OverlappingLoadsLeaveTheLastToEndWithItsOwnEntries)
{
    state.perform(StageRowAction::history, modifiedAt(u"first.c"_s));
    state.perform(StageRowAction::history, modifiedAt(u"second.c"_s));
    ASSERT_EQ(git.heldCount(u"fileHistory"_s), 2);
    EXPECT_EQ(git.heldCall(u"fileHistory"_s, 0).arguments, (QStringList{u"/r"_s, u"first.c"_s, u"100"_s}));
    CommitEntry one;
    one.hash = u"1111111111"_s;
    CommitEntry two;
    two.hash = u"2222222222"_s;
    // The loads end in the reverse of their order of starting: second.c is shown first, then
    // first.c takes its place. The one that ends last wins, and its file and entries have to
    // change together, or one file would be shown with the other's history.
    git.finish(u"fileHistory"_s, 1, QList<CommitEntry>{two});
    ASSERT_TRUE(serveEventsUntil([&] { return state.historyFile().has_value(); }));
    git.finish(u"fileHistory"_s, 0, QList<CommitEntry>{one});
    ASSERT_TRUE(serveEventsUntil([&] { return state.historyFile()->path == u"first.c"_s; }));
    ASSERT_EQ(state.historyEntries().size(), 1);
    EXPECT_EQ(state.historyEntries().first().hash, u"1111111111"_s);
}

TEST_F(StageConfirmationTest, WithoutAToastManagerAFailedLoadIsSilent)
{
    model.setToastManager(nullptr);
    state.perform(StageRowAction::history, modifiedAt(u"a.c"_s));
    git.fail(u"fileHistory"_s, 0, GitServiceError::commandFailed(u"git log"_s, u"fatal"_s));
    // Nothing is meant to change, so there is no condition to wait for; settling gives a toast or
    // a result the chance to show itself before the checks.
    ManualScheduler::settle();
    ManualScheduler::settle();
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_FALSE(state.historyFile().has_value());
}
