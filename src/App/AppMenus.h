#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>

#include <functional>

class AppViewModel;
class CheckForUpdatesViewModel;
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
    // The shortcut of a rebindable command, by its binding's identifier ("fetch", "openRepository").
    using ShortcutSource = std::function<QKeySequence(const QString &bindingId)>;

    // The identifiers of the rebindable commands, in the order of their bindings.
    static const QStringList &bindingIds();

    // Adds the menus to the bar. The model and the updater must outlive the menus.
    AppMenus(QMenuBar *bar, AppViewModel &model, Updater &updater, Callbacks callbacks, ShortcutSource shortcuts,
             QObject *parent = nullptr);
    ~AppMenus() override;

    QMenu *fileMenu() const { return m_file; }
    QMenu *workspaceMenu() const { return m_workspace; }
    QMenu *helpMenu() const { return m_help; }
    // The item of a rebindable command, by its binding's identifier.
    QAction *action(const QString &bindingId) const { return m_actions.value(bindingId); }
    QAction *aboutAction() const { return m_about; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *settingsAction() const { return m_settings; }
    QAction *quitAction() const { return m_quit; }

    // Reads every rebindable command's shortcut again; call it when the bindings change.
    void refreshShortcuts();

private:
    QAction *addCommand(QMenu *menu, const QString &bindingId, const QString &title, std::function<void()> run);
    void followMode();

    AppViewModel &m_model;
    Callbacks m_callbacks;
    ShortcutSource m_shortcuts;
    CheckForUpdatesViewModel *m_checkForUpdatesModel;
    QMenu *m_file;
    QMenu *m_workspace;
    QMenu *m_help;
    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_workspaceActions;
    QAction *m_about = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_quit = nullptr;
};
