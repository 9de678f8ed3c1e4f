/*
 * Runs the whole program against real temporary git repositories and walks a table of user
 * controls: menu items, shortcuts, toolbar buttons, welcome cards, context menus and the settings
 * window. Each row may prepare the repository, then presses one control and names an effect, which
 * is polled because git works in the background. The fixture builds the repositories before the
 * program starts and offers the helpers that the rows call. A row's press must return false when
 * its control cannot be used, so that a missing control and a missing effect fail with different
 * messages.
 */
#include "App/AppMenus.h"
#include "App/WindowRegistry.h"
#include "Services/CredentialManager.h"
#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/GeneralSettingsViewModel.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
#include "ViewModels/SidebarTreeModel.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Views/Changes/StashPromptWindow.h"
#include "Views/Changes/StashPromptWindowController.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Graph/GitGraphView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shell/MainView.h"
#include "Views/Sidebar/CreateBranchSheet.h"
#include "Views/Sidebar/CreateTagSheet.h"
#include "Views/Sidebar/SidebarOutlineView.h"
#include "Views/Sidebar/TagDetailSheet.h"
#include "Views/Sidebar/WorkspaceSidebar.h"
#include "Views/Welcome/CloneRepositorySheet.h"
#include "Views/Welcome/InitRepositorySheet.h"
#include "Views/Welcome/WelcomeActionCard.h"
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Workspace/GitToolbar.h"
#include "Views/Workspace/GitToolbarButton.h"
#include "Views/Workspace/GitToolbarSplitButton.h"
#include "Views/Workspace/StashNameAlert.h"
#include "Views/Workspace/WorkspaceContainerView.h"

#include "App/ProgramFixture.h"
#include "support/TempRepo.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The program over a repository on main with two commits, a branch "feature" and an "origin"
// (a bare repository) that main tracks. Every entry point is pressed as a user presses it, and
// what must be true afterwards is read from git or from the screen.
class EntryPointTest : public ProgramTest
{
public:
    // These accessors are public because the table's lambdas are not members; they get the running
    // fixture as an argument.
    TovikApp &program() const { return *app; }
    AppViewModel &model() const { return app->appViewModel(); }
    MainView &mainWindow() const { return *app->mainWindow(); }
    QAction *menuItem(KeyBindingID id) const { return app->menus()->action(id); }
    GitToolbar *toolbar() const { return mainWindow().gitToolbar(); }
    // May be null while the welcome screen is up, so rows that start there test it before using
    // it.
    WorkspaceTabState *tab() const { return model().activeTab(); }
    QString tempPath(const QString &name) const { return dir.filePath(name); }
    Preferences &store() const { return *preferences; }
    // Must be called before the press that asks for a folder, since the answer has to be ready by
    // then.
    void chooseFolder(const QString &path) { chosenFolder = path; }

    // git's answer; while the program's own git is changing the same refs a read can fail for a
    // moment, and then the answer matches nothing and the check is asked again.
    QString git(const QStringList &args) const { return answerOf(*repo, args); }
    QString originGit(const QStringList &args) const { return answerOf(*origin, args); }
    static QString answerOf(const TempRepo &repository, const QStringList &args)
    {
        // Effects are polled, and an exception would leave the poll and fail the test at once. As
        // text, the failure is just one round that does not match: the leading control character
        // keeps it from equalling a hash or a branch name.
        try {
            return repository.git(args).trimmed();
        } catch (const std::exception &) {
            return u"\u0001failed"_s;
        }
    }

    // Presses a key combination in the main window, which has the focus.
    bool pressKeys(const QKeySequence &keys)
    {
        MainView &main = mainWindow();
        QApplication::setActiveWindow(&main);
        // An empty sequence counts as a missing control. A command that lost its shortcut thus
        // fails at the press instead of waiting for an effect that cannot come.
        if (!QTest::qWaitForWindowActive(&main) || keys.isEmpty())
            return false;
        QTest::keySequence(&main, keys);
        return true;
    }

