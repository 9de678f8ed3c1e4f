#include "Views/Workspace/WorkspaceContainerView.h"

#include "ViewModels/GraphPaneFixture.h"
#include "ViewModels/GraphSearch.h"

#include "Models/GitServiceError.h"
#include "Preview/MockGitService.h"
#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/CommitPickerModel.h"
#include "ViewModels/ContentViewModel.h"
#include "ViewModels/DiffDetailViewModel.h"
#include "ViewModels/GraphContextMenuAction.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Graph/GraphSearchBar.h"
#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/CreateTagSheet.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Workspace/RepositoryUnreadableNotice.h"
#include "Views/Workspace/WorkspaceFooterView.h"

#include "support/DiffSamples.h"
#include "support/EventLoop.h"
#include "support/FakeWorkspaceTab.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QShortcut>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GraphPaneFixture;

namespace {

// The caller is no coroutine and cannot await the refresh, so the task stays in a local while
// settle() runs the work that is ready. The handle goes only after that.
void startDetachedRefresh(ChangesPaneViewModel &changes)
{
    QCoro::Task<> refresh = changes.refreshStatus();
    ManualScheduler::settle();
}

QWidget *standIn(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

// The tab's models over the in-memory service (graph, file-list and diff calls held, see
// GraphPaneFixture), the long sample history loaded, and a container of stand-in panes.
class WorkspaceContainerTest : public Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on with an
        // unusable settings path. The settings file lives in the temporary directory, apart from
        // the user's own preferences.
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
    }

    void TearDown() override
    {
        // The container goes first because it was given the models and the raw flows pointer.
        // Failing the held calls then lets coroutines that wait on them end, and settle() runs
        // those endings while the flows and the application model still exist. The flows go before
        // the application model they were built over, and the last settle() runs what their
        // removal queued while the fixture's own members are alive.
        container.reset();
        git->failPending();
        ManualScheduler::settle();
        flows.reset();
        appModel.reset();
        ManualScheduler::settle();
    }

    WorkspaceContainerView::Panes standIns()
    {
        WorkspaceContainerView::Panes panes;
        panes.changesPane = [](QWidget *parent) { return standIn(u"stand-in.changes"_s, parent); };
        panes.historyPane = [](QWidget *parent) { return standIn(u"stand-in.history"_s, parent); };
        panes.diffPane = [](QWidget *parent) {
            QWidget *pane = standIn(u"stand-in.diff"_s, parent);
            // A plain child widget paints no background of its own, so without this the table
            // would show through the pane laid over it.
            pane->setAutoFillBackground(true);
            return pane;
        };
        return panes;
    }

    WorkspaceContainerView::Context context()
    {
        // The flows pointer is null unless withFlows() ran earlier. The container does not own
        // what it points to, which is why TearDown() drops the container before the flows.
        return {workspace, changes, content, diff, model, toasts, *preferences, [] { return true; }, flows.get()};
    }

    // Passing false leaves the graph model without a repository, for the test of that state. The
    // ASSERT at the end returns from this helper only, so a window that is not exposed fails the
    // test but does not stop its body.
    void build(bool load = true)
    {
        if (load)
            loadWith(MockGitService::longHistorySampleGraph());
        // git's HEAD is on the branch the graph shows it on.
        git->hasCurrentBranchOverride = true;
        // The branch is read from the model after the load, so the mock agrees with whatever the
        // graph shows. Setting it before the load would take the HEAD of an empty graph.
        git->currentBranchOverride = model.actions()->shownHead().branch;
        // ...and at the commit the graph shows it at, which a reset checks before it moves it.
        CommitEntry head;
        head.hash = model.actions()->shownHead().tip;
        // Put in front, so that the newest entry of the mock's history is the commit the graph
        // shows as HEAD.
        git->commitEntries.prepend(head);
        container = std::make_unique<WorkspaceContainerView>(context(), standIns());
        WindowTheme::attach(container.get(), &theme.engine());
        container->resize(1200, 700);
        container->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    }

    // The flows over an application model whose active tab is the graph's repository.
    void withFlows()
    {
        // Replaces the null flows that context() would otherwise hand over. The application model
        // shares the fixture's git service, so calls made by the flows can be held and read
        // through git like the container's own.
        appModel = std::make_unique<AppViewModel>(git, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        // Runs what the new application model queued before the switch to the graph's repository,
        // so the two do not overlap.
        ManualScheduler::settle();
        appModel->switchRepository(repo);
        appModel->stopAutoFetch();
        flows = std::make_unique<RepoCommandFlows>(*appModel, scheduler, *preferences);
    }

    // A click on the row in the table.
    void click(int row) { container->graphView()->selectRow(row); }

    int rowOf(const QString &hash) const
    {
        const QList<CommitRow> &rows = model.commits();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).hash == hash)
                return i;
        }
        return -1;
    }

    // The missing second argument means the diff belongs to no commit, unlike a diff opened with a
    // commit's hash. The selection tests rely on that difference.
    void openDiff() { workspace.showDiff(changed(u"a.txt"_s), std::nullopt, false, false); }

    // The row must exist, since at() does not accept an index out of range. Rows count the
    // working-changes row too: when it is present it is row 0 and each commit sits one row lower.
    // The hash is returned by value, so it outlives a reload.
    QString hashAt(int row) const { return model.commits().at(row).hash; }

    // Names the branch in the open create-branch window, makes the two choices and submits.
    void submitBranch(const QString &name, bool checkout, LocalChangesOption option)
    {
        // The window must already be open through a create-branch action. The choice for local
        // changes is set even when checkout is off, so callers pass one in both cases.
        CreateBranchSheet *sheet = container->createBranchSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->nameField()->setText(name);
        sheet->checkoutToggle()->setChecked(checkout);
        sheet->localChangesButton(option)->setChecked(true);
        sheet->submit();
    }

    // Answers the open create-tag window's held commit list with commits of the graph's rows.
    void listCommits(const QList<int> &rows)
    {
        CreateTagSheet *sheet = container->createTagSheet();
        ASSERT_NE(sheet, nullptr);
        // Held calls are numbered from 0 and keep their numbers once answered, so the newest is
        // the count less one. With no call held this gives -1, and the next check stops the helper
        // before it is used as an index.
        const qsizetype call = git->heldCount(u"commitHistory"_s) - 1;
        ASSERT_GE(call, 0);
        EXPECT_EQ(git->heldCall(u"commitHistory"_s, call).arguments.first(), repo.path);
        QList<CommitEntry> commits;
        // The entries follow the order of the given rows, which fixes their places in the picker.
        // Each carries the full hash, which the tag call is later compared with, and its first
        // seven characters as the short form.
        for (int row : rows) {
            CommitEntry entry;
            entry.hash = hashAt(row);
            entry.abbreviatedHash = hashAt(row).left(7);
            entry.subject = u"Subject"_s;
            commits.append(entry);
        }
        git->finish(u"commitHistory"_s, call, commits);
        // The answer reaches the window in a later turn of the event loop. Without the wait a
        // caller could pick a row from a list that is not filled yet.
        ASSERT_TRUE(serveEventsUntil([&] { return !sheet->isLoadingCommits(); }));
    }

    // Members are destroyed in reverse order, so the directory outlives the preferences that use a
    // file in it.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    TestThemeEngine theme;
    WorkspaceViewModel workspace;
    // git, repo, model and scheduler come from the base fixture, which is constructed before these
    // members and destroyed after them.
    ChangesPaneViewModel changes{git, repo};
    ContentViewModel content;
    DiffDetailViewModel diff{git};
    ToastManager toasts{scheduler};
    // Filled in here because withFlows() passes it to the tab factory. Shared ownership lets the
    // factory and the fixture hold the same log.
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::unique_ptr<AppViewModel> appModel;
    std::unique_ptr<RepoCommandFlows> flows;
    std::unique_ptr<WorkspaceContainerView> container;
};

