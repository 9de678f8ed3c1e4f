/*
 * Checks what the entries of a branch row's context menu lead to: a git call, a confirmation, a
 * sheet, an inline rename or the clipboard. The fixture puts a workspace sidebar with sample
 * branches into a shown window, and choose() builds a row's menu, triggers one entry and settles
 * the scheduler. Git operations are held before an entry is chosen, so that a test can read the
 * arguments of the call and decide how it ends. Two tables cover the direct operations and the
 * texts typed into the rename field.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Models/GitServiceError.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/ToastType.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Rebase/InteractiveRebaseSheet.h"
#include "Views/Rebase/RewordMessageDialog.h"
#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/CreateTagSheet.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/TagDetailSheet.h"
#include "Views/Sidebar/SidebarRowDelegate.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/SidebarSamples.h"
#include "support/TestThemeEngine.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Full ref names, which the tree uses as row ids. The menu entries are named after the short
// branch name instead: "branch-feature/a" for this one and "remote-branch-feature/x", without the
// remote, for the next.
const QString kFeatureA = u"refs/heads/feature/a"_s;
const QString kOriginFeatureX = u"refs/remotes/origin/feature/x"_s;

class WorkspaceSidebarBranchMenuTest : public testing::Test
{
protected:
    WorkspaceSidebarBranchMenuTest() : git(std::make_shared<FakeGitService>()), model(git, scheduler)
    {
        repo.path = u"/r"_s;
        git->branchEntries = sampleSidebarBranches();
        git->remoteEntries = {RemoteEntry{u"origin"_s, u"https://h/o.git"_s, u"https://h/o.git"_s},
                              RemoteEntry{u"upstream"_s, u"https://h/u.git"_s, u"https://h/u.git"_s}};
        window.resize(900, 700);
        WindowTheme::attach(&window, &theme.engine());
        view = new WorkspaceSidebar(model, scheduler, &toasts, nullptr, &window);
        other = new QLineEdit(&window);
        // Placed to the right of the 280 pixel wide sidebar. The rename test moves the focus here
        // to end the editing.
        other->setGeometry(400, 10, 200, 24);
        view->setGeometry(0, 0, 280, 640);
        window.show();
        loadSidebar(model, *git, repo, sampleSidebarTags(), {}, {u"old"_s});
        view->outline()->expand(view->outline()->treeModel()->sectionIndex(SidebarTreeModel::Section::remote));
    }
    ~WorkspaceSidebarBranchMenuTest() override
    {
        // The window is the sidebar's parent but is destroyed only after this body. The sidebar is
        // deleted by hand so that it is gone before the open calls fail; as a deleted child it
        // leaves the window's list and is not deleted again.
        delete view;
        git->failPending();
        ManualScheduler::settle();
    }

    QModelIndex row(const QString &id) const { return view->outline()->treeModel()->indexOfId(id); }

    // Chooses the menu entry of the row as a click would.
    void choose(const QString &id, const QString &objectName)
    {
        std::unique_ptr<QMenu> menu(view->makeBranchMenu(row(id), view));
        // An ASSERT in a helper ends only the helper, not the test. A test that goes on after a
        // failed choose() may therefore report further failures that follow from this one.
        ASSERT_NE(menu, nullptr) << id.toStdString();
        QAction *action = menu->findChild<QAction *>(objectName);
        ASSERT_NE(action, nullptr) << objectName.toStdString();
        // A user cannot click a disabled entry, so triggering one here would prove nothing.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        ManualScheduler::settle();
    }

    QStringList messages() const
    {
        QStringList out;
        for (const ToastItem &toast : toasts.toasts())
            out.append(toast.message);
        return out;
    }

    TestThemeEngine theme;
    std::shared_ptr<FakeGitService> git;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model;
    RepoEntry repo;
    QWidget window;
    WorkspaceSidebar *view = nullptr;
    QLineEdit *other = nullptr;
};

// A menu entry of a row → the one git call it leads to.
struct ActionCase
{
    const char *name;
    QString rowId;
    QString objectName;
    QString operation;
    // The whole argument list as the fake records it, in strings and with the repository path
    // first.
    QStringList arguments;
};

// The shared fixture is a plain testing::Test, so the parameter comes in through
// WithParamInterface. That lets the same fixture serve both TEST_F and TEST_P.
class WorkspaceSidebarActionTest : public WorkspaceSidebarBranchMenuTest,
                                   public testing::WithParamInterface<ActionCase>
{
};

TEST_P(WorkspaceSidebarActionTest, RunsItsOperationWithTheRowsRecord)
{
    const ActionCase &param = GetParam();
    // The call is held and never finished, so only the request is examined; the fixture's
    // destructor fails it at the end.
    git->hold(param.operation);
    choose(param.rowId, param.objectName);
    ASSERT_EQ(git->heldCount(param.operation), 1);
    EXPECT_EQ(git->heldCall(param.operation, 0).arguments, param.arguments);
}

// The form of the name differs by operation. Checkout, push and delete take the short name,
// "feature/a", while merge and rebase take the full ref, so "remote-branch-feature/x.merge" ends
// in mergeIntoBranch with "/r", "refs/remotes/origin/feature/x" and "main". Pull on a remote row
// is a fetch from its remote.
INSTANTIATE_TEST_SUITE_P(
    Entries, WorkspaceSidebarActionTest,
    testing::Values(
        ActionCase{"localCheckout", kFeatureA, u"branch-feature/a.checkout"_s, u"checkoutBranch"_s,
                   {u"/r"_s, u"feature/a"_s}},
        ActionCase{"localPush", kFeatureA, u"branch-feature/a.push"_s, u"pushBranch"_s,
                   {u"/r"_s, u"feature/a"_s, u"origin"_s}},
        // Merge and rebase carry the branch the menu named as current; a delete, the row's tip.
        ActionCase{"localMerge", kFeatureA, u"branch-feature/a.merge"_s, u"mergeIntoBranch"_s,
                   {u"/r"_s, u"refs/heads/feature/a"_s, u"main"_s}},
        ActionCase{"localRebase", kFeatureA, u"branch-feature/a.rebase"_s, u"rebaseBranch"_s,
                   {u"/r"_s, u"refs/heads/feature/a"_s, u"main"_s}},
        ActionCase{"localDelete", kFeatureA, u"branch-feature/a.delete"_s, u"deleteBranch"_s,
                   {u"/r"_s, u"feature/a"_s, u"0"_s, QString(40, u'a')}},
        ActionCase{"remoteMerge", kOriginFeatureX, u"remote-branch-feature/x.merge"_s, u"mergeIntoBranch"_s,
                   {u"/r"_s, u"refs/remotes/origin/feature/x"_s, u"main"_s}},
        ActionCase{"remoteRebase", kOriginFeatureX, u"remote-branch-feature/x.rebase"_s, u"rebaseBranch"_s,
                   {u"/r"_s, u"refs/remotes/origin/feature/x"_s, u"main"_s}},
        ActionCase{"remoteInteractive", kOriginFeatureX, u"remote-branch-feature/x.interactive-rebase"_s,
                   u"rebaseTodoList"_s, {u"/r"_s, u"refs/remotes/origin/feature/x"_s}},
        ActionCase{"remotePull", kOriginFeatureX, u"remote-branch-feature/x.pull"_s, u"fetch"_s,
                   {u"/r"_s, u"origin"_s, u"0"_s}}),
    [](const testing::TestParamInfo<ActionCase> &info) { return std::string(info.param.name); });

// Gathers the disabled entries and compares the whole list, so one disabled entry too many fails
// just as one too few does.
TEST_F(WorkspaceSidebarBranchMenuTest, CheckoutAndDeleteAreOffOnTheCurrentBranchOnly)
{
    std::unique_ptr<QMenu> menu(view->makeBranchMenu(row(u"refs/heads/main"_s), view));
    ASSERT_NE(menu, nullptr);
    QStringList off;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && !action->isEnabled())
            off.append(action->objectName());
    }
    EXPECT_EQ(off, (QStringList{u"branch-main.checkout"_s, u"branch-main.delete"_s}));
}

TEST_F(WorkspaceSidebarBranchMenuTest, ARemoteDeleteOnlyAsks)
{
    // Held so that a call made too early would be counted; the count at the end must still be 0.
    git->hold(u"deleteRemoteBranch"_s);
    choose(kOriginFeatureX, u"remote-branch-feature/x.delete"_s);
    ASSERT_TRUE(model.pendingRemoteDeleteBranch());
    EXPECT_EQ(model.pendingRemoteDeleteBranch()->fullRefName, kOriginFeatureX);
    ASSERT_NE(view->confirmation(WorkspaceSidebar::Confirmation::remoteDeleteBranch), nullptr);
    EXPECT_EQ(view->confirmation(WorkspaceSidebar::Confirmation::remoteDeleteBranch)->text(),
              u"Delete remote branch 'origin/feature/x'?"_s);
    EXPECT_EQ(git->heldCount(u"deleteRemoteBranch"_s), 0);
}

// The three requests are numbered 0, 1 and 2 in the order they are chosen: an empty list, a list
// with one commit, and a failure. Only the second sets a rebase context and opens the sheet.
TEST_F(WorkspaceSidebarBranchMenuTest, InteractiveRebaseOpensTheSheetOrSaysThereIsNothingToRebase)
{
    git->hold(u"rebaseTodoList"_s);
    choose(kFeatureA, u"branch-feature/a.interactive-rebase"_s);
    git->finish(u"rebaseTodoList"_s, 0, QList<RebaseTodoEntry>{});
    ManualScheduler::settle();
    EXPECT_EQ(messages(), QStringList{u"No commits to rebase"_s});
    EXPECT_FALSE(model.interactiveRebaseContext());

    RebaseTodoEntry entry;
    entry.hash = QString(40, u'2');
    entry.subject = u"Second"_s;
    choose(kFeatureA, u"branch-feature/a.interactive-rebase"_s);
    git->finish(u"rebaseTodoList"_s, 1, QList<RebaseTodoEntry>{entry});
    ManualScheduler::settle();
    ASSERT_TRUE(model.interactiveRebaseContext());
    // The row's branch is the base to rebase onto, kept as its full ref name.
    EXPECT_EQ(model.interactiveRebaseContext()->ontoBranch, kFeatureA);
    EXPECT_EQ(model.interactiveRebaseContext()->entries, QList<RebaseTodoEntry>{entry});
    ASSERT_NE(view->rebaseSheet(), nullptr);
    EXPECT_TRUE(view->rebaseSheet()->isVisible());

    // A failure the model reported ends in the same notice.
    choose(kFeatureA, u"branch-feature/a.interactive-rebase"_s);
    git->fail(u"rebaseTodoList"_s, 2, GitServiceError::commandFailed(u"git rebase"_s, u"fatal: bad"_s));
    ManualScheduler::settle();
    // Looks at the last message because earlier toasts may still be in the list.
    EXPECT_EQ(messages().last(), u"No commits to rebase"_s);
}

TEST_F(WorkspaceSidebarBranchMenuTest, CopyBranchNameCopiesTheFullName)
{
    choose(kFeatureA, u"branch-feature/a.copy-name"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"feature/a"_s) << "not the leaf \"a\"";
}

// The text typed into the rename field and how the field ends → the rename asked of git, or the toast.
struct RenameCase
{
    const char *name;
    QString text;
    // The first two ends also move the focus away afterwards. Losing the focus commits by itself,
    // as clickElsewhere shows, so it must neither repeat a rename that Return has made nor revive
    // one that Escape has dropped.
    enum class End { returnThenFocusLoss, escapeThenFocusLoss, clickElsewhere } end;
    QStringList renameArguments; // empty: no rename
    QString toast;               // empty: none
};

class WorkspaceSidebarRenameTest : public WorkspaceSidebarBranchMenuTest,
                                   public testing::WithParamInterface<RenameCase>
{
};

TEST_P(WorkspaceSidebarRenameTest, CommitsOnceOrNotAtAll)
{
    const RenameCase &param = GetParam();
    git->hold(u"renameBranch"_s);
    // Qt gives a widget the keyboard focus only in the active window. Without this the field would
    // not report the focus, and moving it away would not end the editing.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    choose(kFeatureA, u"branch-feature/a.rename"_s);
    ASSERT_TRUE(view->isRenaming());
    QLineEdit *field = view->outline()->rowDelegate()->renameEditor();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), u"feature/a"_s) << "the full name, not the leaf";
    EXPECT_TRUE(field->hasFocus());

    field->setText(param.text);
    switch (param.end) {
    case RenameCase::End::returnThenFocusLoss:
        QTest::keyClick(field, Qt::Key_Return);
        // Settled before the focus moves, so that the outcome of the key is complete and the focus
        // loss comes as a separate, later event.
        ManualScheduler::settle();
        other->setFocus();
        break;
    case RenameCase::End::escapeThenFocusLoss:
        QTest::keyClick(field, Qt::Key_Escape);
        ManualScheduler::settle();
        other->setFocus();
        break;
    case RenameCase::End::clickElsewhere:
        other->setFocus();
        break;
    }
    ManualScheduler::settle();
    EXPECT_FALSE(view->isRenaming());
    if (param.renameArguments.isEmpty()) {
        EXPECT_EQ(git->heldCount(u"renameBranch"_s), 0);
    } else {
        // Exactly one rename, even where Return and the focus loss both ended the editing.
        ASSERT_EQ(git->heldCount(u"renameBranch"_s), 1);
        EXPECT_EQ(git->heldCall(u"renameBranch"_s, 0).arguments, param.renameArguments);
    }
    // Compares the complete list of toasts, so an unexpected message fails the cases that should
    // stay silent.
    EXPECT_EQ(messages(), param.toast.isEmpty() ? QStringList{} : QStringList{param.toast});
    if (!param.toast.isEmpty()) {
        EXPECT_EQ(toasts.toasts().first().type, ToastType::error);
    }
}

// Outer blanks are trimmed before anything is checked: "  feature/b  " renames to "feature/b",
// while "a b" is refused for its inner space. An unchanged or blank text ends quietly without a
// rename. A name that breaks several rules gets one toast listing them, as "-x." does.
INSTANTIATE_TEST_SUITE_P(
    Texts, WorkspaceSidebarRenameTest,
    testing::Values(
        RenameCase{"trimmedOnReturn", u"  feature/b  "_s, RenameCase::End::returnThenFocusLoss,
                   {u"/r"_s, u"feature/a"_s, u"feature/b"_s}, {}},
        RenameCase{"unchanged", u"feature/a"_s, RenameCase::End::returnThenFocusLoss, {}, {}},
        RenameCase{"blank", u"   "_s, RenameCase::End::returnThenFocusLoss, {}, {}},
        RenameCase{"space", u"a b"_s, RenameCase::End::returnThenFocusLoss, {},
                   u"Invalid branch name: containsSpace"_s},
        RenameCase{"dashAndDot", u"-x."_s, RenameCase::End::returnThenFocusLoss, {},
                   u"Invalid branch name: startsWithDash, endsWithDot"_s},
        RenameCase{"escape", u"feature/c"_s, RenameCase::End::escapeThenFocusLoss, {}, {}},
        RenameCase{"clickElsewhere", u"feature/d"_s, RenameCase::End::clickElsewhere,
                   {u"/r"_s, u"feature/a"_s, u"feature/d"_s}, {}}),
    [](const testing::TestParamInfo<RenameCase> &info) { return std::string(info.param.name); });

// The menu is opened on feature/a, yet the sheet must name main, the current branch, as the
// starting point.
TEST_F(WorkspaceSidebarBranchMenuTest, NewBranchStartsAtTheCurrentBranchAndCreatesWithoutCheckout)
{
    choose(kFeatureA, u"branch-feature/a.new-branch"_s);
    CreateBranchSheet *sheet = view->newBranchSheet();
    ASSERT_NE(sheet, nullptr);
    QStringList texts;
    // The label is found by its text among all of the sheet's labels; on failure the message
    // prints the texts that were there.
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"main"_s)) << texts.join(u" | "_s).toStdString();

    git->hold(u"createBranch"_s);
    // Held so that an unwanted checkout would be counted below.
    git->hold(u"checkoutBranch"_s);
    sheet->nameField()->setText(u"topic"_s);
    sheet->checkoutToggle()->setChecked(false);
    sheet->submit();
    ManualScheduler::settle();
    ASSERT_EQ(git->heldCount(u"createBranch"_s), 1);
    // Only the repository and the new name are compared; the remaining arguments are left open
    // here.
    EXPECT_EQ(git->heldCall(u"createBranch"_s, 0).arguments.mid(0, 2), (QStringList{u"/r"_s, u"topic"_s}));
    // A checkout could only follow a finished creation, so the count of checkouts is read after
    // this and the settle.
    git->finish(u"createBranch"_s, 0);
    ManualScheduler::settle();
    EXPECT_EQ(git->heldCount(u"checkoutBranch"_s), 0);
    // An object passed to deleteLater() goes away only when its deferred delete event is handled.
    // The events are sent by hand here, so that the closed sheet is really gone before the pointer
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->newBranchSheet(), nullptr);
}

// With no branch marked as current there is no name to start from, so the sheet shows HEAD.
TEST_F(WorkspaceSidebarBranchMenuTest, NewBranchOnADetachedHeadStartsAtHead)
{
    QList<BranchEntry> branches = sampleSidebarBranches();
    // Changes a copy of the samples, which is then given to git and loaded again, replacing the
    // fixture's first load.
    for (BranchEntry &branch : branches)
        branch.isCurrent = false;
    git->branchEntries = branches;
    loadSidebar(model, *git, repo, {}, {}, {});
    choose(kFeatureA, u"branch-feature/a.new-branch"_s);
    ASSERT_NE(view->newBranchSheet(), nullptr);
    QStringList texts;
    for (const QLabel *label : view->newBranchSheet()->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"HEAD"_s)) << texts.join(u" | "_s).toStdString();
}

// The entry is chosen on a remote branch, but the row does not preselect a commit. The name and
// message typed into the sheet must arrive in createTag unchanged.
TEST_F(WorkspaceSidebarBranchMenuTest, NewTagHandsTheSheetsValuesOn)
{
    git->hold(u"createTag"_s);
    choose(kOriginFeatureX, u"remote-branch-feature/x.new-tag"_s);
    CreateTagSheet *sheet = view->newTagSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->selectedCommit()) << "Current HEAD, whatever the row";
    sheet->nameField()->setText(u"v2"_s);
    sheet->messageField()->setText(u"Second release"_s);
    sheet->submit();
    ManualScheduler::settle();
    ASSERT_EQ(git->heldCount(u"createTag"_s), 1);
    EXPECT_EQ(git->heldCall(u"createTag"_s, 0).arguments,
              (QStringList{u"/r"_s, u"v2"_s, QString(), u"Second release"_s}));
}

// Stands apart from the fixture, whose constructor already loads a repository. The sidebar is
// declared last, so it is destroyed before the model, scheduler and toasts it was built with.
TEST(WorkspaceSidebarWithoutRepository, NewTagOpensNoSheet)
{
    auto git = std::make_shared<FakeGitService>();
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model(git, scheduler);
    WorkspaceSidebar view(model, scheduler, &toasts, nullptr);
    view.showNewTagSheet();
    EXPECT_EQ(view.newTagSheet(), nullptr);
}

} // namespace
