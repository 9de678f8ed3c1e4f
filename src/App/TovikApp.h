#pragma once

#include "Models/LocalChangesOption.h"
#include "Models/PendingBranchCreation.h"
#include "Services/DesktopSettingsProtocol.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

class AppMenus;
class AppearanceController;
class AppViewModel;
class CredentialManager;
class KeybindingStore;
class MainView;
class NativeGitConfigService;
class NativeGitService;
class Preferences;
class RepoCommandFlows;
class Scheduler;
class StashPromptWindowController;
class SubprocessExecutor;
class TerminationSignals;
class ThemeEngine;
class UpdaterController;
class WindowRegistry;
class WindowTheme;
class QWidget;

// The program: it builds every long-lived service in a fixed order on the GUI thread, owns them
// for the whole run, opens the main window and the secondary windows, and ends every git it runs
// and stops the credential bridge when the application quits (also after SIGTERM, SIGHUP or
// SIGINT).
class TovikApp : public QObject
{
    Q_OBJECT

public:
    static inline const QString openRepositoryWindow = QStringLiteral("open-repository");
    static inline const QString aboutWindow = QStringLiteral("about-tovik");
    static inline const QString settingsWindow = QStringLiteral("settings");

    // The platform's own dialogs that the program runs itself; an empty one is the platform's.
    struct PlatformDialogs
    {
        // The open panel over the given window: one folder, none when the user cancels.
        std::function<std::optional<QString>(QWidget *parent)> chooseFolder;
    };

    // The preferences must outlive the program object. Without desktop settings it reads the
    // desktop's own through its settings portal.
    explicit TovikApp(Preferences &preferences, std::unique_ptr<DesktopSettingsProtocol> desktop = {},
                      PlatformDialogs dialogs = {}, QObject *parent = nullptr);
    ~TovikApp() override;

    // Makes and shows the main window, and brings the program to the front.
    MainView &showMainWindow();
    MainView *mainWindow() const { return m_mainWindow.get(); }

    Preferences &preferences() const { return m_preferences; }
    ThemeEngine &themeEngine() const { return *m_themeEngine; }
    // The one store of the rebindable shortcuts: the menus, the welcome hints and the keyboard
    // settings share it.
    KeybindingStore &keybindingStore() const { return *m_keybindingStore; }
    DesktopSettingsProtocol &desktopSettings() const { return *m_desktop; }
    AppearanceController &appearance() const { return *m_appearance; }
    UpdaterController &updaterController() const { return *m_updaterController; }
    CredentialManager &credentialManager() const { return *m_credentialManager; }
    const std::shared_ptr<SubprocessExecutor> &executor() const { return m_executor; }
    const std::shared_ptr<NativeGitService> &gitService() const { return m_gitService; }
    const std::shared_ptr<NativeGitConfigService> &gitConfigService() const { return m_gitConfigService; }
    Scheduler &scheduler() const { return *m_scheduler; }
    AppViewModel &appViewModel() const { return *m_appViewModel; }
    RepoCommandFlows &commandFlows() const { return *m_flows; }
    WindowRegistry &windows() const { return *m_windows; }
    // The one stash-name prompt of the program, opened by the menu's Stash Changes….
    StashPromptWindowController &stashPrompt() const { return *m_stashPrompt; }
    // The menu bar of the main window; null before it is shown.
    AppMenus *menus() const { return m_menus.get(); }
    // The window the user is working in, over which the open panel and a credential question
    // appear: the Open Repository window while it is active or, when no window of the program
    // is, while it is open; else the main window (null before it is shown).
    QWidget *frontWindow() const;

    // The menu's halves of the create-branch and create-tag flows; the toolbar keeps its own.
    bool showMenuCreateBranch() const { return m_showMenuCreateBranch; }
    void setShowMenuCreateBranch(bool show);
    bool showMenuCreateTag() const { return m_showMenuCreateTag; }
    void setShowMenuCreateTag(bool show);
    bool showMenuDiscardConfirmAlert() const { return m_showMenuDiscardConfirmAlert; }
    void setShowMenuDiscardConfirmAlert(bool show);
    const std::optional<PendingBranchCreation> &menuDiscardConfirmPending() const { return m_menuDiscardConfirmPending; }
    void setMenuDiscardConfirmPending(const std::optional<PendingBranchCreation> &pending)
    {
        m_menuDiscardConfirmPending = pending;
    }

    // File ▸ Open Repository…, from every window: the Open Repository window opens, or the one
    // that is open comes to the front.
    void menuOpenRepository();
    // The Workspace menu's remote commands on the active repository; every outcome ends in a toast.
    QCoro::Task<> menuFetch();
    QCoro::Task<> menuPull();
    QCoro::Task<> menuPush();
    // Search Git History…: shows or hides the active tab's history search; hiding it clears it.
    void menuSearchHistory();
    // Stash Changes…: proposes a fresh name, clears what was typed and opens the stash prompt.
    void menuStashChanges();
    // The menu's create-tag sheet hands over here; every outcome ends in a toast.
    QCoro::Task<> menuCreateTag(QString name, std::optional<QString> hash, std::optional<QString> message);
    // The menu's create-branch sheet hands over here: discarding asks first, through the main
    // window's alert.
    QCoro::Task<> menuRequestCreateBranch(QString name, bool checkout, LocalChangesOption option);
    // The discard alert's buttons: confirming runs the pending request, if any; both clear it.
    void confirmMenuDiscardAndCreateBranch();
    void cancelMenuDiscardAndCreateBranch();

Q_SIGNALS:
    void showMenuCreateBranchChanged(bool show);
    void showMenuCreateTagChanged(bool show);
    void showMenuDiscardConfirmAlertChanged(bool show);

private:
    void registerWindows();
    void aboutToQuit();
    void createMenus();
    // The sheets and the alert of the menu's commands, over the main window.
    void presentMenuCreateBranch();
    void presentMenuDiscardAlert();
    void presentMenuCreateTag();
    void setFlag(bool &flag, bool value, void (TovikApp::*changed)(bool));

    Preferences &m_preferences;
    PlatformDialogs m_dialogs;
    std::unique_ptr<ThemeEngine> m_themeEngine;
    // Gives every window the engine as it is shown.
    std::unique_ptr<WindowTheme> m_windowTheme;
    std::unique_ptr<KeybindingStore> m_keybindingStore;
    std::unique_ptr<UpdaterController> m_updaterController;
    std::unique_ptr<CredentialManager> m_credentialManager;
    std::shared_ptr<SubprocessExecutor> m_executor;
    std::shared_ptr<NativeGitService> m_gitService;
    std::shared_ptr<NativeGitConfigService> m_gitConfigService;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<AppViewModel> m_appViewModel;
    std::unique_ptr<RepoCommandFlows> m_flows;
    std::unique_ptr<DesktopSettingsProtocol> m_desktop;
    std::unique_ptr<AppearanceController> m_appearance;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<StashPromptWindowController> m_stashPrompt;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
    std::unique_ptr<MainView> m_mainWindow;
    std::unique_ptr<AppMenus> m_menus;
    bool m_showMenuCreateBranch = false;
    bool m_showMenuCreateTag = false;
    bool m_showMenuDiscardConfirmAlert = false;
    bool m_bridgeStopped = false;
    std::optional<PendingBranchCreation> m_menuDiscardConfirmPending;
};
