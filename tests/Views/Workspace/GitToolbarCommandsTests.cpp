/*
 * Drives the toolbar's commands from the user's side, through clicks, menu entries, alerts and
 * sheets, and checks which git calls come out with which arguments. The fake git service parks the
 * held operations, so a test sees a command stopped halfway, then finishes the call by its index
 * to let the flow go on. Flows are coroutines over a manual scheduler: after a click a test
 * settles, or serves events until a call or a dialog appears, before it looks. The toolbar, the
 * flows and the model share that one service and scheduler. The last test only renders the stash
 * alert and needs none of this.
 */
#include "Views/Workspace/GitToolbar.h"

#include "Models/StatusResult.h"
#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "Views/Workspace/GitToolbarButton.h"
#include "Views/Workspace/GitToolbarSplitButton.h"
#include "Views/Workspace/StashNameAlert.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Sidebar/CreateTagSheet.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/FileChangeSamples.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The toolbar over a model with one fake tab, /r/a, whose remote commands are held.
class GitToolbarCommandsTest : public testing::Test
{
protected:
    // The repository is opened and auto fetch stopped before any operation is held, because the
    // tests compare exact fetch counts and a timed fetch would add to them. The toolbar comes
    // last, as it takes references to the model and the flows.
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, but TearDown still runs, with
        // the toolbar pointer null.
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        model = std::make_unique<AppViewModel>(gitService, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        flows = std::make_unique<RepoCommandFlows>(*model, scheduler, *preferences);
        ManualScheduler::settle();
        RepoEntry repo;
        repo.path = u"/r/a"_s;
        model->switchRepository(repo);
        model->stopAutoFetch();
        for (const QString &operation : {u"fetch"_s, u"pull"_s, u"push"_s, u"forcePush"_s})
            git.hold(operation);
        toolbar = std::make_unique<GitToolbar>(*model, *flows);
        WindowTheme::attach(toolbar.get(), &theme.engine());
        toolbar->show();
    }

    // The toolbar goes first, then every call still pending is failed, so that suspended commands
    // can run to their end while the model and the flows they use are alive. Leaving out the
    // settle would leave them suspended when the members are destroyed.
    void TearDown() override
    {
        toolbar.reset();
        git.failPending();
        ManualScheduler::settle();
    }