    // Someone else's commit on origin's main; returns its hash.
    QString commitOnOrigin()
    {
        // Works in a separate clone, so the repository under test knows nothing of the new commit
        // until it fetches. That is what makes a moved origin/main or HEAD proof that the control
        // did its work.
        TempRepo elsewhere(TempRepo::Init::none);
        elsewhere.git({u"clone"_s, u"-q"_s, origin->path(), u"."_s});
        elsewhere.write(u"theirs.txt"_s, "theirs\n");
        const QString hash = elsewhere.commitAll(u"theirs"_s);
        elsewhere.git({u"push"_s, u"-q"_s, u"origin"_s, u"main"_s});
        return hash;
    }

    // Fills the name of a sheet that has just opened and submits it.
    template <typename Sheet>
    bool submitSheet(QWidget *host, const QString &name)
    {
        // Looks once and does not wait, so the sheet must already be up when the press returns.
        // Sheets that are hidden but still children of the host are passed over; of several
        // visible ones the last found is used.
        Sheet *sheet = nullptr;
        for (Sheet *candidate : host->findChildren<Sheet *>()) {
            if (candidate->isVisible())
                sheet = candidate;
        }
        if (!sheet)
            return false;
        QTest::keyClicks(sheet->nameField(), name);
        sheet->submit();
        return true;
    }

    // The stash prompt of the menu, or the toolbar's stash alert, answered with a name.
    bool answerMenuStashPrompt(const QString &name)
    {
        StashPromptWindow *prompt = program().stashPrompt().window();
        if (!prompt || !prompt->isVisible())
            return false;
        QTest::keyClicks(prompt->nameField(), name);
        prompt->stashButton()->click();
        return true;
    }

    // Differs from the menu's prompt in where it lives: the alert is a child of the toolbar, while
    // the menu's prompt is a window held by the program.
    bool answerToolbarStashAlert(const QString &name)
    {
        auto *alert = toolbar() ? toolbar()->findChild<StashNameAlert *>() : nullptr;
        if (!alert)
            return false;
        QTest::keyClicks(alert->nameField(), name);
        alert->stashButton()->click();
        return true;
    }

    // Opens a row's context menu with the pointer, as a right click does, and picks the item.
    bool pickFromGraphMenu(int row, const QString &item)
    {
        GitGraphView *graph = graphView();
        if (!graph)
            return false;
        bool picked = false;
        // Queued before the menu is asked for, so it runs on the first turn of the event loop,
        // when the popup is up. It writes to a local by reference, which is sound only while this
        // function is still waiting below.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (action->text() == item) {
                    picked = true;
                    action->trigger();
                }
            }
            // Closed whether or not the item was found, so that no popup stays to swallow the
            // input that follows.
            menu->close();
        });
        // visualRect answers in viewport coordinates, and the request is emitted with a point in
        // those same coordinates. Row 0 is the newest commit, so in this history row 1 is HEAD~1.
        const QRect rect = graph->visualRect(graph->model()->index(row, 0));
        Q_EMIT graph->customContextMenuRequested(rect.center());
        // The menu pops up and returns at once; it is read once the event loop turns.
        (void)QTest::qWaitFor([&] { return picked; }, 5000);
        return picked;
    }

    bool pickFromSidebarMenu(const QString &branch, const QString &itemName)
    {
        auto *sidebar = mainWindow().findChild<WorkspaceSidebar *>();
        if (!sidebar)
            return false;
        SidebarOutlineView *outline = sidebar->outline();
        // The sidebar lists the branches once its own load has answered.
        QModelIndex index;
        // The predicate stores what it finds, so the index used below is the one from the round
        // that succeeded. Polling is needed because an index taken before the branches are loaded
        // would be invalid.
        if (!serveEventsUntil([&] { return (index = branchIndex(*outline->treeModel(), branch, {})).isValid(); },
                              std::chrono::seconds(20)))
            return false;
        // Scrolling has to come first: the rectangle of a row outside the view would put the
        // request at a point where the row is not shown.
        outline->scrollTo(index);
        Q_EMIT outline->customContextMenuRequested(outline->visualRect(index).center());
        // The menu and its items are found by object name, not by their text; for the branch
        // feature the menu is "branch-feature.menu".
        auto *menu = sidebar->findChild<QMenu *>(u"branch-"_s + branch + u".menu"_s);
        if (!menu)
            return false;
        auto *action = menu->findChild<QAction *>(itemName);
        if (!action)
            return false;
        action->trigger();
        menu->close();
        return true;
    }

    GitGraphView *graphView() const
    {
        auto *container = mainWindow().findChild<WorkspaceContainerView *>();
        return container ? container->graphView() : nullptr;
    }

    std::unique_ptr<TempRepo> repo;
    std::unique_ptr<TempRepo> origin;
    // Used by the tab bar row alone. It is kept here, not in the row's press, because the folder
    // must still exist while the effect is polled.
    std::unique_ptr<TempRepo> other;
    // Starts as the hash of the first commit, where feature points. The fetch and pull rows
    // overwrite it with the hash of the commit they push to origin, so that their effect can
    // compare against it.
    QString firstCommit;