// The history tab is the starting one. Going to changes and back shows that the pane follows each
// switch and not only the first. The last lines fix the resting layout: footer shown, search bar
// and diff pane hidden.
TEST_F(WorkspaceContainerTest, TheLeftPaneFollowsTheActiveTab)
{
    build();
    ASSERT_EQ(workspace.activeTab(), WorkspaceTab::repoHistory);
    EXPECT_EQ(container->leftPane()->objectName(), u"stand-in.history"_s);
    workspace.setActiveTab(WorkspaceTab::changes);
    EXPECT_EQ(container->leftPane()->objectName(), u"stand-in.changes"_s);
    workspace.setActiveTab(WorkspaceTab::repoHistory);
    EXPECT_EQ(container->leftPane()->objectName(), u"stand-in.history"_s);
    EXPECT_TRUE(container->footer()->isVisible());
    EXPECT_FALSE(container->searchBar()->isVisible());
    EXPECT_FALSE(container->diffPane()->isVisible());
}

// Drags the splitter's handle by dx, as a mouse would.
void dragHandle(QSplitter *splitter, int dx)
{
    // A splitter's handle 0 is hidden and lies before the first widget. Handle 1 is the one
    // between the left pane and the graph.
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    // The handle moves with the drag: every point is reckoned from where the press was.
    const QPoint origin = handle->mapToGlobal(start);
    const auto send = [handle, start, origin](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The local point and the global one must move by the same amount, so the global point is
        // the press origin plus the distance from the start. A move names no button as its cause
        // but still reports the left one as held, and the release reports none as held.
        QMouseEvent event(type, at, origin + (at - start), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The drag goes through a point half way, so a drag of -600 moves to -300 and then to -600, as
    // a real mouse would report more than one position.
    send(QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
}

TEST_F(WorkspaceContainerTest, TheSplitterKeepsBothPanesWithinTheirLimits)
{
    build();
    QSplitter *splitter = container->splitter();
    EXPECT_EQ(splitter->sizes().at(0), WorkspaceContainerView::leftIdealWidth);
    // If children could collapse, a drag past the minimum could fold a pane to nothing, and the
    // minimum checked below would not hold.
    EXPECT_FALSE(splitter->childrenCollapsible());

    dragHandle(splitter, 100);
    // The handle's grab area is a few pixels wider than its line.
    EXPECT_NEAR(splitter->sizes().at(0), WorkspaceContainerView::leftIdealWidth + 100, 3);
    // The pane is already about 100 over its ideal width, so another 400 asks for more than the
    // maximum and must stop there. The drag back by 600 in turn overshoots the minimum.
    dragHandle(splitter, 400);
    EXPECT_EQ(splitter->sizes().at(0), WorkspaceContainerView::leftMaximumWidth);
    dragHandle(splitter, -600);
    EXPECT_EQ(splitter->sizes().at(0), WorkspaceContainerView::leftMinimumWidth);

    // In a narrow window the graph keeps its 400 and the left pane gives way.
    container->resize(760, 700);
    // Lets pending layout work run, so that the drag starts from the sizes of the narrow window.
    QCoreApplication::processEvents();
    dragHandle(splitter, 300);
    EXPECT_GE(splitter->sizes().at(1), WorkspaceContainerView::graphMinimumWidth);
    EXPECT_GE(splitter->sizes().at(0), WorkspaceContainerView::leftMinimumWidth);
}

// How the container follows a change of the selected commit.
struct SelectionCase
{
    // Becomes the last part of the generated test's name, so it must be unique among the cases and
    // made of letters, digits or underscores.
    const char *name;
    // "wip": a click on the working-changes row; "commit": a click on a commit row; "model": a
    // selection the user did not make; "none": the selection cleared.
    const char *selection;
    WorkspaceTab startTab;
    // Whether a diff is open before the selection changes. The expected value below is for the
    // same pane afterwards.
    bool diffOpen;
    WorkspaceTab expectedTab;
    bool expectedDiffOpen;
};

class WorkspaceContainerSelection : public WorkspaceContainerTest, public testing::WithParamInterface<SelectionCase>
{
};

// A click on a row switches the tab to match the kind of row, while a selection set by the model
// leaves the tab alone. Both close an open diff. Clearing the selection leaves both the tab and a
// diff of no commit as they were.
TEST_P(WorkspaceContainerSelection, SwitchesTheLeftPaneOnlyForTheUsersChoice)
{
    const SelectionCase &c = GetParam();
    // The counts must be set before the load in build() so that the working-changes row is there
    // as row 0. The check after build() confirms it, since the "wip" case clicks that row by
    // number.
    model.presetWIPCounts(2, 1);
    build();
    ASSERT_EQ(model.commits().first().hash, RepoGraphPaneViewModel::wipHash);
    workspace.setActiveTab(c.startTab);
    if (c.diffOpen)
        openDiff();

    // Compared as text because the case holds plain characters. A value that matches none of the
    // three names falls to the last branch and clears the selection.
    const QString selection = QString::fromLatin1(c.selection);
    if (selection == u"wip"_s) {
        click(0);
    } else if (selection == u"commit"_s) {
        click(12);
    } else if (selection == u"model"_s) {
        model.setSelectedHash(hashAt(20));
    } else {
        model.setSelectedHash(std::nullopt);
    }

    EXPECT_EQ(workspace.activeTab(), c.expectedTab);
    EXPECT_EQ(workspace.isDiffPaneVisible(), c.expectedDiffOpen);
    EXPECT_EQ(container->diffPane()->isVisible(), c.expectedDiffOpen);
    // The mark for a user's choice must be down again once the change has been handled. If it
    // stayed up, the next selection made by the model would switch the tab as a click does.
    EXPECT_FALSE(model.isUserDrivenSelection());
}

// Take "modelKeepsThePane": the test starts on the changes tab with a diff open and sets the
// selection to row 20 directly, so the tab stays on changes and the diff closes.
// "commitShowsHistory" has the same start but clicks row 12, so the tab moves to history as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceContainerSelection,
    testing::Values(
        SelectionCase{"wipShowsChanges", "wip", WorkspaceTab::repoHistory, true, WorkspaceTab::changes, false},
        SelectionCase{"commitShowsHistory", "commit", WorkspaceTab::changes, true, WorkspaceTab::repoHistory, false},
        SelectionCase{"commitWithoutDiff", "commit", WorkspaceTab::changes, false, WorkspaceTab::repoHistory, false},
        SelectionCase{"modelKeepsThePane", "model", WorkspaceTab::changes, true, WorkspaceTab::changes, false},
        SelectionCase{"noneChangesNothing", "none", WorkspaceTab::changes, true, WorkspaceTab::changes, true}),
    [](const testing::TestParamInfo<SelectionCase> &info) { return std::string(info.param.name); });

// The same sample is loaded twice, so the commit selected at row 5 is still there after the second
// load. The tab is moved away from history and a diff opened in between, so a reload that counted
// as a new choice would show in either of them.
TEST_F(WorkspaceContainerTest, AReloadThatKeepsTheSelectionChangesNothing)
{
    build();
    click(5);
    ASSERT_EQ(workspace.activeTab(), WorkspaceTab::repoHistory);
    workspace.setActiveTab(WorkspaceTab::changes);
    openDiff();
    loadWith(MockGitService::longHistorySampleGraph());
    EXPECT_TRUE(workspace.isDiffPaneVisible());
    EXPECT_EQ(workspace.activeTab(), WorkspaceTab::changes);
}

// None of the new commits has the old selection's hash, so the selection falls back to the commit
// marked as HEAD, the first one, c0. That move is not the user's, hence the diff closes but the
// changes tab stays.
TEST_F(WorkspaceContainerTest, AReloadThatMovesTheSelectionToHeadClosesTheDiffOnly)
{
    build();
    click(5);
    workspace.setActiveTab(WorkspaceTab::changes);
    openDiff();
    QList<GraphCommit> other = chain(u"c"_s, 4);
    other.first().isHead = true;
    loadWith(other);
    ASSERT_EQ(model.selectedHash(), std::optional<QString>(u"c0"_s));
    EXPECT_FALSE(workspace.isDiffPaneVisible());
    EXPECT_EQ(workspace.activeTab(), WorkspaceTab::changes);
}

TEST_F(WorkspaceContainerTest, AReloadWithoutTheSelectedCommitOrHeadClearsItsPanes)
{
    build();
    click(5);
    // Taken before the reload, because row 5 no longer exists in the four commits loaded
    // afterwards. The diff is opened for this very commit, not for the working tree as openDiff()
    // does.
    const QString gone = hashAt(5);
    ASSERT_EQ(workspace.activeTab(), WorkspaceTab::repoHistory);
    workspace.showDiff(changed(u"a.txt"_s), gone, false, false);
    ASSERT_TRUE(workspace.isDiffPaneVisible());

    loadWith(chain(u"c"_s, 4)); // no HEAD among them

    EXPECT_EQ(model.selectedHash(), std::nullopt);
    EXPECT_EQ(model.selectedCommit(), std::nullopt);
    EXPECT_FALSE(workspace.isDiffPaneVisible()) << "the diff of a commit that is gone closes";
    EXPECT_EQ(workspace.activeTab(), WorkspaceTab::repoHistory);
}

// selectCommit() has the effect of a click although no row was pressed, so the tab moves to
// history. Setting the selected hash directly, as the "model" case above does, would leave the tab
// where it is.
TEST_F(WorkspaceContainerTest, SelectCommitOnTheUsersBehalfSwitchesToHistory)
{
    build();
    workspace.setActiveTab(WorkspaceTab::changes);
    model.selectCommit(hashAt(7));
    EXPECT_EQ(workspace.activeTab(), WorkspaceTab::repoHistory);
    EXPECT_FALSE(model.isUserDrivenSelection());
}

TEST_F(WorkspaceContainerTest, TheTableKeepsItsRowsSelectionAndScrollUnderTheDiffPane)
{
    build();
    // A row this far down forces the table to scroll. The check that the scroll value is above
    // zero matters, because a table at the top would pass the later comparison even if it had been
    // reset.
    click(60);
    GitGraphView *table = container->graphView();
    const int scroll = table->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    openDiff();
    EXPECT_TRUE(container->diffPane()->isVisible());
    EXPECT_EQ(container->diffPane()->geometry(), table->geometry()) << "the pane covers the table";
    // Asks for the topmost widget at the table's middle on screen. Equal geometry alone would not
    // show that the pane lies above the table and not beneath it.
    EXPECT_FALSE(QApplication::widgetAt(table->mapToGlobal(table->rect().center())) == table->viewport());

    // The pane only covered the table, so the same row count, selected row and scroll value must
    // come back without a reload.
    workspace.closeDiffPane();
    EXPECT_FALSE(container->diffPane()->isVisible());
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(table->rowsModel()->rowCount(), model.commits().size());
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 60);
    EXPECT_EQ(table->verticalScrollBar()->value(), scroll);
}

TEST_F(WorkspaceContainerTest, EscapeClosesAnOpenSearchAndClearsIt)
{
    build();
    // A shortcut fires only in an active window, so the key presses below would do nothing without
    // this and the wait that follows.
    QApplication::setActiveWindow(container.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));

    // Closed: Escape is not the container's.
    EXPECT_FALSE(container->escapeShortcut()->isEnabled());
    QTest::keyClick(container->graphView(), Qt::Key_Escape);
    EXPECT_FALSE(model.search()->isSearchVisible());

    container->perform(GraphContextMenuAction::searchHistory());
    ASSERT_TRUE(model.search()->isSearchVisible());
    EXPECT_TRUE(container->searchBar()->isVisible());
    EXPECT_TRUE(container->escapeShortcut()->isEnabled());
    // A query is set so that the later check for an empty one proves that Escape cleared it.
    model.search()->setSearchQuery(u"parser"_s);

    // The key goes to the text field, where the focus is while typing. Escape must close the
    // search from there too, and not only from the table.
    QTest::keyClick(container->searchBar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(model.search()->isSearchVisible());
    EXPECT_FALSE(container->searchBar()->isVisible());
    EXPECT_TRUE(model.search()->searchQuery().isEmpty());
    EXPECT_FALSE(container->escapeShortcut()->isEnabled());
}

// The model's own toggle closes the bar but keeps the query, while the container's toggle clears
// it on closing. The first lines use the model's toggle to reach a closed bar with "kept" still in
// it, which the container then opens and closes.
TEST_F(WorkspaceContainerTest, TheMenuToggleOpensKeepingTheQueryAndClosesClearingIt)
{
    build();
    model.search()->toggleSearch();
    model.search()->setSearchQuery(u"kept"_s);
    model.search()->toggleSearch();
    ASSERT_FALSE(model.search()->isSearchVisible());
    ASSERT_EQ(model.search()->searchQuery(), u"kept"_s);

    container->toggleSearch();
    EXPECT_TRUE(model.search()->isSearchVisible());
    EXPECT_EQ(model.search()->searchQuery(), u"kept"_s) << "opening leaves the search as it was";
    container->toggleSearch();
    EXPECT_FALSE(model.search()->isSearchVisible());
    EXPECT_TRUE(model.search()->searchQuery().isEmpty());
}

TEST_F(WorkspaceContainerTest, HighlightsMatchesOnlyWhileTheBarIsOpenWithAQuery)
{
    build();
    const GraphRowsModel *rows = container->graphView()->rowsModel();
    // Taken from the message of a commit in the graph, so the query matches at least that one and
    // the set of matches is not empty.
    const QString subject = model.commits().at(3).message.left(6);

    model.search()->setSearchQuery(subject);
    EXPECT_FALSE(rows->highlightedHashes().has_value()) << "the bar is closed";

    container->toggleSearch();
    model.search()->setSearchQuery(subject);
    ASSERT_FALSE(model.search()->matchingHashes().isEmpty());
    // No value means that highlighting is off, while a set means that a search is on. The checks
    // below need the difference: an empty query gives no value, but a query of spaces gives the
    // set of its matches, whatever that holds.
    EXPECT_EQ(rows->highlightedHashes(), std::optional<QSet<QString>>(model.search()->matchingHashes()));

    model.search()->setSearchQuery(QString());
    EXPECT_FALSE(rows->highlightedHashes().has_value()) << "an empty query highlights nothing";

    model.search()->setSearchQuery(u"   "_s);
    ASSERT_TRUE(rows->highlightedHashes().has_value()) << "spaces are a query";
    EXPECT_EQ(*rows->highlightedHashes(), model.search()->matchingHashes());

    container->toggleSearch();
    EXPECT_FALSE(rows->highlightedHashes().has_value());
}

// The five confirmations: what each action asks, and what its buttons run.
struct ConfirmationCase
{
    // Also the last part of the generated test's name.
    const char *name;
    // Points to the function that makes the action for a commit hash, so one test body can serve
    // resets, cherry-picks and reverts.
    GraphContextMenuAction (*action)(const QString &);
    // Whether the mock reports a changed file when the action is requested. It decides if a
    // cherry-pick or revert asks at all, while the resets in the table ask on a clean tree too.
    bool dirty;
    // Empty: the action runs without a question.
    const char *title;
    // The "%@" stands for the first seven characters of the hash and is filled in by the test
    // before the comparison.
    const char *messageFormat;
    const char *confirmText;
    // "reset:<mode>", "cherryPick" or "revert".
    const char *call;
};

class WorkspaceContainerConfirmations : public WorkspaceContainerTest,
                                        public testing::WithParamInterface<ConfirmationCase>
{
protected:
    // The calls made so far, as "reset:hard <hash>", "cherryPick <hash>", "revert <hash>".
    QStringList calls() const
    {
        // Resets are read from the mock's own list, but cherry-picks and reverts only show here if
        // they were put on hold beforehand. The result is grouped by kind, not ordered by time.
        // Argument 1 of a held call is the hash, as argument 0 is the repository path.
        QStringList made;
        for (const auto &reset : git->resetCalls)
            made.append(u"reset:"_s + rawValue(reset.mode) + u' ' + reset.hash);
        for (const QString &op : {u"cherryPick"_s, u"revert"_s}) {
            for (int i = 0; i < git->heldCount(op); ++i)
                made.append(op + u' ' + git->heldCall(op, i).arguments.at(1));
        }
        return made;
    }

    void request(const QString &hash)
    {
        // The file list must be in place before the action runs, since the action looks at the
        // status to decide whether to ask. The settle() afterwards lets that look finish, so the
        // caller finds either an open question or the call already made.
        git->fileChanges = GetParam().dirty ? QList<FileChange>{changed(u"dirty.txt"_s)} : QList<FileChange>{};
        container->perform(GetParam().action(hash));
        ManualScheduler::settle();
    }

    // Finds a button by its role, so the text can be checked on its own. Gives null when the
    // question has no such button, and callers check for that before the first click.
    QAbstractButton *button(QMessageBox *alert, QMessageBox::ButtonRole role)
    {
        for (QAbstractButton *candidate : alert->buttons()) {
            if (alert->buttonRole(candidate) == role)
                return candidate;
        }
        return nullptr;
    }
};

TEST_P(WorkspaceContainerConfirmations, AsksWithTheShortHashAndRunsOnlyOnConfirm)
{
    const ConfirmationCase &c = GetParam();
    // Held so that the calls are recorded and can be counted. The test does not answer them, and
    // TearDown() fails whatever is still waiting.
    git->hold(u"cherryPick"_s);
    git->hold(u"revert"_s);
    build();
    const QString hash = hashAt(4);
    ASSERT_EQ(hash.size(), 40);
    const QString shortened = hash.left(7);
    // For "softClean" this is "reset:soft " followed by all 40 characters of the hash, the same
    // form that calls() builds. The question shows the short hash, but git must get the full one.
    const QString expectedCall = QString::fromLatin1(c.call) + u' ' + hash;

    request(hash);
    QMessageBox *alert = container->openConfirmation();
    // An empty title marks the two cases without a question. They must have run already, and the
    // rest of the test, which needs a question, is skipped.
    if (QString::fromLatin1(c.title).isEmpty()) {
        EXPECT_EQ(alert, nullptr);
        EXPECT_EQ(calls(), QStringList{expectedCall}) << "a clean tree runs at once";
        return;
    }
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(alert->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(alert->informativeText(), QString::fromUtf8(c.messageFormat).replace(u"%@"_s, shortened));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    QAbstractButton *cancel = button(alert, QMessageBox::RejectRole);
    QAbstractButton *confirm = button(alert, QMessageBox::DestructiveRole);
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(cancel->text(), u"Cancel"_s);
    EXPECT_EQ(confirm->text(), QString::fromUtf8(c.confirmText));
    // Cancel is the default button, so pressing Return does not start an action that can lose
    // work.
    EXPECT_EQ(static_cast<QAbstractButton *>(alert->defaultButton()), cancel);

    // Cancel runs nothing and forgets the target.
    cancel->click();
    ManualScheduler::settle();
    EXPECT_EQ(container->openConfirmation(), nullptr);
    EXPECT_TRUE(calls().isEmpty());
    // Each kind of question has its own optional target. A target left behind after Cancel could
    // be taken for a pending request, so all five must be empty.
    EXPECT_FALSE(container->resetHardTargetHash() || container->resetSoftTargetHash() ||
                 container->resetMixedTargetHash() || container->cherryPickConfirmHash() ||
                 container->revertConfirmHash());

    // Closing by the window runs nothing either.
    request(hash);
    ASSERT_NE(container->openConfirmation(), nullptr);
    container->openConfirmation()->reject();
    ManualScheduler::settle();
    EXPECT_TRUE(calls().isEmpty());

    // The confirm button runs the action once.
    request(hash);
    alert = container->openConfirmation();
    ASSERT_NE(alert, nullptr);
    button(alert, QMessageBox::DestructiveRole)->click();
    ManualScheduler::settle();
    EXPECT_EQ(calls(), QStringList{expectedCall});
    EXPECT_EQ(container->openConfirmation(), nullptr);
}

// Five of the seven cases ask and two run at once. Cherry-pick and revert appear both dirty and
// clean, because only a dirty tree makes them ask.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceContainerConfirmations,
    testing::Values(
        ConfirmationCase{"hardClean", &GraphContextMenuAction::resetHard, false, "Hard Reset",
                         "Reset to %@? This will move HEAD to that commit and discard any uncommitted changes plus "
                         "any commits that are not reachable from another branch. This cannot be undone.",
                         "Reset", "reset:hard"},
        ConfirmationCase{"softClean", &GraphContextMenuAction::resetSoft, false, "Soft Reset",
                         "Soft reset to %@? HEAD will move to that commit and any commits in between will be squashed "
                         "into staged changes. Uncommitted changes are preserved.",
                         "Reset", "reset:soft"},
        ConfirmationCase{"mixedDirty", &GraphContextMenuAction::resetMixed, true, "Mixed Reset",
                         "Mixed reset to %@? HEAD will move to that commit and any commits in between will be "
                         "unstaged. Uncommitted changes are preserved.",
                         "Reset", "reset:mixed"},
        ConfirmationCase{"cherryPickDirty", &GraphContextMenuAction::cherryPick, true,
                         "Cherry-pick onto Dirty Working Tree",
                         "Cherry-pick %@ onto a working tree with uncommitted changes? Conflicts are possible.",
                         "Apply", "cherryPick"},
        ConfirmationCase{"revertDirty", &GraphContextMenuAction::revert, true, "Revert onto Dirty Working Tree",
                         "Revert %@ onto a working tree with uncommitted changes? Conflicts are possible.", "Revert",
                         "revert"},
        ConfirmationCase{"cherryPickClean", &GraphContextMenuAction::cherryPick, false, "", "", "", "cherryPick"},
        ConfirmationCase{"revertClean", &GraphContextMenuAction::revert, false, "", "", "", "revert"}),
    [](const testing::TestParamInfo<ConfirmationCase> &info) { return std::string(info.param.name); });

// A status that cannot be read is treated like a dirty tree: the user is asked, with the same
// title, and nothing runs before the answer.
TEST_F(WorkspaceContainerTest, AnUnreadableStatusAsksBeforeACherryPickOrRevert)
{
    git->hold(u"status"_s);
    git->hold(u"cherryPick"_s);
    git->hold(u"revert"_s);
    build();
    const QString hash = hashAt(4);
    const struct
    {
        GraphContextMenuAction (*action)(const QString &);
        QString title;
    } rows[] = {{&GraphContextMenuAction::cherryPick, u"Cherry-pick onto Dirty Working Tree"_s},
                {&GraphContextMenuAction::revert, u"Revert onto Dirty Working Tree"_s}};
    for (const auto &row : rows) {
        // Other status calls may be held already, so the count before the action gives the index
        // of the call the action is about to make. That one is then failed.
        const qsizetype before = git->heldCount(u"status"_s);
        container->perform(row.action(hash));
        ManualScheduler::settle();
        ASSERT_EQ(git->heldCount(u"status"_s), before + 1);
        git->fail(u"status"_s, before, GitServiceError::commandFailed(u"status"_s, u"fatal: index file corrupt"_s, 128));
        ManualScheduler::settle();
        QMessageBox *alert = container->openConfirmation();
        ASSERT_NE(alert, nullptr) << row.title.toStdString();
        EXPECT_EQ(alert->windowTitle(), row.title);
        EXPECT_EQ(git->heldCount(u"cherryPick"_s), 0);
        EXPECT_EQ(git->heldCount(u"revert"_s), 0);
        // Closes the question so that the revert starts with none open. Otherwise the second round
        // could find the box of the first.
        alert->reject();
        ManualScheduler::settle();
    }
}

// The target is looked up when the button is pressed, not when the question opens. A request for
// row 3 followed by one for row 9 keeps the same box, changes its text and makes one hard reset,
// to row 9.
TEST_F(WorkspaceContainerTest, TheConfirmButtonResetsToTheTargetOfThePress)
{
    build();
    container->perform(GraphContextMenuAction::resetHard(hashAt(3)));
    QMessageBox *alert = container->openConfirmation();
    ASSERT_NE(alert, nullptr);
    // A newer request for the same kind replaces the target of the open question.
    container->perform(GraphContextMenuAction::resetHard(hashAt(9)));
    EXPECT_EQ(container->openConfirmation(), alert);
    EXPECT_TRUE(alert->informativeText().startsWith(u"Reset to "_s + hashAt(9).left(7)));
    // The button is found by its object name, which does not depend on its text.
    alert->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ManualScheduler::settle();
    ASSERT_EQ(git->resetCalls.size(), 1);
    EXPECT_EQ(git->resetCalls.first().hash, hashAt(9));
    EXPECT_EQ(git->resetCalls.first().mode, ResetMode::hard);
    EXPECT_FALSE(container->resetHardTargetHash().has_value());
}

// The texts of a window's labels.
QStringList labelTexts(const QWidget &window)
{
    QStringList texts;
    // The search goes through all levels below the window and takes hidden labels as well, so a
    // match proves that the text is there, not that it can be seen.
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// There are no flows here, as withFlows() is not called, so this covers creating a branch without
// checking it out. The window is cancelled for row 2 and opened again for row 8, which shows that
// the second opening does not reuse the first target.
TEST_F(WorkspaceContainerTest, TheBranchWindowShowsTheShortHashAndCancelRunsNothing)
{
    git->hold(u"createBranch"_s);
    build();
    container->perform(GraphContextMenuAction::createBranch(hashAt(2)));
    ASSERT_NE(container->createBranchSheet(), nullptr);
    EXPECT_TRUE(labelTexts(*container->createBranchSheet()).contains(hashAt(2).left(7)));
    EXPECT_TRUE(container->showsCreateBranchSheet());
    EXPECT_EQ(container->contextMenuTargetHash(), std::optional<QString>(hashAt(2)));

    container->createBranchSheet()->cancelButton()->click();
    ManualScheduler::settle();
    EXPECT_FALSE(container->showsCreateBranchSheet());
    EXPECT_EQ(git->heldCount(u"createBranch"_s), 0);

    container->perform(GraphContextMenuAction::createBranch(hashAt(8)));
    ASSERT_NE(container->createBranchSheet(), nullptr);
    EXPECT_TRUE(labelTexts(*container->createBranchSheet()).contains(hashAt(8).left(7)));
    submitBranch(u"topic"_s, false, LocalChangesOption::stashAndReapply);
    ManualScheduler::settle();
    EXPECT_FALSE(container->showsCreateBranchSheet());
    ASSERT_EQ(git->heldCount(u"createBranch"_s), 1);
    // The arguments are the repository path, the branch name and the start point. The start point
    // is the full hash, though the window shows only seven characters of it.
    EXPECT_EQ(git->heldCall(u"createBranch"_s, 0).arguments, (QStringList{repo.path, u"topic"_s, hashAt(8)}));
    git->finish(u"createBranch"_s, 0);
    ManualScheduler::settle();
    EXPECT_TRUE(git->checkedOutBranches.isEmpty()) << "without check-out the user stays where they are";
}

TEST_F(WorkspaceContainerTest, CheckingOutCreatesAtTheCommitThroughTheBranchFlow)
{
    // Comes before build() so that the container is given the flows, which carry out the
    // check-out.
    withFlows();
    git->hold(u"createBranch"_s);
    build();
    container->perform(GraphContextMenuAction::createBranch(hashAt(6)));
    submitBranch(u"topic"_s, true, LocalChangesOption::stashAndReapply);
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"createBranch"_s) == 1; }));
    EXPECT_EQ(git->heldCall(u"createBranch"_s, 0).arguments, (QStringList{repo.path, u"topic"_s, hashAt(6)}));
    // Check-out follows only after git has answered the creation, so the held call must be
    // finished before the branch can appear in the list of checked-out ones.
    git->finish(u"createBranch"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] { return !git->checkedOutBranches.isEmpty(); }));
    EXPECT_EQ(git->checkedOutBranches, QStringList{u"topic"_s});
}