    // Looks an entry up by its object name, not by its text, which may carry dots or change
    // wording. A name that isn't there is recorded as a test failure and gives null.
    QAction *entry(QMenu &menu, const QString &name)
    {
        for (QAction *action : menu.actions()) {
            if (action->objectName() == name)
                return action;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    }

    // Flattens a menu into strings that one comparison can check for order, separators and check
    // marks: a separator becomes "-", and a checked "Pull" becomes "Pull ✓".
    QStringList texts(QMenu &menu)
    {
        QStringList out;
        for (QAction *action : menu.actions())
            out.append(action->isSeparator() ? u"-"_s : action->text() + (action->isChecked() ? u" ✓"_s : QString()));
        return out;
    }

    // Searches the toolbar's children, so the result is null while no alert exists. An answered
    // alert can still be found until the event loop deletes it, which is why a test that opens a
    // second one waits for null first.
    QMessageBox *forcePushAlert()
    {
        return toolbar->findChild<QMessageBox *>(u"git-toolbar.force-push-alert"_s);
    }

    // Members are destroyed in reverse order: the toolbar before the flows, the flows before the
    // model, and all of them before the service, scheduler and preferences they refer to. Keep
    // that order when adding one.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    // A reference into the shared service, so it has to be declared after gitService.
    FakeGitService &git = *gitService;
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::unique_ptr<AppViewModel> model;
    std::unique_ptr<RepoCommandFlows> flows;
    TestThemeEngine theme;
    std::unique_ptr<GitToolbar> toolbar;
};

// Runs the pull twice, first from the menu entry and then from the button's main part, to show
// that the strategy outlives the first command. Held calls stay counted after they finish, so the
// second run's fetch and pull have index 1 while the counts read 2.
TEST_F(GitToolbarCommandsTest, ChoosingAStrategyPullsWithItAtOnceAndTheMainPartKeepsIt)
{
    QMenu menu;
    toolbar->fillPullStrategyMenu(menu);
    EXPECT_EQ(texts(menu), (QStringList{u"Pull ✓"_s, u"Pull (Rebase)"_s, u"Pull (FF Only)"_s, u"Pull (Use Config)"_s}));

    entry(menu, u"git-toolbar.pull.rebase"_s)->trigger();
    ManualScheduler::settle();
    EXPECT_EQ(toolbar->selectedPullStrategy(), PullStrategy::rebase);
    // The pull fetches first, then merges what came in the strategy chosen.
    ASSERT_EQ(git.heldCount(u"fetch"_s), 1);
    git.finish(u"fetch"_s, 0);
    ManualScheduler::settle();
    ASSERT_EQ(git.heldCount(u"pull"_s), 1);
    EXPECT_EQ(git.heldCall(u"pull"_s, 0).arguments, (QStringList{u"/r/a"_s, u"origin"_s, u"rebase"_s}));

    // The check mark is set while a menu is being filled, so a fresh menu is needed to see the new
    // choice.
    QMenu again;
    toolbar->fillPullStrategyMenu(again);
    EXPECT_EQ(texts(again), (QStringList{u"Pull"_s, u"Pull (Rebase) ✓"_s, u"Pull (FF Only)"_s, u"Pull (Use Config)"_s}));

    // The first pull has to end before the button is clicked, so that the second one starts from
    // an idle toolbar.
    git.finish(u"pull"_s, 0, MergeResult::alreadyUpToDate());
    ManualScheduler::settle();
    // The split button's other part opens its menu, so the click is aimed at the centre of the
    // main part.
    QTest::mouseClick(toolbar->pullButton(), Qt::LeftButton, {}, toolbar->pullButton()->mainRect().center());
    ManualScheduler::settle();
    ASSERT_EQ(git.heldCount(u"fetch"_s), 2);
    git.finish(u"fetch"_s, 1);
    ManualScheduler::settle();
    ASSERT_EQ(git.heldCount(u"pull"_s), 2);
    // The strategy is the last of the three arguments: repository path, remote, strategy.
    EXPECT_EQ(git.heldCall(u"pull"_s, 1).arguments.last(), u"rebase"_s);
}

// Neither call is finished here, so the push is seen to start while the fetch is still held. The
// force push count of 0 shows that the main part of the button takes the plain push.
TEST_F(GitToolbarCommandsTest, TheFetchAndPushButtonsRunTheirCommands)
{
    toolbar->fetchButton()->click();
    QTest::mouseClick(toolbar->pushButton(), Qt::LeftButton, {}, toolbar->pushButton()->mainRect().center());
    ManualScheduler::settle();
    EXPECT_EQ(git.heldCount(u"fetch"_s), 1);
    EXPECT_EQ(git.heldCount(u"push"_s), 1);
    EXPECT_EQ(git.heldCount(u"forcePush"_s), 0);
}

// Goes through the alert twice with the same menu entry: cancelled, which must reach git with
// neither kind of push, then confirmed, which must send exactly one force push.
TEST_F(GitToolbarCommandsTest, ForcePushOnlyRunsAfterTheAlertIsConfirmed)
{
    QMenu menu;
    toolbar->fillPushMenu(menu);
    EXPECT_EQ(texts(menu), (QStringList{u"Push"_s, u"-"_s, u"Force Push..."_s}));

    entry(menu, u"git-toolbar.push.force"_s)->trigger();
    // The flag and the alert are there as soon as the entry's trigger returns, with no settling in
    // between.
    EXPECT_TRUE(toolbar->showForcePushConfirmation());
    QMessageBox *alert = forcePushAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"Force Push"_s);
    // No branch was given to the fake tab, so the text has to equal the message made from an empty
    // argument.
    EXPECT_EQ(alert->informativeText(), RepoCommandFlows::forcePushMessage({}));
    EXPECT_EQ(alert->defaultButton()->objectName(), u"alert.cancel"_s) << "Return never force-pushes";
    alert->findChild<QAbstractButton *>(u"alert.cancel"_s)->click();
    ManualScheduler::settle();
    EXPECT_FALSE(toolbar->showForcePushConfirmation());
    EXPECT_EQ(git.heldCount(u"forcePush"_s), 0);
    EXPECT_EQ(git.heldCount(u"push"_s), 0);
    // The first alert has to be deleted before the second is opened; otherwise the lookup by name
    // could return the old one.
    ASSERT_TRUE(serveEventsUntil([&] { return forcePushAlert() == nullptr; }));

    entry(menu, u"git-toolbar.push.force"_s)->trigger();
    ASSERT_NE(forcePushAlert(), nullptr);
    forcePushAlert()->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ManualScheduler::settle();
    EXPECT_FALSE(toolbar->showForcePushConfirmation());
    ASSERT_EQ(git.heldCount(u"forcePush"_s), 1);
    EXPECT_EQ(git.heldCall(u"forcePush"_s, 0).arguments.first(), u"/r/a"_s);
    // The message belongs to a running command, and this one is still running because its call is
    // held.
    EXPECT_EQ(model->activityMessage(), u"Force pushing…"_s);
}

