/*
 * Tests the conflict banner at two depths. The fixture tests run it over a fake git service whose
 * operations can be held, so a press is judged by which calls are left waiting. The Git tests stop
 * real merges on conflicts and drive the whole changes pane: a status read fills the model, the
 * banner or a row's menu opens the merge editor, and the result is read back from the repository.
 * Most of that work is asynchronous, so events are served until a condition holds before the next
 * step.
 */
#include "Views/Changes/ConflictBanner.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Changes/ChangesPane.h"
#include "Views/Changes/ChangesPaneStage.h"
#include "Views/Changes/StageListModel.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/DesignSystem/TButton.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "ViewModels/ToastManager.h"

#include "Views/DesignSystem/WindowTheme.h"
#include "support/DivergedBranches.h"
#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/SlowGit.h"
#include "support/RecordingGitExecutor.h"
#include "support/RefreshDuringBlobRead.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <semaphore>

using namespace Qt::StringLiterals;

namespace {

// A merge stopped on a binary conflict, a.bin, listed before a text one, t.txt.
[[nodiscard]] bool mergeStopsOnBinaryThenText(TempRepo &repo)
{
    // The lengths are given because the data holds a NUL: 2 bytes plus "base" make 6, and 2 plus
    // "theirs" make 8. Built from the literal alone, each array would end at the NUL and keep one
    // byte.
    divergeBranches(repo, {{u"a.bin"_s, QByteArray("\xff\0base", 6), QByteArray("\xff\0ours", 6),
                            QByteArray("\xff\0theirs", 8)},
                           {u"t.txt"_s, "base\n", "ours\n", "theirs\n"}});
    // Git exits with a nonzero code when the merge stops on conflicts, so true means the
    // repository is in the state the tests need.
    return repo.gitResult({u"merge"_s, u"other"_s}).exitCode != 0;
}

using FileChangeSamples::conflictAt;

// The banner alone over a fake git service. Members are declared in the order they depend on each
// other: the service, the model that uses it, then the banner that points to the model.
class ConflictBannerTest : public testing::Test
{
protected:
    ConflictBannerTest() { repo.path = u"/r"_s; }
    ~ConflictBannerTest() override
    {
        // The banner points to the model, so it goes first. The calls still held are then failed
        // so that nothing stays waiting on them, and what that sets off is settled while the model
        // is still alive.
        banner.reset();
        git.failPending();
        ManualScheduler::settle();
    }

    // Creates and shows the banner; a test may set the model's state before or after it. The
    // assertion inside returns from this helper only, so a failure here is recorded but does not
    // stop the calling test.
    void build()
    {
        banner = std::make_unique<ConflictBanner>(&model);
        WindowTheme::attach(banner.get(), &theme.engine());
        banner->resize(560, 60);
        banner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(banner.get()));
    }

    // The strip's buttons that show, left to right.
    QStringList shownButtons() const
    {
        QStringList out;
        // The result follows the order of this list. isVisibleTo asks whether a button would show
        // if the banner did, so the answer does not depend on the banner being on screen.
        for (TButton *button : {banner->openMergeEditorButton(), banner->skipButton(), banner->continueButton(),
                                banner->abortButton()})
            if (button->isVisibleTo(banner.get()))
                out.append(button->text());
        return out;
    }

    // Looks the button up by object name, because its text changes with the repository state. The
    // question must be open: the pointer to it is used unchecked.
    QPushButton *confirmButton() const
    {
        return banner->abortConfirmation()->findChild<QPushButton *>(u"conflict-banner.abort-confirm"_s);
    }

    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    // A reference into the object the shared pointer owns, so it must be declared after that
    // pointer.
    FakeGitService &git = *gitService;
    RepoEntry repo;
    TestThemeEngine theme;
    ChangesPaneViewModel model{gitService, repo};
    std::unique_ptr<ConflictBanner> banner;
};

// One repository state and what the banner makes of it. The message and buttons are compared only
// when shown is true; the abort title is compared for every row.
struct StateCase
{
    std::string name;
    RepositoryState state;
    bool shown;
    QString message;
    QStringList buttons;
    QString abortTitle;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// failures instead of the bytes of the struct.
void PrintTo(const StateCase &row, std::ostream *os) { *os << row.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ConflictBannerStates : public ConflictBannerTest, public testing::WithParamInterface<StateCase>
{
};

// Shared by the rows for merging, cherry-picking and reverting; only a rebase adds Skip and
// Continue between these two.
const QStringList twoButtons = {u"Open Merge Editor"_s, u"Abort"_s};

} // namespace

// The state is set after the banner is built, so the banner has to follow a change in the model
// and not just read the state once when created.
TEST_P(ConflictBannerStates, ShowsTheStripOnlyWhileSomethingIsInProgress)
{
    build();
    model.setRepoState(GetParam().state);
    EXPECT_EQ(banner->isVisible(), GetParam().shown);
    // Compared before the early return, so the states that show no strip are held to their plain
    // "Abort" title too.
    EXPECT_EQ(ConflictBanner::abortTitle(GetParam().state), GetParam().abortTitle);
    if (!GetParam().shown)
        return;
    EXPECT_EQ(banner->strip()->objectName(), u"conflict-banner"_s);
    EXPECT_EQ(banner->message()->text(), GetParam().message);
    EXPECT_EQ(shownButtons(), GetParam().buttons);
    // Takes in the buttons hidden in this state as well: while merging, Skip and Continue must
    // already have the right kind and size.
    for (TButton *button : {banner->openMergeEditorButton(), banner->skipButton(), banner->continueButton(), banner->abortButton()}) {
        EXPECT_EQ(button->kind(), TButtonKind::destructive);
        EXPECT_EQ(button->buttonSize(), TButtonSize::small);
    }
}

// The lambda turns each row's name into part of the test's name, which is why the names are unique
// and use only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictBannerStates,
    testing::Values(StateCase{"clean", RepositoryState::clean, false, {}, {}, u"Abort"_s},
                    StateCase{"bisecting", RepositoryState::bisecting, false, {}, {}, u"Abort"_s},
                    StateCase{"applying_mailbox", RepositoryState::applyingMailbox, false, {}, {}, u"Abort"_s},
                    StateCase{"merging", RepositoryState::merging, true, u"Merging: resolve conflicts and commit"_s, twoButtons, u"Abort Merge"_s},
                    StateCase{"rebasing", RepositoryState::rebasing, true, u"Rebasing: resolve conflicts and continue"_s,
                              {u"Open Merge Editor"_s, u"Skip"_s, u"Continue"_s, u"Abort"_s}, u"Abort Rebase"_s},
                    StateCase{"cherry_picking", RepositoryState::cherryPicking, true,
                              u"Cherry-picking: resolve conflicts and commit"_s, twoButtons, u"Abort Cherry-pick"_s},
                    StateCase{"reverting", RepositoryState::reverting, true, u"Reverting: resolve conflicts and commit"_s,
                              twoButtons, u"Abort Revert"_s}),
    [](const testing::TestParamInfo<StateCase> &info) { return info.param.name; });

