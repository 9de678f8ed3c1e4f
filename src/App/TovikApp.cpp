#include "App/TovikApp.h"

#include "App/AppMenus.h"
#include "App/AppParts.h"
#include "App/TerminationSignals.h"
#include "App/TovikStyle.h"
#include "App/WindowRegistry.h"
#include "Services/CredentialManager.h"
#include "Services/DesktopSettings.h"
#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Services/NativeGitConfigService.h"
#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/Scheduler.h"
#include "Services/SubprocessExecutor.h"
#include "Services/ThemeEngine.h"
#include "Services/UpdaterController.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/AppearanceController.h"
#include "ViewModels/RepoCommandFlows.h"
#include "Views/Changes/StashPromptWindowController.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Shell/MainView.h"
#include "Views/Shell/RepositoryFolderChooser.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

using namespace Qt::StringLiterals;

TovikApp::TovikApp(Preferences &preferences, std::unique_ptr<DesktopSettingsProtocol> desktop,
                   PlatformDialogs dialogs, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_dialogs(std::move(dialogs))
{
    if (!m_dialogs.chooseFolder)
        m_dialogs.chooseFolder = chooseRepositoryFolder;
    m_themeEngine = std::make_unique<ThemeEngine>(preferences);
    m_windowTheme = std::make_unique<WindowTheme>(*m_themeEngine);
    m_keybindingStore = std::make_unique<KeybindingStore>(preferences);
    LocalizationManager::shared();
    initializeUsageAnalytics();
    Log::app().info("op=app.launched");
    sendUsageSignal(u"app.launched"_s);
    Log::app().debug("init: starting TovikApp");

    m_updaterController = std::make_unique<UpdaterController>();
    // The style answers the tooltip delay; nothing is written to the preferences for it.
    QApplication::setStyle(new TovikStyle);

    // Before the bridge makes its pipes: a signal from here on ends the run through the same quit.
    m_terminationSignals = std::make_unique<TerminationSignals>();
    m_credentialManager = std::make_unique<CredentialManager>();
    m_credentialManager->start();
    // An empty path means the bridge could not start: git then runs without askpass.
    const QString askpass = m_credentialManager->askpassScriptPath();
    m_executor = std::make_shared<SubprocessExecutor>(askpass.isEmpty() ? std::nullopt : std::optional(askpass),
                                                      m_credentialManager->askpassRuns(), preferences);
    Log::app().debug("init: SubprocessExecutor created");
    m_gitService = std::make_shared<NativeGitService>(m_executor, preferences);
    Log::app().debug("init: NativeGitService created");
    m_gitConfigService = std::make_shared<NativeGitConfigService>(m_executor);

    m_scheduler = std::make_unique<Scheduler>();
    m_appViewModel = std::make_unique<AppViewModel>(m_gitService, preferences, *m_scheduler);
    // The tab bar's button, the welcome screens' open actions and the Open Repository window all
    // ask the model, which asks here.
    m_appViewModel->setFolderChooser([this] { return m_dialogs.chooseFolder(frontWindow()); });
    m_flows = std::make_unique<RepoCommandFlows>(*m_appViewModel, *m_scheduler, preferences);

    // The controller keeps the desktop's own palette, so it is made after the style and before
    // any appearance is applied.
    m_desktop = desktop ? std::move(desktop) : std::make_unique<DesktopSettings>();
    m_appearance = std::make_unique<AppearanceController>(m_desktop.get(), m_themeEngine.get());
    m_windows = std::make_unique<WindowRegistry>();
    registerWindows();
    // Its Stash button hands the chosen name to the stash flow and closes at once.
    m_stashPrompt = std::make_unique<StashPromptWindowController>(
        [flows = m_flows.get()](AppViewModel &) { flows->confirmStashPrompt(); });
    connect(this, &TovikApp::showMenuCreateBranchChanged, this, [this](bool show) {
        if (show)
            presentMenuCreateBranch();
    });
    connect(this, &TovikApp::showMenuDiscardConfirmAlertChanged, this, [this](bool show) {
        if (show)
            presentMenuDiscardAlert();
    });
    connect(this, &TovikApp::showMenuCreateTagChanged, this, [this](bool show) {
        if (show)
            presentMenuCreateTag();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TovikApp::aboutToQuit);

    // Applied once the program object exists, on the next turn of the event loop.
    QTimer::singleShot(0, m_appearance.get(), [appearance = m_appearance.get(), &preferences] {
        applySavedAppearance(preferences, *appearance);
    });
    Log::app().debug("init: TovikApp ready");
}

TovikApp::~TovikApp()
{
    // Without a quit the bridge's listener would stay blocked on its pipe for as long as the
    // process lives, and its folder would stay behind.
    if (!m_bridgeStopped)
        m_credentialManager->stop();
    m_menus.reset();
    m_mainWindow.reset();
    m_stashPrompt.reset();
    m_windows.reset();
}

void TovikApp::registerWindows()
{
    m_windows->add(openRepositoryWindow, {localized(u"Open Repository"_s), QSize(800, 500),
                                          [this] { return AppParts::openRepositoryWindow(*this); }});
    m_windows->add(aboutWindow,
                   {localized(u"About Tovik"_s), QSize(420, 500), [this] { return AppParts::aboutWindow(*this); }});
    m_windows->add(settingsWindow, {localized(u"Settings"_s), QSize(),
                                    [this] { return AppParts::settingsWindow(*this); }, /*keepsItsWindow=*/true});
}

MainView &TovikApp::showMainWindow()
{
    if (!m_mainWindow) {
        MainView::Context context{*m_appViewModel,
                                  *m_flows,
                                  m_preferences,
                                  m_appearance.get(),
                                  m_desktop.get(),
                                  m_credentialManager.get(),
                                  [this] { m_windows->open(settingsWindow); },
                                  [this] { return frontWindow(); }};
        m_mainWindow = std::make_unique<MainView>(std::move(context), AppParts::mainView(*this));
        m_mainWindow->resize(1200, 800);
        createMenus();
    }
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    return *m_mainWindow;
}

QWidget *TovikApp::frontWindow() const
{
    QWidget *openWindow = m_windows ? m_windows->window(openRepositoryWindow) : nullptr;
    if (openWindow && !openWindow->isVisible())
        openWindow = nullptr;
    // A sheet or dialog that is active belongs to the window it came from.
    for (QWidget *active = QApplication::activeWindow(); active;
         active = active->parentWidget() ? active->parentWidget()->window() : nullptr) {
        if (active == openWindow)
            return openWindow;
        if (active == m_mainWindow.get())
            return active;
    }
    if (openWindow)
        return openWindow;
    return m_mainWindow.get();
}

void TovikApp::createMenus()
{
    AppMenus::Callbacks callbacks;
    callbacks.searchHistory = [this] { menuSearchHistory(); };
    callbacks.fetch = [this] { menuFetch(); };
    callbacks.pull = [this] { menuPull(); };
    callbacks.push = [this] { menuPush(); };
    callbacks.newBranch = [this] { setShowMenuCreateBranch(true); };
    callbacks.newTag = [this] { setShowMenuCreateTag(true); };
    callbacks.stashChanges = [this] { menuStashChanges(); };
    callbacks.openRepository = [this] { menuOpenRepository(); };
    callbacks.openSettings = [this] { m_windows->open(settingsWindow); };
    callbacks.openAbout = [this] { m_windows->open(aboutWindow); };
    // Closing the windows ends the run the way the last window's close does.
    callbacks.quit = [] { QApplication::closeAllWindows(); };
    m_menus = std::make_unique<AppMenus>(m_mainWindow->menuBar(), *m_appViewModel, m_updaterController->updater(),
                                         std::move(callbacks), *m_keybindingStore);
}

void TovikApp::setFlag(bool &flag, bool value, void (TovikApp::*changed)(bool))
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT(this->*changed)(value);
}

void TovikApp::setShowMenuCreateBranch(bool show)
{
    setFlag(m_showMenuCreateBranch, show, &TovikApp::showMenuCreateBranchChanged);
}

void TovikApp::setShowMenuCreateTag(bool show)
{
    setFlag(m_showMenuCreateTag, show, &TovikApp::showMenuCreateTagChanged);
}

void TovikApp::setShowMenuDiscardConfirmAlert(bool show)
{
    setFlag(m_showMenuDiscardConfirmAlert, show, &TovikApp::showMenuDiscardConfirmAlertChanged);
}

void TovikApp::aboutToQuit()
{
    // A git waiting on a remote that never answers would keep the process, windowless, until the
    // remote gives up: every git ends now, with its ssh and askpass, and no other starts.
    m_executor->endAllRuns();
    // The pipes and the askpass script would otherwise stay behind in the shared temporary folder.
    m_credentialManager->stop();
    m_bridgeStopped = true;
}