// The count comes from the current branch's upstream: behind = 2 must show up as "2 commit(s)".
// The alert is opened through its setter, which takes the menu out of the picture.
TEST_F(GitToolbarCommandsTest, TheAlertNamesTheCommitsTheCurrentBranchIsBehind)
{
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.isCurrent = true;
    UpstreamInfo upstream;
    upstream.name = u"origin/main"_s;
    upstream.remoteName = u"origin"_s;
    upstream.behind = 2;
    branch.upstream = upstream;
    // The cast is sound because the model builds its tabs with FakeWorkspaceTab's factory.
    static_cast<FakeWorkspaceTab *>(model->activeTab())->setLocalBranches({branch});
    toolbar->setShowForcePushConfirmation(true);
    ASSERT_NE(forcePushAlert(), nullptr);
    EXPECT_EQ(forcePushAlert()->informativeText(),
              u"Your branch is 2 commit(s) behind its upstream. Force pushing can remove those commits from the "
              u"remote."_s);
    forcePushAlert()->findChild<QAbstractButton *>(u"alert.cancel"_s)->click();
}

// The force push may replace the upstream tip the alert counted, and not one that a fetch brings
// while the alert is open.
TEST_F(GitToolbarCommandsTest, TheConfirmedForcePushCarriesTheTipTheAlertCounted)
{
    BranchEntry branch;
    branch.name = u"main"_s;
    branch.isCurrent = true;
    UpstreamInfo upstream;
    upstream.name = u"origin/main"_s;
    upstream.remoteName = u"origin"_s;
    upstream.ahead = 1;
    upstream.behind = 1;
    branch.upstream = upstream;
    // The remote branch that the upstream names: both are called origin/main. Its hash is the tip,
    // here forty times 'a'.
    BranchEntry tracking;
    tracking.name = u"origin/main"_s;
    tracking.fullRefName = u"refs/remotes/origin/main"_s;
    tracking.isRemote = true;
    tracking.hash = QString(40, u'a');
    auto *tab = static_cast<FakeWorkspaceTab *>(model->activeTab());
    tab->setLocalBranches({branch});
    tab->setRemoteBranches({tracking});
    toolbar->setShowForcePushConfirmation(true);
    ASSERT_NE(forcePushAlert(), nullptr);
    EXPECT_EQ(forcePushAlert()->informativeText(),
              u"Your branch is 1 commit(s) behind its upstream. Force pushing can remove those commits from the "
              u"remote."_s);

    // Moves the remote tip from 'a' to 'b' between the opening of the alert and its confirmation,
    // as a fetch would.
    tracking.hash = QString(40, u'b');
    tab->setRemoteBranches({tracking});
    forcePushAlert()->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ManualScheduler::settle();

    ASSERT_EQ(git.heldCount(u"forcePush"_s), 1);
    // The last argument must still be the 'a' hash. If the tip were read on confirming, it would
    // be 'b', and the push could replace a commit the user was never told about.
    EXPECT_EQ(git.heldCall(u"forcePush"_s, 0).arguments,
              (QStringList{u"/r/a"_s, u"origin"_s, u"refs/remotes/origin/main"_s, QString(40, u'a')}));
}