// Follows the editor through opening, closing and opening again: without a conflict nothing opens,
// each closing drops the editor's model, and the file offered is the first in the unstaged list at
// the time of the press.
TEST_F(ConflictBannerTest, TheEditorOpensOnTheFirstConflictWithAFreshModelEachTime)
{
    model.setRepoState(RepositoryState::merging);
    build();
    EXPECT_FALSE(banner->openMergeEditorButton()->isEnabled());
    // Called directly because a disabled button takes no click; the method itself must also do
    // nothing when there is no conflict.
    banner->openMergeEditor();
    EXPECT_EQ(banner->mergeEditor(), nullptr);

    // Keeps the editor's load pending, so the sheet can be closed while a read is still under way.
    git.hold(u"readBlob"_s);
    model.setUnstagedFiles({conflictAt(u"a.c"_s), conflictAt(u"b.c"_s)});
    EXPECT_TRUE(banner->openMergeEditorButton()->isEnabled());
    QTest::mouseClick(banner->openMergeEditorButton(), Qt::LeftButton);
    ASSERT_NE(banner->mergeEditor(), nullptr);
    // Weak, so that the test itself does not keep the model alive and can see it expire.
    const std::weak_ptr<ConflictResolutionViewModel> first = banner->conflictViewModel();
    const ConflictEntry firstEntry = banner->conflictViewModel()->conflict();
    EXPECT_EQ(firstEntry.path, u"a.c"_s);
    EXPECT_EQ(banner->conflictViewModel()->service(), gitService);

    // However the sheet closes, its model goes with it.
    banner->mergeEditor()->reject();
    EXPECT_EQ(banner->mergeEditor(), nullptr);
    EXPECT_EQ(banner->conflictViewModel(), nullptr);
    // The read held above is still waiting. It is failed so the load can end, and the model's
    // release is then awaited with events being served.
    git.failPending();
    ASSERT_TRUE(serveEventsUntil([&] { return first.expired(); }));

    banner->openMergeEditor();
    ASSERT_NE(banner->conflictViewModel(), nullptr);
    // Nothing was resolved, so the second opening is on a.c again, recognised by its id.
    EXPECT_EQ(banner->conflictViewModel()->conflict().id, firstEntry.id);

    // The first file resolved and staged: the next press opens the next one.
    banner->mergeEditor()->reject();
    // With a.c gone from the list, b.c is the first conflict.
    model.setUnstagedFiles({conflictAt(u"b.c"_s)});
    banner->openMergeEditor();
    ASSERT_NE(banner->conflictViewModel(), nullptr);
    EXPECT_EQ(banner->conflictViewModel()->conflict().path, u"b.c"_s);
    banner->mergeEditor()->reject();
}

namespace {

// A state and the one git operation that confirming Abort must start in it, named as the fake
// service names its calls.
struct AbortCase
{
    std::string name;
    RepositoryState state;
    QString operation;
};

void PrintTo(const AbortCase &row, std::ostream *os) { *os << row.name; }

class ConflictBannerAbort : public ConflictBannerTest, public testing::WithParamInterface<AbortCase>
{
};

// All four are held in every row, so a wrong abort would show up as a waiting call instead of
// passing unnoticed.
const QStringList abortOperations = {u"abortMerge"_s, u"abortRebase"_s, u"abortCherryPick"_s, u"abortRevert"_s};

} // namespace

// Presses Abort, checks the wording of the question, confirms it, and counts the calls left
// waiting in the fake service.
TEST_P(ConflictBannerAbort, ConfirmingRunsOnlyTheAbortOfTheState)
{
    for (const QString &operation : abortOperations)
        git.hold(operation);
    model.setRepoState(GetParam().state);
    build();
    QTest::mouseClick(banner->abortButton(), Qt::LeftButton);
    QMessageBox *alert = banner->abortConfirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), ConflictBanner::abortTitle(GetParam().state));
    EXPECT_EQ(alert->informativeText(),
              u"This will discard all conflict resolutions and return to the previous state. This cannot be undone."_s);
    EXPECT_EQ(confirmButton()->text(), ConflictBanner::abortTitle(GetParam().state));
    // Return never aborts.
    EXPECT_NE(alert->defaultButton(), confirmButton());
    confirmButton()->click();
    // In the "merging" row this expects one held abortMerge and none of the other three, so both a
    // wrong and a doubled abort fail.
    for (const QString &operation : abortOperations)
        EXPECT_EQ(git.heldCount(operation), operation == GetParam().operation ? 1 : 0) << operation.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ConflictBannerAbort,
                         testing::Values(AbortCase{"merging", RepositoryState::merging, u"abortMerge"_s},
                                         AbortCase{"rebasing", RepositoryState::rebasing, u"abortRebase"_s},
                                         AbortCase{"cherry_picking", RepositoryState::cherryPicking, u"abortCherryPick"_s},
                                         AbortCase{"reverting", RepositoryState::reverting, u"abortRevert"_s}),
                         [](const testing::TestParamInfo<AbortCase> &info) { return info.param.name; });

