/*
 * Checks the sidebar widget against a fake git service whose calls can be held, failed or counted
 * by operation name. Tests change the view model or click real controls, let queued work run with
 * ManualScheduler::settle(), then compare what the view shows with what reached the fake. They
 * cover the content states, the confirmation alerts, the rebase and remotes sheets, and the
 * search, whose debounce moves on the manual scheduler's clock. Order matters: an operation has to
 * be held before the action that calls it, and a search needs the clock advanced, its worker
 * awaited and the events settled before its rows can be read.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Models/GitServiceError.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/Rebase/InteractiveRebaseSheet.h"
#include "Views/Rebase/RewordMessageDialog.h"
#include "Views/Sidebar/ManageRemotesSheet.h"
#include "ViewModels/SidebarSearch.h"
#include "Views/Sidebar/SearchModeToggle.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/TagDetailSheet.h"
#include "Views/Sidebar/SidebarSearchBar.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/SidebarSamples.h"
#include "support/TestThemeEngine.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using State = WorkspaceSidebar::ContentState;
using Confirmation = WorkspaceSidebar::Confirmation;

// The hash of forty 'a' characters comes back as the last argument in the two branch deletion
// cases, which shows that the call carries the hash the branch had when it became pending.
BranchEntry branchNamed(const QString &name, const QString &fullRefName)
{
    BranchEntry branch;
    branch.name = name;
    branch.fullRefName = fullRefName;
    branch.hash = QString(40, u'a');
    return branch;
}

// Finds the button by object name, so translated captions do not matter, and settles so that the
// work behind the click has run on return. A failed ASSERT leaves just this helper, and the
// calling test goes on.
void press(QMessageBox *alert, const QString &buttonName)
{
    ASSERT_NE(alert, nullptr);
    auto *button = alert->findChild<QAbstractButton *>(buttonName);
    ASSERT_NE(button, nullptr) << buttonName.toStdString();
    button->click();
    ManualScheduler::settle();
}

class WorkspaceSidebarTest : public testing::Test
{
protected:
    // The theme is attached to the window before the sidebar is created inside it. The sidebar
    // gets no command flows, so these tests go through the model and the toasts.
    WorkspaceSidebarTest() : git(std::make_shared<FakeGitService>()), model(git, scheduler)
    {
        repo.path = u"/r"_s;
        git->branchEntries = sampleSidebarBranches();
        parentWindow.resize(900, 700);
        parentWindow.show();
        WindowTheme::attach(&parentWindow, &theme.engine());
        view = new WorkspaceSidebar(model, scheduler, &toasts, nullptr, &parentWindow);
        view->resize(280, 640);
        view->show();
    }
    // The view goes first, while the model it watches still exists. Failing the held calls and
    // settling then lets whatever waits on them finish before the members are destroyed.
    ~WorkspaceSidebarTest() override
    {
        delete view;
        git->failPending();
        ManualScheduler::settle();
    }

    void load()
    {
        loadSidebar(model, *git, repo, sampleSidebarTags(), sampleSidebarStashes(QDateTime::currentDateTimeUtc()),
                    {u"old"_s});
    }

    TestThemeEngine theme;
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    // Declared after the service and scheduler it is built from and before parentWindow, so the
    // window is torn down while the model is still alive.
    SidebarViewModel model;
    RepoEntry repo;
    QWidget parentWindow;
    WorkspaceSidebar *view = nullptr;
};

TEST_F(WorkspaceSidebarTest, ShowsTheLoadingStateOnlyWhileAFirstLoadRuns)
{
    EXPECT_EQ(view->contentState(), State::empty) << "before any load";
    // Holding parks the branch listing without an answer, which keeps the model in its loading
    // phase long enough to look at the view.
    git->hold(u"branches"_s);
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_EQ(view->contentState(), State::loading);
    // Holding is lifted before the parked call is failed, so the load() that follows is answered
    // normally.
    git->stopHolding(u"branches"_s);
    git->failPending();
    ManualScheduler::settle();

    load();
    EXPECT_EQ(view->contentState(), State::list);
    git->hold(u"branches"_s);
    // Read before the reload starts, so it is the index of the call the reload is about to make:
    // with n calls held so far, the new one is number n.
    const qsizetype reload = git->heldCount(u"branches"_s);
    model.loadBranches(repo);
    ManualScheduler::settle();
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(view->contentState(), State::list) << "a reload keeps the list";

    git->fail(u"branches"_s, reload, GitServiceError::commandFailed(u"git branch"_s, u"fatal: broken"_s));
    ManualScheduler::settle();
    // The model does record the error; it is the view that keeps the list, because there are rows
    // from the earlier load to show.
    ASSERT_TRUE(model.loadError());
    EXPECT_EQ(view->contentState(), State::list) << "a failed reload keeps the list and shows no error";
}

TEST_F(WorkspaceSidebarTest, AFailedFirstLoadShowsTheErrorAndRetryLoadsThatRepositoryAgain)
{
    git->hold(u"branches"_s);
    model.loadBranches(repo);
    ManualScheduler::settle();
    // Index 0 is the first held listing. Holding stays on, so the listing made by the retry is
    // parked as well and can be examined below.
    git->fail(u"branches"_s, 0,
              GitServiceError::commandFailed(u"git branch"_s, u"fatal: not a git repository"_s, 128));
    ManualScheduler::settle();
    ASSERT_EQ(view->contentState(), State::error);
    EXPECT_EQ(view->errorLabel()->text(), *model.loadError()) << "the text as the model holds it";
    ASSERT_TRUE(view->retryButton()->isVisibleTo(view));
    EXPECT_EQ(view->retryButton()->objectName(), u"sidebar-error-retry"_s);

    view->retryButton()->click();
    ManualScheduler::settle();
    // The count includes the call already failed: the first load is index 0 and the retry index 1.
    ASSERT_EQ(git->heldCount(u"branches"_s), 2);
    // The retry button is given no repository, so the path in this call has to come from the load
    // that failed.
    EXPECT_EQ(git->heldCall(u"branches"_s, 1).arguments.value(0), u"/r"_s);
    EXPECT_EQ(view->contentState(), State::loading) << "the retry is a first load again";
}

TEST_F(WorkspaceSidebarTest, AnEmptyRepositoryShowsItsNotice)
{
    // Just the branches are emptied. load() still passes the sample tags and stashes, and the view
    // is expected to show the empty notice all the same.
    git->branchEntries = {};
    load();
    EXPECT_EQ(view->contentState(), State::empty);
    EXPECT_EQ(view->findChild<QWidget *>(u"sidebar-empty"_s)->isVisibleTo(view), true);
}

// pending field set → the alert that opens, its title and message, the confirm button's call.
struct ConfirmationCase
{
    // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
    // nothing but letters, digits and underscores.
    const char *name;
    Confirmation kind;
    QString title;
    QString message;
    QString confirmText;
    // The first service call expected after confirming, which need not be the destructive one:
    // dropping a stash starts with stashList, so that is what the case holds.
    QString heldOperation;
    // The whole argument list as the fake records it, compared in order, so an extra or missing
    // argument fails the case too.
    QStringList arguments;
};

class WorkspaceSidebarConfirmationTest : public WorkspaceSidebarTest,
                                         public testing::WithParamInterface<ConfirmationCase>
{
protected:
    // Sets the pending field directly, as if a command had just asked for confirmation. The
    // samples picked here must agree with the texts in the case table: tag 0 is v1.0 and stash 1
    // is "before the rebase". A new kind of confirmation needs a branch here, in isPending() and
    // in the cancel test.
    void setPending(Confirmation kind)
    {
        switch (kind) {
        case Confirmation::forceDeleteBranch:
            model.setPendingForceDeleteBranch(branchNamed(u"topic"_s, u"refs/heads/topic"_s));
            break;
        case Confirmation::remoteDeleteBranch:
            model.setPendingRemoteDeleteBranch(branchNamed(u"feature"_s, u"refs/remotes/origin/feature"_s));
            break;
        case Confirmation::deleteTag:
            model.setPendingDeleteTag(sampleSidebarTags().at(0));
            break;
        case Confirmation::dropStash:
            model.setPendingDropStash(sampleSidebarStashes(QDateTime::currentDateTimeUtc()).at(1));
            break;
        }
    }
    bool isPending(Confirmation kind) const
    {
        switch (kind) {
        case Confirmation::forceDeleteBranch:
            return model.pendingForceDeleteBranch().has_value();
        case Confirmation::remoteDeleteBranch:
            return model.pendingRemoteDeleteBranch().has_value();
        case Confirmation::deleteTag:
            return model.pendingDeleteTag().has_value();
        case Confirmation::dropStash:
            return model.pendingDropStash().has_value();
        }
        // Reached just for a value outside the enumerators; the function must return something on
        // that path too.
        return false;
    }
};

TEST_P(WorkspaceSidebarConfirmationTest, OpensOnTheFieldAndConfirmsOnceOnItsTarget)
{
    const ConfirmationCase &row = GetParam();
    load();
    git->remoteEntries = {RemoteEntry{u"origin"_s, u"https://h/r.git"_s, u"https://h/r.git"_s}};
    setPending(row.kind);
    // Nothing is settled in between, so the alert has to be open by the time the setter returns.
    QMessageBox *alert = view->confirmation(row.kind);
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), row.title);
    EXPECT_EQ(alert->informativeText(), row.message);
    EXPECT_EQ(alert->findChild<QAbstractButton *>(u"alert.confirm"_s)->text(), row.confirmText);

    // Held after load(), so that the loading itself is not parked, and counted before the click,
    // so that the confirmed call is the one at index before.
    git->hold(row.heldOperation);
    const qsizetype before = git->heldCount(row.heldOperation);
    press(alert, u"alert.confirm"_s);
    // The service call is still parked at this point, so the field is cleared and the alert gone
    // without waiting for git to answer.
    EXPECT_FALSE(isPending(row.kind));
    EXPECT_EQ(view->confirmation(row.kind), nullptr);
    ASSERT_EQ(git->heldCount(row.heldOperation), before + 1) << "the target pending when the button was pressed";
    EXPECT_EQ(git->heldCall(row.heldOperation, before).arguments, row.arguments);
}

TEST_P(WorkspaceSidebarConfirmationTest, CancelClearsTheFieldAndRunsNothing)
{
    const ConfirmationCase &row = GetParam();
    load();
    setPending(row.kind);
    git->hold(row.heldOperation);
    // With the operation held, a call made by mistake would raise this count, so an unchanged
    // count proves that cancelling ran nothing.
    const qsizetype before = git->heldCount(row.heldOperation);
    press(view->confirmation(row.kind), u"alert.cancel"_s);
    EXPECT_FALSE(isPending(row.kind));
    EXPECT_EQ(git->heldCount(row.heldOperation), before);

    // Cleared by the model: the open alert closes with it.
    setPending(row.kind);
    // A guarded pointer, since closing may delete the alert while events settle. It then turns
    // null instead of dangling, and the check below accepts either a deleted or a hidden alert.
    const QPointer<QMessageBox> alert = view->confirmation(row.kind);
    ASSERT_TRUE(alert);
    switch (row.kind) {
    case Confirmation::forceDeleteBranch:
        model.setPendingForceDeleteBranch(std::nullopt);
        break;
    case Confirmation::remoteDeleteBranch:
        model.setPendingRemoteDeleteBranch(std::nullopt);
        break;
    case Confirmation::deleteTag:
        model.setPendingDeleteTag(std::nullopt);
        break;
    case Confirmation::dropStash:
        model.setPendingDropStash(std::nullopt);
        break;
    }
    ManualScheduler::settle();
    EXPECT_TRUE(!alert || !alert->isVisible());
    EXPECT_EQ(git->heldCount(row.heldOperation), before);
}

// Each row runs through both parameterized tests. In the remote case the branch is named just
// "feature", yet the title says 'origin/feature' and the call gets "origin" and "feature" as
// separate arguments: the remote name is taken from refs/remotes/origin/feature. The tag's hash of
// forty 'b' characters and the stash message come from the samples chosen in setPending().
INSTANTIATE_TEST_SUITE_P(
    Alerts, WorkspaceSidebarConfirmationTest,
    testing::Values(
        ConfirmationCase{"forceDelete", Confirmation::forceDeleteBranch, u"Branch 'topic' is not fully merged"_s,
                         u"This branch has commits that have not been merged. Force deleting will permanently "
                         "discard those commits once the reflog expires. This cannot be undone."_s,
                         u"Force Delete"_s, u"deleteBranch"_s, {u"/r"_s, u"topic"_s, u"1"_s, QString(40, u'a')}},
        ConfirmationCase{"remoteDelete", Confirmation::remoteDeleteBranch,
                         u"Delete remote branch 'origin/feature'?"_s,
                         u"This will delete the branch on the remote. This action cannot be undone locally."_s,
                         u"Delete on Remote"_s, u"deleteRemoteBranch"_s,
                         {u"/r"_s, u"origin"_s, u"feature"_s, QString(40, u'a')}},
        ConfirmationCase{"deleteTag", Confirmation::deleteTag, u"Delete tag 'v1.0'?"_s,
                         u"Tags do not have a reflog; this action cannot be undone locally. The remote tag (if "
                         "any) is not affected."_s,
                         u"Delete Tag"_s, u"deleteTag"_s, {u"/r"_s, u"v1.0"_s, QString(40, u'b')}},
        ConfirmationCase{"dropStash", Confirmation::dropStash, u"Drop stash?"_s,
                         u"'On feature/a: before the rebase' will be permanently discarded. Stash drops cannot be "
                         "undone."_s,
                         u"Drop"_s, u"stashList"_s, {u"/r"_s}}),
    [](const testing::TestParamInfo<ConfirmationCase> &info) { return std::string(info.param.name); });

TEST_F(WorkspaceSidebarTest, ASecondAnswerAfterForceDeleteFindsNothingPending)
{
    load();
    git->hold(u"deleteBranch"_s);
    model.setPendingForceDeleteBranch(branchNamed(u"topic"_s, u"refs/heads/topic"_s));
    QMessageBox *alert = view->confirmation(Confirmation::forceDeleteBranch);
    press(alert, u"alert.confirm"_s);
    // Stands in for a second answer arriving after the button. The first one has already used up
    // the pending branch, so the count stays at 1 and does not reach 2.
    model.confirmForceDeleteBranch(&toasts);
    ManualScheduler::settle();
    EXPECT_EQ(git->heldCount(u"deleteBranch"_s), 1);
}

TEST_F(WorkspaceSidebarTest, ANewTargetReplacesTheOpenAlert)
{
    load();
    model.setPendingForceDeleteBranch(branchNamed(u"topic"_s, u"refs/heads/topic"_s));
    // Guarded because replacing the alert may delete it. The second pointer is checked for null
    // first, so the inequality below still means something when this one has been cleared.
    const QPointer<QMessageBox> first = view->confirmation(Confirmation::forceDeleteBranch);
    model.setPendingForceDeleteBranch(branchNamed(u"other"_s, u"refs/heads/other"_s));
    ManualScheduler::settle();
    QMessageBox *second = view->confirmation(Confirmation::forceDeleteBranch);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(second->text(), u"Branch 'other' is not fully merged"_s);
    ASSERT_TRUE(model.pendingForceDeleteBranch());
    // Closing the old alert could pass for a cancel and clear the pending field, which by then
    // belongs to the new target.
    EXPECT_EQ(model.pendingForceDeleteBranch()->name, u"other"_s) << "closing the old alert kept the new target";
}

TEST(WorkspaceSidebarTexts, TheDropMessageWithoutAStashAndATranslatedTitle)
{
    EXPECT_EQ(WorkspaceSidebar::confirmationMessage(Confirmation::dropStash, std::nullopt),
              u"Stash drops cannot be undone."_s);
    // The language is shared by the whole process and other tests compare English captions, so
    // both texts are fetched first and English is restored before anything is checked.
    LocalizationManager::shared().setLanguage(u"zh-Hans"_s);
    const QString title = WorkspaceSidebar::confirmationTitle(Confirmation::deleteTag, u"v1"_s);
    const QString message = WorkspaceSidebar::confirmationMessage(Confirmation::dropStash, u"WIP"_s);
    LocalizationManager::shared().setLanguage(u"en"_s);
    EXPECT_EQ(title, u"删除标签“v1”？"_s);
    EXPECT_TRUE(message.contains(u"WIP"_s));
    // The two checks work together: the message contains the stash text, so the placeholder was
    // filled, and it differs from the English sentence, so a translation was used.
    EXPECT_NE(message, u"'WIP' will be permanently discarded. Stash drops cannot be undone."_s);
}

TEST_F(WorkspaceSidebarTest, TheRebaseSheetFollowsTheContext)
{
    load();
    git->hold(u"interactiveRebase"_s);
    RebaseTodoEntry entry;
    entry.hash = QString(40, u'1');
    entry.subject = u"First"_s;
    // The fresh QUuid gives each context an identity of its own, so two contexts with equal
    // entries can still be told apart.
    const InteractiveRebaseContext context{QUuid::createUuid(), u"main"_s, {entry}};
    model.setInteractiveRebaseContext(context);
    const QPointer<InteractiveRebaseSheet> sheet = view->rebaseSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->headerText().contains(u"main"_s));

    // A new context replaces the shown sheet.
    const InteractiveRebaseContext next{QUuid::createUuid(), u"feature/a"_s, {entry}};
    model.setInteractiveRebaseContext(next);
    ManualScheduler::settle();
    ASSERT_NE(view->rebaseSheet(), nullptr);
    EXPECT_NE(view->rebaseSheet(), sheet.data());
    // The old sheet may be deleted already or merely hidden, and either counts as replaced.
    EXPECT_TRUE(!sheet || !sheet->isVisible());

    // Start: the context is gone before the rebase is asked of git.
    bool clearedFirst = false;
    // Connected after the second context is set, so the change it sees is the one made by Start.
    // At that moment the context must be empty and no rebase call may have been made. Together
    // with the count of 1 at the end, this fixes the order: clear first, then call git.
    QObject::connect(&model, &SidebarViewModel::interactiveRebaseContextChanged, [&] {
        clearedFirst = !model.interactiveRebaseContext() && git->heldCount(u"interactiveRebase"_s) == 0;
    });
    view->rebaseSheet()->startButton()->click();
    ManualScheduler::settle();
    EXPECT_TRUE(clearedFirst);
    EXPECT_EQ(view->rebaseSheet(), nullptr);
    ASSERT_EQ(git->heldCount(u"interactiveRebase"_s), 1);
}

// Start hands git the plan with where its listing stood, so git can be held to it.
TEST_F(WorkspaceSidebarTest, StartingTheRebaseSheetCarriesTheBasisOfItsListing)
{
    load();
    RebaseTodoEntry entry;
    entry.hash = QString(40, u'1');
    entry.subject = u"First"_s;
    // The two hashes are filled with '2' and '3' and the entry's with '1', so a mix-up between
    // them would fail the comparison.
    const RebaseBasis basis{u"refs/heads/feat"_s, QString(40, u'2'), QString(40, u'3')};
    model.setInteractiveRebaseContext(InteractiveRebaseContext{QUuid::createUuid(), u"main"_s, {entry}, basis});
    ASSERT_NE(view->rebaseSheet(), nullptr);
    // The rebase call is not held in this test; the fake keeps the plan it was given, and that is
    // what gets compared.
    view->rebaseSheet()->startButton()->click();
    ManualScheduler::settle();
    ASSERT_EQ(git->interactiveRebasePlans.size(), 1);
    EXPECT_EQ(git->interactiveRebasePlans.first().basis, basis);
    EXPECT_EQ(git->interactiveRebasePlans.first().onto, u"main"_s);
}

TEST_F(WorkspaceSidebarTest, CancellingTheRebaseSheetOnlyClearsTheContext)
{
    load();
    git->hold(u"interactiveRebase"_s);
    RebaseTodoEntry entry;
    entry.hash = QString(40, u'1');
    entry.subject = u"First"_s;
    model.setInteractiveRebaseContext(InteractiveRebaseContext{QUuid::createUuid(), u"main"_s, {entry}});
    ASSERT_NE(view->rebaseSheet(), nullptr);
    // Escape goes to the sheet itself, so this covers dismissing it by keyboard. Since the rebase
    // operation is held, a call started by accident would be counted below.
    QTest::keyClick(view->rebaseSheet(), Qt::Key_Escape);
    ManualScheduler::settle();
    EXPECT_FALSE(model.interactiveRebaseContext());
    EXPECT_EQ(view->rebaseSheet(), nullptr);
    EXPECT_EQ(git->heldCount(u"interactiveRebase"_s), 0);
}

TEST_F(WorkspaceSidebarTest, ManageRemotesFromTheRemoteLabelReloadsAfterAnAdd)
{
    load();
    QMenu *menu = view->outline()->makeRemoteSectionMenu(view);
    QAction *manage = menu->findChild<QAction *>(u"section-remote.manage-remotes"_s);
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->text(), u"Manage Remotes…"_s);
    // The action is triggered without opening the menu, which would otherwise need an event loop
    // of its own.
    manage->trigger();
    ManualScheduler::settle();
    ManageRemotesSheet *sheet = view->remotesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->objectName(), u"sidebar.remotes-sheet"_s);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Taken after the sheet has opened, so that a reload caused by opening it would not count
    // towards the add.
    const quint64 generation = model.loadBranchesGeneration();
    sheet->beginAddRemote();
    sheet->nameField()->setText(u"fork"_s);
    sheet->urlField()->setText(u"https://example.com/fork.git"_s);
    sheet->submitNewRemote();
    ManualScheduler::settle();
    // An increase of exactly 1 rules out both a sidebar left stale after the add and a second,
    // needless reload.
    EXPECT_EQ(model.loadBranchesGeneration(), generation + 1) << "one reload of the model's repository";

    sheet->doneButton()->click();
    ManualScheduler::settle();
    // deleteLater() leaves a DeferredDelete event that ordinary event processing may not deliver
    // at this loop level. Sending that type explicitly destroys the closed sheet, so that
    // remotesSheet() can report null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->remotesSheet(), nullptr);
    delete menu;
}

TEST_F(WorkspaceSidebarTest, GroupLabelsCarryTheirIdentifiers)
{
    load();
    // The remote identifier is also the prefix of the menu action used above,
    // section-remote.manage-remotes, so changing one means changing the other.
    SidebarTreeModel *tree = view->outline()->treeModel();
    for (const auto &[section, identifier] :
         {std::pair{SidebarTreeModel::Section::remote, u"section-remote"_s},
          std::pair{SidebarTreeModel::Section::tags, u"section-tags"_s},
          std::pair{SidebarTreeModel::Section::stashes, u"section-stashes"_s}})
        EXPECT_EQ(tree->sectionIndex(section).data(SidebarTreeModel::IdentifierRole).toString(), identifier);
}

// The top-level rows after the search bar, with their first children.
QStringList sectionsBelowSearch(const SidebarTreeModel &tree)
{
    QStringList lines;
    // Starting one past the search row leaves out that row and whatever stands above it, so the
    // result holds just the part that a search replaces.
    const int first = tree.sectionIndex(SidebarTreeModel::Section::search).row() + 1;
    for (int row = first; row < tree.rowCount(); ++row) {
        const QModelIndex section = tree.index(row, 0);
        QStringList children;
        for (int child = 0; child < tree.rowCount(section); ++child)
            children.append(tree.index(child, 0, section).data().toString());
        // One line per section, for example "LOCAL: feature/a, feature/b". A row without children
        // keeps the separator, which is why the notice is expected as "No matches: " with a
        // trailing space. Deeper levels are not included.
        lines.append(section.data().toString() + u": "_s + children.join(u", "_s));
    }
    return lines;
}

TEST_F(WorkspaceSidebarTest, SearchResultsReplaceTheRefSectionsUntilCleared)
{
    load();
    SidebarSearchBar *bar = view->searchBar();
    ASSERT_NE(bar, nullptr);
    // The bar is a widget placed on the search row of the tree. Replacing that row would destroy
    // the field while the user types, so the test later checks that it is still the same object.
    EXPECT_EQ(view->outline()->indexWidget(
                  view->outline()->treeModel()->sectionIndex(SidebarTreeModel::Section::search)),
              bar);
    EXPECT_EQ(bar->field()->placeholderText(), u"Search branches, tags…"_s);
    EXPECT_FALSE(bar->clearButton()->isVisibleTo(bar));
    const QStringList refSections = sectionsBelowSearch(*view->outline()->treeModel());

    QTest::keyClicks(bar->field(), u"feat"_s);
    EXPECT_TRUE(bar->clearButton()->isVisibleTo(bar));
    EXPECT_EQ(bar->clearButton()->accessibleName(), u"Clear search"_s);
    // Typing alone must change nothing: time stands still on the manual scheduler until it is
    // advanced.
    EXPECT_EQ(sectionsBelowSearch(*view->outline()->treeModel()), refSections) << "nothing before the debounce";
    // The order is fixed: the debounce has to expire to start the search, the worker has to
    // finish, and settling then delivers its results to the tree.
    scheduler.advance(SidebarSearch::debounceMilliseconds);
    view->search()->waitForWorker();
    ManualScheduler::settle();
    // There is no tags section because no sample tag matches "feat". The stash is listed because
    // its text mentions feature/a.
    EXPECT_EQ(sectionsBelowSearch(*view->outline()->treeModel()),
              (QStringList{u"LOCAL: feature/a, feature/b"_s, u"REMOTE: origin/feature/x"_s,
                           u"STASHES: On feature/a: before the rebase"_s}));
    EXPECT_EQ(view->searchBar(), bar) << "the field stays while the results change";

    // A rename in the middle of the list replaces the result row.
    QList<BranchEntry> renamed = sampleSidebarBranches();
    // Entry 1 is feature/a in the samples. Once it is renamed, the results must show feature/c in
    // the same place, ahead of feature/b.
    renamed[1].name = u"feature/c"_s;
    renamed[1].fullRefName = u"refs/heads/feature/c"_s;
    git->branchEntries = renamed;
    load();
    // The clock is not advanced here: a reload searches again with the current query without
    // waiting for the debounce.
    view->search()->waitForWorker();
    ManualScheduler::settle();
    EXPECT_EQ(sectionsBelowSearch(*view->outline()->treeModel()),
              (QStringList{u"LOCAL: feature/c, feature/b"_s, u"REMOTE: origin/feature/x"_s,
                           u"STASHES: On feature/a: before the rebase"_s}));

    // Clearing and typing both happen before the clock moves, so the one advance below is enough
    // to search for "zzz".
    bar->field()->clear();
    QTest::keyClicks(bar->field(), u"zzz"_s);
    scheduler.advance(SidebarSearch::debounceMilliseconds);
    view->search()->waitForWorker();
    ManualScheduler::settle();
    EXPECT_EQ(sectionsBelowSearch(*view->outline()->treeModel()), QStringList{u"No matches: "_s});
    saveLightAndDarkScreenshots(*view, u"workspace-sidebar-no-matches"_s, QSize(280, 400));

    bar->clearButton()->click();
    EXPECT_EQ(bar->field()->text(), QString());
    // Just the number of sections is compared, since the rename above changed a branch name and
    // the full text recorded in refSections no longer applies. Nothing is advanced or settled
    // after the click, so the sections must return synchronously.
    EXPECT_EQ(sectionsBelowSearch(*view->outline()->treeModel()).size(), refSections.size())
        << "the ref sections come back at once";
    EXPECT_TRUE(sectionsBelowSearch(*view->outline()->treeModel()).first().startsWith(u"LOCAL: feature"_s));
}

TEST_F(WorkspaceSidebarTest, TheModeTogglesTurnEachOtherOff)
{
    load();
    SidebarSearchBar *bar = view->searchBar();
    EXPECT_EQ(bar->wordToggle()->toolTip(), u"Whole word match: query must appear as a complete word"_s);
    EXPECT_EQ(bar->regexToggle()->toolTip(), u"Regular expression: use patterns like feature/.* or ^main$"_s);
    bar->wordToggle()->click();
    EXPECT_TRUE(bar->wordToggle()->isChecked());
    // Switching on the second mode must release the first, both on its button and in the search
    // object, so each is checked.
    bar->regexToggle()->click();
    EXPECT_TRUE(bar->regexToggle()->isChecked());
    EXPECT_FALSE(bar->wordToggle()->isChecked());
    EXPECT_FALSE(view->search()->isWordMatch());
    bar->regexToggle()->click();
    EXPECT_FALSE(view->search()->isRegexSearch());
}

TEST_F(WorkspaceSidebarTest, Pictures)
{
    load();
    view->outline()->expand(view->outline()->treeModel()->sectionIndex(SidebarTreeModel::Section::remote));
    view->outline()->expand(view->outline()->treeModel()->sectionIndex(SidebarTreeModel::Section::tags));
    view->outline()->expand(view->outline()->treeModel()->sectionIndex(SidebarTreeModel::Section::stashes));
    saveLightAndDarkScreenshots(*view, u"workspace-sidebar"_s, QSize(280, 640));
    // The mode is set before typing, so the text is taken as an expression from the start:
    // ^(main|v1) matches names that begin with main or v1.
    view->searchBar()->regexToggle()->click();
    QTest::keyClicks(view->searchBar()->field(), u"^(main|v1)"_s);
    scheduler.advance(SidebarSearch::debounceMilliseconds);
    view->search()->waitForWorker();
    ManualScheduler::settle();
    saveLightAndDarkScreenshots(*view, u"workspace-sidebar-search"_s, QSize(280, 400));
    // What the search picture shows: only what the expression matches.
    ASSERT_FALSE(view->search()->results().isEmpty());
    // Just the local branches are checked for "main", since the v1 alternative is there to match
    // tags.
    for (const BranchEntry &branch : view->search()->results().localBranches)
        EXPECT_TRUE(branch.name.startsWith(u"main"_s)) << branch.name.toStdString();

    // A model that has never loaded is needed here: the fixture's model already has a list, and a
    // failure would leave that list showing in place of the error.
    SidebarViewModel fresh(git, scheduler);
    // Built before the load starts, so this view has to follow the model through loading and into
    // the error.
    WorkspaceSidebar error(fresh, scheduler, &toasts, nullptr);
    WindowTheme::attach(&error, &theme.engine());
    git->hold(u"branches"_s);
    fresh.loadBranches(repo);
    ManualScheduler::settle();
    // Built while the listing is parked, so it must pick up the loading state from the model at
    // construction. Both views watch the same model, so its picture has to be taken before the
    // call is failed.
    WorkspaceSidebar loading(fresh, scheduler, &toasts, nullptr);
    WindowTheme::attach(&loading, &theme.engine());
    saveLightAndDarkScreenshots(loading, u"workspace-sidebar-loading"_s, QSize(280, 400));
    // Index 0, because the load() at the top of this test ran without holding and this is the
    // first listing parked.
    git->fail(u"branches"_s, 0,
              GitServiceError::commandFailed(u"git branch"_s, u"fatal: not a git repository"_s, 128));
    ManualScheduler::settle();
    saveLightAndDarkScreenshots(error, u"workspace-sidebar-error"_s, QSize(280, 400));
    // The error picture names the failure and offers a retry.
    EXPECT_TRUE(error.errorLabel()->isVisible());
    EXPECT_TRUE(error.errorLabel()->text().contains(u"not a git repository"_s)) << error.errorLabel()->text().toStdString();
    EXPECT_TRUE(error.retryButton()->isVisible());
}

} // namespace
