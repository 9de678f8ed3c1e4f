#include "Views/Sidebar/WorkspaceSidebar.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/SidebarViewModel.h"
#include "ViewModels/ToastManager.h"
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

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A clone of a bare upstream where origin/feature is one commit ahead of the local feature, and
// main has a commit of its own.
class WorkspaceSidebarGit : public testing::Test
{
protected:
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
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    SidebarViewModel model{git, scheduler};
};

TEST_F(WorkspaceSidebarGit, RebaseFromARemoteRowRebasesOntoTheRemoteTrackingBranch)
{
    load();
    WorkspaceSidebar view(model, scheduler, &toasts, nullptr);
    const QModelIndex row = view.outline()->treeModel()->indexOfId(u"refs/remotes/origin/feature"_s);
    ASSERT_TRUE(row.isValid());
    std::unique_ptr<QMenu> menu(view.makeBranchMenu(row, &view));
    ASSERT_NE(menu, nullptr);
    QAction *rebase = menu->findChild<QAction *>(u"remote-branch-feature.rebase"_s);
    ASSERT_NE(rebase, nullptr);
    EXPECT_EQ(rebase->text(), u"Rebase on 'origin/feature'"_s);
    rebase->trigger();
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    EXPECT_EQ(revParse(u"HEAD~1"_s), revParse(u"origin/feature"_s)) << toastMessages(toasts).join(u'\n').toStdString();
    EXPECT_NE(revParse(u"HEAD~1"_s), revParse(u"feature"_s)) << "not the local branch of the same name";
}

TEST_F(WorkspaceSidebarGit, ANewBranchWithAnExistingNameFailsAndLeavesHeadAlone)
{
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
    ASSERT_TRUE(serveEventsUntil([&] { return !app.toastManager().toasts().isEmpty(); }));
    const QStringList shown = toastMessages(app.toastManager());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(u"Create branch failed: "_s)) << shown.join(u'\n').toStdString();
    EXPECT_EQ(repo.git({u"branch"_s, u"--show-current"_s}).trimmed(), mainBranch);
    EXPECT_EQ(revParse(u"HEAD"_s), head);
    EXPECT_EQ(revParse(u"feature"_s), base) << "the existing branch is untouched";
}

} // namespace
