/*
 * Exercises the sidebar with a real git service on a throwaway clone, so the outcome is read back
 * from the repository and not from recorded calls. The fixture builds the history, load() fills
 * the view model from it, and a test then triggers a menu action or submits a sheet. That work
 * finishes asynchronously, so the tests serve events until a toast appears and inspect refs and
 * commit objects afterwards.
 */
#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/RebaseEntriesModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/Rebase/InteractiveRebaseSheet.h"
#include "Views/Rebase/RewordMessageDialog.h"
#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/TagDetailSheet.h"
#include "Views/DesignSystem/TovikTextField.h"

#include "support/EventLoop.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A clone of a bare upstream where origin/feature is one commit ahead of the local feature, and
// main has a commit of its own.
class WorkspaceSidebarGit : public testing::Test
{
protected:
    // The reset runs while feature is checked out, so it moves feature back to base and leaves
    // origin/feature on "feature work". Each commit adds a file of its own (a.txt, f.txt, m.txt),
    // so replaying main onto either feature cannot conflict.
    WorkspaceSidebarGit()
    {
        repo.write(u"a.txt"_s, "1\n");
        base = repo.commitAll(u"base"_s);
        mainBranch = repo.publishTo(upstream.path());
        repo.git({u"switch"_s, u"-q"_s, u"-c"_s, u"feature"_s});
        repo.write(u"f.txt"_s, "f\n");
        repo.commitAll(u"feature work"_s);
        repo.git({u"push"_s, u"-q"_s, u"origin"_s, u"feature"_s});
        repo.git({u"reset"_s, u"-q"_s, u"--hard"_s, u"HEAD~1"_s});
        repo.git({u"switch"_s, u"-q"_s, mainBranch});
        repo.write(u"m.txt"_s, "m\n");
        repo.commitAll(u"main work"_s);
        repo.git({u"fetch"_s, u"-q"_s, u"origin"_s});
    }

    // Branches and details load separately, and a row or menu is dependable once both flags have
    // dropped. The function returns void because ASSERT_TRUE needs that.
    void load()
    {
        model.loadBranches(repo.entry());
        ASSERT_TRUE(serveEventsUntil([&] { return !model.isLoading() && !model.isLoadingDetails(); }));
    }

    QString revParse(const QString &rev) const { return repo.git({u"rev-parse"_s, rev}).trimmed(); }

    QTemporaryDir upstream;
    TempRepo repo;
    QString mainBranch;
    QString base;
    std::shared_ptr<NativeGitService> git = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    // Declared before toasts and model, which take it in their constructors: members are built in
    // this order and destroyed in reverse.
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model{git, scheduler};
};

TEST_F(WorkspaceSidebarGit, RebaseFromARemoteRowRebasesOntoTheRemoteTrackingBranch)
{
    load();
    WorkspaceSidebar view(model, scheduler, &toasts, nullptr);
    // Looking up by full ref name keeps this row apart from refs/heads/feature, which has the same
    // short name.
    const QModelIndex row = view.outline()->treeModel()->indexOfId(u"refs/remotes/origin/feature"_s);
    ASSERT_TRUE(row.isValid());
    std::unique_ptr<QMenu> menu(view.makeBranchMenu(row, &view));
    ASSERT_NE(menu, nullptr);
    QAction *rebase = menu->findChild<QAction *>(u"remote-branch-feature.rebase"_s);
    ASSERT_NE(rebase, nullptr);
    EXPECT_EQ(rebase->text(), u"Rebase on 'origin/feature'"_s);
    rebase->trigger();
    // trigger() does not wait for git; the toast marks the end, whether the rebase succeeded or
    // failed. The ref checks below tell which.
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    // Main has one commit above base, so after the rebase HEAD is the replayed "main work" and
    // HEAD~1 is the new base. Had the local feature been used, HEAD~1 would be the base commit,
    // where feature still stands.
    EXPECT_EQ(revParse(u"HEAD~1"_s), revParse(u"origin/feature"_s)) << toastMessages(toasts).join(u'\n').toStdString();
    EXPECT_NE(revParse(u"HEAD~1"_s), revParse(u"feature"_s)) << "not the local branch of the same name";
}

