#include "App/AppMenus.h"
#include "Models/CommitSearchType.h"
#include "Models/KeyBindingID.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Shell/MainView.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NarrowingCase
{
    const char *name;
    CommitSearchType scope;
    // Empty: the first two characters of the feature commit's hash.
    QString query;

    friend void PrintTo(const NarrowingCase &c, std::ostream *os) { *os << c.name; }
};

// The program over a repository of three commits, the middle one a feature. The user selects
// the newest commit in the table, opens the search with its shortcut, chooses a scope and types
// as a user does.
class GraphSearchSelection : public ProgramTest, public testing::WithParamInterface<NarrowingCase>
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        repo.write(u"readme.txt"_s, "hello\n");
        repo.commitAll(u"Add readme"_s);
        repo.write(u"search.txt"_s, "needle\n");
        feature = repo.commitAll(u"Feature: search bar"_s);
        repo.write(u"readme.txt"_s, "hello again\n");
        repo.commitAll(u"Tidy the readme"_s);
    }

    MainView &mainWindow() const { return *app->mainWindow(); }

    template <class T>
    T *visible(const QString &name) const
    {
        T *found = nullptr;
        serveEventsUntil([&] {
            found = mainWindow().findChild<T *>(name);
            return found && found->isVisible();
        });
        return found;
    }

    TempRepo repo;
    QString feature;
};

TEST_P(GraphSearchSelection, OneCharacterTooManyKeepsTheFoundCommitSelectedAndShown)
{
    const NarrowingCase &c = GetParam();
    start();
    AppViewModel &model = app->appViewModel();
    model.openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] {
        return model.activeTab() && model.activeTab()->repoGraphPaneViewModel()->commits().size() == 3;
    }));
    model.stopAutoFetch();
    RepoGraphPaneViewModel &graph = *model.activeTab()->repoGraphPaneViewModel();
    GraphSearch &search = *graph.search();
    auto *table = mainWindow().findChild<GitGraphView *>();
    ASSERT_NE(table, nullptr);
    const int featureRow = table->rowsModel()->rowOfHash(feature);
    ASSERT_EQ(featureRow, 1);

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    ASSERT_EQ(graph.selectedHash(), repo.head());
    QApplication::setActiveWindow(&mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
    QTest::keySequence(&mainWindow(), app->menus()->action(KeyBindingID::searchHistory)->shortcut());
    ASSERT_TRUE(search.isSearchVisible());
    auto *scope = visible<QComboBox>(u"graph.search-scope"_s);
    auto *field = visible<QLineEdit>(u"graph.search-field"_s);
    auto *counter = mainWindow().findChild<QLabel *>(u"graph.search-counter"_s);
    ASSERT_TRUE(scope && field && counter);
    const int scopeIndex = int(allCommitSearchTypes().indexOf(c.scope));
    scope->setCurrentIndex(scopeIndex);
    Q_EMIT scope->activated(scopeIndex);

    // Typed, then git's answer after the pause when the scope asks git.
    QSignalSpy searching(&search, &GraphSearch::isSearchingChanged);
    const auto typeAndWait = [&](const QString &keys) {
        searching.clear();
        QTest::keyClicks(field, keys);
        return c.scope == CommitSearchType::hash || serveEventsUntil([&] { return searching.size() >= 2; });
    };
    const QString query = c.query.isEmpty() ? feature.left(2) : c.query;
    ASSERT_TRUE(typeAndWait(query));
    ASSERT_EQ(counter->text(), u"1 of 1"_s);
    ASSERT_EQ(graph.selectedHash(), feature);
    auto *shownHash = visible<QLabel>(u"history.message.hash"_s);
    ASSERT_NE(shownHash, nullptr);
    const QString shown = u"Commit: "_s + feature.left(7);
    ASSERT_EQ(shownHash->text(), shown);

    ASSERT_TRUE(typeAndWait(u"x"_s));

    EXPECT_EQ(counter->text(), u"No results"_s);
    EXPECT_EQ(graph.selectedHash(), feature);
    const QModelIndexList selectedRows = table->selectionModel()->selectedRows();
    ASSERT_EQ(selectedRows.size(), 1);
    EXPECT_EQ(selectedRows.first().row(), featureRow);
    EXPECT_EQ(model.activeTab()->workspaceViewModel()->activeTab(), WorkspaceTab::repoHistory);
    EXPECT_TRUE(shownHash->isVisible()) << "the history pane still shows the commit";
    EXPECT_EQ(shownHash->text(), shown);
}

INSTANTIATE_TEST_SUITE_P(Scopes, GraphSearchSelection,
                         testing::Values(NarrowingCase{"hash", CommitSearchType::hash, QString()},
                                         NarrowingCase{"message", CommitSearchType::message, u"Feature"_s},
                                         NarrowingCase{"all", CommitSearchType::all, u"Feature"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