TEST_F(WorkspaceContainerTest, DiscardingAsksFirstAndKeepsTheStartPoint)
{
    withFlows();
    git->hold(u"createBranch"_s);
    // Two changed files give the "2" in the question below. The file names do not appear in it.
    git->fileChanges = {changed(u"a.txt"_s), changed(u"b.txt"_s)};
    build();
    container->perform(GraphContextMenuAction::createBranch(hashAt(6)));
    submitBranch(u"clean"_s, true, LocalChangesOption::discard);
    ASSERT_TRUE(serveEventsUntil([&] { return container->discardAlert() != nullptr; }));
    EXPECT_EQ(container->discardAlert()->informativeText(),
              u"Discard 2 uncommitted change(s)? This cannot be undone. Stashing is safer."_s);
    EXPECT_TRUE(git->resetCalls.isEmpty()) << "asking discards nothing";

    container->discardAlert()->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ASSERT_TRUE(serveEventsUntil([&] { return git->heldCount(u"createBranch"_s) == 1; }));
    // The hard reset is already recorded while the branch creation is still held, so the changes
    // are discarded before the branch is made. The start point is still row 6, which shows that
    // the question in between did not lose it.
    ASSERT_EQ(git->resetCalls.size(), 1);
    EXPECT_EQ(git->resetCalls.first().mode, ResetMode::hard);
    EXPECT_EQ(git->heldCall(u"createBranch"_s, 0).arguments, (QStringList{repo.path, u"clean"_s, hashAt(6)}));
}

TEST_F(WorkspaceContainerTest, TheTagGoesToThePickedCommitElseToTheRow)
{
    git->hold(u"createTag"_s);
    git->hold(u"commitHistory"_s);
    build();
    container->perform(GraphContextMenuAction::createTag(hashAt(3)));
    ASSERT_NE(container->createTagSheet(), nullptr);
    EXPECT_TRUE(container->showsCreateTagSheet());
    // The list lacks the clicked row 3 and nothing is picked from it, so the tag must still go to
    // row 3.
    listCommits({0, 1});
    container->createTagSheet()->nameField()->setText(u"v1.0"_s);
    container->createTagSheet()->submit();
    ManualScheduler::settle();
    EXPECT_FALSE(container->showsCreateTagSheet());

    container->perform(GraphContextMenuAction::createTag(hashAt(3)));
    // The picker holds "Current HEAD" at 0, the clicked row 3 at 1, and the listed rows 10 and 11
    // at 2 and 3. Picking row 3 of the picker therefore tags graph row 11.
    listCommits({10, 11});
    CreateTagSheet *sheet = container->createTagSheet();
    sheet->nameField()->setText(u"v1.1"_s);
    sheet->messageField()->setText(u"Release"_s);
    // Row 1 lists the row the menu was opened on, which the window's list lacks.
    sheet->selectPickerRow(3);
    sheet->submit();
    ManualScheduler::settle();

    // A third window is filled in and cancelled. Its name "v9" must not turn up among the calls
    // checked below.
    container->perform(GraphContextMenuAction::createTag(hashAt(5)));
    listCommits({0});
    container->createTagSheet()->nameField()->setText(u"v9"_s);
    container->createTagSheet()->cancelButton()->click();
    ManualScheduler::settle();
    EXPECT_FALSE(container->showsCreateTagSheet());

    // The second tag is made once the first has been.
    ASSERT_EQ(git->heldCount(u"createTag"_s), 1);
    EXPECT_EQ(git->heldCall(u"createTag"_s, 0).arguments, (QStringList{repo.path, u"v1.0"_s, hashAt(3), QString()}));
    git->finish(u"createTag"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] {
        // The event loop alone does not run the manual scheduler, so each check of the condition
        // runs it too. Otherwise the queued second tag might not start.
        ManualScheduler::settle();
        return git->heldCount(u"createTag"_s) == 2;
    }));
    EXPECT_EQ(git->heldCall(u"createTag"_s, 1).arguments,
              (QStringList{repo.path, u"v1.1"_s, hashAt(11), u"Release"_s}));
}