protected:
    // The base comes first. The feature branch is put on the first commit, behind main, and the
    // push with -u creates main in the bare origin and makes it the upstream. At this point main
    // and origin/main are equal, so any later difference comes from the row itself.
    void SetUp() override
    {
        ProgramTest::SetUp();
        origin = std::make_unique<TempRepo>(TempRepo::Init::bare);
        repo = std::make_unique<TempRepo>();
        repo->write(u"a.txt"_s, "a\n");
        firstCommit = repo->commitAll(u"first"_s);
        repo->write(u"b.txt"_s, "b\n");
        repo->commitAll(u"second"_s);
        repo->git({u"branch"_s, u"feature"_s, firstCommit});
        repo->git({u"remote"_s, u"add"_s, u"origin"_s, origin->path()});
        repo->git({u"push"_s, u"-q"_s, u"-u"_s, u"origin"_s, u"main"_s});
    }

    // The program ends before its repositories are deleted, so none of its git work meets a folder
    // that has vanished.
    void TearDown() override
    {
        ProgramTest::TearDown();
        other.reset();
        repo.reset();
        origin.reset();
    }

    // The program with the repository open in its tab, the first loads done.
    void openRepository()
    {
        // Waits for the tab, the toolbar and at least two graph rows, one for each commit made in
        // SetUp. A failed assertion leaves only this function, which is why the caller wraps it in
        // ASSERT_NO_FATAL_FAILURE.
        start();
        model().openRepository(repo->path());
        ASSERT_TRUE(serveEventsUntil([&] {
            GitGraphView *graph = graphView();
            return tab() && graph && graph->rowsModel()->rowCount() >= 2 && mainWindow().gitToolbar();
        }));
        // The periodic fetch would race the rows that fetch.
        model().stopAutoFetch();
    }

    // Searches depth first, because branches may sit below group rows. The local flag matters: a
    // remote branch could carry the same name, and its row has another menu.
    static QModelIndex branchIndex(const SidebarTreeModel &tree, const QString &name, const QModelIndex &parent)
    {
        for (int row = 0; row < tree.rowCount(parent); ++row) {
            const QModelIndex index = tree.index(row, 0, parent);
            const std::optional<BranchEntry> branch = tree.branchAt(index);
            if (branch && branch->name == name && index.data(SidebarTreeModel::IsLocalRole).toBool())
                return index;
            if (const QModelIndex inner = branchIndex(tree, name, index); inner.isValid())
                return inner;
        }
        return {};
    }
};

