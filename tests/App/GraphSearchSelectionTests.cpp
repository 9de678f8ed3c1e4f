/*
 * Drives the running program through its commit search and checks that the selected row, the
 * result counter and the history pane agree. The fixture builds a small repository, and its helper
 * opens it, clicks a row, opens the search and sets the scope, leaving pointers to the widgets for
 * the test body. Those pointers are null until the helper has run. One test narrows a query until
 * nothing matches, once for each scope in its list; the other searches for a path that two commits
 * touch. Scopes that ask git answer later, so the tests wait for the searching signal before they
 * read results.
 */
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

    // GoogleTest finds this by argument lookup and prints the case's name in reports instead of
    // its raw bytes.
    friend void PrintTo(const NarrowingCase &c, std::ostream *os) { *os << c.name; }
};

// The program over a repository of three commits, the middle one a feature. The user selects
// a commit in the table, opens the search with its shortcut, chooses a scope and types as a
// user does.
class GraphSearchProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Committed oldest first, so the table lists them in reverse: row 0 is "Tidy the readme",
        // row 1 the feature and row 2 "Add readme". Rows 0 and 2 touch readme.txt, which gives the
        // path search its two matches.
        repo.write(u"readme.txt"_s, "hello\n");
        first = repo.commitAll(u"Add readme"_s);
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
        // Looks the child up again on each pass, because it may be created or shown only after
        // events have run.
        serveEventsUntil([&] {
            found = mainWindow().findChild<T *>(name);
            return found && found->isVisible();
        });
        return found;
    }

    // Opens the repository, clicks the row and opens the search bar in the scope.
    void selectRowAndSearchIn(int row, CommitSearchType scope)
    {
        start();
        AppViewModel &model = app->appViewModel();
        model.openRepository(repo.path());
        // The click below needs a row to land on, so wait until all three commits are loaded.
        ASSERT_TRUE(serveEventsUntil([&] {
            return model.activeTab() && model.activeTab()->repoGraphPaneViewModel()->commits().size() == 3;
        }));
        model.stopAutoFetch();
        graph = model.activeTab()->repoGraphPaneViewModel();
        table = mainWindow().findChild<GitGraphView *>();
        ASSERT_NE(table, nullptr);
        // Item views take mouse events on their viewport, and visualRect() gives its rectangle in
        // viewport coordinates.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, 0)).center());
        ASSERT_EQ(graph->selectedHash(), table->rowsModel()->rows().at(row).hash);
        // Qt delivers a shortcut only when its window is active, so activation comes before the
        // key sequence.
        QApplication::setActiveWindow(&mainWindow());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
        QTest::keySequence(&mainWindow(), app->menus()->action(KeyBindingID::searchHistory)->shortcut());
        ASSERT_TRUE(graph->search()->isSearchVisible());
        auto *scopeBox = visible<QComboBox>(u"graph.search-scope"_s);
        field = visible<QLineEdit>(u"graph.search-field"_s);
        counter = mainWindow().findChild<QLabel *>(u"graph.search-counter"_s);
        // A fatal assertion leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(scopeBox && field && counter);
        const int scopeIndex = int(allCommitSearchTypes().indexOf(scope));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is emitted by hand. The index is right only while the box lists the scopes in
        // the order of allCommitSearchTypes().
        scopeBox->setCurrentIndex(scopeIndex);
        Q_EMIT scopeBox->activated(scopeIndex);
    }

    TempRepo repo;
    QString first;
    QString feature;
    // Set by selectRowAndSearchIn() and not owned here.
    RepoGraphPaneViewModel *graph = nullptr;
    GitGraphView *table = nullptr;
    QLineEdit *field = nullptr;
    QLabel *counter = nullptr;
};

class GraphSearchSelection : public GraphSearchProgram, public testing::WithParamInterface<NarrowingCase>
{
};

