#include "Models/ChangesDisplayMode.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/History/RepoHistoryFileChangesSection.h"
#include "Views/Shell/MainView.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two repositories open in their tabs, each with a commit and a change.
class PaneStateTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        for (TempRepo *repo : {&first, &second}) {
            repo->write(u"src/a.txt"_s, "a\n");
            repo->commitAll(u"first"_s);
            repo->write(u"src/a.txt"_s, "changed\n");
        }
    }

    AppViewModel &model() const { return app->appViewModel(); }
    MainView &mainWindow() const { return *app->mainWindow(); }

    WorkspaceTabState *tabOf(const TempRepo &repo) const
    {
        for (WorkspaceTabState *tab : model().openTabs()) {
            if (tab->repo().path == repo.path())
                return tab;
        }
        return nullptr;
    }

    void openBoth()
    {
        start();
        for (TempRepo *repo : {&first, &second}) {
            model().openRepository(repo->path());
            ASSERT_TRUE(serveEventsUntil([&] {
                WorkspaceTabState *tab = model().activeTab();
                return tab && tab == tabOf(*repo) && !tab->repoGraphPaneViewModel()->commits().isEmpty();
            }));
        }
        model().stopAutoFetch();
    }

    // Shows the tab as a click on it in the tab bar does, and waits for its panes.
    void showTab(const TempRepo &repo)
    {
        model().switchRepository(tabOf(repo)->repo());
        ASSERT_EQ(model().activeTab(), tabOf(repo));
        QCoreApplication::processEvents();
    }

    QToolButton *button(const QString &name) const
    {
        QToolButton *found = nullptr;
        serveEventsUntil([&] {
            found = mainWindow().findChild<QToolButton *>(name);
            return found && found->isVisible();
        });
        return found;
    }

    TempRepo first;
    TempRepo second;
};

// The list or tree chosen in a tab's changes and history panes is still chosen after another tab
// was shown and this one again.
TEST_F(PaneStateTest, TheListOrTreeChoiceOfBothPanesSurvivesAnotherTab)
{
    ASSERT_NO_FATAL_FAILURE(openBoth());
    WorkspaceTabState *tab = tabOf(second);

    // History: the commit's files as a tree.
    tab->workspaceViewModel()->setActiveTab(WorkspaceTab::repoHistory);
    QToolButton *historyMode = button(u"history.files.mode"_s);
    ASSERT_NE(historyMode, nullptr);
    QTest::mouseClick(historyMode, Qt::LeftButton);
    ASSERT_EQ(mainWindow().findChild<RepoHistoryFileChangesSection *>()->displayMode(), ChangesDisplayMode::tree);

    // Changes: the working tree's files as a tree.
    tab->workspaceViewModel()->setActiveTab(WorkspaceTab::changes);
    QToolButton *changesTree = button(u"changes-header.tree"_s);
    ASSERT_NE(changesTree, nullptr);
    QTest::mouseClick(changesTree, Qt::LeftButton);
    ASSERT_EQ(tab->changesPaneViewModel()->displayMode(), ChangesDisplayMode::tree);

    ASSERT_NO_FATAL_FAILURE(showTab(first));
    ASSERT_NO_FATAL_FAILURE(showTab(second));

    ASSERT_NE(button(u"changes-header.tree"_s), nullptr);
    EXPECT_TRUE(button(u"changes-header.tree"_s)->isChecked());
    EXPECT_EQ(tab->changesPaneViewModel()->displayMode(), ChangesDisplayMode::tree);
    tab->workspaceViewModel()->setActiveTab(WorkspaceTab::repoHistory);
    ASSERT_NE(button(u"history.files.mode"_s), nullptr);
    EXPECT_EQ(mainWindow().findChild<RepoHistoryFileChangesSection *>()->displayMode(), ChangesDisplayMode::tree);

    // The other tab keeps its own lists.
    ASSERT_NO_FATAL_FAILURE(showTab(first));
    ASSERT_NE(button(u"history.files.mode"_s), nullptr);
    EXPECT_EQ(mainWindow().findChild<RepoHistoryFileChangesSection *>()->displayMode(), ChangesDisplayMode::list);
}

} // namespace