// A row runs as prepare, start, press, effect. Prepare may be empty; press and effect are called
// without a check and must be set. Press runs once, while effect runs many times and so should
// only read.
struct EntryPoint
{
    const char *name;
    // Puts the repository in the state the control needs (before the program opens it).
    std::function<void(EntryPointTest &)> prepare;
    // Presses the control and answers what it shows; false when the control is not there.
    std::function<bool(EntryPointTest &)> press;
    // What must be true afterwards; waited for, since git works in the background.
    std::function<bool(EntryPointTest &)> effect;
    // Whether the program starts with the repository open (else on the welcome screen).
    bool working = true;
};

// GoogleTest finds this by its name and argument types and uses it for failure messages; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const EntryPoint &entry, std::ostream *os)
{
    *os << entry.name;
}

class ProgramEntryPoints : public EntryPointTest, public testing::WithParamInterface<EntryPoint>
{
};

// Prepare must run before the program starts, so that the first load already sees the changed
// repository. A press that answers false stops the test there; the effect then has 20 seconds to
// come true.
TEST_P(ProgramEntryPoints, ReachTheirEffect)
{
    const EntryPoint &entry = GetParam();
    if (entry.prepare)
        entry.prepare(*this);
    if (entry.working) {
        ASSERT_NO_FATAL_FAILURE(openRepository());
    } else {
        start();
    }
    ASSERT_TRUE(entry.press(*this)) << "the control is not on screen";
    EXPECT_TRUE(serveEventsUntil([&] { return entry.effect(*this); }, std::chrono::seconds(20)))
        << "pressing it did not do its work";
    // A window the entry point opened stays until the program goes; its loads end first.
    if (auto *settings = qobject_cast<SettingsView *>(app->windows().window(TovikApp::settingsWindow))) {
        EXPECT_TRUE(serveEventsUntil([settings] { return !settings->isBusy(); }));
    }
}