// The operation ends elsewhere while the question is still open. The question stays up, but
// confirming it must go by the present state, not by the one it was asked in.
TEST_F(ConflictBannerTest, AStateThatEndsUnderTheQuestionAbortsNothing)
{
    for (const QString &operation : abortOperations)
        git.hold(operation);
    model.setRepoState(RepositoryState::merging);
    build();
    QTest::mouseClick(banner->abortButton(), Qt::LeftButton);
    // A clean state hides the strip and turns the open question's title and button from "Abort
    // Merge" to the plain "Abort".
    model.setRepoState(RepositoryState::clean);
    EXPECT_FALSE(banner->isVisible());
    ASSERT_NE(banner->abortConfirmation(), nullptr);
    EXPECT_EQ(banner->abortConfirmation()->text(), u"Abort"_s);
    EXPECT_EQ(confirmButton()->text(), u"Abort"_s);
    confirmButton()->click();
    for (const QString &operation : abortOperations)
        EXPECT_EQ(git.heldCount(operation), 0);
}

TEST_F(ConflictBannerTest, CancelAbortsNothing)
{
    git.hold(u"abortMerge"_s);
    model.setRepoState(RepositoryState::merging);
    build();
    QTest::mouseClick(banner->abortButton(), Qt::LeftButton);
    // The confirmation's own Cancel is pressed; the merge goes on, so the strip must still be
    // showing.
    banner->abortConfirmation()->findChild<QPushButton *>(u"alert.cancel"_s)->click();
    EXPECT_EQ(git.heldCount(u"abortMerge"_s), 0);
    EXPECT_TRUE(banner->isVisible());
}

// A second press while the first step runs is ignored by the model: two quick "Skip"s would
// drop two commits.
TEST_F(ConflictBannerTest, ContinueAndSkipRunOneStepAtATimeAndNothingIsDisabled)
{
    // Both steps are held, so the first one is still running when the later presses arrive.
    git.hold(u"rebaseContinue"_s);
    git.hold(u"rebaseSkip"_s);
    model.setRepoState(RepositoryState::rebasing);
    build();
    QTest::mouseClick(banner->continueButton(), Qt::LeftButton);
    QTest::mouseClick(banner->continueButton(), Qt::LeftButton);
    QTest::mouseClick(banner->skipButton(), Qt::LeftButton);
    // Three presses leave a single waiting call: the second Continue and the Skip were both
    // dropped while the first Continue ran.
    EXPECT_EQ(git.heldCount(u"rebaseContinue"_s), 1);
    EXPECT_EQ(git.heldCount(u"rebaseSkip"_s), 0);
    // The presses are refused without disabling anything, so a test or caller cannot tell from the
    // buttons that a step is running.
    EXPECT_TRUE(banner->continueButton()->isEnabled());
    EXPECT_TRUE(banner->skipButton()->isEnabled());
    EXPECT_TRUE(banner->abortButton()->isEnabled());
}

// However narrow the changes pane, the message shows whole (wrapped) and every button whole.
TEST_F(ConflictBannerTest, NothingIsCutInANarrowPane)
{
    // Built once and then resized through each width in both states. A merge shows two buttons and
    // a rebase four, so the rebase at 240 is the tightest case.
    build();
    for (const RepositoryState state : {RepositoryState::merging, RepositoryState::rebasing}) {
        model.setRepoState(state);
        for (const int width : {240, 300, 380, 560}) {
            SCOPED_TRACE(width);
            // As tall as its layout asks for at that width, as the pane's column gives it.
            banner->resize(width, banner->hasHeightForWidth() ? banner->heightForWidth(width) : banner->sizeHint().height());
            QCoreApplication::processEvents();
            // Applies the new geometry at once, so the measurements below are not those of the
            // previous width.
            banner->layout()->activate();
            QLabel *message = banner->message();
            // Wrapping breaks between words, so a label narrower than its longest word would cut
            // that word however tall it is.
            const QFontMetrics metrics(message->font());
            int widestWord = 0;
            for (const QString &word : message->text().split(u' '))
                widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
            EXPECT_GE(message->width(), widestWord);
            // The height the text takes when wrapped at the label's present width. The 10000 is
            // only room to grow, so the rectangle does not limit the result.
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, message->width(), 10000), Qt::TextWordWrap, message->text());
            EXPECT_GE(message->height(), needed.height());
            // QRect::bottom() is top plus height minus one: a label at 0 with a height of 40 ends
            // at 39, which fits a strip 40 high.
            EXPECT_LE(message->geometry().bottom(), banner->strip()->height());
            for (TButton *button : {banner->openMergeEditorButton(), banner->skipButton(), banner->continueButton(),
                                    banner->abortButton()}) {
                // A hidden button is given no place by the layout, so its geometry would say
                // nothing.
                if (!button->isVisibleTo(banner.get()))
                    continue;
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                EXPECT_LE(button->geometry().right(), banner->strip()->width()) << button->text().toStdString();
                EXPECT_LE(button->geometry().bottom(), banner->strip()->height()) << button->text().toStdString();
            }
        }
    }
    // Rebasing is the state with the most buttons, and so the one worth a picture at a narrow
    // width.
    model.setRepoState(RepositoryState::rebasing);
    saveLightAndDarkScreenshots(*banner, u"conflict-banner-narrow"_s, QSize(300, banner->heightForWidth(300)));
}

TEST_F(ConflictBannerTest, Renders)
{
    // Conflict and state are set before the banner is built, so here it has to show them from its
    // first moment.
    model.setUnstagedFiles({conflictAt(u"src/merge/Conflict.h"_s)});
    model.setRepoState(RepositoryState::rebasing);
    build();
    saveLightAndDarkScreenshots(*banner, u"conflict-banner-rebasing"_s, QSize(660, 48));
    // What the picture shows: the strip with its message, whole, and the rebase's buttons.
    const auto checkShown = [&](RepositoryState state) {
        ASSERT_TRUE(banner->strip()->isVisible());
        EXPECT_FALSE(banner->message()->text().isEmpty());
        // Measures the text unwrapped, so the message has to fit on one line at the width of the
        // picture, which is stricter than the narrow pane's check.
        EXPECT_LE(banner->message()->fontMetrics().horizontalAdvance(banner->message()->text()),
                  banner->message()->contentsRect().width())
            << "the message is cut: " << banner->message()->text().toStdString();
        EXPECT_TRUE(banner->abortButton()->isVisible());
        EXPECT_EQ(banner->abortButton()->text(), u"Abort"_s);
        EXPECT_FALSE(ConflictBanner::abortTitle(state).isEmpty());
        EXPECT_TRUE(banner->openMergeEditorButton()->isVisible());
    };
    // The assertion in the lambda leaves only the lambda, so the checks that follow run even if
    // the strip is not visible.
    checkShown(RepositoryState::rebasing);
    EXPECT_TRUE(banner->continueButton()->isVisible());
    model.setRepoState(RepositoryState::merging);
    saveScreenshot(*banner, u"conflict-banner-merging-dark"_s);
    checkShown(RepositoryState::merging);
}

// A real merge stopped on one conflicting file.
TEST(ConflictBannerGit, ResolvingInTheEditorThenAbortingClearsTheStrip)
{
    TempRepo repo;
    repo.write(u"c.txt"_s, "base\n");
    repo.commitAll(u"base"_s);
    // Asked from git rather than assumed, because the name of the first branch depends on git's
    // configuration.
    const QString start = repo.git({u"branch"_s, u"--show-current"_s}).trimmed();
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    repo.write(u"c.txt"_s, "theirs\n");
    repo.commitAll(u"theirs"_s);
    repo.checkout(start);
    repo.write(u"c.txt"_s, "ours\n");
    repo.commitAll(u"ours"_s);
    // Both branches changed the only line of c.txt, so the merge has to stop.
    ASSERT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);

    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    TestThemeEngine theme;
    ChangesPaneViewModel model(git, repo.entry());
    WorkspaceViewModel workspace;
    ChangesPane pane(&model, &workspace);
    WindowTheme::attach(&pane, &theme.engine());
    pane.resize(420, 600);
    pane.show();
    // Serves events until the status has been read; before that the model knows neither the merge
    // nor its conflict.
    QCoro::waitFor(model.refreshStatus());
    auto *banner = pane.findChild<ConflictBanner *>();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message()->text(), u"Merging: resolve conflicts and commit"_s);
    ASSERT_TRUE(banner->openMergeEditorButton()->isEnabled());

    QTest::mouseClick(banner->openMergeEditorButton(), Qt::LeftButton);
    ConflictResolutionView *editor = banner->mergeEditor();
    ASSERT_NE(editor, nullptr);
    // A plain pointer that does not keep the model alive. It must not be used once the editor has
    // closed.
    ConflictResolutionViewModel *resolution = banner->conflictViewModel().get();
    // Saving needs the hunks, so the load has to have ended and produced some before performSave
    // is called.
    ASSERT_TRUE(serveEventsUntil([&] { return !resolution->isLoading() && !resolution->hunks().isEmpty(); }));
    // The default decision takes ours.
    editor->performSave();
    ASSERT_TRUE(serveEventsUntil([&] { return banner->mergeEditor() == nullptr; }));
    // Staged: no stage of the path is left unmerged.
    EXPECT_EQ(repo.git({u"ls-files"_s, u"--unmerged"_s}), QString());
    EXPECT_EQ(repo.read(u"c.txt"_s), "ours\n");

    // The save changed the index, and the status is read again here so that the model's lists show
    // it.
    QCoro::waitFor(model.refreshStatus());
    // The conflict is gone but the merge is not committed: the strip stays, there is nothing left
    // to open, and Abort is still possible.
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(banner->openMergeEditorButton()->isEnabled());
    EXPECT_TRUE(banner->abortButton()->isEnabled());

    QTest::mouseClick(banner->abortButton(), Qt::LeftButton);
    banner->abortConfirmation()->findChild<QPushButton *>(u"conflict-banner.abort-confirm"_s)->click();
    // The abort runs in git and the state follows later, so a clean state is awaited before the
    // strip and the working tree are checked.
    ASSERT_TRUE(serveEventsUntil([&] { return model.repoState() == RepositoryState::clean; }));
    EXPECT_FALSE(banner->isVisible());
    // Empty output means the index and the working tree match the commit again, so the staged
    // resolution was dropped too.
    EXPECT_EQ(repo.git({u"status"_s, u"--porcelain"_s}), QString());
}

