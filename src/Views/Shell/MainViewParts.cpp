/*
 * Makes empty, named widgets for the main window's panes and fills the gaps in a partly set
 * collection of pane factories. A caller sets the factories it has and calls completed(), which
 * takes each unset one from placeholders(), so every factory in the result can be called without a
 * check first.
 */
#include "Views/Shell/MainViewParts.h"

#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace {

QWidget *placeholder(const QString &name, QWidget *parent)
{
    // The widget belongs to the given parent; with a null parent the caller has to delete it.
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace

MainViewParts MainViewParts::placeholders()
{
    MainViewParts parts;
    parts.welcomeSidebar = [](AppViewModel &, QWidget *parent) { return placeholder(u"WelcomeSidebarView"_s, parent); };
    parts.welcomeDetail = [](AppViewModel &, QWidget *parent) { return placeholder(u"WelcomeDetailView"_s, parent); };
    parts.welcomePreview = [](AppViewModel &, const QString &, QWidget *parent) {
        return placeholder(u"WelcomePreviewView"_s, parent);
    };
    parts.workspaceSidebar = [](WorkspaceTabState &, QWidget *parent) {
        return placeholder(u"WorkspaceSidebar"_s, parent);
    };
    parts.workspaceContainer = [](WorkspaceTabState &, QWidget *parent) {
        return placeholder(u"WorkspaceContainerView"_s, parent);
    };
    parts.toolbarStatus = [](MainView &, QWidget *parent) { return placeholder(u"ToolbarStatusView"_s, parent); };
    return parts;
}

MainViewParts MainViewParts::completed() const
{
    const MainViewParts defaults = placeholders();
    // The gaps are filled in a copy, so the object it is called on stays as it was. Calling a
    // std::function left empty would throw std::bad_function_call.
    MainViewParts parts = *this;
    if (!parts.welcomeSidebar)
        parts.welcomeSidebar = defaults.welcomeSidebar;
    if (!parts.welcomeDetail)
        parts.welcomeDetail = defaults.welcomeDetail;
    if (!parts.welcomePreview)
        parts.welcomePreview = defaults.welcomePreview;
    if (!parts.workspaceSidebar)
        parts.workspaceSidebar = defaults.workspaceSidebar;
    if (!parts.workspaceContainer)
        parts.workspaceContainer = defaults.workspaceContainer;
    if (!parts.toolbarStatus)
        parts.toolbarStatus = defaults.toolbarStatus;
    return parts;
}