// The window opens on the commit whose row was clicked, shown by its short hash and subject, and
// an explicit "Current HEAD" tags HEAD.
TEST_F(WorkspaceContainerTest, TheTagWindowOpensOnTheClickedCommitAndCurrentHeadTagsHead)
{
    git->hold(u"createTag"_s);
    git->hold(u"commitHistory"_s);
    build();
    const GraphCommit &clicked = model.commitsByHash().value(hashAt(3));
    ASSERT_FALSE(clicked.subject.isEmpty());
    // The first round submits the commit chosen on opening, and the second picks "Current HEAD" in
    // its place. Each round opens a new window on the same row.
    for (const bool pickHead : {false, true}) {
        SCOPED_TRACE(pickHead);
        container->perform(GraphContextMenuAction::createTag(hashAt(3)));
        // The list includes the clicked row this time. With "Current HEAD" at 0, graph rows 0 to 4
        // sit at picker rows 1 to 5, so the clicked row 3 is picker row 4, the one checked as
        // selected below.
        listCommits({0, 1, 2, 3, 4});
        CreateTagSheet *sheet = container->createTagSheet();
        ASSERT_TRUE(sheet->selectedCommit().has_value());
        EXPECT_EQ(sheet->selectedCommit()->hash, hashAt(3));
        const QAbstractItemModel *picker = sheet->picker()->model();
        EXPECT_FALSE(picker->index(0, 0).data(CommitPickerModel::IsSelectedRole).toBool()) << "Current HEAD";
        EXPECT_TRUE(picker->index(4, 0).data(CommitPickerModel::IsSelectedRole).toBool());
        const auto *summary = sheet->findChild<QLabel *>(u"create-tag.summary-subject"_s);
        ASSERT_NE(summary, nullptr);
        // Asks whether the label would show within the window, which does not depend on the window
        // itself being on screen.
        EXPECT_TRUE(summary->isVisibleTo(sheet));
        EXPECT_EQ(summary->text(), clicked.subject);
        EXPECT_EQ(sheet->findChild<QLabel *>(u"create-tag.summary-hash"_s)->text(), clicked.abbreviatedHash);
        if (pickHead)
            sheet->selectPickerRow(0);
        sheet->nameField()->setText(pickHead ? u"t-head"_s : u"t-row"_s);
        sheet->submit();
        ManualScheduler::settle();
    }
    // Both windows have been submitted, yet one call is out, because the second tag waits for the
    // answer to the first.
    ASSERT_EQ(git->heldCount(u"createTag"_s), 1);
    EXPECT_EQ(git->heldCall(u"createTag"_s, 0).arguments, (QStringList{repo.path, u"t-row"_s, hashAt(3), QString()}));
    git->finish(u"createTag"_s, 0);
    ASSERT_TRUE(serveEventsUntil([&] {
        ManualScheduler::settle();
        return git->heldCount(u"createTag"_s) == 2;
    }));
    // Picking "Current HEAD" passes no hash, so the target is left to git and not fixed to a
    // commit from the graph.
    EXPECT_EQ(git->heldCall(u"createTag"_s, 1).arguments, (QStringList{repo.path, u"t-head"_s, QString(), QString()}));
}