// Follows a branch creation that discards changes up to its alert, cancels it, confirms with
// nothing pending, and at last confirms the same request for real. The reset is held, so its count
// shows whether a discard began.
TEST_F(GitToolbarCommandsTest, DiscardingAsksWithTheCountAndCancelRunsNothing)
{
    git.hold(u"status"_s);
    git.hold(u"reset"_s);
    git.hold(u"createBranch"_s);
    toolbar->requestCreateBranch(u"b"_s, false, LocalChangesOption::discard);
    // The name is checked against the branches first; then the changes are counted.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"status"_s) == 1; }));
    // Two changed files, a and b, which must come back as the count 2 and the two paths in the
    // pending request.
    StatusResult status;
    status.files = {FileChangeSamples::modifiedAt(u"a"_s), FileChangeSamples::modifiedAt(u"b"_s)};
    git.finish(u"status"_s, 0, status);
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->showDiscardConfirmAlert(); }));
    const PendingBranchCreation asked{u"b"_s, false, LocalChangesOption::discard, 2, {u"a"_s, u"b"_s}};
    EXPECT_EQ(toolbar->discardConfirmPending(), asked);
    QMessageBox *alert = toolbar->findChild<QMessageBox *>(u"git-toolbar.discard-alert"_s);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"Discard Uncommitted Changes?"_s);
    EXPECT_EQ(alert->informativeText(), u"Discard 2 uncommitted change(s)? This cannot be undone. Stashing is safer."_s);
    EXPECT_EQ(alert->defaultButton()->objectName(), u"alert.cancel"_s) << "Return never resets";
    alert->findChild<QAbstractButton *>(u"alert.cancel"_s)->click();
    ManualScheduler::settle();
    EXPECT_FALSE(toolbar->showDiscardConfirmAlert());
    // Cancelling drops the request as well as the alert, so a later confirm has nothing to act on.
    EXPECT_EQ(toolbar->discardConfirmPending(), std::nullopt);
    EXPECT_EQ(git.heldCount(u"reset"_s), 0);

    // Confirming with nothing pending does nothing either.
    toolbar->confirmDiscardAndCreateBranch();
    // Settling gives a wrongly started command the chance to reach git before the count is read.
    ManualScheduler::settle();
    EXPECT_EQ(git.heldCount(u"reset"_s), 0);

    // Puts the earlier request back through the setters and raises the alert again, without going
    // through the branch check and the first status call a second time.
    toolbar->setDiscardConfirmPending(asked);
    toolbar->setShowDiscardConfirmAlert(true);
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->findChild<QMessageBox *>(u"git-toolbar.discard-alert"_s); }));
    toolbar->findChild<QMessageBox *>(u"git-toolbar.discard-alert"_s)
        ->findChild<QAbstractButton *>(u"alert.confirm"_s)
        ->click();
    // The discard reads git's changes at its turn: the counted ones.
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"status"_s) == 2; }));
    // Answers with the same two files, so what git reports now agrees with what the alert counted.
    git.finish(u"status"_s, 1, status);
    ManualScheduler::settle();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"reset"_s) == 1; }));
    // Only the path and the target are compared; mid(0, 2) leaves any further arguments unchecked.
    EXPECT_EQ(git.heldCall(u"reset"_s, 0).arguments.mid(0, 2), (QStringList{u"/r/a"_s, u"HEAD"_s}));
    EXPECT_EQ(toolbar->discardConfirmPending(), std::nullopt);
}

// Follows the text from the field to git: the toolbar keeps it as typed, with its spaces, and the
// stash call gets "my work" without them.
TEST_F(GitToolbarCommandsTest, TheStashAlertProposesANameAndStashesWhatWasTyped)
{
    git.hold(u"status"_s);
    git.hold(u"stashSave"_s);
    // The branch name goes into the proposed name, so it has to be set before the click that makes
    // the proposal.
    static_cast<FakeWorkspaceTab *>(model->activeTab())->setCurrentBranchName(u"main"_s);
    toolbar->stashButton()->click();
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->findChild<StashNameAlert *>(); }));
    auto *alert = toolbar->findChild<StashNameAlert *>();
    EXPECT_TRUE(toolbar->showStashAlert());
    EXPECT_TRUE(toolbar->stashPlaceholder().startsWith(u"WIP_main_"_s)) << toolbar->stashPlaceholder().toStdString();
    EXPECT_EQ(alert->nameField()->placeholderText(), toolbar->stashPlaceholder());
    EXPECT_EQ(alert->windowTitle(), u"Stash Changes"_s);
    EXPECT_TRUE(alert->stashButton()->isDefault());

    QTest::keyClicks(alert->nameField(), u"  my work "_s);
    EXPECT_EQ(toolbar->stashMessage(), u"  my work "_s);
    QTest::keyClick(alert->nameField(), Qt::Key_Return);
    ManualScheduler::settle();
    EXPECT_FALSE(toolbar->showStashAlert());
    // The text is cleared as soon as the alert is accepted, while the status call is still held,
    // so the flow must have its own copy by then.
    EXPECT_EQ(toolbar->stashMessage(), QString());
    ASSERT_EQ(git.heldCount(u"status"_s), 1);
    StatusResult status;
    // One entry with default values is enough to make the status say there is something to stash.
    status.files.resize(1);
    git.finish(u"status"_s, 0, status);
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashSave"_s) == 1; }));
    EXPECT_EQ(git.heldCall(u"stashSave"_s, 0).arguments, (QStringList{u"/r/a"_s, u"my work"_s, u"1"_s}));
}

