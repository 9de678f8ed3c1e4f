/*
 * Drives the changes pane, its selection state, the diff pane and the merge editor request with
 * two files that are displayed under one name, and checks that an action on one never lands on the
 * other. The fixture commits both files and edits both, each test calls refresh() once git is in
 * the state it wants, and rows() then picks the two rows apart by their mark. After an action,
 * settle() lets it end and reads the lists again, so a row taken earlier may be out of date.
 * Results are read as raw bytes from disk and from git, since the displayed names cannot tell the
 * files apart.
 */
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/StageRowAction.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/RawNames.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

// Two tracked files that show alike: "lat\351\377.txt", whose bytes are not UTF-8, and the file
// whose name holds two real replacement characters. Both are changed.

namespace {

// An octal escape ends after three digits, so the text after it is not swallowed. Neither byte
// forms valid UTF-8 here, and each reads as one U+FFFD, which gives exactly the look-alike's two.
const QByteArray badName("lat\351\377.txt");
const QString lookAlike = u"lat\uFFFD\uFFFD.txt"_s;
// U+FFFD takes three bytes in UTF-8, so this name is 13 bytes long and the other 9: different
// files on disk, the same text on screen.
const QByteArray lookAlikeBytes = lookAlike.toUtf8();




// The names git has staged, as bytes.
QList<QByteArray> stagedNames(const TempRepo &repo)
{
    // With -z git writes names unquoted, each ended by a zero byte. The split therefore leaves an
    // empty last piece, and one empty piece when nothing is staged; both are dropped below.
    QList<QByteArray> names = repo.gitResult({u"diff"_s, u"--cached"_s, u"--name-only"_s, u"-z"_s}).out.split('\0');
    names.removeAll(QByteArray());
    return names;
}

class UndecodableTwins : public testing::Test
{
protected:
    // Committing first and then changing both files gives each a committed version, "mine" or
    // "keep me", that differs from the one on disk. The checks can thus tell a discarded file from
    // an untouched one.
    UndecodableTwins()
    {
        writeRaw(repo, badName, "mine\n");
        repo.write(lookAlike, "keep me\n");
        repo.commitAll(u"base"_s);
        writeRaw(repo, badName, "mine changed\n");
        repo.write(lookAlike, "precious edit\n");
        model = std::make_unique<ChangesPaneViewModel>(git, repo.entry());
        model->setToastManager(&toasts);
    }

    // The row of the file whose name is not UTF-8, and the row of its look-alike, in one list.
    struct Rows
    {
        std::optional<FileChange> bad;
        std::optional<FileChange> twin;
    };
    // Both rows carry the same path, so hasUndecodableName is the only thing that sorts them here.
    // A file that has no row in the list leaves its field empty, which the tests use to see that a
    // row is gone.
    Rows rows(bool staged) const
    {
        Rows found;
        for (const FileChange &file : staged ? model->stagedFiles() : model->unstagedFiles()) {
            if (file.path != lookAlike)
                continue;
            (file.hasUndecodableName ? found.bad : found.twin) = file;
        }
        return found;
    }

    void refresh() { QCoro::waitFor(model->refreshStatus()); }

    // Whatever an action started has ended and the lists are read again.
    void settle()
    {
        // A refused action changes nothing in git that could be waited for, so pending events are
        // run a fixed number of times before the git work is settled.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        settleGitWork();
        refresh();
    }