TEST_F(WorkspaceSidebarGit, ANewBranchWithAnExistingNameFailsAndLeavesHeadAlone)
{
    // A settings file in a temporary directory keeps the test away from the user's preferences,
    // and it is declared before app so that it outlives it.
    QTemporaryDir settings;
    Preferences preferences(settings.filePath(u"prefs.ini"_s));
    auto tabCalls = std::make_shared<TabCallLog>();
    AppViewModel app(git, preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    RepoCommandFlows flows(app, scheduler, preferences);
    app.switchRepository(repo.entry());
    app.stopAutoFetch();
    load();
    const QString head = revParse(u"HEAD"_s);

    WorkspaceSidebar view(model, scheduler, &toasts, &flows);
    view.showNewBranchSheet();
    CreateBranchSheet *sheet = view.newBranchSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->nameField()->setText(u"feature"_s);
    sheet->checkoutToggle()->setChecked(true);
    sheet->submit();
    // With flows passed to the view, the outcome is reported through the app's toast manager and
    // not the fixture's toasts.
    ASSERT_TRUE(serveEventsUntil([&] { return !app.toastManager().toasts().isEmpty(); }));
    const QStringList shown = toastMessages(app.toastManager());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(u"Create branch failed: "_s)) << shown.join(u'\n').toStdString();
    // The checkout toggle was on, so a switch made despite the failure would show feature here.
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), mainBranch);
    EXPECT_EQ(revParse(u"HEAD"_s), head);
    EXPECT_EQ(revParse(u"feature"_s), base) << "the existing branch is untouched";
}

// The reword editor starts from the commit's whole message: a subject edited there keeps the
// body, byte for byte, a line that begins with "#" included.
TEST_F(WorkspaceSidebarGit, ARewordedSubjectKeepsTheWholeBody)
{
    // The "#2" line would be lost if git's usual comment stripping ran on the message, and the
    // blank line before the trailer would show any reflowing.
    const QString body = u"Body line for step 4.\n#2 of the series stays.\n\nSigned-off-by: A U Thor <a@example.com>\n"_s;
    repo.write(u"d.txt"_s, "d\n");
    repo.commitAll(u"edit d.txt (step 4)\n\n"_s + body);
    load();
    WorkspaceSidebar view(model, scheduler, &toasts, nullptr);
    const QModelIndex row = view.outline()->treeModel()->indexOfId(u"refs/heads/feature"_s);
    ASSERT_TRUE(row.isValid());
    std::unique_ptr<QMenu> menu(view.makeBranchMenu(row, &view));
    ASSERT_NE(menu, nullptr);
    QAction *interactive = menu->findChild<QAction *>(u"branch-feature.interactive-rebase"_s);
    ASSERT_NE(interactive, nullptr);
    interactive->trigger();
    ASSERT_TRUE(serveEventsUntil([&] { return view.rebaseSheet() && view.rebaseSheet()->isVisible(); }));
    InteractiveRebaseSheet *sheet = view.rebaseSheet();
    // Above feature, which stands at base, main now has "main work" and the d.txt commit. The list
    // runs oldest first, so row 1 is the newest.
    ASSERT_EQ(sheet->entriesModel()->rowCount(), 2);
    ASSERT_EQ(sheet->entriesModel()->entries().at(1).subject, u"edit d.txt (step 4)"_s);

    sheet->entriesModel()->setAction(1, RebaseAction::reword);
    sheet->editMessage(1);
    RewordMessageDialog *editor = sheet->rewordEditor();
    ASSERT_NE(editor, nullptr);
    // Ctrl+Home goes to the start of the message and End to the end of its first line, so the
    // typed text extends the subject and leaves the body alone.
    QTest::keyClick(editor->editor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor->editor(), Qt::Key_End);
    QTest::keyClicks(editor->editor(), u" - subject edited"_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));

    EXPECT_EQ(toastMessages(toasts), QStringList{u"Interactive rebase completed"_s});
    const QString object = repo.git({u"cat-file"_s, u"commit"_s, u"HEAD"_s});
    const QString expected = u"edit d.txt (step 4) - subject edited\n\n"_s + body;
    // A raw commit object is headers, a blank line, then the message. The first double newline
    // therefore ends the headers, and skipping its 2 characters leaves the exact message, final
    // newline included.
    EXPECT_EQ(object.sliced(object.indexOf(u"\n\n"_s) + 2), expected);
    EXPECT_EQ(repo.git({u"log"_s, u"-1"_s, u"--format=%s"_s, u"HEAD~1"_s}).trimmed(), u"main work"_s);
    // Git keeps this directory while such a rebase is in progress, so its absence shows that
    // nothing was left half done.
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u".git/rebase-merge"_s)));
}

} // namespace
