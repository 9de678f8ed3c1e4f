#pragma once

#include "Views/Shell/MainViewParts.h"
#include "Views/Shell/WorkspaceTabBar.h"
#include "Views/Workspace/GitToolbar.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <functional>

class AppearanceController;
class AppViewModel;
class CredentialManager;
class DesktopSettingsProtocol;
class Preferences;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class RepoCommandFlows;
class ToastOverlay;

// The main window: the sidebar and detail columns, which follow the application's mode, its
// active tab and the selected recent repository, the toolbar of each mode, the toasts over
// everything and the credential dialog.
class MainView : public QMainWindow
{
    Q_OBJECT

public:
    // What the window works with; everything must outlive it. The appearance controller, the
    // desktop settings and the credential bridge may be null. It paints in the theme of its window.
    struct Context
    {
        AppViewModel &model;
        RepoCommandFlows &flows;
        Preferences &preferences;
        AppearanceController *appearance = nullptr;
        DesktopSettingsProtocol *desktop = nullptr;
        CredentialManager *credentials = nullptr;
        // Opens the settings window, or brings it forward.
        std::function<void()> openSettings;
        // The window a credential question appears over; this window when unset or null.
        std::function<QWidget *()> credentialHost;
    };

    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 500;
    static constexpr int tabBarHeight = 38;

    MainView(Context context, MainViewParts parts, QWidget *parent = nullptr);
    ~MainView() override;

    AppViewModel &model() const { return m_context.model; }
    int upstreamAhead() const { return m_upstreamAhead; }
    int upstreamBehind() const { return m_upstreamBehind; }

    // The current panes and toolbar, for the menus and the tests; null when absent.
    QWidget *sidebarContent() const { return m_sidebarContent; }
    QWidget *detailContent() const { return m_detailContent; }
    WorkspaceTabBar *tabBar() const { return m_tabBar; }
    GitToolbar *gitToolbar() const { return m_gitToolbar; }
    QToolBar *toolBar() const { return m_toolBar; }
    QWidget *toolbarContent() const { return m_toolbarContent; }
    QSplitter *splitter() const { return m_splitter; }
    ToastOverlay *toastOverlay() const { return m_overlay; }

    QMenu *createPopupMenu() override;

protected:
    // On the welcome screen a folder dropped anywhere on the window opens as one chosen with Open… does.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

Q_SIGNALS:
    void upstreamChanged(int ahead, int behind);

private:
    void modeChanged();
    void activeTabChanged();
    void rebuildToolbar();
    void rebuildSidebar();
    void rebuildDetail();
    void rebuildWorkspaceContainer();
    void updateUpstream();
    void updateTitle();
    void replace(QPointer<QWidget> &slot, QWidget *widget, QVBoxLayout *layout);

    Context m_context;
    MainViewParts m_parts;
    QToolBar *m_toolBar;
    QSplitter *m_splitter;
    QWidget *m_sidebarColumn;
    QVBoxLayout *m_sidebarLayout;
    QWidget *m_detailColumn;
    QVBoxLayout *m_detailLayout;
    ToastOverlay *m_overlay;
    QPointer<QWidget> m_toolbarContent;
    QPointer<QWidget> m_sidebarContent;
    QPointer<QWidget> m_detailContent;
    QPointer<QWidget> m_workspaceContainer;
    QPointer<WorkspaceTabBar> m_tabBar;
    QPointer<GitToolbar> m_gitToolbar;
    QAction *m_toolbarAction = nullptr;
    QMetaObject::Connection m_branchesConnection;
    int m_upstreamAhead = 0;
    int m_upstreamBehind = 0;
};