    // Compares with the edited contents, so it fails if either file was restored, deleted or
    // overwritten.
    void expectBothFilesAsTheyWere() const
    {
        EXPECT_EQ(readRaw(repo, badName), QByteArray("mine changed\n"));
        EXPECT_EQ(readRaw(repo, lookAlikeBytes), QByteArray("precious edit\n"));
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    // Declared after the toast manager it points to, so it is destroyed before it.
    std::unique_ptr<ChangesPaneViewModel> model;
};

} // namespace

// Each is a row of its own: its own id, its own selection, its own node of the folder tree.
TEST_F(UndecodableTwins, AreTwoRowsSelectedApart)
{
    refresh();
    const Rows unstaged = rows(false);
    ASSERT_TRUE(unstaged.bad.has_value());
    ASSERT_TRUE(unstaged.twin.has_value());
    // An id made from the displayed path alone would be equal for both rows, and selecting one
    // would select the other.
    EXPECT_NE(unstaged.bad->id, unstaged.twin->id);
    EXPECT_NE(*unstaged.bad, *unstaged.twin);

    ChangesPaneStageState state(model.get());
    state.setSelection(false, {unstaged.twin->id});
    // Checked in the state and in the model, because a selection set through the state must reach
    // the model's own set as well.
    EXPECT_EQ(state.selectedFiles(false), QList<FileChange>{*unstaged.twin});
    EXPECT_EQ(model->selectedFiles(), QSet<FileChange>{*unstaged.twin});
    EXPECT_TRUE(state.isInSelection(*unstaged.twin, false));
    EXPECT_FALSE(state.isInSelection(*unstaged.bad, false));

    // A new selection replaces the old one; the look-alike must drop out of it.
    state.setSelection(false, {unstaged.bad->id});
    EXPECT_EQ(model->selectedFiles(), QSet<FileChange>{*unstaged.bad});
    EXPECT_FALSE(state.isInSelection(*unstaged.twin, false));

    // The selection follows its own file through a refresh.
    refresh();
    EXPECT_EQ(model->selectedFiles(), QSet<FileChange>{*unstaged.bad});

    const QList<FileTreeNode> tree = model->unstagedTree();
    // Two nodes at the top level, not one merged node, although both have the same name.
    ASSERT_EQ(tree.size(), 2);
    EXPECT_NE(tree[0].id, tree[1].id);
    for (const FileTreeNode &node : tree) {
        EXPECT_EQ(node.name, lookAlike);
        // ASSERT, because the files are dereferenced after the loop.
        ASSERT_TRUE(node.file.has_value());
    }
    EXPECT_NE(*tree[0].file, *tree[1].file);
}

// Staged alike, both files keep the mark on the staged side too, and unstaging the one that
// cannot be named is refused.
TEST_F(UndecodableTwins, StagedRowsKeepTheirMarkAndRefuseUnstaging)
{
    // Adding everything passes no file name, so it can stage even the name that cannot be written
    // as text.
    repo.git({u"add"_s, u"-A"_s});
    refresh();
    const Rows staged = rows(true);
    ASSERT_TRUE(staged.bad.has_value());
    ASSERT_TRUE(staged.twin.has_value());
    EXPECT_NE(staged.bad->id, staged.twin->id);

    model->unstageFile(*staged.bad);
    settle();
    const QStringList texts = toastMessages(toasts);
    ASSERT_EQ(texts.size(), 1) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts[0].startsWith(u"Unstage failed: "_s)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(u"is not valid UTF-8"_s)) << texts[0].toStdString();
    // Still both, in git's byte order: after "lat" comes 0xE9 in the first name and 0xEF in the
    // second.
    EXPECT_EQ(stagedNames(repo), (QList<QByteArray>{badName, lookAlikeBytes}));

    // The look-alike is unstaged alone.
    model->unstageFile(*rows(true).twin);
    settle();
    // Unstaging by the name on screen must reach only the file that really has that name.
    EXPECT_EQ(stagedNames(repo), QList<QByteArray>{badName});
}

// One way to act on a row. The callback gets the model and the pane's state, so a case can go
// through the row's menu action or call the model directly.
struct TwinAction
{
    const char *name;
    std::function<void(ChangesPaneViewModel &, ChangesPaneStageState &, const FileChange &)> act;
    // The start of the refusal's toast.
    QString refusal;
};

void PrintTo(const TwinAction &action, std::ostream *os) { *os << action.name; }

// Adds the parameter to the existing fixture, so every case starts with its own repository and the
// same two edited files.
class UndecodableTwinAction : public UndecodableTwins, public testing::WithParamInterface<TwinAction> {};

// Every action on the row whose name is not UTF-8 is refused with the reason and touches
// neither file: not the look-alike, whose name the row shows.
TEST_P(UndecodableTwinAction, OnTheUndecodableRowIsRefused)
{
    refresh();
    const std::optional<FileChange> bad = rows(false).bad;
    ASSERT_TRUE(bad.has_value());
    ChangesPaneStageState state(model.get());

    GetParam().act(*model, state, *bad);
    // A confirmation that opened is answered yes.
    state.confirmDiscard();
    // Both confirmations are answered for every case, so a case need not say whether its action
    // asks first.
    state.confirmDelete();
    settle();

    const QStringList texts = toastMessages(toasts);
    // Exactly one toast: the refusal is reported once, and the confirmations above add nothing to
    // it.
    ASSERT_EQ(texts.size(), 1) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts[0].startsWith(GetParam().refusal)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(u"is not valid UTF-8"_s)) << texts[0].toStdString();
    expectBothFilesAsTheyWere();
    // From here on, each kind of action has its trace ruled out: the index for staging, .gitignore
    // for ignoring, the stash list for stashing, and the state's two fields for blame and history.
    EXPECT_EQ(stagedNames(repo), QList<QByteArray>());
    EXPECT_FALSE(QFile::exists(repo.filePath(u".gitignore"_s)));
    EXPECT_EQ(repo.git({u"stash"_s, u"list"_s}), QString());
    EXPECT_FALSE(state.blameFile().has_value());
    EXPECT_FALSE(state.historyFile().has_value());
    EXPECT_TRUE(rows(false).bad.has_value());
    EXPECT_TRUE(rows(false).twin.has_value());
}

