/*
 * Switches the program's language while a repository is open and compares the texts on screen
 * before and after, in English, in Chinese and in English again. The fixture first builds a
 * repository with one stash, one staged and one unstaged file, so the counts in the expected
 * strings are fixed. The lookup helpers search the window afresh on each call, so no pointer is
 * kept across a switch. The language is held by a shared manager that outlives the test, so it has
 * to be put back to English afterwards.
 */
#include "App/WindowRegistry.h"
#include "Services/LocalizationManager.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/ChangesPaneStage.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shell/MainView.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Workspace/GitToolbar.h"
#include "Views/Workspace/GitToolbarSplitButton.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Section = SidebarTreeModel::Section;

class LanguageSwitchTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        repo.write(u"a.txt"_s, "a\n");
        repo.commitAll(u"first"_s);
        repo.write(u"b.txt"_s, "b\n");
        // b.txt is untracked, so without -u git would find nothing to stash. The stash has to come
        // before the writes below, or it would carry them away too.
        repo.git({u"stash"_s, u"push"_s, u"-u"_s, u"-m"_s, u"parked"_s});
        // a.txt is tracked and stays unstaged while c.txt is added: one file on each side, two
        // changed in total.
        repo.write(u"a.txt"_s, "changed\n");
        repo.write(u"c.txt"_s, "staged\n");
        repo.git({u"add"_s, u"c.txt"_s});
    }

    void TearDown() override
    {
        LocalizationManager::shared().setLanguage(u"en"_s);
        ProgramTest::TearDown();
    }

    WorkspaceTabState *tab() const { return app->appViewModel().activeTab(); }
    MainView &mainWindow() const { return *app->mainWindow(); }

    SidebarTreeModel *sidebar() const
    {
        // Null until the outline exists, which lets the test poll for it while the repository
        // opens.
        auto *outline = mainWindow().findChild<SidebarOutlineView *>();
        return outline ? outline->treeModel() : nullptr;
    }

    // Dereferences sidebar() unchecked, so call it only after a wait has seen the sidebar.
    QString heading(Section section) const
    {
        return sidebar()->sectionIndex(section).data(Qt::DisplayRole).toString();
    }

    QStringList toolbarLabels() const
    {
        QStringList labels;
        for (GitToolbarSplitButton *button : mainWindow().gitToolbar()->findChildren<GitToolbarSplitButton *>())
            labels.append(button->label());
        return labels;
    }

    // Empty while the pane is not in the window, so a wait on the title simply goes on.
    QString stageTitle(bool staged) const
    {
        auto *stage = mainWindow().findChild<ChangesPaneStage *>();
        return stage ? stage->title(staged)->text() : QString();
    }

    // Chooses the language in the settings window and applies it, as the user does.
    void chooseLanguage(const QString &code)
    {
        auto *settings = qobject_cast<SettingsView *>(app->windows().open(TovikApp::settingsWindow));
        ASSERT_NE(settings, nullptr);
        // Waits until the view is idle before changing anything; the second wait lets the apply
        // finish.
        ASSERT_TRUE(serveEventsUntil([settings] { return !settings->isBusy(); }));
        settings->generalViewModel().setLanguage(code);
        QTest::mouseClick(settings->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(serveEventsUntil([settings] { return !settings->isBusy(); }));
        // Delivers what is still queued, because callers compare the texts right after this
        // without waiting.
        QCoreApplication::sendPostedEvents();
    }

    TempRepo repo;
};

// The texts the workspace composes or words itself follow a switch of language at once, with the
// window open: headings, counts, painted labels and relative dates.
TEST_F(LanguageSwitchTest, TheOpenWorkspaceTurnsChineseAndBack)
{
    const auto english = qScopeGuard([] { LocalizationManager::shared().setLanguage(u"en"_s); });
    start();
    app->appViewModel().openRepository(repo.path());
    // Covers what the checks below use without a guard of their own: constLast() needs a commit,
    // toolbarLabels() a toolbar and heading() a sidebar.
    ASSERT_TRUE(serveEventsUntil([&] {
        return tab() && sidebar() && sidebar()->sectionIndex(Section::stashes).isValid() &&
               !tab()->repoGraphPaneViewModel()->commits().isEmpty() && mainWindow().gitToolbar();
    }));
    app->appViewModel().stopAutoFetch();
    tab()->workspaceViewModel()->setActiveTab(WorkspaceTab::changes);
    ASSERT_TRUE(serveEventsUntil([&] { return stageTitle(false) == u"Unstaged (1)"_s; }));
    EXPECT_EQ(heading(Section::currentBranch), u"CURRENT BRANCH"_s);
    EXPECT_EQ(toolbarLabels(), (QStringList{u"Pull"_s, u"Push"_s}));
    // Kept whole for the last comparison; only its ending is checked here, as the number in front
    // depends on the clock.
    const QString englishDate = tab()->repoGraphPaneViewModel()->commits().constLast().date;
    EXPECT_TRUE(englishDate.endsWith(u"ago"_s)) << englishDate.toStdString();

    // A failed ASSERT in the helper returns from the helper alone; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(u"zh-Hans"_s));
    EXPECT_EQ(heading(Section::currentBranch), u"当前分支"_s);
    EXPECT_EQ(heading(Section::local), u"本地"_s);
    EXPECT_EQ(heading(Section::remote), u"远程"_s);
    EXPECT_EQ(heading(Section::stashes), u"储藏 (1)"_s);
    EXPECT_EQ(toolbarLabels(), (QStringList{u"拉取"_s, u"推送"_s}));
    EXPECT_EQ(stageTitle(false), u"未暂存 (1)"_s);
    EXPECT_EQ(stageTitle(true), u"已暂存 (1)"_s);
    const QString chineseDate = tab()->repoGraphPaneViewModel()->commits().constLast().date;
    EXPECT_TRUE(chineseDate.endsWith(u"前"_s)) << chineseDate.toStdString();

    ASSERT_NO_FATAL_FAILURE(chooseLanguage(u"en"_s));
    EXPECT_EQ(heading(Section::currentBranch), u"CURRENT BRANCH"_s);
    EXPECT_EQ(heading(Section::stashes), u"STASHES (1)"_s);
    EXPECT_EQ(toolbarLabels(), (QStringList{u"Pull"_s, u"Push"_s}));
    EXPECT_EQ(stageTitle(true), u"Staged (1)"_s);
    EXPECT_EQ(tab()->repoGraphPaneViewModel()->commits().constLast().date, englishDate);

    // The history pane's counted texts, shown while the language changes.
    tab()->workspaceViewModel()->setActiveTab(WorkspaceTab::repoHistory);
    const auto text = [&](const QString &name) {
        auto *label = mainWindow().findChild<QLabel *>(name);
        return label ? label->text() : QString();
    };
    // The two files are a.txt and c.txt. The English text must be showing before the switch, or
    // the checks after it could pass on a label first filled in Chinese.
    ASSERT_TRUE(serveEventsUntil([&] { return text(u"history.banner.text"_s) == u"2 file(s) changed"_s; }));
    ASSERT_TRUE(text(u"history.message.hash"_s).startsWith(u"Commit: "_s));
    ASSERT_NO_FATAL_FAILURE(chooseLanguage(u"zh-Hans"_s));
    EXPECT_EQ(text(u"history.banner.text"_s), u"2 个文件已更改"_s);
    EXPECT_TRUE(text(u"history.message.hash"_s).startsWith(u"提交："_s)) << text(u"history.message.hash"_s).toStdString();
}

} // namespace