// Helpers for the table.
bool trigger(QAction *action)
{
    // trigger() on a disabled action does nothing and reports nothing, so the state is tested
    // first to make the row fail at its press.
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool click(QAbstractButton *button)
{
    // click() would fire even on a hidden button, which no user could press, so visibility is part
    // of the test.
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// Replaces what a field holds, key by key, as typing does.
void typeInto(QLineEdit *field, const QString &text)
{
    // Clears the field first, because a sheet may have filled in a suggestion that the typed text
    // would otherwise be added to. In an empty field the Delete key changes nothing.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// The main part of a split button: the command itself, not its menu.
bool clickMain(GitToolbarSplitButton *button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    // Sent as a mouse click at a point inside the main part, since click() carries no position
    // that could tell the command from the menu part.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->mainRect().center());
    return true;
}

// A window that is not there and one that is hidden both count as not shown, so this also serves
// to check that a window has closed.
bool windowShown(EntryPointTest &test, const QString &identifier)
{
    QWidget *window = test.program().windows().window(identifier);
    return window && window->isVisible();
}

bool hasTag(EntryPointTest &test, const QString &name, const QString &at)
{
    // The suffix ^{commit} follows an annotated tag to its commit; without it rev-parse would give
    // the hash of the tag object, which never equals a commit's. A lightweight tag gives the same
    // result either way.
    return !test.git({u"tag"_s, u"--list"_s, name}).isEmpty() && test.git({u"rev-parse"_s, name + u"^{commit}"_s}) == at;
}

// SetUp committed this file as "a", so the new text leaves an uncommitted change, which the stash
// rows need.
void changeAFile(EntryPointTest &test)
{
    test.repo->write(u"a.txt"_s, "changed\n");
}

// What a file of the working tree holds now; git may be rewriting it, so a missing file is empty.
QByteArray contentOf(EntryPointTest &test, const QString &name)
{
    QFile file(test.repo->filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool stashed(EntryPointTest &test, const QString &name)
{
    // Both halves are needed: git records the stash entry before it puts the file back, so the
    // name alone could be seen while the working tree is still changed.
    return test.git({u"stash"_s, u"list"_s}).contains(name) && contentOf(test, u"a.txt"_s) == "a\n";
}

// Each row: the entry point, what it must leave behind.
const EntryPoint kEntryPoints[] = {
    // File
    {"fileOpenRepository", {}, [](EntryPointTest &t) { return trigger(t.menuItem(KeyBindingID::openRepository)); },
     [](EntryPointTest &t) { return windowShown(t, TovikApp::openRepositoryWindow); }},
    {"fileOpenRepositoryShortcut", {}, [](EntryPointTest &t) { return t.pressKeys(t.menuItem(KeyBindingID::openRepository)->shortcut()); },
     [](EntryPointTest &t) { return windowShown(t, TovikApp::openRepositoryWindow); }},
    {"fileSettings", {}, [](EntryPointTest &t) { return trigger(t.program().menus()->settingsAction()); },
     [](EntryPointTest &t) { return windowShown(t, TovikApp::settingsWindow); }},
    {"fileSettingsShortcut", {}, [](EntryPointTest &t) { return t.pressKeys(QKeySequence(u"Ctrl+,"_s)); },
     [](EntryPointTest &t) { return windowShown(t, TovikApp::settingsWindow); }},
    {"fileQuit", {}, [](EntryPointTest &t) { return trigger(t.program().menus()->quitAction()); },
     [](EntryPointTest &t) { return !t.mainWindow().isVisible(); }},
    {"fileQuitShortcut", {}, [](EntryPointTest &t) { return t.pressKeys(QKeySequence(u"Ctrl+Q"_s)); },
     [](EntryPointTest &t) { return !t.mainWindow().isVisible(); }},
    // Workspace
    {"workspaceSearchHistory", {}, [](EntryPointTest &t) { return trigger(t.menuItem(KeyBindingID::searchHistory)); },
     [](EntryPointTest &t) { return t.tab()->repoGraphPaneViewModel()->search()->isSearchVisible(); }},
    {"workspaceSearchHistoryShortcut", {},
     [](EntryPointTest &t) { return t.pressKeys(t.menuItem(KeyBindingID::searchHistory)->shortcut()); },
     [](EntryPointTest &t) { return t.tab()->repoGraphPaneViewModel()->search()->isSearchVisible(); }},
    {"workspaceFetch", {}, [](EntryPointTest &t) {
         // The commit is made in the press, after the program has loaded and the periodic fetch
         // has been stopped. Only the control can therefore bring it in; made in prepare, it might
         // arrive with the opening of the repository.
         t.firstCommit = t.commitOnOrigin();
         return trigger(t.menuItem(KeyBindingID::fetch));
     },
     [](EntryPointTest &t) { return t.git({u"rev-parse"_s, u"origin/main"_s}) == t.firstCommit; }},
    {"workspaceFetchShortcut", {}, [](EntryPointTest &t) {
         t.firstCommit = t.commitOnOrigin();
         return t.pressKeys(t.menuItem(KeyBindingID::fetch)->shortcut());
     },
     [](EntryPointTest &t) { return t.git({u"rev-parse"_s, u"origin/main"_s}) == t.firstCommit; }},
    {"workspacePull", {}, [](EntryPointTest &t) {
         // The repository has no commit of its own beyond origin's main, so the pull can
         // fast-forward and HEAD must end on exactly the pushed hash. With local work a merge
         // would give a different one.
         t.firstCommit = t.commitOnOrigin();
         return trigger(t.menuItem(KeyBindingID::pull));
     },
     [](EntryPointTest &t) { return t.git({u"rev-parse"_s, u"HEAD"_s}) == t.firstCommit; }},
    {"workspacePullShortcut", {}, [](EntryPointTest &t) {
         t.firstCommit = t.commitOnOrigin();
         return t.pressKeys(t.menuItem(KeyBindingID::pull)->shortcut());
     },
     [](EntryPointTest &t) { return t.git({u"rev-parse"_s, u"HEAD"_s}) == t.firstCommit; }},
    {"workspacePush", [](EntryPointTest &t) { t.repo->write(u"c.txt"_s, "c\n"); t.repo->commitAll(u"mine"_s); },
     [](EntryPointTest &t) { return trigger(t.menuItem(KeyBindingID::push)); },
     [](EntryPointTest &t) { return t.originGit({u"rev-parse"_s, u"main"_s}) == t.repo->head(); }},
    {"workspacePushShortcut", [](EntryPointTest &t) { t.repo->write(u"c.txt"_s, "c\n"); t.repo->commitAll(u"mine"_s); },
     [](EntryPointTest &t) { return t.pressKeys(t.menuItem(KeyBindingID::push)->shortcut()); },
     [](EntryPointTest &t) { return t.originGit({u"rev-parse"_s, u"main"_s}) == t.repo->head(); }},
    {"workspaceNewBranch", {}, [](EntryPointTest &t) {
         // The sheet is sought only after the action has run, which the && ensures. From the menu
         // it is a child of the main window; the toolbar rows below pass the toolbar as the host.
         return trigger(t.menuItem(KeyBindingID::newBranch)) && t.submitSheet<CreateBranchSheet>(&t.mainWindow(), u"from-menu"_s);
     },
     [](EntryPointTest &t) { return t.git({u"branch"_s, u"--show-current"_s}) == u"from-menu"_s; }},
    {"workspaceNewBranchShortcut", {}, [](EntryPointTest &t) {
         return t.pressKeys(t.menuItem(KeyBindingID::newBranch)->shortcut())
                && t.submitSheet<CreateBranchSheet>(&t.mainWindow(), u"from-keys"_s);
     },
     [](EntryPointTest &t) { return t.git({u"branch"_s, u"--show-current"_s}) == u"from-keys"_s; }},
    {"workspaceNewTag", {}, [](EntryPointTest &t) {
         // No commit is chosen here, so the tag is expected on HEAD, unlike the graph row's tag,
         // which goes on an older commit.
         return trigger(t.menuItem(KeyBindingID::newTag)) && t.submitSheet<CreateTagSheet>(&t.mainWindow(), u"v1"_s);
     },
     [](EntryPointTest &t) { return hasTag(t, u"v1"_s, t.repo->head()); }},
    {"workspaceNewTagShortcut", {}, [](EntryPointTest &t) {
         return t.pressKeys(t.menuItem(KeyBindingID::newTag)->shortcut()) && t.submitSheet<CreateTagSheet>(&t.mainWindow(), u"v2"_s);
     },
     [](EntryPointTest &t) { return hasTag(t, u"v2"_s, t.repo->head()); }},
    {"workspaceStashChanges", changeAFile, [](EntryPointTest &t) {
         // The file is changed in prepare, so there is something to stash by the time the command
         // is triggered.
         return trigger(t.menuItem(KeyBindingID::stashChanges)) && t.answerMenuStashPrompt(u"from menu"_s);
     },
     [](EntryPointTest &t) { return stashed(t, u"from menu"_s); }},
    {"workspaceStashChangesShortcut", changeAFile, [](EntryPointTest &t) {
         return t.pressKeys(t.menuItem(KeyBindingID::stashChanges)->shortcut()) && t.answerMenuStashPrompt(u"from keys"_s);
     },
     [](EntryPointTest &t) { return stashed(t, u"from keys"_s); }},
    // Help
    {"helpAbout", {}, [](EntryPointTest &t) { return trigger(t.program().menus()->aboutAction()); },
     [](EntryPointTest &t) { return windowShown(t, TovikApp::aboutWindow); }},
    // Without an updater no check is offered: the item stays disabled and opens nothing.
    {"helpCheckForUpdates", {}, [](EntryPointTest &t) { return !t.program().menus()->checkForUpdatesAction()->isEnabled(); },
     [](EntryPointTest &t) { return !t.program().menus()->checkForUpdatesAction()->isEnabled(); }},
    // The Git toolbar
    {"toolbarFetch", {}, [](EntryPointTest &t) {
         // Fetch is a plain button and is clicked as one, while pull and push are split buttons
         // and go through clickMain.
         t.firstCommit = t.commitOnOrigin();
         return click(t.toolbar()->fetchButton());
     },
     [](EntryPointTest &t) { return t.git({u"rev-parse"_s, u"origin/main"_s}) == t.firstCommit; }},
    {"toolbarPull", {}, [](EntryPointTest &t) {
         t.firstCommit = t.commitOnOrigin();
         return clickMain(t.toolbar()->pullButton());
     },
     [](EntryPointTest &t) { return t.git({u"rev-parse"_s, u"HEAD"_s}) == t.firstCommit; }},
    {"toolbarPush", [](EntryPointTest &t) { t.repo->write(u"c.txt"_s, "c\n"); t.repo->commitAll(u"mine"_s); },
     [](EntryPointTest &t) { return clickMain(t.toolbar()->pushButton()); },
     [](EntryPointTest &t) { return t.originGit({u"rev-parse"_s, u"main"_s}) == t.repo->head(); }},
    {"toolbarBranch", {}, [](EntryPointTest &t) {
         return click(t.toolbar()->branchButton()) && t.submitSheet<CreateBranchSheet>(t.toolbar(), u"from-toolbar"_s);
     },
     [](EntryPointTest &t) { return t.git({u"branch"_s, u"--show-current"_s}) == u"from-toolbar"_s; }},
    {"toolbarTag", {}, [](EntryPointTest &t) {
         return click(t.toolbar()->tagButton()) && t.submitSheet<CreateTagSheet>(t.toolbar(), u"v3"_s);
     },
     [](EntryPointTest &t) { return hasTag(t, u"v3"_s, t.repo->head()); }},
    {"toolbarStash", changeAFile, [](EntryPointTest &t) {
         return click(t.toolbar()->stashButton()) && t.answerToolbarStashAlert(u"from toolbar"_s);
     },
     [](EntryPointTest &t) { return stashed(t, u"from toolbar"_s); }},
    {"toolbarPop", [](EntryPointTest &t) {
         // The change is stashed from outside the program, which puts a.txt back to "a". The
         // effect then asks for "changed" and for an empty stash list, since applying without
         // dropping would restore the file but keep the entry.
         changeAFile(t);
         t.repo->git({u"stash"_s, u"push"_s, u"-q"_s});
     },
     [](EntryPointTest &t) { return click(t.toolbar()->popButton()); },
     [](EntryPointTest &t) { return t.git({u"stash"_s, u"list"_s}).isEmpty() && contentOf(t, u"a.txt"_s) == "changed\n"; }},
    // The tab bar's button: the open panel answers a second repository, which gets its tab.
    {"tabBarPlus", {}, [](EntryPointTest &t) {
         // The new repository needs a commit and has to be set as the chosen folder before the
         // click. Afterwards two tabs must exist and the new one must be active, so replacing the
         // first tab would not pass.
         t.other = std::make_unique<TempRepo>();
         t.other->commitAll(u"other"_s);
         t.chooseFolder(t.other->path());
         return click(t.mainWindow().tabBar() ? t.mainWindow().tabBar()->openButton() : nullptr);
     },
     [](EntryPointTest &t) { return t.model().openTabs().size() == 2 && t.tab()->repo().path == t.other->path(); }},
    // The welcome cards
    {"welcomeOpenCard", {}, [](EntryPointTest &t) {
         // The false that ends this row starts the program without a repository, which is what
         // puts the welcome cards on screen.
         t.chooseFolder(t.repo->path());
         auto *detail = t.mainWindow().findChild<WelcomeDetailView *>();
         return click(detail ? detail->card(u"open"_s) : nullptr);
     },
     [](EntryPointTest &t) { return t.tab() && t.tab()->repo().path == t.repo->path(); }, false},
    {"welcomeCloneCard", {}, [](EntryPointTest &t) {
         auto *detail = t.mainWindow().findChild<WelcomeDetailView *>();
         if (!click(detail ? detail->card(u"clone"_s) : nullptr))
             return false;
         auto *sheet = t.mainWindow().findChild<CloneRepositorySheet *>();
         if (!sheet)
             return false;
         // Origin's path on disk serves as the URL, so the clone needs no network.
         typeInto(sheet->urlField(), t.origin->path());
         typeInto(sheet->destinationField(), t.tempPath(u"cloned"_s));
         return click(sheet->confirmButton());
     },
     [](EntryPointTest &t) {
         // The tab alone would not show that files were checked out. b.txt came with the second
         // commit, so its presence proves that the clone holds main as it was pushed in SetUp.
         return t.tab() && t.tab()->repo().path == t.tempPath(u"cloned"_s)
                && QFileInfo::exists(t.tempPath(u"cloned/b.txt"_s));
     },
     false},
    {"welcomeInitCard", {}, [](EntryPointTest &t) {
         auto *detail = t.mainWindow().findChild<WelcomeDetailView *>();
         if (!click(detail ? detail->card(u"init"_s) : nullptr))
             return false;
         auto *sheet = t.mainWindow().findChild<InitRepositorySheet *>();
         if (!sheet)
             return false;
         // The folder does not exist beforehand; the effect looks for .git inside it as well as
         // for the tab.
         typeInto(sheet->directoryField(), t.tempPath(u"fresh"_s));
         return click(sheet->confirmButton());
     },
     [](EntryPointTest &t) {
         return t.tab() && t.tab()->repo().path == t.tempPath(u"fresh"_s)
                && QFileInfo::exists(t.tempPath(u"fresh/.git"_s));
     },
     false},
    // Context menus
    {"graphRowCopyHash", {}, [](EntryPointTest &t) { return t.pickFromGraphMenu(1, u"Copy Commit Hash"_s); },
     [](EntryPointTest &t) { return QGuiApplication::clipboard()->text() == t.git({u"rev-parse"_s, u"HEAD~1"_s}); }},
    {"graphRowCreateTag", {}, [](EntryPointTest &t) {
         // Tags row 1, the first commit, and the effect compares with HEAD~1. A command that
         // ignored the clicked row and tagged HEAD would fail here.
         return t.pickFromGraphMenu(1, u"Create Tag Here..."_s) && t.submitSheet<CreateTagSheet>(&t.mainWindow(), u"older"_s);
     },
     [](EntryPointTest &t) { return hasTag(t, u"older"_s, t.git({u"rev-parse"_s, u"HEAD~1"_s})); }},
    {"sidebarRowCheckout", {}, [](EntryPointTest &t) { return t.pickFromSidebarMenu(u"feature"_s, u"branch-feature.checkout"_s); },
     [](EntryPointTest &t) { return t.git({u"branch"_s, u"--show-current"_s}) == u"feature"_s; }},
    // The settings window's OK stores what was changed and closes the window.
    {"settingsOk", {}, [](EntryPointTest &t) {
         // Opens the window directly, because the menu item and its shortcut have rows of their
         // own. It waits until the window is no longer busy, so that a load ending late cannot
         // overwrite the value set next.
         QWidget *window = t.program().windows().open(TovikApp::settingsWindow);
         auto *settings = qobject_cast<SettingsView *>(window);
         if (!settings || !serveEventsUntil([settings] { return !settings->isBusy(); }))
             return false;
         settings->generalViewModel().setAutoFetchInterval(17);
         return click(settings->okButton());
     },
     [](EntryPointTest &t) {
         // Checks the stored value and the closed window together, since OK has to do both.
         return t.store().integer(u"autoFetchInterval"_s) == 17 && !windowShown(t, TovikApp::settingsWindow);
     }},
};

// The row's name becomes the end of the test's name, as in
// Program/ProgramEntryPoints.ReachTheirEffect/fileQuit. Names must therefore be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Program, ProgramEntryPoints, testing::ValuesIn(kEntryPoints),
                         [](const testing::TestParamInfo<EntryPoint> &info) { return std::string(info.param.name); });

} // namespace