// A binary conflict listed before a text one: the text file is reached from its own row's menu,
// loaded and resolved there.
TEST(ConflictBannerGit, EachConflictedRowOpensTheEditorOnItsOwnFile)
{
    TempRepo repo;
    ASSERT_TRUE(mergeStopsOnBinaryThenText(repo));

    auto git = std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                  Preferences::shared());
    TestThemeEngine theme;
    ChangesPaneViewModel model(git, repo.entry());
    WorkspaceViewModel workspace;
    ChangesPane pane(&model, &workspace);
    WindowTheme::attach(&pane, &theme.engine());
    pane.resize(420, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QCoro::waitFor(model.refreshStatus());
    auto *banner = pane.findChild<ConflictBanner *>();
    ASSERT_NE(banner, nullptr);
    // The model already passes a.bin by, although it is listed first.
    ASSERT_EQ(model.firstConflict()->path, u"t.txt"_s);

    auto *stage = pane.findChild<ChangesPaneStage *>();
    ASSERT_NE(stage, nullptr);
    QStringList titles;
    // Stands in for the user at the menu: notes each title and triggers the wanted action while
    // the menu is being announced.
    QObject::connect(stage, &ChangesPaneStage::contextMenuAboutToShow, stage, [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            titles.append(action->isSeparator() ? u"-"_s : action->text());
            if (action->text() == u"Open Merge Editor"_s)
                action->trigger();
        }
        // Queued, so the menu is closed from the event loop after this handler has returned and
        // not in the middle of the signal.
        QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    const QRect row = stage->list(false)->visualRect(stage->listModel(false)->indexOfFile(u"t.txt"_s));
    ASSERT_TRUE(row.isValid());
    // The signal is emitted directly in place of a right click. Its position is in the viewport's
    // coordinates, a little inside the row so that it hits it.
    Q_EMIT stage->list(false)->customContextMenuRequested(row.topLeft() + QPoint(30, 4));
    ASSERT_TRUE(titles.contains(u"Open Merge Editor"_s)) << titles.join(u", "_s).toStdString();

    // The action was triggered from the stage's menu, yet the sheet it opens is the banner's.
    ConflictResolutionView *editor = banner->mergeEditor();
    ASSERT_NE(editor, nullptr);
    ConflictResolutionViewModel *resolution = banner->conflictViewModel().get();
    EXPECT_EQ(resolution->conflict().path, u"t.txt"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
    EXPECT_EQ(resolution->loadError(), std::nullopt);
    // The file is one line that both sides changed, which makes one conflict hunk.
    ASSERT_EQ(resolution->conflictHunkIDs().size(), 1);
    editor->performSave();
    ASSERT_TRUE(serveEventsUntil([&] { return banner->mergeEditor() == nullptr; }));
    EXPECT_EQ(repo.read(u"t.txt"_s), "ours\n");
    // Only the text file was resolved; the binary one waits for a side to be taken.
    const QString left = repo.git({u"ls-files"_s, u"--unmerged"_s});
    EXPECT_FALSE(left.isEmpty());
    EXPECT_FALSE(left.contains(u"t.txt"_s));
}

namespace {

// The repository's conflicts in the unstaged list, in a changes pane of their own.
struct PaneOverGit
{
    // Shown with the status read.
    explicit PaneOverGit(const TempRepo &repo)
        : PaneOverGit(repo, std::make_shared<SubprocessExecutor>(Preferences::shared()))
    {
        // The delegated constructor has finished by now, so the pane is already on screen when the
        // status arrives.
        QCoro::waitFor(model.refreshStatus());
    }

    // Shown over this runner, with no status read yet.
    PaneOverGit(const TempRepo &repo, std::shared_ptr<GitExecutorProtocol> executor)
        : model(std::make_shared<NativeGitService>(std::move(executor), Preferences::shared()), repo.entry()),
          pane(&model, &workspace)
    {
        WindowTheme::attach(&pane, &theme.engine());
        pane.resize(420, 600);
        pane.show();
        // ASSERT macros cannot be used in a constructor. A failure is only recorded here, and the
        // tests check the banner pointer themselves before using it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
        banner = pane.findChild<ConflictBanner *>();
        stage = pane.findChild<ChangesPaneStage *>();
    }

    // The titles of a row's menu, each with whether it is enabled ("Open Merge Editor (off)").
    QStringList menuOf(const QString &path)
    {
        // Opens the menu of one unstaged row and collects its titles without triggering anything.
        // The path must be in the unstaged list, or the row has no rectangle to point at.
        QStringList titles;
        const QMetaObject::Connection shown =
            QObject::connect(stage, &ChangesPaneStage::contextMenuAboutToShow, stage, [&](QMenu *menu) {
                for (QAction *action : menu->actions()) {
                    if (!action->isSeparator())
                        titles.append(action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
                }
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            });
        const QRect row = stage->list(false)->visualRect(stage->listModel(false)->indexOfFile(path));
        EXPECT_TRUE(row.isValid()) << path.toStdString();
        Q_EMIT stage->list(false)->customContextMenuRequested(row.topLeft() + QPoint(30, 4));
        // The handler writes to the local titles by reference. Left connected, it would write to a
        // list that no longer exists when the next menu opens.
        QObject::disconnect(shown);
        return titles;
    }

    TestThemeEngine theme;
    // Model and workspace are declared before the pane that points to them, so they are built
    // earlier and destroyed later.
    ChangesPaneViewModel model;
    WorkspaceViewModel workspace;
    ChangesPane pane;
    ConflictBanner *banner = nullptr;
    ChangesPaneStage *stage = nullptr;
};

} // namespace

// A binary conflict sorted before a text one: the banner opens the text one, which loads as text,
// and the binary one's row does not offer the editor.
TEST(ConflictBannerGit, TheBannerOpensTheFirstConflictThatCanBeMergedAsText)
{
    TempRepo repo;
    ASSERT_TRUE(mergeStopsOnBinaryThenText(repo));
    PaneOverGit shown(repo);
    ASSERT_NE(shown.banner, nullptr);
    // value(0) gives a default entry on an empty list, so a missing conflict fails the comparison
    // instead of reading out of range. It also fixes the order that the test depends on.
    ASSERT_EQ(shown.model.unstagedFiles().value(0).path, u"a.bin"_s);

    ASSERT_TRUE(shown.banner->openMergeEditorButton()->isEnabled());
    QTest::mouseClick(shown.banner->openMergeEditorButton(), Qt::LeftButton);
    ConflictResolutionViewModel *resolution = shown.banner->conflictViewModel().get();
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->conflict().path, u"t.txt"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
    EXPECT_EQ(resolution->loadError(), std::nullopt);
    // The sheet is closed before the rows' menus are opened below.
    shown.banner->mergeEditor()->close();

    EXPECT_TRUE(shown.menuOf(u"a.bin"_s).contains(u"Open Merge Editor (off)"_s));
    EXPECT_TRUE(shown.menuOf(u"t.txt"_s).contains(u"Open Merge Editor"_s));
}

// Only conflicts the editor cannot open as text: the banner offers none and says why; Abort and
// the rows' Accept Ours and Accept Theirs stay.
TEST(ConflictBannerGit, WithoutATextConflictTheBannerSaysWhyItOpensNone)
{
    TempRepo repo;
    // l.txt has no NUL, but a lone \xe9 before a space is not valid UTF-8, so it cannot be opened
    // as text any more than a.bin. The space also ends the hex escape, which would otherwise take
    // in following hex digits.
    divergeBranches(repo, {{u"a.bin"_s, QByteArray("\xff\0base", 6), QByteArray("\xff\0ours", 6),
                            QByteArray("\xff\0theirs", 8)},
                           {u"l.txt"_s, "caf\xe9 base\n", "caf\xe9 ours\n", "caf\xe9 theirs\n"}});
    ASSERT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);
    PaneOverGit shown(repo);
    ASSERT_NE(shown.banner, nullptr);
    ASSERT_EQ(shown.model.unstagedFiles().size(), 2);

    // Two files are in conflict, yet neither counts as a first conflict, because that means one
    // the editor can open.
    EXPECT_EQ(shown.model.firstConflict(), std::nullopt);
    TButton *open = shown.banner->openMergeEditorButton();
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(open->toolTip(),
              u"No conflicted file can be merged as text. Use Accept Ours or Accept Theirs in the changes list."_s);
    EXPECT_TRUE(shown.banner->abortButton()->isEnabled());
    for (const QString &path : {u"a.bin"_s, u"l.txt"_s}) {
        const QStringList menu = shown.menuOf(path);
        EXPECT_TRUE(menu.contains(u"Open Merge Editor (off)"_s)) << path.toStdString();
        EXPECT_TRUE(menu.contains(u"Accept Ours (Current Branch)"_s)) << path.toStdString();
    }
    saveLightAndDarkScreenshots(*shown.banner, u"conflict-banner-no-text-conflict"_s, QSize(420, 90));
    EXPECT_FALSE(open->isEnabled());

    // Taking a side of one, then resolving the other as text by hand: the tip goes with them.
    repo.write(u"l.txt"_s, "resolved\n");
    repo.git({u"add"_s, u"l.txt"_s});
    QCoro::waitFor(shown.model.refreshStatus());
    // a.bin is still in conflict and still not text, so the button stays disabled and keeps its
    // explanation.
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(open->toolTip().isEmpty());
    // Puts our side of the file in the working tree; the add that follows replaces the unmerged
    // stages and so ends the conflict.
    repo.git({u"checkout"_s, u"--ours"_s, u"a.bin"_s});
    repo.git({u"add"_s, u"a.bin"_s});
    QCoro::waitFor(shown.model.refreshStatus());
    EXPECT_FALSE(open->isEnabled());
    // Still disabled, but now because no conflict is left, so there is no reason to give.
    EXPECT_EQ(open->toolTip(), QString());
}

// A refresh that starts while the check of an earlier one reads the blobs: once that check has
// ended, Open Merge Editor passes the binary conflict by, though the newer refresh is still under way.
TEST(ConflictBannerGit, OnceItsCheckEndsTheBannerPassesABinaryConflictByThoughARefreshFollowed)
{
    TempRepo repo;
    ASSERT_TRUE(mergeStopsOnBinaryThenText(repo));
    auto executor = std::make_shared<RecordingGitExecutor>();
    PaneOverGit shown(repo, executor);
    ASSERT_NE(shown.banner, nullptr);
    // Declared after the pane and the executor it refers to, so it is destroyed before them.
    RefreshDuringBlobRead interruption(*executor, shown.model);

    QCoro::waitFor(shown.model.refreshStatus());
    // Without an overlapping refresh the rest would pass while proving nothing.
    ASSERT_TRUE(interruption.happened());
    ASSERT_TRUE(shown.banner->openMergeEditorButton()->isEnabled());
    QTest::mouseClick(shown.banner->openMergeEditorButton(), Qt::LeftButton);
    ConflictResolutionViewModel *resolution = shown.banner->conflictViewModel().get();
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->conflict().path, u"t.txt"_s);
    // Nothing of the test may still run git once it has ended.
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
    shown.banner->mergeEditor()->close();
    // Called at the end, once the editor has loaded and closed, so the refresh that was started in
    // between is not left running.
    interruption.finish();
}

// Open Merge Editor pressed while the first check still reads the blobs: the banner waits for the
// check rather than guess, and then opens the text conflict, not the binary one sorted first.
TEST(ConflictBannerGit, PressedWhileTheCheckReadsTheBannerWaitsForItsVerdict)
{
    TempRepo repo;
    ASSERT_TRUE(mergeStopsOnBinaryThenText(repo));
    auto executor = std::make_shared<RecordingGitExecutor>();
    PaneOverGit shown(repo, executor);
    ConflictBanner *banner = shown.banner;
    ASSERT_NE(banner, nullptr);
    // Set on the thread that runs git and read by the test's thread, hence atomic.
    std::atomic<bool> reading = false;
    std::binary_semaphore proceed(0);
    executor->setOnRun([&](const QStringList &args) {
        // exchange returns the old value, so the first blob read gets false and goes on to block,
        // while later ones get true and return at once. mid(0, 2) also copes with shorter argument
        // lists.
        if (args.mid(0, 2) != QStringList{u"cat-file"_s, u"--batch"_s} || reading.exchange(true))
            return;
        proceed.acquire();
    });
    // A failed assertion must not leave git's thread waiting for ever.
    bool released = false;
    // Declared after the semaphore, so it runs while the semaphore still exists.
    const auto release = qScopeGuard([&] {
        if (!released)
            proceed.release();
    });
    // The task starts running when called and is kept, so that the test can act in the middle of
    // the refresh and wait for its end later.
    QCoro::Task<> refresh = shown.model.refreshStatus();
    ASSERT_TRUE(serveEventsUntil([&] { return reading.load(); }));
    // The list is already filled while the check is still reading, so a banner that guessed would
    // open a.bin.
    ASSERT_EQ(shown.model.unstagedFiles().value(0).path, u"a.bin"_s);
    // The button is enabled before the verdict; the presses have to be remembered, not refused.
    ASSERT_TRUE(banner->openMergeEditorButton()->isEnabled());
    QTest::mouseClick(banner->openMergeEditorButton(), Qt::LeftButton);
    QTest::mouseClick(banner->openMergeEditorButton(), Qt::LeftButton);
    EXPECT_EQ(banner->conflictViewModel(), nullptr);

    // Set first so that the scope guard does not release again: a binary semaphore must not go
    // above one.
    released = true;
    proceed.release();
    QCoro::waitFor(std::move(refresh));
    // The end of the refresh does not promise that the editor is already open, so its model is
    // awaited separately.
    ASSERT_TRUE(serveEventsUntil([&] { return banner->conflictViewModel() != nullptr; }));
    ConflictResolutionViewModel *resolution = banner->conflictViewModel().get();
    EXPECT_EQ(resolution->conflict().path, u"t.txt"_s);
    ConflictResolutionView *editor = banner->mergeEditor();
    ASSERT_NE(editor, nullptr);
    // Pressed twice, opened once.
    EXPECT_EQ(shown.pane.findChildren<ConflictResolutionView *>().size(), 1);
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
    EXPECT_EQ(resolution->loadError(), std::nullopt);
    editor->close();
}

// A conflicted text file deleted from the working tree is still text: the banner opens it, the
// editor says it is missing, and Retry loads it once git has put it back.
TEST(ConflictBannerGit, AMissingTextFileIsOpenedAndRetryLoadsItOnceRestored)
{
    TempRepo repo;
    ASSERT_TRUE(mergeStopsOnBinaryThenText(repo));
    // Only the working tree copy goes. The index still holds the three stages of t.txt, so it
    // remains a conflict.
    repo.remove(u"t.txt"_s);
    PaneOverGit shown(repo);
    ASSERT_NE(shown.banner, nullptr);

    ASSERT_TRUE(shown.model.firstConflict());
    EXPECT_EQ(shown.model.firstConflict()->path, u"t.txt"_s);
    EXPECT_TRUE(shown.menuOf(u"t.txt"_s).contains(u"Open Merge Editor"_s));
    ASSERT_TRUE(shown.banner->openMergeEditorButton()->isEnabled());
    QTest::mouseClick(shown.banner->openMergeEditorButton(), Qt::LeftButton);
    ConflictResolutionViewModel *resolution = shown.banner->conflictViewModel().get();
    ASSERT_NE(resolution, nullptr);
    // Waits for the load to have ended as well as failed, so the message and the Retry button are
    // in their final state.
    ASSERT_TRUE(serveEventsUntil([&] { return !resolution->isLoading() && resolution->loadError(); }));
    EXPECT_EQ(resolution->loadError(), u"This file is missing from the working tree."_s);
    auto *retry = shown.banner->mergeEditor()->findChild<TButton *>(u"merge-editor.retry-load"_s);
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisibleTo(shown.banner->mergeEditor()));

    // Writes the file again from the stages in the index, with conflict markers, and leaves it
    // unmerged.
    repo.git({u"checkout"_s, u"--conflict=merge"_s, u"--"_s, u"t.txt"_s});
    QTest::mouseClick(retry, Qt::LeftButton);
    // The same model is used for the second load, so its earlier error has to be cleared as well.
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() && !resolution->isLoading(); }));
    EXPECT_EQ(resolution->loadError(), std::nullopt);
    EXPECT_EQ(resolution->conflictHunkIDs().size(), 1);
    shown.banner->mergeEditor()->close();
}

