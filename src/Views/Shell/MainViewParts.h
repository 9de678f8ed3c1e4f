#pragma once

#include <QtCore/QString>

#include <functional>

class AppViewModel;
class MainView;
class QWidget;
class WorkspaceTabState;

// The panes that the main window shows, each made by its own area. A factory makes its pane as
// a child of the given parent; the main view deletes it when the mode, the active tab or the
// selection changes.
struct MainViewParts
{
    // Welcome mode: the recent repositories, the welcome screen, the preview of a selected repository.
    std::function<QWidget *(AppViewModel &, QWidget *parent)> welcomeSidebar;
    std::function<QWidget *(AppViewModel &, QWidget *parent)> welcomeDetail;
    std::function<QWidget *(AppViewModel &, const QString &path, QWidget *parent)> welcomePreview;
    // Working mode, for the active tab: the sidebar and the panes under the tab bar.
    std::function<QWidget *(WorkspaceTabState &, QWidget *parent)> workspaceSidebar;
    std::function<QWidget *(WorkspaceTabState &, QWidget *parent)> workspaceContainer;
    // The leading item of the working toolbar: the activity message and the upstream counts, which
    // it reads from the main view (upstreamAhead, upstreamBehind and upstreamChanged).
    std::function<QWidget *(MainView &, QWidget *parent)> toolbarStatus;

    // Empty widgets named after the panes they stand for ("WelcomeSidebarView", ...), for the
    // panes not built yet.
    static MainViewParts placeholders();
    // Each missing factory replaced by its placeholder.
    MainViewParts completed() const;
};