// Discard appears twice on purpose: once through the state, which may ask first, and once straight
// on the model, so the refusal has to hold on both routes.
INSTANTIATE_TEST_SUITE_P(
    Actions, UndecodableTwinAction,
    testing::Values(
        TwinAction{"Stage", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::stage, f); },
                   u"Stage failed: "_s},
        TwinAction{"StageSelected", [](auto &m, auto &, const auto &f) { m.stageSelected({f}); }, u"Stage failed: "_s},
        TwinAction{"Discard", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::discard, f); },
                   u"Discard failed: "_s},
        TwinAction{"DiscardDirectly", [](auto &m, auto &, const auto &f) { m.discardFile(f); }, u"Discard failed: "_s},
        TwinAction{"Delete", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::deleteFile, f); },
                   u"Failed to delete file: "_s},
        TwinAction{"Ignore", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::ignore, f); },
                   u"Failed to update .gitignore: "_s},
        TwinAction{"Stash", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::stashFile, f); },
                   u"Stash failed: "_s},
        TwinAction{"Blame", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::blame, f); },
                   u"Blame failed: "_s},
        TwinAction{"History", [](auto &, auto &s, const auto &f) { s.perform(StageRowAction::history, f); },
                   u"History failed: "_s}),
    [](const testing::TestParamInfo<TwinAction> &info) { return std::string(info.param.name); });

// The look-alike's own actions reach it alone.
TEST_F(UndecodableTwins, DiscardAndDeleteOfTheLookAlikeTouchOnlyIt)
{
    refresh();
    model->discardFile(*rows(false).twin);
    settle();
    // Back to the committed text, while the other file keeps its edit.
    EXPECT_EQ(readRaw(repo, lookAlikeBytes), QByteArray("keep me\n"));
    EXPECT_EQ(readRaw(repo, badName), QByteArray("mine changed\n"));
    // A restored file equals its commit and has no row any more; the other file's row must remain.
    EXPECT_FALSE(rows(false).twin.has_value());
    ASSERT_TRUE(rows(false).bad.has_value());

    // The discard removed the row, so the file is edited again to have something to delete.
    repo.write(lookAlike, "precious edit\n");
    refresh();
    ASSERT_TRUE(rows(false).twin.has_value());
    model->deleteFile(*rows(false).twin);
    settle();
    // readRaw() gives no value for a file that is not there, which is different from an empty
    // file.
    EXPECT_EQ(readRaw(repo, lookAlikeBytes), std::nullopt);
    EXPECT_EQ(readRaw(repo, badName), QByteArray("mine changed\n"));
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

// Discard All restores the look-alike and leaves the file it cannot name, saying why.
TEST_F(UndecodableTwins, DiscardAllCountsTheUndecodableFileAsFailed)
{
    refresh();
    model->discardAll();
    // The flag drops when the whole batch has ended, so both files can be read after it.
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
    EXPECT_EQ(readRaw(repo, lookAlikeBytes), QByteArray("keep me\n"));
    EXPECT_EQ(readRaw(repo, badName), QByteArray("mine changed\n"));
    // The count covers only the file that was left. The look-alike was restored and is not part of
    // the message.
    EXPECT_EQ(toastMessages(toasts),
              QStringList{u"Failed to discard 1 file(s): The name of “lat\uFFFD\uFFFD.txt” is not valid UTF-8, so it "
                          u"cannot be passed to git. Rename the file to act on it alone."_s});
}

// The diff pane shows each file's own diff: the look-alike's lines for the look-alike, the
// reason for the other; and a hunk staged from the look-alike's diff stages the look-alike.
TEST_F(UndecodableTwins, TheDiffPaneShowsEachFilesOwnDiff)
{
    refresh();
    const Rows unstaged = rows(false);
    ASSERT_TRUE(unstaged.bad.has_value());
    ASSERT_TRUE(unstaged.twin.has_value());

    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel(git);
    // The diff view model needs its repository, and the pane has to be active, before the
    // workspace is asked to show a file.
    diffViewModel.setRepo(repo.entry());
    DiffPaneModel pane(&workspace, &diffViewModel);
    pane.activate();
    // Reads the pane anew on each call and gives an empty list when no file is shown, so it can be
    // used after every switch.
    const auto addedLines = [&] {
        QStringList lines;
        if (const FileDiff *shown = pane.shownFile())
            for (const DiffHunk &hunk : shown->hunks)
                for (const DiffLine &line : hunk.lines)
                    if (line.type == DiffLineType::addition)
                        lines.append(line.content);
        return lines;
    };

    workspace.showDiff(*unstaged.twin, std::nullopt, false, false);
    ASSERT_TRUE(serveEventsUntil([&] { return pane.content() == DiffPaneModel::Content::diff; }));
    // The edit replaced "keep me" with one line, so this is the only addition. A diff of the other
    // file would give "mine changed".
    EXPECT_EQ(addedLines(), QStringList{u"precious edit"_s});

    workspace.showDiff(*unstaged.bad, std::nullopt, false, false);
    // The look-alike's diff has to leave the pane first; left standing, it would pass for the diff
    // of the file just chosen.
    ASSERT_TRUE(serveEventsUntil([&] { return pane.content() != DiffPaneModel::Content::diff; }));
    ASSERT_TRUE(serveEventsUntil([&] { return pane.content() == DiffPaneModel::Content::error; }));
    ASSERT_TRUE(pane.diffLoadError().has_value());
    EXPECT_TRUE(pane.diffLoadError()->contains(u"is not valid UTF-8"_s)) << pane.diffLoadError()->toStdString();
    // Without a diff there must be no hunk actions either, or one could act on the look-alike
    // through the shared name.
    EXPECT_FALSE(pane.hunkCallbacks().onStageHunk);
    EXPECT_FALSE(pane.hunkCallbacks().onDiscardHunk);

    // Going back shows that the error does not stick, and brings the hunk actions back.
    workspace.showDiff(*unstaged.twin, std::nullopt, false, false);
    ASSERT_TRUE(serveEventsUntil([&] { return pane.content() == DiffPaneModel::Content::diff; }));
    ASSERT_EQ(pane.shownFile()->hunks.size(), 1);
    // Calling an empty callback would throw, so its presence is asserted first.
    ASSERT_TRUE(pane.hunkCallbacks().onStageHunk);
    pane.hunkCallbacks().onStageHunk(pane.shownFile()->hunks[0]);
    ASSERT_TRUE(serveEventsUntil([&] { return !stagedNames(repo).isEmpty(); }));
    settleGitWork();
    EXPECT_EQ(stagedNames(repo), QList<QByteArray>{lookAlikeBytes});
    EXPECT_FALSE(pane.hunkActionError().has_value());
    // Staging a hunk writes to the index only; the contents on disk stay the same.
    expectBothFilesAsTheyWere();
}

// Both files in conflict: the merge editor saves to the path it was given, so the banner's first
// conflict is the look-alike, and the undecodable row never opens the editor.
TEST_F(UndecodableTwins, TheMergeEditorNeverOpensOnTheUndecodableConflict)
{
    const QString start = repo.git({u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s}).trimmed();
    // Puts the fixture's edits away: with them in place git would refuse to switch branches or to
    // merge over them.
    repo.git({u"stash"_s});
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    // Both branches rewrite the single line of both files, so the merge stops with two conflicts
    // and not just one.
    writeRaw(repo, badName, "theirs\n");
    repo.write(lookAlike, "theirs\n");
    repo.commitAll(u"theirs"_s);
    repo.checkout(start);
    writeRaw(repo, badName, "ours\n");
    repo.write(lookAlike, "ours\n");
    repo.commitAll(u"ours"_s);
    EXPECT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);
    refresh();

    const Rows conflicted = rows(false);
    // Both rows are dereferenced below, so the test ends here if either is missing.
    ASSERT_TRUE(conflicted.bad && conflicted.twin);
    ASSERT_TRUE(std::holds_alternative<FileStatusKind::Unmerged>(conflicted.bad->status));
    const std::optional<ConflictEntry> first = model->firstConflict();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, lookAlike);
    EXPECT_EQ(first->oursHash, conflicted.twin->oursHash);

    int requests = 0;
    QObject::connect(model.get(), &ChangesPaneViewModel::mergeEditorRequested, model.get(),
                     [&requests](const ConflictEntry &) { ++requests; });
    model->openMergeEditor(*conflicted.bad);
    // The count is read right after the call, without running events, so it relies on the signal
    // being emitted within openMergeEditor().
    EXPECT_EQ(requests, 0);
    model->openMergeEditor(*conflicted.twin);
    EXPECT_EQ(requests, 1);
}