namespace {

// A merge stopped on t.txt (and a.bin) in a pane over a git that takes 1.5 s to add, with the
// editor open on t.txt and loaded. Whatever the editor's closing says is kept in `closed`.
struct EditorOverSlowGit
{
    // Runs the whole way to a loaded editor. A failure on the way is only recorded, so a test must
    // check editor and resolution before using them.
    EditorOverSlowGit()
    {
        EXPECT_TRUE(mergeStopsOnBinaryThenText(repo));
        // An untracked file beside the conflicts gives the tests something else to stage.
        repo.write(u"n.txt"_s, "new\n");
        // Set before the pane exists, so that every git command the pane runs goes through the
        // slow one and is counted.
        executor->setGitPath(slowGit.path());
        shown = std::make_unique<PaneOverGit>(repo, executor);
        shown->model.setToastManager(&toasts);
        QCoro::waitFor(shown->model.refreshStatus());
        QTest::mouseClick(shown->banner->openMergeEditorButton(), Qt::LeftButton);
        editor = shown->banner->mergeEditor();
        resolution = shown->banner->conflictViewModel();
        EXPECT_TRUE(editor && resolution);
        // Leaves early rather than use a null pointer; the tests then stop at their first
        // assertion.
        if (!editor || !resolution)
            return;
        EXPECT_EQ(resolution->conflict().path, u"t.txt"_s);
        EXPECT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
        QObject::connect(editor, &QDialog::finished, [this](int result) { closed = result; });
    }
    // Runs before any member is destroyed, so git work still under way ends while the repository
    // and the slow git exist.
    ~EditorOverSlowGit() { settleGitWork(); }