TEST_P(GraphSearchSelection, OneCharacterTooManyKeepsTheFoundCommitSelectedAndShown)
{
    const NarrowingCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(selectRowAndSearchIn(0, c.scope));
    ASSERT_EQ(graph->selectedHash(), repo.head());
    AppViewModel &model = app->appViewModel();
    GraphSearch &search = *graph->search();
    const int featureRow = table->rowsModel()->rowOfHash(feature);
    ASSERT_EQ(featureRow, 1);

    // Typed, then git's answer after the pause when the scope asks git.
    QSignalSpy searching(&search, &GraphSearch::isSearchingChanged);
    // Clearing the spy first makes the count cover this typing alone: two changes mean that
    // searching has begun and ended. The hash scope does not wait, as its result is there once the
    // keys are handled.
    const auto typeAndWait = [&](const QString &keys) {
        searching.clear();
        QTest::keyClicks(field, keys);
        return c.scope == CommitSearchType::hash || serveEventsUntil([&] { return searching.size() >= 2; });
    };
    // The hash is known only at run time, so its case carries no query. The "1 of 1" below needs
    // the two characters to match neither of the other commits.
    const QString query = c.query.isEmpty() ? feature.left(2) : c.query;
    ASSERT_TRUE(typeAndWait(query));
    ASSERT_EQ(counter->text(), u"1 of 1"_s);
    ASSERT_EQ(graph->selectedHash(), feature);
    auto *shownHash = visible<QLabel>(u"history.message.hash"_s);
    ASSERT_NE(shownHash, nullptr);
    const QString shown = u"Commit: "_s + feature.left(7);
    ASSERT_EQ(shownHash->text(), shown);

    // No hash contains an "x", and no message contains "Featurex", so each scope now has no match.
    ASSERT_TRUE(typeAndWait(u"x"_s));

    EXPECT_EQ(counter->text(), u"No results"_s);
    EXPECT_EQ(graph->selectedHash(), feature);
    const QModelIndexList selectedRows = table->selectionModel()->selectedRows();
    ASSERT_EQ(selectedRows.size(), 1);
    EXPECT_EQ(selectedRows.first().row(), featureRow);
    EXPECT_EQ(model.activeTab()->workspaceViewModel()->activeTab(), WorkspaceTab::repoHistory);
    EXPECT_TRUE(shownHash->isVisible()) << "the history pane still shows the commit";
    EXPECT_EQ(shownHash->text(), shown);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Scopes, GraphSearchSelection,
                         testing::Values(NarrowingCase{"hash", CommitSearchType::hash, QString()},
                                         NarrowingCase{"message", CommitSearchType::message, u"Feature"_s},
                                         NarrowingCase{"all", CommitSearchType::all, u"Feature"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

// The oldest commit is selected and touches the path searched for, below a newer one that does:
// it stays selected and shown when git's matches arrive, and the counter gives its place.
TEST_F(GraphSearchProgram, AFilePathSearchKeepsASelectedCommitThatTouchesThePath)
{
    ASSERT_NO_FATAL_FAILURE(selectRowAndSearchIn(2, CommitSearchType::filePath));
    ASSERT_EQ(graph->selectedHash(), first);
    // Created after the scope is set, so that changes during the set-up are not counted.
    QSignalSpy searching(graph->search(), &GraphSearch::isSearchingChanged);
    QTest::keyClicks(field, u"readme.txt"_s);
    ASSERT_TRUE(serveEventsUntil([&] { return searching.size() >= 2; }));

    // Matches count from the newest: the head is 1 and the selected oldest commit is 2. The
    // feature commit between them does not touch the path.
    EXPECT_EQ(counter->text(), u"2 of 2"_s);
    EXPECT_EQ(graph->selectedHash(), first);
    const QModelIndexList selectedRows = table->selectionModel()->selectedRows();
    ASSERT_EQ(selectedRows.size(), 1);
    EXPECT_EQ(selectedRows.first().row(), 2);
    auto *shownHash = visible<QLabel>(u"history.message.hash"_s);
    ASSERT_NE(shownHash, nullptr);
    EXPECT_EQ(shownHash->text(), u"Commit: "_s + first.left(7));

    // The next step wraps around to the newer commit that touches it.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(counter->text(), u"1 of 2"_s);
    EXPECT_EQ(graph->selectedHash(), repo.head());
}

} // namespace
