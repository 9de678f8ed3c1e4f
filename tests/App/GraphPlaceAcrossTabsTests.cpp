#include "ViewModels/AppViewModel.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Shell/MainView.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Two repositories in their tabs: a long history with a change in its working tree, and a short
// one to switch to.
class GraphPlaceAcrossTabs : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        longHistory.write(u"a.txt"_s, "a\n");
        longHistory.commitAll(u"first"_s);
        for (int i = 1; i < 200; ++i)
            longHistory.git({u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"commit %1"_s.arg(i)});
        longHistory.write(u"a.txt"_s, "changed\n");
        other.write(u"b.txt"_s, "b\n");
        other.commitAll(u"other"_s);
    }

    AppViewModel &model() const { return app->appViewModel(); }

    WorkspaceTabState *tabOf(const TempRepo &repo) const
    {
        for (WorkspaceTabState *tab : model().openTabs()) {
            if (tab->repo().path == repo.path())
                return tab;
        }
        return nullptr;
    }

    void open(const TempRepo &repo, int rows)
    {
        model().openRepository(repo.path());
        ASSERT_TRUE(serveEventsUntil([&] {
            WorkspaceTabState *tab = model().activeTab();
            return tab && tab == tabOf(repo) && tab->repoGraphPaneViewModel()->commits().size() == rows;
        }));
    }

    // Shows the tab as a click on it in the tab bar does; returns its table once shown with its rows.
    GitGraphView *showTab(const TempRepo &repo, int rows)
    {
        model().switchRepository(tabOf(repo)->repo());
        GitGraphView *table = nullptr;
        serveEventsUntil([&] {
            table = app->mainWindow()->findChild<GitGraphView *>();
            return table && table->isVisible() && table->rowsModel()->rowCount() == rows;
        });
        // Whatever the new table leaves to the event loop has run too.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return table;
    }

    static std::pair<QString, int> topEdge(const GitGraphView &table)
    {
        const int row = table.verticalHeader()->logicalIndexAt(0);
        return {table.rowsModel()->rows().value(row).hash, table.verticalHeader()->sectionViewportPosition(row)};
    }

    TempRepo longHistory;
    TempRepo other;
};

// Another tab shown and this one again: the table shows the rows it showed, the working
// changes' row above the selected HEAD included, and the selection stays.
TEST_F(GraphPlaceAcrossTabs, TheTableShowsTheRowsItShowedBeforeTheSwitch)
{
    start();
    ASSERT_NO_FATAL_FAILURE(open(longHistory, 201));
    ASSERT_NO_FATAL_FAILURE(open(other, 1));
    model().stopAutoFetch();
    RepoGraphPaneViewModel &graph = *tabOf(longHistory)->repoGraphPaneViewModel();

    GitGraphView *table = showTab(longHistory, 201);
    ASSERT_NE(table, nullptr);
    const QString head = longHistory.head();
    ASSERT_EQ(graph.selectedHash(), head);
    ASSERT_EQ(table->rowsModel()->rows().first().hash, RepoGraphPaneViewModel::wipHash);
    ASSERT_EQ(table->verticalScrollBar()->value(), 0);

    // At the top.
    ASSERT_NE(showTab(other, 1), nullptr);
    table = showTab(longHistory, 201);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    EXPECT_EQ(topEdge(*table).first, RepoGraphPaneViewModel::wipHash);
    EXPECT_EQ(graph.selectedHash(), head);
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 1);

    // Further down, part of a row scrolled past.
    table->verticalScrollBar()->setValue(100 * GitGraphView::rowHeight + 5);
    const std::pair<QString, int> before = topEdge(*table);
    ASSERT_EQ(before.second, -5);
    ASSERT_NE(showTab(other, 1), nullptr);
    table = showTab(longHistory, 201);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(topEdge(*table), before);
    EXPECT_EQ(graph.selectedHash(), head);
}

} // namespace
