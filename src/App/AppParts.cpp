/*
 * Supplies the factories with which the main window builds its panes, and builds the contents of
 * the secondary windows. Each one picks the services its view needs out of the TovikApp, so no
 * view constructor here receives the program object itself. The closures that hold the app do so
 * by reference and run later, so the app must outlive them. Where a view follows changing state,
 * its current value is set by hand and a signal keeps it up to date.
 */
#include "App/AppParts.h"

#include "App/TovikApp.h"
#include "App/TovikAppInfo.h"
#include "Services/DesktopSettingsProtocol.h"
#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Services/NativeGitConfigService.h"
#include "Services/NativeGitService.h"
#include "Services/ProcessGitBinaryProber.h"
#include "Services/SigningKeyService.h"
#include "Services/SubprocessExecutor.h"
#include "Services/ThemeEngine.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/RepoCommandFlows.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/History/RepoHistoryPane.h"
#include "Views/Settings/AboutWindow.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shell/MainView.h"
#include "Views/Sidebar/WorkspaceSidebar.h"
#include "Views/Welcome/OpenRepositoryWindow.h"
#include "Views/Welcome/RepositorySheets.h"
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Welcome/WelcomePreviewView.h"
#include "Views/Welcome/WelcomeSidebarView.h"
#include "Views/Workspace/ToolbarStatusView.h"
#include "Views/Workspace/WorkspaceContainerView.h"

#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {

// The clone and initialise sheets over the program's services.
WelcomeSheets welcomeSheets(TovikApp &app)
{
    // The services are looked up when a sheet is opened, not when this pair is made. The git
    // service is dereferenced at that moment, so it must exist by then.
    return {[&app](QWidget *parent) {
                presentCloneSheet(app.appViewModel(), *app.gitService(), app.preferences(), app.scheduler(), parent);
            },
            [&app](QWidget *parent) { presentInitSheet(app.appViewModel(), *app.gitService(), parent); }};
}

// The desktop's own wish for less motion; animations stay on when it says nothing.
std::function<bool()> reduceMotion(TovikApp &app)
{
    // The setting is read again on each call, so a change on the desktop is picked up. It is
    // compared with false because negating an unset value would give true and turn the animations
    // off.
    return [&app] { return app.desktopSettings().animationsEnabled() == false; };
}

} // namespace

