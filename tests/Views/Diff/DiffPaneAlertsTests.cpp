/*
 * Checks how DiffPane wires hunk actions to its alerts: which callbacks the code pane receives for
 * the side shown, the question before a discard, and the alert after a failed action. The fixture
 * runs the real view models over a fake git service whose hunk operations are held, so a test
 * decides when each one ends and how. A test first shows a side and waits for its diff, then calls
 * a callback from the code pane's inputs as a hunk button would, and finally looks at the alert,
 * the model and the number of held calls.
 */
#include "Views/Diff/DiffPane.h"

#include "Models/GitServiceError.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/DiffPaneModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Diff/CodeDiffPane.h"
#include "support/DiffSamples.h"
#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An unstaged modification: the index matches the last commit and the working tree differs from
// it.
FileChange changed(const QString &path)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return file;
}

class DiffPaneAlerts : public testing::Test
{
protected:
    DiffPaneAlerts()
    {
        WindowTheme::attach(&pane, &theme.engine());
        RepoEntry repo;
        repo.path = u"/r"_s;
        diffViewModel.setRepo(repo);
        FileDiff file = DiffSamples::twoHunks();
        file.oldPath = file.newPath = u"a.swift"_s;
        git->fileDiffs.insert(u"a"_s, file);
        // A held operation stays pending until the test fails or finishes it, so the state between
        // a click and git's answer can be examined.
        for (const QString &op : {u"stageHunk"_s, u"unstageHunk"_s, u"discardHunk"_s})
            git->hold(op);
        pane.resize(700, 400);
        pane.show();
    }

    // Operations still held are failed and their follow-up work is run while the view models and
    // the service are still there to receive it.
    ~DiffPaneAlerts() override
    {
        git->failPending();
        ManualScheduler::settle();
    }

    // Shows the file's diff on one side and waits until the code pane has it.
    bool showSide(bool staged, const std::optional<QString> &commit = std::nullopt)
    {
        // The fake keeps commit diffs apart, under the commit's name, so the working tree's sample
        // is entered there too before the load asks for it.
        if (commit)
            git->commitDiffs.insert(*commit, git->fileDiffs.value(u"a"_s));
        workspace.showDiff(changed(u"a.swift"_s), commit, false, staged);
        return serveEventsUntil([this] {
            ManualScheduler::settle();
            return pane.currentContent() == pane.codeDiffPane() && git->pendingCount() == 0;
        });
    }

    // The index counts from zero, and the sample diff has two hunks.
    const DiffHunk &hunk(int index) const { return pane.codeDiffPane()->inputs().fileDiff.hunks.at(index); }

    // Returns void because fatal assertions need that. A failed one leaves only this function, and
    // the calling test goes on.
    static void press(QMessageBox *alert, const QString &name)
    {
        ASSERT_NE(alert, nullptr);
        auto *button = alert->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        ManualScheduler::settle();
    }

    // The order matters: the pane points to both view models and the diff view model uses the
    // service, so each is declared after what it depends on and destroyed before it.
    TestThemeEngine theme;
    std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
    WorkspaceViewModel workspace;
    DiffDetailViewModel diffViewModel{git};
    DiffPane pane{&workspace, &diffViewModel};
};

} // namespace

// The code pane gets the actions of the side it shows: stage and discard for the working tree,
// unstage for the index, none for a commit or in full context.
TEST_F(DiffPaneAlerts, TheCodePaneGetsTheActionsOfItsSide)
{
    // Writes the callbacks that are set as three letters with a dash for each missing one. Stage
    // and discard without unstage gives "S-D".
    const auto actions = [this] {
        const CodeDiffPane::Inputs &inputs = pane.codeDiffPane()->inputs();
        return QString(u"%1%2%3"_s)
            .arg(inputs.onStageHunk ? u"S"_s : u"-"_s, inputs.onUnstageHunk ? u"U"_s : u"-"_s,
                 inputs.onDiscardHunk ? u"D"_s : u"-"_s);
    };
    ASSERT_TRUE(showSide(false));
    EXPECT_EQ(actions(), u"S-D"_s);
    ASSERT_TRUE(showSide(true));
    EXPECT_EQ(actions(), u"-U-"_s);
    ASSERT_TRUE(showSide(false, u"abc"_s));
    EXPECT_EQ(actions(), u"---"_s);
    ASSERT_TRUE(showSide(false));
    // The callbacks are read straight after the call, without serving events in between, so they
    // must be gone at once and not only after the reload.
    pane.model()->setFullContext(true);
    EXPECT_EQ(actions(), u"---"_s);
    pane.model()->setFullContext(false);
    EXPECT_EQ(actions(), u"S-D"_s);
}

TEST_F(DiffPaneAlerts, DiscardAsksFirst)
{
    ASSERT_TRUE(showSide(false));
    pane.codeDiffPane()->inputs().onDiscardHunk(hunk(0));
    QMessageBox *alert = pane.discardConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"Discard Changes?"_s);
    EXPECT_EQ(alert->informativeText(), u"This hunk's changes will be permanently lost."_s);
    EXPECT_EQ(alert->findChild<QPushButton *>(u"alert.confirm"_s)->text(), u"Discard"_s);
    EXPECT_EQ(alert->findChild<QPushButton *>(u"alert.cancel"_s)->text(), u"Cancel"_s);
    EXPECT_EQ(alert->buttonRole(alert->findChild<QPushButton *>(u"alert.confirm"_s)), QMessageBox::DestructiveRole);
    saveLightAndDarkScreenshots(*alert, u"diff-pane-discard-hunk"_s, alert->sizeHint());

    // Cancelling must clear the question without a call to git, hence no held discard.
    press(alert, u"alert.cancel"_s);
    EXPECT_FALSE(pane.model()->showDiscardHunkConfirm());
    EXPECT_EQ(git->heldCount(u"discardHunk"_s), 0);

    pane.codeDiffPane()->inputs().onDiscardHunk(hunk(1));
    press(pane.discardConfirmation(), u"alert.confirm"_s);
    EXPECT_FALSE(pane.model()->showDiscardHunkConfirm());
    // Confirming starts exactly one discard. While git has not answered, the model still remembers
    // the hunk, and its id shows that the second question was about the second hunk and not the
    // cancelled first.
    ASSERT_EQ(git->heldCount(u"discardHunk"_s), 1);
    ASSERT_TRUE(pane.model()->pendingDiscardHunk());
    EXPECT_EQ(pane.model()->pendingDiscardHunk()->id, hunk(1).id);
    ASSERT_TRUE(serveEventsUntil([this] { return pane.discardConfirmation() == nullptr; }));
}

TEST_F(DiffPaneAlerts, AFailureShowsItsTextUntilOK)
{
    ASSERT_TRUE(showSide(false));
    pane.codeDiffPane()->inputs().onStageHunk(hunk(0));
    // The number picks the held call in order of arrival: 0 is this one, and the second attempt
    // below is 1.
    git->fail(u"stageHunk"_s, 0, GitServiceError::parseFailed(u"apply"_s, u"first"_s));
    ASSERT_TRUE(serveEventsUntil([this] { return pane.failureAlert() != nullptr; }));
    QMessageBox *alert = pane.failureAlert();
    EXPECT_EQ(alert->text(), u"Hunk Action Failed"_s);
    EXPECT_EQ(alert->informativeText(), u"Failed to parse git apply: first"_s);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), u"OK"_s);
    EXPECT_EQ(alert->buttonRole(alert->buttons()[0]), QMessageBox::RejectRole);

    // A second failure while it is up replaces the text.
    pane.codeDiffPane()->inputs().onStageHunk(hunk(1));
    git->fail(u"stageHunk"_s, 1, GitServiceError::parseFailed(u"apply"_s, u"second"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return alert->informativeText() == u"Failed to parse git apply: second"_s; }));
    // Still the same message box, so repeated failures do not pile up alerts on top of each other.
    EXPECT_EQ(pane.failureAlert(), alert);
    saveLightAndDarkScreenshots(*alert, u"diff-pane-hunk-failed"_s, alert->sizeHint());

    press(alert, u"alert.ok"_s);
    // The model's error is cleared as soon as OK is pressed, while the alert itself goes away
    // later through the event loop, which is why the next step waits.
    EXPECT_FALSE(pane.model()->hunkActionError());
    ASSERT_TRUE(serveEventsUntil([this] { return pane.failureAlert() == nullptr; }));
}
