#include "ViewModels/DiffPaneModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/SlowGit.h"
#include "support/TempRepo.h"
#include "support/TemporaryFolderOverride.h"
#include "support/ToastMessages.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Two hunk actions pressed one right after the other from the same diff, on a git slow enough
// that the first still runs when the second is pressed: the second finds its hunk in git's diff
// at its turn by its lines, wherever the first moved them, or does nothing and says so.

namespace {

// Twenty numbered lines; the working file adds two after the first and changes the last: two
// hunks, the first adding lines.
QByteArray committedText()
{
    QByteArray text;
    for (int i = 1; i <= 20; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text;
}

QByteArray changedText(bool added, const QByteArray &last)
{
    QByteArray text = "line 1\n";
    if (added)
        text += "added one\nadded two\n";
    for (int i = 2; i < 20; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    return text + last + "\n";
}

FileChange changed(const QString &path)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return file;
}

class HunkActionTurn : public testing::Test
{
public:
    HunkActionTurn()
    {
        executor->setGitPath(slowGit.path());
        repo.write(u"a.txt"_s, committedText());
        repo.commitAll(u"base"_s);
        repo.write(u"a.txt"_s, changedText(true, "LAST"));
        diffViewModel.setRepo(repo.entry());
        diffViewModel.setToastManager(&toasts);
        QObject::connect(&diffViewModel, &DiffDetailViewModel::needsStatusRefresh, [this] { ++ended; });
    }
    ~HunkActionTurn() override { settleGitWork(); }

    // The two hunks, as the pane shows them.
    QList<DiffHunk> shownHunks()
    {
        workspace.showDiff(changed(u"a.txt"_s), std::nullopt, false, false);
        model.activate();
        EXPECT_TRUE(serveEventsUntil([&] { return model.shownFile() && model.shownFile()->hunks.size() == 2; }));
        return model.shownFile() ? model.shownFile()->hunks : QList<DiffHunk>();
    }

    void discard(const DiffHunk &hunk)
    {
        model.hunkCallbacks().onDiscardHunk(hunk);
        ASSERT_TRUE(model.showDiscardHunkConfirm());
        model.confirmDiscardHunk();
        model.setShowDiscardHunkConfirm(false);
    }

    // Lets both actions run to their end.
    void finish()
    {
        ASSERT_TRUE(serveEventsUntil([&] { return ended == 2; }));
        settleGitWork();
    }

    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s}); }

    SlowGit slowGit;
    QTemporaryDir privateFolder;
    TemporaryFolderOverride temporaryFolder{privateFolder.path()};
    std::shared_ptr<SubprocessExecutor> executor = std::make_shared<SubprocessExecutor>(Preferences::shared());
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(executor, Preferences::shared());
    TempRepo repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    DiffPaneModel model{&workspace, &diffViewModel};
    int ended = 0;
};

struct TurnCase
{
    const char *name;
    // The second press, on the hunks shown before the first.
    std::function<void(HunkActionTurn &, const QList<DiffHunk> &)> second;
    QString status;
    QByteArray worktree;
    QStringList toasts;
};

void PrintTo(const TurnCase &row, std::ostream *os) { *os << row.name; }

class HunkActionsInTurn : public HunkActionTurn, public testing::WithParamInterface<TurnCase>
{
};

} // namespace

// Stage on the first hunk, then at once an action from the same diff: the repository ends as
// git's two steps leave it, and no alert is raised.
TEST_P(HunkActionsInTurn, LeaveWhatGitsTwoStepsLeave)
{
    const TurnCase &row = GetParam();
    const QList<DiffHunk> hunks = shownHunks();
    ASSERT_EQ(hunks.size(), 2);

    model.hunkCallbacks().onStageHunk(hunks[0]);
    row.second(*this, hunks);
    finish();

    EXPECT_EQ(status(), row.status);
    EXPECT_EQ(repo.read(u"a.txt"_s), row.worktree);
    EXPECT_EQ(toastMessages(toasts), row.toasts);
    EXPECT_FALSE(model.hunkActionError().has_value()) << model.hunkActionError().value_or(QString()).toStdString();
    EXPECT_EQ(slowGit.commands().count(u"apply"_s), row.status == u"MM a.txt\n"_s ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HunkActionsInTurn,
    testing::Values(
        TurnCase{"StageTheOther",
                 [](HunkActionTurn &t, const QList<DiffHunk> &hunks) { t.model.hunkCallbacks().onStageHunk(hunks[1]); },
                 u"M  a.txt\n"_s, changedText(true, "LAST"), {}},
        TurnCase{"DiscardTheOther", [](HunkActionTurn &t, const QList<DiffHunk> &hunks) { t.discard(hunks[1]); },
                 u"M  a.txt\n"_s, changedText(true, "line 20"), {}},
        // Still offered while the stage runs, but staged by the time its discard comes: nothing is
        // discarded, and the notice says why.
        TurnCase{"DiscardTheStagedOne", [](HunkActionTurn &t, const QList<DiffHunk> &hunks) { t.discard(hunks[0]); },
                 u"MM a.txt\n"_s, changedText(true, "LAST"),
                 {u"Nothing was discarded: “a.txt” no longer has this hunk among its unstaged changes"_s}}),
    [](const testing::TestParamInfo<TurnCase> &info) { return std::string(info.param.name); });

// The hunk's added line was edited again after the diff was shown: the discard acts only on the
// lines shown, so the text never shown is kept.
TEST_F(HunkActionTurn, ALineEditedAgainAfterItWasShownIsNotDiscarded)
{
    const QList<DiffHunk> hunks = shownHunks();
    ASSERT_EQ(hunks.size(), 2);
    repo.write(u"a.txt"_s, changedText(true, "LAST, edited again"));

    discard(hunks[1]);
    ASSERT_TRUE(serveEventsUntil([&] { return ended == 1; }));
    settleGitWork();

    EXPECT_EQ(repo.read(u"a.txt"_s), changedText(true, "LAST, edited again"));
    EXPECT_EQ(toastMessages(toasts),
              QStringList{u"Nothing was discarded: “a.txt” no longer has this hunk among its unstaged changes"_s});
    EXPECT_FALSE(model.hunkActionError().has_value());
    EXPECT_FALSE(slowGit.commands().contains(u"apply"_s));
}

namespace {

// The same change made twice, far enough apart to be two hunks with the same lines.
QByteArray twinText(bool unlocked)
{
    QByteArray block = "\n  if (err) {\n    log();\n";
    if (unlocked)
        block += "    unlock();\n";
    block += "    cleanup();\n  }\n\n";
    QByteArray between;
    for (int i = 1; i <= 13; ++i)
        between += "  step(" + QByteArray::number(i) + ");\n";
    return "int handle() {\n" + block + between + block + "}\n";
}

class TwinHunkTurn : public HunkActionTurn, public testing::WithParamInterface<int>
{
};

} // namespace

// Stage on one of two hunks with the same lines, then at once Discard on it: staged by the
// discard's turn, it is gone, and its twin is another change that stays in the file.
TEST_P(TwinHunkTurn, TheDiscardOfAStagedHunkLeavesItsTwin)
{
    const int pressed = GetParam();
    repo.write(u"a.txt"_s, twinText(false));
    repo.commitAll(u"twins"_s);
    repo.write(u"a.txt"_s, twinText(true));
    const QList<DiffHunk> hunks = shownHunks();
    ASSERT_EQ(hunks.size(), 2);

    model.hunkCallbacks().onStageHunk(hunks[pressed]);
    discard(hunks[pressed]);
    finish();

    EXPECT_EQ(repo.read(u"a.txt"_s), twinText(true));
    EXPECT_EQ(status(), u"MM a.txt\n"_s);
    EXPECT_EQ(repo.git({u"diff"_s, u"--cached"_s, u"--numstat"_s}), u"1\t0\ta.txt\n"_s);
    EXPECT_EQ(toastMessages(toasts),
              QStringList{u"Nothing was discarded: “a.txt” no longer has this hunk among its unstaged changes"_s});
    EXPECT_EQ(slowGit.commands().count(u"apply"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(EachTwin, TwinHunkTurn, testing::Values(0, 1));