namespace AppParts {

MainViewParts mainView(TovikApp &app)
{
    // A pane that gets no factory below keeps its placeholder.
    MainViewParts parts = MainViewParts::placeholders();
    parts.welcomeSidebar = [&app](AppViewModel &model, QWidget *parent) -> QWidget * {
        auto *sidebar = new WelcomeSidebarView(model, welcomeSheets(app), parent);
        sidebar->setKeyBindings(&app.keybindingStore());
        return sidebar;
    };
    parts.welcomeDetail = [&app](AppViewModel &model, QWidget *parent) -> QWidget * {
        auto *detail = new WelcomeDetailView(model, welcomeSheets(app), parent);
        detail->setKeyBindings(&app.keybindingStore());
        return detail;
    };
    parts.welcomePreview = [](AppViewModel &model, const QString &path, QWidget *parent) -> QWidget * {
        return new WelcomePreviewView(model, path, parent);
    };
    parts.workspaceSidebar = [&app](WorkspaceTabState &tab, QWidget *parent) -> QWidget * {
        // The tab's sidebar model is dereferenced, so it must exist before the sidebar is built.
        return new WorkspaceSidebar(*tab.sidebarViewModel(), app.scheduler(), &app.appViewModel().toastManager(),
                                    &app.commandFlows(), parent);
    };
    parts.toolbarStatus = [&app](MainView &view, QWidget *parent) -> QWidget * {
        auto *status = new ToolbarStatusView(reduceMotion(app), parent);
        status->setActivityMessage(view.model().activityMessage());
        status->setCounts(view.upstreamAhead(), view.upstreamBehind());
        QObject::connect(&view.model(), &AppViewModel::activityMessageChanged, status,
                         &ToolbarStatusView::setActivityMessage);
        QObject::connect(&view, &MainView::upstreamChanged, status, &ToolbarStatusView::setCounts);
        status->setCancellable(view.model().canCancelActivity());
        QObject::connect(&view.model(), &AppViewModel::canCancelActivityChanged, status,
                         &ToolbarStatusView::setCancellable);
        // cancelActivity is overloaded: this connection takes the form without an argument, while
        // the one for the older activities passes an id.
        QObject::connect(status, &ToolbarStatusView::cancelRequested, &view.model(),
                         qOverload<>(&AppViewModel::cancelActivity));
        // A remote operation stays within reach while a later action's message shows.
        const auto showOtherCancels = [status, model = &view.model()] {
            // The list is rebuilt whole each time, so activities the model no longer reports drop
            // out.
            QList<ToolbarStatusView::OtherCancel> others;
            for (const AppViewModel::Activity &activity : model->olderCancellableActivities())
                others.append({activity.id, activity.message});
            status->setOtherCancels(others);
        };
        showOtherCancels();
        // With status as the context object, Qt drops this connection when the view is deleted, so
        // the raw pointer in the closure is not used after that.
        QObject::connect(&view.model(), &AppViewModel::olderCancellableActivitiesChanged, status, showOtherCancels);
        QObject::connect(status, &ToolbarStatusView::otherCancelRequested, &view.model(),
                         qOverload<const QUuid &>(&AppViewModel::cancelActivity));
        return status;
    };
    parts.workspaceContainer = [&app](WorkspaceTabState &tab, QWidget *parent) -> QWidget * {
        WorkspaceContainerView::Context context =
            WorkspaceContainerView::contextOf(tab, app.appViewModel().toastManager(), app.preferences());
        // The motion setting and the flows come from the program, not the tab, so they are filled
        // in before the container is built from the context.
        context.reduceMotion = reduceMotion(app);
        context.flows = &app.commandFlows();
        WorkspaceContainerView::Panes panes;
        // The container calls this itself to build the pane, and the closure holds the tab by
        // reference, so the tab must still exist at that moment.
        panes.historyPane = [&app, &tab](QWidget *paneParent) -> QWidget * {
            return new RepoHistoryPane(tab.contentViewModel(), tab.workspaceViewModel(), tab.repoGraphPaneViewModel(),
                                       app.scheduler(), paneParent);
        };
        auto *container = new WorkspaceContainerView(context, std::move(panes), parent);
        // The graph's menu names the key the menu bar's command has now.
        GitGraphView *graph = container->graphView();
        KeybindingStore &bindings = app.keybindingStore();
        // The captured reference leads to the store itself, not to the local name, so the closure
        // stays valid after the factory returns.
        const auto showSearchKey = [graph, &bindings] {
            graph->setSearchShortcut(bindings.shortcut(KeyBindingID::searchHistory));
        };
        showSearchKey();
        QObject::connect(&bindings, &KeybindingStore::bindingsChanged, graph, showSearchKey);
        return container;
    };
    return parts;
}

QWidget *openRepositoryWindow(TovikApp &app)
{
    // The widget is made without a parent, so the caller takes it over; the same goes for the two
    // windows below.
    return new OpenRepositoryWindow(app.appViewModel(), welcomeSheets(app), &app.keybindingStore());
}

QWidget *aboutWindow(TovikApp &)
{
    return new AboutWindow(tovikAppInfo(), AboutWindow::loadCredits(), AboutWindow::applicationIcon());
}

QWidget *settingsWindow(TovikApp &app)
{
    // The prober and the signing-key service are made anew for each settings view; the rest
    // belongs to the program and is shared with it. The values are matched by position, so their
    // order matters.
    return new SettingsView({app.gitConfigService(), std::make_shared<ProcessGitBinaryProber>(),
                             std::make_shared<SigningKeyService>(), app.executor(), app.preferences(),
                             LocalizationManager::shared(), app.scheduler(), &app.themeEngine(), &app.appearance(),
                             &app.keybindingStore()});
}

} // namespace AppParts