// The model has no repository as build() loads nothing, so the action must leave no window behind.
// The search of the container's children also rules out a window that was made but is not reported
// as shown.
TEST_F(WorkspaceContainerTest, WithoutARepositoryNoTagWindowOpens)
{
    build(false);
    ASSERT_FALSE(model.repo().has_value());
    container->perform(GraphContextMenuAction::createTag(u"abc1234"_s));
    EXPECT_FALSE(container->showsCreateTagSheet());
    EXPECT_EQ(container->findChild<CreateTagSheet *>(), nullptr);
}

// A reload that fails because the repository went away shows where it was and what git said over
// the graph and any open diff, instead of an empty table; the next good load takes it away.
TEST_F(WorkspaceContainerTest, AnUnreadableRepositoryIsANoticeInsteadOfAnEmptyGraph)
{
    build();
    openDiff();
    ManualScheduler::settle();
    RepositoryUnreadableNotice *notice = container->unreadableNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    model.load(repo);
    // The load just started is the newest held graph call, hence the count less one. The earlier
    // one was answered in build() and keeps its number.
    git->fail(u"commitGraph"_s, git->heldCount(u"commitGraph"_s) - 1,
              GitServiceError::commandFailed(u"log"_s, u"fatal: cannot change to '/work/app': No such file or directory"_s,
                                             128));
    ManualScheduler::settle();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->title(), u"The repository cannot be read"_s);
    EXPECT_EQ(notice->path(), u"/work/app"_s);
    EXPECT_TRUE(notice->reason().contains(u"cannot change to '/work/app': No such file or directory"_s))
        << notice->reason().toStdString();
    // On top of the diff pane that was open.
    QWidget *atMiddle = container->childAt(container->diffPane()->mapTo(container.get(), container->diffPane()->rect().center()));
    // childAt() returns the deepest widget at the point, which may be a label inside the notice,
    // so the notice's descendants count as well.
    EXPECT_TRUE(atMiddle == notice || notice->isAncestorOf(atMiddle));
    saveLightAndDarkScreenshots(*container, u"workspace-container-unreadable"_s, QSize(1200, 700));

    // Retry loads the graph; a good answer brings the rows back and the notice goes.
    const qsizetype loads = git->heldCount(u"commitGraph"_s);
    QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
    // Exactly one new load must follow the click. Its index equals the count taken before the
    // click, since calls are numbered from 0.
    ASSERT_EQ(git->heldCount(u"commitGraph"_s), loads + 1);
    git->finish(u"commitGraph"_s, loads, MockGitService::longHistorySampleGraph());
    ManualScheduler::settle();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(model.commits().isEmpty());
}

