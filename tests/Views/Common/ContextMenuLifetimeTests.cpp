// A context menu runs while the window changes under it: a tab switch can delete the view that
// opened it. Each menu here is opened, then its view is deleted by a queued call while the menu is
// up; a menu run in a nested event loop on the stack is freed twice there (the sanitizer build
// stops), a heap menu that pops up goes with its view.

#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/GraphPaneFixture.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "ViewModels/GraphRowsModel.h"
#include "Views/Changes/ChangesPaneStage.h"
#include "Views/Changes/StageListModel.h"
#include "Views/Common/CodeRowsView.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Graph/GitGraphView.h"

#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QPointer>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A view in its own window, with whatever it needs kept alive beside it.
struct MenuHost
{
    virtual ~MenuHost() = default;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Asks the view for its menu as a right-click would.
    std::function<void()> open;
};

void showWindow(QWidget &window)
{
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

std::unique_ptr<MenuHost> codeRows()
{
    struct Host : MenuHost
    {
        QStringListModel rows{{u"one"_s, u"two"_s}};
    };
    auto host = std::make_unique<Host>();
    auto *view = new CodeRowsView(host->window.get());
    view->setModel(&host->rows);
    view->resize(600, 400);
    showWindow(*host->window);
    view->selectionModel()->select(host->rows.index(0), QItemSelectionModel::Select);
    host->open = [view] {
        const QPoint at(20, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    return host;
}

std::unique_ptr<MenuHost> changesRows()
{
    struct Host : MenuHost
    {
        ~Host() override
        {
            window.reset();
            git->failPending();
            ManualScheduler::settle();
        }
        std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
        ChangesPaneViewModel model{git, GraphPaneFixture::repoAt(u"/work/app"_s)};
        WorkspaceViewModel workspace;
        TestThemeEngine theme;
    };
    auto host = std::make_unique<Host>();
    FileChange file = GraphPaneFixture::changed(u"a.c"_s);
    host->model.setUnstagedFiles({file});
    auto *stage = new ChangesPaneStage(&host->model, &host->workspace, [] { return true; }, host->window.get());
    WindowTheme::attach(host->window.get(), &host->theme.engine());
    stage->resize(600, 400);
    showWindow(*host->window);
    host->open = [stage] {
        QTreeView *list = stage->list(false);
        const QRect row = list->visualRect(stage->listModel(false)->indexOfFile(u"a.c"_s));
        Q_EMIT list->customContextMenuRequested(row.topLeft() + QPoint(30, 4));
    };
    return host;
}

std::unique_ptr<MenuHost> graphRows()
{
    struct Host : MenuHost
    {
        ~Host() override
        {
            window.reset();
            git->failPending();
            ManualScheduler::settle();
        }
        std::shared_ptr<FakeGitService> git = std::make_shared<FakeGitService>();
        ManualScheduler scheduler;
        RepoGraphPaneViewModel model{git, scheduler, [] { return GraphPaneFixture::kNow; }};
    };
    auto host = std::make_unique<Host>();
    host->git->hold(u"commitGraph"_s);
    host->model.load(GraphPaneFixture::repoAt(u"/work/app"_s));
    host->git->finish(u"commitGraph"_s, 0,
                      QList<GraphCommit>{GraphPaneFixture::commit(u"a1"_s, {u"b2"_s}), GraphPaneFixture::commit(u"b2"_s, {})});
    ManualScheduler::settle();
    auto *view = new GitGraphView(&host->model, host->window.get());
    view->resize(600, 400);
    showWindow(*host->window);
    host->open = [view] {
        const QModelIndex index = view->rowsModel()->index(view->rowsModel()->rowCount() - 1, 2);
        Q_EMIT view->customContextMenuRequested(view->visualRect(index).center());
    };
    return host;
}

struct MenuCase
{
    const char *name;
    std::function<std::unique_ptr<MenuHost>()> make;
    friend void PrintTo(const MenuCase &menu, std::ostream *out) { *out << menu.name; }
};

class ContextMenuLifetime : public testing::TestWithParam<MenuCase> {};

} // namespace

TEST_P(ContextMenuLifetime, TheMenuGoesWithItsViewWhileItIsOpen)
{
    std::unique_ptr<MenuHost> host = GetParam().make();
    ASSERT_TRUE(host && host->open);
    // The tab switch: queued before the menu opens, so it runs in whatever loop turns next.
    QMetaObject::invokeMethod(
        qApp, [&host] { host->window.reset(); }, Qt::QueuedConnection);
    // Never left waiting on a menu that nothing closes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    guard.start(5000);

    host->open();

    // The menu is up and the right-click has returned.
    QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_TRUE(host->window);

    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->window);
    EXPECT_FALSE(menu);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menus, ContextMenuLifetime,
                         testing::Values(MenuCase{"CodeRows", codeRows}, MenuCase{"ChangesRows", changesRows},
                                         MenuCase{"GraphRows", graphRows}),
                         [](const testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });
