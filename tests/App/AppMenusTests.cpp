/*
 * Checks the menu bar's items, their enabled state and their shortcuts against a real AppViewModel
 * and KeybindingStore, with git, the tabs and the updater faked. Each callback appends a name to
 * one shared list, so a test acts on an action or presses a key and then compares the whole list,
 * which catches missing, doubled and misrouted commands alike. Tests that press keys must activate
 * the window first, and those that need workspace commands must open a tab.
 */
#include "App/AppMenus.h"

#include "Services/KeybindingStore.h"
#include "Services/Preferences.h"
#include "Services/Updater.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/WorkspaceTabState.h"

#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/RecordingLogSink.h"
#include "support/UsageSignalTexts.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in for an updater whose readiness the test sets by hand. The signal goes out on every
// setCanCheck call, even with an unchanged value, and a check only raises a counter, so nothing is
// really looked up.
class TestUpdater : public Updater
{
public:
    bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override { ++checks; }
    void setCanCheck(bool canCheck)
    {
        m_canCheck = canCheck;
        Q_EMIT canCheckForUpdatesChanged(canCheck);
    }
    int checks = 0;

private:
    bool m_canCheck = false;
};

// Turns a menu into a flat list in which a separator reads "-", so one comparison covers the
// items, their order and their grouping.
QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out.append(action->isSeparator() ? u"-"_s : action->text());
    return out;
}

QStringList rawValues(const QList<KeyBindingID> &ids)
{
    QStringList out;
    for (const KeyBindingID id : ids)
        out.append(rawValue(id));
    return out;
}

// The menus in a main window over the model with fake tabs; every callback records its binding's
// name, and the shortcuts come from a store over the test's own preferences.
class AppMenusTest : public testing::Test
{
protected:
    // Builds from the bottom up: the preferences need the folder, the model and the key bindings
    // need the preferences, and the menus come last because they are given the model, the updater
    // and the bindings.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        model = std::make_unique<AppViewModel>(gitService, *preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
        ManualScheduler::settle();
        bindings = std::make_unique<KeybindingStore>(*preferences);
        AppMenus::Callbacks callbacks;
        // The inner lambda copies the name, because it runs long after this call's argument is
        // gone. For the bindable commands the name must equal the rawValue of its KeyBindingID,
        // since EachItemRunsItsCommand compares the two lists.
        const auto record = [this](const QString &name) { return [this, name] { calls.append(name); }; };
        callbacks.searchHistory = record(u"searchHistory"_s);
        callbacks.fetch = record(u"fetch"_s);
        callbacks.pull = record(u"pull"_s);
        callbacks.push = record(u"push"_s);
        callbacks.newBranch = record(u"newBranch"_s);
        callbacks.newTag = record(u"newTag"_s);
        callbacks.stashChanges = record(u"stashChanges"_s);
        callbacks.openRepository = record(u"openRepository"_s);
        callbacks.openSettings = record(u"settings"_s);
        callbacks.openAbout = record(u"about"_s);
        callbacks.quit = record(u"quit"_s);
        menus = std::make_unique<AppMenus>(window.menuBar(), *model, updater, callbacks, *bindings);
    }

    // The menus go first, while the model, updater and bindings they were given still exist. The
    // analytics client is global state that two of the tests replace, so it is reset here to keep
    // it out of the next test. Git calls still waiting are failed before the last settling.
    void TearDown() override
    {
        menus.reset();
        resetUsageAnalyticsForTesting();
        git.failPending();
        ManualScheduler::settle();
    }

    // The path is made up; the model builds its tabs through the fake factory passed in SetUp.
    WorkspaceTabState *openTab()
    {
        RepoEntry repo;
        repo.path = u"/r/a"_s;
        model->switchRepository(repo);
        return model->activeTab();
    }

    // Qt delivers shortcuts only in an active window. The assertion leaves just this helper, so a
    // test that calls it goes on after a failure, with the failure recorded.
    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Members are destroyed from the bottom up, so the folder outlives the preferences kept in it,
    // and the gitService pointer must stay above the reference taken from it.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    ManualScheduler scheduler;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    std::shared_ptr<TabCallLog> tabCalls = std::make_shared<TabCallLog>();
    std::unique_ptr<AppViewModel> model;
    TestUpdater updater;
    QMainWindow window;
    std::unique_ptr<KeybindingStore> bindings;
    QStringList calls;
    std::unique_ptr<AppMenus> menus;
};

TEST_F(AppMenusTest, HasThreeMenusWithTheirItemsInOrder)
{
    QStringList menuTitles;
    for (QAction *action : window.menuBar()->actions())
        menuTitles.append(action->text());
    EXPECT_EQ(menuTitles, (QStringList{u"File"_s, u"Workspace"_s, u"Help"_s}));
    EXPECT_EQ(titles(menus->fileMenu()), (QStringList{u"Open Repository…"_s, u"-"_s, u"Settings…"_s, u"-"_s, u"Quit"_s}));
    EXPECT_EQ(titles(menus->workspaceMenu()),
              (QStringList{u"Search Git History…"_s, u"-"_s, u"Fetch"_s, u"Pull"_s, u"Push"_s, u"-"_s, u"New Branch…"_s,
                           u"New Tag…"_s, u"-"_s, u"Stash Changes…"_s}));
    EXPECT_EQ(titles(menus->helpMenu()), (QStringList{u"About Tovik"_s, u"Check for Updates…"_s}));
    EXPECT_EQ(menus->settingsAction()->shortcut(), QKeySequence(u"Ctrl+,"_s));
    EXPECT_EQ(menus->quitAction()->shortcut(), QKeySequence(u"Ctrl+Q"_s));
}

TEST_F(AppMenusTest, WorkspaceCommandsAreEnabledOnlyWhileARepositoryIsOpen)
{
    // The order matters: enabled() collects in this order, and its result is compared with the
    // whole list. openRepository is left out because it must work without a repository.
    const QList<KeyBindingID> workspace{KeyBindingID::searchHistory, KeyBindingID::fetch,  KeyBindingID::pull,
                                        KeyBindingID::push,          KeyBindingID::newBranch, KeyBindingID::newTag,
                                        KeyBindingID::stashChanges};
    const auto enabled = [&] {
        QList<KeyBindingID> on;
        for (const KeyBindingID id : workspace) {
            if (menus->action(id)->isEnabled())
                on.append(id);
        }
        return on;
    };
    EXPECT_EQ(enabled(), QList<KeyBindingID>());
    EXPECT_TRUE(menus->action(KeyBindingID::openRepository)->isEnabled());
    EXPECT_TRUE(menus->aboutAction()->isEnabled());
    WorkspaceTabState *tab = openTab();
    EXPECT_EQ(enabled(), workspace);
    // Closing the only tab must take the commands back to disabled, not just leave them as they
    // were.
    model->closeTab(tab->id());
    EXPECT_EQ(enabled(), QList<KeyBindingID>());
    EXPECT_TRUE(menus->action(KeyBindingID::openRepository)->isEnabled());
}

TEST_F(AppMenusTest, EachItemRunsItsCommand)
{
    // A disabled action ignores trigger(), so without an open tab the workspace commands would be
    // missing from the list.
    openTab();
    for (const KeyBindingID id : allKeyBindingIDs())
        menus->action(id)->trigger();
    menus->settingsAction()->trigger();
    menus->quitAction()->trigger();
    EXPECT_EQ(calls, (rawValues(allKeyBindingIDs()) + QStringList{u"settings"_s, u"quit"_s}));
}

TEST_F(AppMenusTest, AShortcutWorksOnlyWhileItsCommandIsEnabled)
{
    activate();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(calls, QStringList());
    openTab();
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(calls, QStringList{u"fetch"_s});
}

TEST_F(AppMenusTest, ShortcutsFollowTheBindings)
{
    // One entry for each id, in the order of allKeyBindingIDs().
    const QStringList defaults{u"Ctrl+F"_s,       u"Ctrl+Shift+F"_s, u"Ctrl+Shift+L"_s, u"Ctrl+Shift+P"_s,
                               u"Ctrl+Shift+N"_s, u"Ctrl+Shift+T"_s, u"Ctrl+Shift+S"_s, u"Ctrl+Shift+O"_s};
    const auto shortcuts = [&] {
        QStringList out;
        for (const KeyBindingID id : allKeyBindingIDs())
            out.append(menus->action(id)->shortcut().toString());
        return out;
    };
    EXPECT_EQ(shortcuts(), defaults);

    activate();
    openTab();
    // The number holds the modifiers: g with 24 answers to Ctrl+Alt+G below, and k with 4 reads
    // Meta+K. An empty key, as for push, means no shortcut whatever the modifiers are.
    bindings->rebind(KeyBindingID::fetch, KeyBinding{u"g"_s, 24});
    bindings->rebind(KeyBindingID::push, KeyBinding{u""_s, 18});
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(calls, QStringList());
    QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(calls, QStringList{u"fetch"_s});

    // No key: no shortcut, and the item still works by click.
    EXPECT_TRUE(menus->action(KeyBindingID::push)->shortcut().isEmpty());
    // The old keys must add nothing, so the single "push" in the list comes from the trigger that
    // follows.
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    menus->action(KeyBindingID::push)->trigger();
    EXPECT_EQ(calls, (QStringList{u"fetch"_s, u"push"_s}));

    // Resetting brings the defaults back, one command or all of them.
    bindings->reset(KeyBindingID::fetch);
    EXPECT_EQ(menus->action(KeyBindingID::fetch)->shortcut(), QKeySequence(u"Ctrl+Shift+F"_s));
    bindings->rebind(KeyBindingID::newTag, KeyBinding{u"k"_s, 4});
    EXPECT_EQ(menus->action(KeyBindingID::newTag)->shortcut(), QKeySequence(u"Meta+K"_s));
    bindings->resetAll();
    EXPECT_EQ(shortcuts(), defaults);
}

// Stored bindings that clash (written by hand, or before clashes were refused) never give two
// actions one shortcut, which would make Qt run neither: the first command keeps it.
TEST_F(AppMenusTest, AClashingStoredBindingLeavesOnlyTheFirstCommandItsShortcut)
{
    activate();
    openTab();
    // With these modifiers 18 reads Ctrl+Shift and 16 reads Ctrl. Push therefore clashes with
    // fetch, another bindable command, while newTag and stashChanges clash with the fixed
    // shortcuts of Quit and Settings, which are not in the store.
    bindings->rebind(KeyBindingID::push, KeyBinding{u"f"_s, 18});
    bindings->rebind(KeyBindingID::newTag, KeyBinding{u"q"_s, 16});
    bindings->rebind(KeyBindingID::stashChanges, KeyBinding{u","_s, 16});

    EXPECT_EQ(menus->action(KeyBindingID::fetch)->shortcut(), QKeySequence(u"Ctrl+Shift+F"_s));
    EXPECT_TRUE(menus->action(KeyBindingID::push)->shortcut().isEmpty());
    EXPECT_TRUE(menus->action(KeyBindingID::newTag)->shortcut().isEmpty());
    EXPECT_TRUE(menus->action(KeyBindingID::stashChanges)->shortcut().isEmpty());
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(calls, (QStringList{u"fetch"_s, u"quit"_s, u"settings"_s}));

    // Freed again, the shortcut comes back.
    bindings->rebind(KeyBindingID::fetch, KeyBinding{u"g"_s, 24});
    // Push was never rebound in between: its stored binding stayed in place while suppressed and
    // takes effect once fetch moves away.
    EXPECT_EQ(menus->action(KeyBindingID::push)->shortcut(), QKeySequence(u"Ctrl+Shift+F"_s));
}

TEST_F(AppMenusTest, AboutLogsSignalsAndOpensTheWindow)
{
    auto usage = std::make_shared<RecordingUsageAnalyticsClient>();
    initializeUsageAnalytics(u"test"_s, usage);
    RecordingLogSink sink;
    // Triggered twice to show that every opening is logged and signalled, not just the first.
    menus->aboutAction()->trigger();
    menus->aboutAction()->trigger();
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::info), (QStringList{u"op=about.opened"_s, u"op=about.opened"_s}));
    EXPECT_EQ(usageSignalTexts(*usage), (QStringList{u"about.opened"_s, u"about.opened"_s}));
    EXPECT_EQ(calls, (QStringList{u"about"_s, u"about"_s}));
}

TEST_F(AppMenusTest, CheckForUpdatesFollowsTheUpdater)
{
    auto usage = std::make_shared<RecordingUsageAnalyticsClient>();
    initializeUsageAnalytics(u"test"_s, usage);
    RecordingLogSink sink;
    QAction *check = menus->checkForUpdatesAction();
    // The updater starts out unable to check, and from here the item has to follow its change
    // signal in both directions.
    EXPECT_FALSE(check->isEnabled());
    updater.setCanCheck(true);
    EXPECT_TRUE(check->isEnabled());
    check->trigger();
    EXPECT_EQ(updater.checks, 1);
    EXPECT_EQ(sink.lines(u"app"_s, Log::Level::info), QStringList{u"op=about.checkForUpdates.clicked"_s});
    EXPECT_EQ(usageSignalTexts(*usage), QStringList{u"about.checkForUpdates.clicked"_s});
    updater.setCanCheck(false);
    EXPECT_FALSE(check->isEnabled());
}

} // namespace