TEST_F(GitToolbarCommandsTest, CancellingTheStashAlertForgetsTheTextAndStashesNothing)
{
    git.hold(u"status"_s);
    toolbar->stashButton()->click();
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->findChild<StashNameAlert *>(); }));
    // Kept because the next showing replaces the placeholder.
    const QString firstProposal = toolbar->stashPlaceholder();
    auto *alert = toolbar->findChild<StashNameAlert *>();
    QTest::keyClicks(alert->nameField(), u"draft"_s);
    QTest::keyClick(alert->nameField(), Qt::Key_Escape);
    ManualScheduler::settle();
    EXPECT_FALSE(toolbar->showStashAlert());
    EXPECT_EQ(toolbar->stashMessage(), QString());
    // A stash starts by asking for the status, as the test above shows, so no status call means
    // that no stash was begun.
    EXPECT_EQ(git.heldCount(u"status"_s), 0);

    // The next showing proposes a new name over an empty field.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toolbar->findChild<StashNameAlert *>(), nullptr);
    toolbar->stashButton()->click();
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->findChild<StashNameAlert *>(); }));
    EXPECT_EQ(toolbar->findChild<StashNameAlert *>()->nameField()->text(), QString());
    EXPECT_NE(toolbar->stashPlaceholder(), firstProposal);
}

// Opens the sheet twice: cancelling must leave git alone, and submitting must pass on the typed
// name. The flag falls at once in both cases, before the sheet itself is deleted.
TEST_F(GitToolbarCommandsTest, TheTagSheetHandsItsValuesToTheTagFlow)
{
    git.hold(u"createTag"_s);
    toolbar->tagButton()->click();
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->findChild<CreateTagSheet *>(u"git-toolbar.create-tag-sheet"_s); }));
    auto *sheet = toolbar->findChild<CreateTagSheet *>(u"git-toolbar.create-tag-sheet"_s);
    EXPECT_TRUE(toolbar->showCreateTag());
    sheet->cancelButton()->click();
    EXPECT_FALSE(toolbar->showCreateTag());
    // Handing over closes the sheet: it is deleted once the event loop gets to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(toolbar->findChild<CreateTagSheet *>(), nullptr);
    EXPECT_EQ(git.heldCount(u"createTag"_s), 0);

    toolbar->tagButton()->click();
    ASSERT_TRUE(serveEventsUntil([&] { return toolbar->findChild<CreateTagSheet *>(); }));
    sheet = toolbar->findChild<CreateTagSheet *>();
    QTest::keyClicks(sheet->nameField(), u"v1.0"_s);
    sheet->submit();
    EXPECT_FALSE(toolbar->showCreateTag());
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"createTag"_s) == 1; }));
    // Only the name was filled in, and the two last arguments arrive empty.
    EXPECT_EQ(git.heldCall(u"createTag"_s, 0).arguments, (QStringList{u"/r/a"_s, u"v1.0"_s, QString(), QString()}));
    EXPECT_EQ(model->activityMessage(), u"Creating tag 'v1.0'…"_s);
}

// The call carries just the repository path and names no stash, which leaves the choice to git;
// git pops the newest by default.
TEST_F(GitToolbarCommandsTest, PopPopsTheNewestStash)
{
    git.hold(u"stashPop"_s);
    toolbar->popButton()->click();
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"stashPop"_s) == 1; }));
    EXPECT_EQ(git.heldCall(u"stashPop"_s, 0).arguments, QStringList{u"/r/a"_s});
    EXPECT_EQ(model->activityMessage(), u"Popping stash…"_s);
}

// Renders the alert once with an empty field, where the proposed name shows, and once with text in
// it. The width is fixed at 360 and the height follows the size hint. The theme is declared first
// so that it outlives both alerts.
TEST(StashNameAlertScreenshot, RendersLightAndDark)
{
    TestThemeEngine theme;
    StashNameAlert alert(QString(), u"WIP_feature/lo_12.12.26.19.05.07_aB3xZ"_s);
    WindowTheme::attach(&alert, &theme.engine());
    saveLightAndDarkScreenshots(alert, u"stash-name-alert"_s, QSize(360, alert.sizeHint().height()));
    StashNameAlert typed(u"half-done login form"_s, u"WIP_main_12.12.26.19.05.07_aB3xZ"_s);
    WindowTheme::attach(&typed, &theme.engine());
    saveLightAndDarkScreenshots(typed, u"stash-name-alert-typed"_s, QSize(360, typed.sizeHint().height()));
}

} // namespace