    // Counts the add commands the slow git has noted. Tests wait for 1 as the sign that an add is
    // under way.
    qsizetype adds() const { return slowGit.commands().count(u"add"_s); }
    // The editor must still be open, since the button is looked up inside it.
    void pressCancel() const
    {
        QTest::mouseClick(editor->findChild<TButton *>(u"merge-editor.cancel"_s), Qt::LeftButton);
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const ToastItem &toast : toasts.toasts())
            texts.append(toast.message);
        return texts;
    }

    // Repository, slow git, executor and toasts come before the pane that uses them, so they
    // outlive it.
    TempRepo repo;
    SlowGit slowGit{u"1.5"_s};
    std::shared_ptr<SubprocessExecutor> executor = std::make_shared<SubprocessExecutor>(Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<PaneOverGit> shown;
    // Becomes null when the view is deleted, so it never dangles after the editor closes.
    QPointer<ConflictResolutionView> editor;
    // Shared ownership, so the tests can still ask about the save after the editor and the banner
    // have let the model go.
    std::shared_ptr<ConflictResolutionViewModel> resolution;
    // Empty until the dialog finishes. Rejected is 0, so a plain int could not tell a cancelled
    // editor from one still open.
    std::optional<int> closed;
};

} // namespace

// Cancel while Save & Stage waits for a stage pressed before it: the save is withdrawn, and
// nothing is written or staged, then or later.
TEST(ConflictBannerGit, CancelBeforeTheSaveStartsWithdrawsIt)
{
    EditorOverSlowGit f;
    ASSERT_TRUE(f.editor && f.resolution && f.resolution->hasLoaded());
    // The file as the merge left it, to be compared byte for byte after the cancelled save.
    const QByteArray before = f.repo.read(u"t.txt"_s);
    FileChange added;
    for (const FileChange &file : f.shown->model.unstagedFiles())
        if (file.path == u"n.txt"_s)
            added = file;
    ASSERT_EQ(added.path, u"n.txt"_s);
    // This add keeps git busy for 1.5 s, and the save pressed meanwhile has to wait behind it.
    f.shown->model.stageFile(added);
    ASSERT_TRUE(serveEventsUntil([&] { return f.adds() == 1; }));
    f.editor->performSave();
    // A save that is only waiting already counts as saving, which is the moment Cancel is meant to
    // catch.
    ASSERT_TRUE(f.resolution->isSaving());
    f.pressCancel();
    // Checked without serving events in between: the editor closes at once and does not wait for
    // the other file's add.
    EXPECT_EQ(f.closed, QDialog::Rejected);
    EXPECT_EQ(f.shown->banner->mergeEditor(), nullptr);

    // The limit is far above the add's 1.5 s, so that a slow machine does not fail the test.
    ASSERT_TRUE(serveEventsUntil([&] { return !f.resolution->isSaving(); }, std::chrono::seconds(30)));
    settleGitWork();
    EXPECT_EQ(f.repo.read(u"t.txt"_s), before);
    EXPECT_TRUE(f.repo.git({u"ls-files"_s, u"--unmerged"_s}).contains(u"t.txt"_s));
    // Cancel withdraws the save alone; the stage asked for earlier still goes through.
    EXPECT_EQ(f.repo.git({u"status"_s, u"--porcelain"_s, u"--"_s, u"n.txt"_s}), u"A  n.txt\n"_s);
    // The one add is that of n.txt, so none was ever started for t.txt.
    EXPECT_EQ(f.adds(), 1);
    EXPECT_EQ(f.resolution->saveError(), std::nullopt);
}

// Cancel once the save's git runs: the editor closes as a save when it ends, and the window says
// that the file was saved and staged.
TEST(ConflictBannerGit, CancelOnceTheSaveRunsClosesTheEditorAsASaveAndSaysSo)
{
    EditorOverSlowGit f;
    ASSERT_TRUE(f.editor && f.resolution && f.resolution->hasLoaded());
    f.editor->performSave();
    // The add having started marks the point after which the save can no longer be withdrawn.
    ASSERT_TRUE(serveEventsUntil([&] { return f.adds() == 1; }));
    f.pressCancel();
    // Here Cancel does not close the editor at once; it finishes only when the running save does.
    ASSERT_TRUE(serveEventsUntil([&] { return f.closed.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(f.closed, QDialog::Accepted);
    settleGitWork();
    EXPECT_EQ(f.repo.read(u"t.txt"_s), "ours\n");
    EXPECT_FALSE(f.repo.git({u"ls-files"_s, u"--unmerged"_s}).contains(u"t.txt"_s));
    // Comparing the whole list also shows that the message appears once and with no other beside
    // it.
    EXPECT_EQ(f.toastTexts(),
              QStringList{u"“t.txt” was saved and staged: its save had already started when Cancel was pressed."_s});
}
