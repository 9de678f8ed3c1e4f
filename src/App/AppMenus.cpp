/*
 * Builds the File, Workspace and Help menus once, in the constructor, and afterwards only adjusts
 * their actions. Most items run a callback; the update check goes to its own model. A mode change
 * enables or disables the Workspace commands, and a change in the binding store hands out the
 * rebindable shortcuts again. Both handlers also run once at the end of construction, when the
 * actions they touch exist.
 */
#include "App/AppMenus.h"

#include "Services/KeybindingStore.h"
#include "Services/LocalizationManager.h"
#include "Services/UsageAnalytics.h"
#include "Support/Log.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/CheckForUpdatesViewModel.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

using namespace Qt::StringLiterals;

namespace {

// An unset callback makes its menu item do nothing; calling an empty std::function would throw.
void run(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

} // namespace

AppMenus::AppMenus(QMenuBar *bar, AppViewModel &model, Updater &updater, Callbacks callbacks,
                   KeybindingStore &bindings, QObject *parent)
    : QObject(parent), m_model(model), m_callbacks(std::move(callbacks)), m_bindings(bindings),
      m_checkForUpdatesModel(new CheckForUpdatesViewModel(updater, this))
{
    m_file = bar->addMenu(localized(u"File"_s));
    m_file->setObjectName(u"menu.file"_s);
    QAction *open = addCommand(m_file, KeyBindingID::openRepository, localized(u"Open Repository…"_s),
                               [this] { run(m_callbacks.openRepository); });
    // The Open Repository window has no menu bar of its own: its key works there too.
    open->setShortcutContext(Qt::ApplicationShortcut);
    m_file->addSeparator();
    m_settings = m_file->addAction(localized(u"Settings…"_s), this, [this] { run(m_callbacks.openSettings); });
    m_settings->setObjectName(u"menu.settings"_s);
    // Settings and Quit take their keys by position, entries 0 and 1 of the fixed list, so that
    // list's order matters. Both keys must be set before refreshShortcuts runs, which counts them
    // as taken.
    m_settings->setShortcut(keySequence(fixedShortcuts().at(0).binding));
    // Without NoRole, Qt on macOS may move an item into the application menu, judging by its text.
    m_settings->setMenuRole(QAction::NoRole);
    m_file->addSeparator();
    m_quit = m_file->addAction(localized(u"Quit"_s), this, [this] { run(m_callbacks.quit); });
    m_quit->setObjectName(u"menu.quit"_s);
    m_quit->setShortcut(keySequence(fixedShortcuts().at(1).binding));
    m_quit->setMenuRole(QAction::NoRole);

    m_workspace = bar->addMenu(localized(u"Workspace"_s));
    m_workspace->setObjectName(u"menu.workspace"_s);
    // followMode switches just the actions collected here; a Workspace command left out would stay
    // enabled with no repository open.
    m_workspaceActions = {
        addCommand(m_workspace, KeyBindingID::searchHistory, localized(u"Search Git History…"_s),
                   [this] { run(m_callbacks.searchHistory); }),
    };
    m_workspace->addSeparator();
    m_workspaceActions << addCommand(m_workspace, KeyBindingID::fetch, localized(u"Fetch"_s), [this] { run(m_callbacks.fetch); })
                       << addCommand(m_workspace, KeyBindingID::pull, localized(u"Pull"_s), [this] { run(m_callbacks.pull); })
                       << addCommand(m_workspace, KeyBindingID::push, localized(u"Push"_s), [this] { run(m_callbacks.push); });
    m_workspace->addSeparator();
    m_workspaceActions << addCommand(m_workspace, KeyBindingID::newBranch, localized(u"New Branch…"_s),
                                     [this] { run(m_callbacks.newBranch); })
                       << addCommand(m_workspace, KeyBindingID::newTag, localized(u"New Tag…"_s),
                                     [this] { run(m_callbacks.newTag); });
    m_workspace->addSeparator();
    m_workspaceActions << addCommand(m_workspace, KeyBindingID::stashChanges, localized(u"Stash Changes…"_s),
                                     [this] { run(m_callbacks.stashChanges); });

    m_help = bar->addMenu(localized(u"Help"_s));
    m_help->setObjectName(u"menu.help"_s);
    m_about = m_help->addAction(localized(u"About Tovik"_s), this, [this] {
        Log::app().info("op=about.opened");
        sendUsageSignal(u"about.opened"_s);
        run(m_callbacks.openAbout);
    });
    m_about->setObjectName(u"menu.about"_s);
    m_about->setMenuRole(QAction::NoRole);
    m_checkForUpdates = m_help->addAction(localized(u"Check for Updates…"_s), m_checkForUpdatesModel,
                                          &CheckForUpdatesViewModel::checkForUpdates);
    m_checkForUpdates->setObjectName(u"menu.checkForUpdates"_s);
    m_checkForUpdates->setMenuRole(QAction::NoRole);
    // The signal reports later changes only, so the current state is set by hand.
    m_checkForUpdates->setEnabled(m_checkForUpdatesModel->canCheckForUpdates());
    connect(m_checkForUpdatesModel, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, m_checkForUpdates,
            &QAction::setEnabled);

    connect(&m_model, &AppViewModel::modeChanged, this, &AppMenus::followMode);
    followMode();
    connect(&m_bindings, &KeybindingStore::bindingsChanged, this, &AppMenus::refreshShortcuts);
    refreshShortcuts();
}

AppMenus::~AppMenus() = default;

// Adds a command whose shortcut the store decides: refreshShortcuts finds it through m_actions, so
// no key is set here. Use an id once, since emplace keeps the first action for a repeated id. The
// parameter run hides the free function of that name.
QAction *AppMenus::addCommand(QMenu *menu, KeyBindingID id, const QString &title, std::function<void()> run)
{
    QAction *action = menu->addAction(title, this, std::move(run));
    action->setObjectName(u"menu."_s + rawValue(id));
    action->setMenuRole(QAction::NoRole);
    m_actions.emplace(id, action);
    return action;
}

void AppMenus::followMode()
{
    // Without an open repository the commands, and so their shortcuts, do nothing.
    const bool working = m_model.mode() == AppMode::working;
    for (QAction *action : std::as_const(m_workspaceActions))
        action->setEnabled(working);
}

void AppMenus::refreshShortcuts()
{
    // Two actions with one shortcut make Qt run neither: a stored binding that another command
    // has already (settings written by hand or by an older version) is left off.
    QList<QKeySequence> taken{m_settings->shortcut(), m_quit->shortcut()};
    // Earlier ids win. If fetch and pull were both stored as Ctrl+G and fetch came first in this
    // list, fetch would keep the key and pull would get none.
    for (KeyBindingID id : allKeyBindingIDs()) {
        const auto it = m_actions.find(id);
        if (it == m_actions.end())
            continue;
        const QKeySequence sequence = m_bindings.shortcut(id);
        // A command without a key counts as free but is not added to the list, since several may
        // have none.
        const bool free = sequence.isEmpty() || !taken.contains(sequence);
        it->second->setShortcut(free ? sequence : QKeySequence());
        if (free && !sequence.isEmpty())
            taken.append(sequence);
    }
}