TEST_F(WorkspaceContainerTest, Screenshot)
{
    // The sample history is dated back from the real clock, so the graph reads it against that
    // clock too: its commits lie in the past, as a user's do.
    now = QDateTime::currentDateTimeUtc();
    loadWith(MockGitService::longHistorySampleGraph());
    // Must be set before the refresh, which reads the file list from the mock.
    git->fileChanges = {changed(u"src/parser/Quoting.cpp"_s), changed(u"README.md"_s)};
    startDetachedRefresh(changes);
    workspace.setBranchAdditions(214);
    workspace.setBranchDeletions(37);
    WorkspaceContainerView::Context context = this->context();
    WorkspaceContainerView view(context);
    WindowTheme::attach(&view, &theme.engine());
    model.search()->toggleSearch();
    model.search()->setSearchQuery(u"fix"_s);
    // The search selects its first match, which shows that commit's history.
    workspace.setActiveTab(WorkspaceTab::changes);
    saveLightAndDarkScreenshots(view, u"workspace-container"_s, QSize(1200, 700));

    // The diff pane over the graph.
    git->stopHolding(u"diff"_s);
    FileDiff sample = DiffSamples::twoHunks();
    // Both paths and the key of the insertion below must name the file that is shown, so that the
    // mock finds the sample and the pane displays the matching name.
    sample.oldPath = sample.newPath = u"src/parser/Quoting.cpp"_s;
    git->fileDiffs.insert(u"src/parser/Quoting.cpp"_s, sample);
    workspace.showDiff(changed(u"src/parser/Quoting.cpp"_s), std::nullopt, false, true);
    ManualScheduler::settle();
    saveLightAndDarkScreenshots(view, u"workspace-container-diff"_s, QSize(1200, 700));
}

} // namespace
