#pragma once

#include "Models/KeyBindingID.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <map>

class AppViewModel;
class CheckForUpdatesViewModel;
class KeybindingStore;
class QAction;
class QMenu;
class QMenuBar;
class Updater;

// The menu bar: File (Open Repository…, Settings…, Quit), Workspace (the repository commands, enabled
// only while a repository is open) and Help (About Tovik, Check for Updates…). The commands come in
// as callbacks, so the menus do only what is theirs: enabling, shortcuts, the About and update-check
// log lines and signals.
class AppMenus : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> searchHistory;
        std::function<void()> fetch;
        std::function<void()> pull;
        std::function<void()> push;
        std::function<void()> newBranch;
        std::function<void()> newTag;
        std::function<void()> stashChanges;
        std::function<void()> openRepository;
        std::function<void()> openSettings;
        std::function<void()> openAbout;
        std::function<void()> quit;
    };
    // Adds the menus to the bar; the rebindable commands take their shortcuts from the store and
    // follow its changes. The model, the updater and the store must outlive the menus.
    AppMenus(QMenuBar *bar, AppViewModel &model, Updater &updater, Callbacks callbacks, KeybindingStore &bindings,
             QObject *parent = nullptr);
    ~AppMenus() override;

    QMenu *fileMenu() const { return m_file; }
    QMenu *workspaceMenu() const { return m_workspace; }
    QMenu *helpMenu() const { return m_help; }
    // The item of a rebindable command.
    QAction *action(KeyBindingID id) const { return m_actions.at(id); }
    QAction *aboutAction() const { return m_about; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *settingsAction() const { return m_settings; }
    QAction *quitAction() const { return m_quit; }

private:
    QAction *addCommand(QMenu *menu, KeyBindingID id, const QString &title, std::function<void()> run);
    void refreshShortcuts();
    void followMode();

    AppViewModel &m_model;
    Callbacks m_callbacks;
    KeybindingStore &m_bindings;
    CheckForUpdatesViewModel *m_checkForUpdatesModel;
    QMenu *m_file;
    QMenu *m_workspace;
    QMenu *m_help;
    std::map<KeyBindingID, QAction *> m_actions;
    QList<QAction *> m_workspaceActions;
    QAction *m_about = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_quit = nullptr;
};
