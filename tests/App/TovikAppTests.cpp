/*
 * Exercises the whole program through TovikApp, first inside the test process and then as a
 * separate child process ended by SIGTERM. The in-process fixture builds the program over a
 * temporary preferences file and temporary folder, and tests reach windows, menus and models
 * through it. Work that runs in the background is awaited by serving events until a condition
 * holds, so a test acts first, waits, then checks the result, often with git itself. A shared sign
 * of a proper end is that the askpass folder has gone from the temporary folder. Tests that hang
 * git or ssh on purpose record the process ids first and kill leftovers before asserting.
 */
#include "App/TovikApp.h"

#include "App/AppMenus.h"

#include "App/WindowRegistry.h"
#include "Models/AppearancePalettes.h"
#include "Models/ColorScheme.h"
#include "Services/CredentialManager.h"
#include "Services/GitThreadPool.h"
#include "Services/KeybindingStore.h"
#include "Services/Preferences.h"
#include "Services/UsageAnalytics.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/GraphRowsModel.h"
#include "ViewModels/GraphSearch.h"
#include "ViewModels/RepoGraphPaneViewModel.h"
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
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Welcome/WelcomeKeyCap.h"
#include "Views/Workspace/ToolbarStatusView.h"
#include "Views/Workspace/WorkspaceContainerView.h"

#include "support/EventLoop.h"
#include "support/FakeDesktopSettings.h"
#include "support/GuardedRun.h"
#include "support/RecordingLogSink.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptFolder.h"
#include "support/Sleepers.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Returns folder names, not paths. A missing folder also gives an empty list, so a check for
// emptiness means something only once the folder was made or an entry was seen in it.
QStringList askpassFolders(const QString &folder)
{
    return QDir(folder).entryList({u"tovik-askpass-*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The program over a temporary store, with its own temporary folder, so the credential bridge's
// pipes are seen and checked; the application's palette and style are put back afterwards.
class TovikAppTest : public testing::Test
{
protected:
    // TMPDIR already points at this folder when SetUp runs, because the member below sets it
    // during construction, but the folder itself is made here. It must exist before start() builds
    // the program.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(temporary()));
        preferences = std::make_unique<Preferences>(dir.filePath(u"prefs.ini"_s));
        palette = QApplication::palette();
    }

    // The program goes first: it was built on a reference to the preferences and may have changed
    // the palette, so restoring the palette earlier could be undone. A test that already reset the
    // program is fine, since resetting an empty pointer does nothing.
    void TearDown() override
    {
        app.reset();
        resetUsageAnalyticsForTesting();
        QApplication::setPalette(palette);
    }

    QString temporary() const { return dir.filePath(u"tmp"_s); }

    // The desktop is fixed to light, so results don't depend on the machine's own scheme. To start
    // a second time, reset app first: the assignment builds the new program before it destroys the
    // old one, and both would be alive at once.
    void start()
    {
        auto desktop = std::make_unique<FakeDesktopSettings>();
        desktop->setColorScheme(ColorScheme::light);
        app = std::make_unique<TovikApp>(*preferences, std::move(desktop));
    }

    // The settings window reads the real (test) configuration when shown; its reads end before
    // the program goes away.
    void waitForSettingsLoads()
    {
        // Gives null when the settings window was never opened. The fatal check then leaves this
        // helper only, and the calling test goes on.
        auto *settings = qobject_cast<SettingsView *>(app->windows().window(TovikApp::settingsWindow));
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(serveEventsUntil([settings] { return !settings->isBusy(); }));
    }

    // The order of these members matters. The variable below reads dir, so dir must be initialised
    // first, and destruction runs backwards: the program goes before the preferences it refers to,
    // and the folder goes last.
    QTemporaryDir dir;
    ScopedEnvironmentVariable tmpdir{"TMPDIR", dir.filePath(u"tmp"_s).toUtf8()};
    std::unique_ptr<Preferences> preferences;
    QPalette palette;
    std::unique_ptr<TovikApp> app;
};

TEST_F(TovikAppTest, BuildsItsServicesInOrder)
{
    // The sink has to exist before start(), as the lines checked here are logged while the program
    // is being built.
    RecordingLogSink sink;
    start();
    QStringList lines;
    for (const Log::Record &record : sink.records()) {
        // Keeps the first two words of each record, so trailing fields can't break the comparison:
        // "op=recents.loaded count=0 more" becomes "op=recents.loaded count=0".
        if (record.category.endsWith(u".app"_s) || record.category.endsWith(u".auth"_s))
            lines.append(record.text.section(u' ', 0, 1));
    }
    const QStringList expected{u"op=theme.init builtIn=1"_s,
                               u"op=telemetry.initialize state=skipped"_s,
                               u"op=app.launched"_s,
                               u"init: starting"_s,
                               u"start: initializing"_s,
                               u"start: credential"_s,
                               u"init: SubprocessExecutor"_s,
                               u"init: NativeGitService"_s,
                               u"op=recents.loaded count=0"_s,
                               u"init: TovikApp"_s};
    // The expected lines appear in this order; others may come between them.
    qsizetype at = 0;
    // The index moves on only when the next expected line turns up, so a line that comes too early
    // isn't counted. If NativeGitService were logged before SubprocessExecutor, the index would
    // reach 7 and stay there, and the failure message would name 7 as the first missing entry.
    for (const QString &line : lines) {
        if (at < expected.size() && line.startsWith(expected[at]))
            ++at;
    }
    EXPECT_EQ(at, expected.size()) << "missing from " << at << ": " << lines.join(u" | "_s).toStdString();
    EXPECT_EQ(askpassFolders(temporary()).size(), 1);
}

TEST_F(TovikAppTest, AppliesTheStoredAppearanceOnlyAfterStartUp)
{
    preferences->setValue(u"appearance"_s, u"dark"_s);
    start();
    // The constructor alone must leave the light palette in place. The stored choice arrives with
    // the first pass of the event loop, so code that reads the palette before then sees the
    // desktop's scheme.
    EXPECT_EQ(colorSchemeOf(QApplication::palette()), ColorScheme::light);
    QCoreApplication::processEvents();
    EXPECT_EQ(colorSchemeOf(QApplication::palette()), ColorScheme::dark);
}

TEST_F(TovikAppTest, ShowsTooltipsAfterHalfASecond)
{
    start();
    // The delay is read from the style, in milliseconds, and the next check shows that starting up
    // doesn't write it into the preferences.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_FALSE(preferences->contains(u"NSInitialToolTipDelay"_s));
}

// One row of the window test. The content is the object name of a widget inside the window, not of
// the window itself, and it also supplies the name of the test case.
struct WindowCase
{
    QString identifier;
    QString title;
    QSize size;
    QString content;
};

class TovikAppWindows : public TovikAppTest, public testing::WithParamInterface<WindowCase>
{
};

TEST_P(TovikAppWindows, OpenOnceAndComeForwardWhenOpenedAgain)
{
    start();
    const WindowCase &row = GetParam();
    QWidget *first = app->windows().open(row.identifier);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), row.title);
    EXPECT_EQ(first->size(), row.size);
    EXPECT_NE(first->findChild<QWidget *>(row.content), nullptr);
    // Comparing pointers shows that the second open returned the existing window, where equal
    // titles would also fit a duplicate.
    EXPECT_EQ(app->windows().open(row.identifier), first);
    EXPECT_TRUE(first->isVisible());

    // A closed window is gone; opening it again makes a new one.
    first->close();
    // Closing only schedules the deletion. Sending the deferred deletions by hand carries it out
    // now, without running an event loop; the pointer in first is dangling from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->windows().window(row.identifier), nullptr);
    // Checks for a window, not for a different address, since the new one may be placed in the
    // memory the old one left.
    EXPECT_NE(app->windows().open(row.identifier), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, TovikAppWindows,
    testing::Values(WindowCase{u"open-repository"_s, u"Open Repository"_s, QSize(800, 500), u"OpenRepositoryWindow"_s},
                    WindowCase{u"about-tovik"_s, u"About Tovik"_s, QSize(420, 500), u"about.window"_s}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "about.window" becomes
        // "about_window".
        std::string name = info.param.content.toStdString();
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST_F(TovikAppTest, TheMainWindowHasItsMinimumSizeAndTheSettingsWindowOpensOnDemand)
{
    start();
    MainView &window = app->showMainWindow();
    EXPECT_EQ(window.minimumSize(), QSize(800, 500));
    // Showing the main window must not create the settings window as a side effect.
    EXPECT_EQ(app->windows().window(TovikApp::settingsWindow), nullptr);
    app->windows().open(TovikApp::settingsWindow);
    QWidget *settings = app->windows().window(TovikApp::settingsWindow);
    ASSERT_NE(settings, nullptr);
    // The settings window is its own dialog, made once: closing only hides it, so a write it
    // started goes on, and opening it again shows the same window.
    EXPECT_EQ(settings->objectName(), u"settings.window"_s);
    EXPECT_TRUE(settings->isWindow());
    EXPECT_EQ(settings->windowTitle(), u"Settings"_s);
    EXPECT_TRUE(settings->isVisible());
    waitForSettingsLoads();
    settings->close();
    // Any deletion that closing had scheduled would happen here, which gives the next check its
    // force. That check is fatal because the lines after it use the old pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(app->windows().window(TovikApp::settingsWindow), settings);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(app->windows().open(TovikApp::settingsWindow), settings);
    EXPECT_TRUE(settings->isVisible());
    // Opening again may start new reads, so these are awaited too before TearDown destroys the
    // program.
    waitForSettingsLoads();
}

TEST_F(TovikAppTest, TheMenusOpenTheProgramsWindowsAndRaiseTheMenuFlags)
{
    start();
    app->showMainWindow();
    AppMenus *menus = app->menus();
    ASSERT_NE(menus, nullptr);
    menus->aboutAction()->trigger();
    QWidget *about = app->windows().window(TovikApp::aboutWindow);
    ASSERT_NE(about, nullptr);
    menus->aboutAction()->trigger();
    EXPECT_EQ(app->windows().window(TovikApp::aboutWindow), about);
    int aboutWindows = 0;
    // Each match adds one, as true counts as 1. Comparing the window found by name can't reveal a
    // second About window, so the visible top-level windows are counted as well.
    for (QWidget *window : QApplication::topLevelWidgets())
        aboutWindows += window->objectName() == TovikApp::aboutWindow && window->isVisible();
    EXPECT_EQ(aboutWindows, 1);

    menus->action(KeyBindingID::openRepository)->trigger();
    EXPECT_NE(app->windows().window(TovikApp::openRepositoryWindow), nullptr);
    menus->settingsAction()->trigger();
    EXPECT_NE(app->windows().window(TovikApp::settingsWindow), nullptr);
    waitForSettingsLoads();
    // With the null updater no check is ever offered.
    EXPECT_FALSE(menus->checkForUpdatesAction()->isEnabled());

    // A disabled action ignores trigger(), so it is enabled by hand to reach its handler whether
    // or not the command is offered without a repository.
    menus->action(KeyBindingID::newBranch)->setEnabled(true);
    menus->action(KeyBindingID::newBranch)->trigger();
    EXPECT_TRUE(app->showMenuCreateBranch());
    // Without a tab the sheet starts from HEAD; cancelling lowers the flag.
    auto *branchSheet = app->mainWindow()->findChild<CreateBranchSheet *>(u"menu.create-branch-sheet"_s);
    ASSERT_NE(branchSheet, nullptr);
    branchSheet->cancelButton()->click();
    EXPECT_FALSE(app->showMenuCreateBranch());
    // A tag needs a repository to list its commits: without one no sheet opens and the flag drops.
    menus->action(KeyBindingID::newTag)->setEnabled(true);
    menus->action(KeyBindingID::newTag)->trigger();
    EXPECT_FALSE(app->showMenuCreateTag());
    // Searches without an object name, so a tag sheet under any name would fail this.
    EXPECT_EQ(app->mainWindow()->findChild<CreateTagSheet *>(), nullptr);
}

TEST_F(TovikAppTest, AnOpenRepositoryShowsItsContainerAndTheToolbarStatus)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"first"_s);
    start();
    MainView &window = app->showMainWindow();
    app->appViewModel().switchRepository(repo.entry());
    // Stopped right after the switch, so that no periodic fetch runs beside the activity pushed
    // below.
    app->appViewModel().stopAutoFetch();

    auto *container = window.findChild<WorkspaceContainerView *>();
    ASSERT_NE(container, nullptr);
    EXPECT_NE(container->footer(), nullptr);
    ASSERT_NE(window.toolbarContent(), nullptr);
    auto *status = window.toolbarContent()->findChild<ToolbarStatusView *>();
    ASSERT_NE(status, nullptr);

    // The returned id is what ends this activity later. No events are served between the push and
    // the check, so the status view has to follow the model at once.
    const QUuid activity = app->appViewModel().pushActivity(u"Fetching origin…"_s);
    EXPECT_EQ(status->activityMessage(), std::optional<QString>(u"Fetching origin…"_s));
    app->appViewModel().popActivity(activity);
    EXPECT_FALSE(status->activityMessage().has_value());
    // Let the tab's first loads end before the program goes.
    ASSERT_TRUE(serveEventsUntil([&] { return container->graphView()->rowsModel()->rowCount() > 0; }));
}

TEST_F(TovikAppTest, ClosingTheMainWindowQuitsAndStopsTheCredentialBridge)
{
    start();
    MainView &window = app->showMainWindow();
    ASSERT_EQ(askpassFolders(temporary()).size(), 1);
    // The close is queued to run inside the event loop. Closing before the loop runs would ask for
    // a quit that no loop is there to receive.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    EXPECT_EQ(runUntilQuit(), std::optional(0));
    // The program object still exists here, so the folder was removed by quitting and not by the
    // destructor.
    EXPECT_TRUE(askpassFolders(temporary()).isEmpty());
}

// The program object dropped without a quit stops its credential bridge as a quit does: its
// listener would otherwise stay blocked on the prompt pipe for as long as the process lives.
TEST_F(TovikAppTest, GoingAwayWithoutAQuitStopsTheCredentialBridge)
{
    start();
    ASSERT_EQ(askpassFolders(temporary()).size(), 1);
    // No event loop has run in this test, so the destructor must finish the clean-up without
    // relying on queued events.
    app.reset();
    EXPECT_TRUE(askpassFolders(temporary()).isEmpty());
}

// File ▸ Quit while a fetch waits on a remote whose ssh never answers: the run ends, and the
// fetch's git and its ssh end with it instead of keeping a windowless process alive.
TEST_F(TovikAppTest, QuittingDuringAFetchFromASilentRemoteEndsItsGitAndSsh)
{
    QTemporaryDir markers;
    ASSERT_TRUE(markers.isValid());
    ScriptFolder scripts;
    scripts.write(u"ssh"_s, sleeperBody(markers.path()));
    // Git runs this command in place of ssh, so the remote is never contacted. It is set before
    // the fetch so that the git process inherits it.
    const ScopedEnvironmentVariable ssh("GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s));
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"base"_s);
    repo.git({u"remote"_s, u"add"_s, u"origin"_s, u"ssh://silent.invalid/r.git"_s});
    // Stored before start() so that the fetch from the menu is the one that starts the script; the
    // wait below expects exactly one sleeper.
    preferences->setValue(u"autoFetchInterval"_s, 0);
    start();
    MainView &window = app->showMainWindow();
    app->appViewModel().openRepository(repo.path());
    ASSERT_TRUE(serveEventsUntil([&] { return app->appViewModel().activeTab() != nullptr; }));

    app->menus()->action(KeyBindingID::fetch)->trigger();
    const bool sshStarted = serveEventsUntil([&] { return sleeperCount(markers.path()) == 1; });
    // A failed assertion leaves the test at once, so sleepers are killed before it.
    if (!sshStarted)
        killSleepers(markers.path());
    ASSERT_TRUE(sshStarted);
    // The ids are noted while the processes run, because the check after the quit asks about these
    // very processes.
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());
    QTimer::singleShot(0, &window, [this] { app->menus()->quitAction()->trigger(); });
    EXPECT_EQ(runUntilQuit(), std::optional(0));

    // The guards only keep a failure from hanging: the sleepers outlast them.
    const bool gitEnded = gitThreadPool()->waitForDone(30000);
    const bool sshEnded =
        QTest::qWaitFor([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30000);
    // Both outcomes are already held in variables, so the leftovers can be killed before the
    // checks without changing what those report.
    killSleepers(markers.path());
    EXPECT_TRUE(gitEnded);
    EXPECT_TRUE(sshEnded);
    EXPECT_TRUE(askpassFolders(temporary()).isEmpty());
}

// The program as a child process, with its own home, settings and temporary folder.
struct ProgramRun
{
    // Declared first because temporary is built from it, and destroyed last. The process object
    // goes first, and destroying a QProcess kills a child that is still running, so the folder
    // isn't removed under a live program.
    QTemporaryDir dir;
    QString temporary = dir.filePath(u"tmp"_s);
    QProcess tovik;

    // Both arguments are optional: an empty repository opens none, and an empty folder leaves PATH
    // as it is. A failed assertion in here returns to the caller, which continues.
    void start(const QString &openRepository = {}, const QString &pathFirst = {})
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(temporary));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(u"home"_s)));
        // Starts from a copy of the test's environment, so the child still finds what it needs,
        // while the changes below don't touch the test process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"TMPDIR"_s, temporary);
        environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"home/.config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"home/.local/share"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, temporary);
        // Removed first, so a value left in the environment of whoever runs the tests can't open a
        // repository in a run that asked for none.
        environment.remove(u"TOVIK_AUTOTEST_OPEN_REPO"_s);
        if (!openRepository.isEmpty())
            environment.insert(u"TOVIK_AUTOTEST_OPEN_REPO"_s, openRepository);
        // The search takes the first match, so a git in this folder is found before the installed
        // one.
        if (!pathFirst.isEmpty())
            environment.insert(u"PATH"_s, pathFirst + u':' + environment.value(u"PATH"_s));
        tovik.setProcessEnvironment(environment);
        // The child's error output goes straight to that of the test run, where it can be read
        // beside a failure.
        tovik.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tovik.start(QStringLiteral(TOVIK_BINARY), {});
        ASSERT_TRUE(tovik.waitForStarted(30000));
    }

    // Sends SIGTERM and expects the program to end on its own, with status 0 and nothing left behind.
    void terminateAndExpectACleanEnd()
    {
        ::kill(pid_t(tovik.processId()), SIGTERM);
        ASSERT_TRUE(tovik.waitForFinished(60000));
        // A process killed by an unhandled SIGTERM is reported as a crash exit, so a normal exit
        // with code 0 shows that the program took the signal and left by itself.
        EXPECT_EQ(tovik.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tovik.exitCode(), 0);
        EXPECT_TRUE(askpassFolders(temporary).isEmpty());
    }
};

TEST(TovikProgram, EndsCleanlyOnSigterm)
{
    ProgramRun run;
    run.start();
    // The folder shows that start-up has come as far as the bridge. Without this wait the signal
    // could arrive earlier, and the empty folder at the end would prove nothing.
    const bool bridgeUp = QTest::qWaitFor([&] { return !askpassFolders(run.temporary).isEmpty(); }, 60000);
    if (!bridgeUp)
        run.tovik.kill();
    ASSERT_TRUE(bridgeUp);
    run.terminateAndExpectACleanEnd();
}

// Quit while a repository's git is still running and more is queued behind it (the first load of
// a tab): the program waits for that git before its objects go, instead of crashing in its exit.
TEST(TovikProgram, EndsCleanlyOnSigtermWhileGitStillWorks)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"base"_s);
    // Looked up before the wrapper's folder is put on any PATH. The wrapper needs this full path,
    // since calling plain "git" would find the wrapper again and loop.
    const QString git = QStandardPaths::findExecutable(u"git"_s);
    ASSERT_FALSE(git.isEmpty());
    QTemporaryDir wrapperDir;
    ASSERT_TRUE(wrapperDir.isValid());
    const QString marker = wrapperDir.filePath(u"log-started"_s);
    // The graph's log takes a second, so the status and branches of the first load wait behind it.
    QFile wrapper(wrapperDir.filePath(u"git"_s));
    ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
    // With %1 as the marker file and %2 as the real git, a command holding the argument "log"
    // creates the marker, sleeps and then runs as usual. Other commands pass straight through with
    // their arguments unchanged.
    wrapper.write(u"#!/bin/sh\n"
                  "for argument in \"$@\"; do\n"
                  "  if [ \"$argument\" = log ]; then : > '%1'; sleep 1; break; fi\n"
                  "done\n"
                  "exec '%2' \"$@\"\n"_s.arg(marker, git).toUtf8());
    wrapper.close();
    ASSERT_TRUE(wrapper.setPermissions(wrapper.permissions() | QFileDevice::ExeOwner));

    ProgramRun run;
    run.start(repo.path(), wrapperDir.path());
    // The marker is written just before the sleep, so the signal goes out within about that
    // second. A much slower poll would miss the moment this test is about.
    const bool logRunning = QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 60000);
    if (!logRunning)
        run.tovik.kill();
    ASSERT_TRUE(logRunning);
    run.terminateAndExpectACleanEnd();
}

// SIGTERM while a git of the program hangs, with a child of its own: the program ends, and
// leaves neither running.
TEST(TovikProgram, EndsOnSigtermWhileGitHangsAndLeavesNothingRunning)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"base"_s);
    const QString git = QStandardPaths::findExecutable(u"git"_s);
    ASSERT_FALSE(git.isEmpty());
    QTemporaryDir markers;
    ASSERT_TRUE(markers.isValid());
    ScriptFolder scripts;
    scripts.write(u"sleeper"_s, sleeperBody(markers.path()));
    // The graph's log never ends.
    const QString wrapper = scripts.write(u"git"_s, "for argument in \"$@\"; do\n"
                                                    "  if [ \"$argument\" = log ]; then "
                                                    + scripts.shellPath(u"sleeper"_s) + "; fi\n"
                                                    "done\n"
                                                    "exec '" + git.toUtf8() + "' \"$@\"\n");

    ProgramRun run;
    run.start(repo.path(), QFileInfo(wrapper).path());
    // The sleeper's own record is the sign that the log command has hung, so the signal can't come
    // before there is something to clean up.
    const bool hung = QTest::qWaitFor([&] { return sleeperCount(markers.path()) == 1; }, 60000);
    if (!hung)
        run.tovik.kill();
    ASSERT_TRUE(hung);
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());

    ::kill(pid_t(run.tovik.processId()), SIGTERM);
    // The guards only keep a failure from hanging: the sleepers outlast them.
    const bool ended = run.tovik.waitForFinished(60000);
    const bool nothingLeft =
        QTest::qWaitFor([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30000);
    // Kills what is left before the first fatal check, which would otherwise leave the sleepers
    // behind.
    killSleepers(markers.path());
    ASSERT_TRUE(ended);
    EXPECT_TRUE(nothingLeft);
    EXPECT_EQ(run.tovik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.tovik.exitCode(), 0);
    EXPECT_TRUE(askpassFolders(run.temporary).isEmpty());
}

// The program with its main window over a real repository (a.txt committed on main), opened in a tab.
class TovikAppMenuCommandsTest : public TovikAppTest
{
protected:
    // The repository gets its commit before the program opens it. The tab appears later, and tests
    // use the active tab without a null check, so this waits for it.
    void SetUp() override
    {
        TovikAppTest::SetUp();
        repo = std::make_unique<TempRepo>();
        repo->write(u"a.txt"_s, "a\n");
        repo->commitAll(u"base"_s);
        start();
        app->showMainWindow();
        app->appViewModel().openRepository(repo->path());
        ASSERT_TRUE(serveEventsUntil([&] { return app->appViewModel().activeTab() != nullptr; }));
    }

    void TearDown() override
    {
        // The program goes before the repository it has open, as destroying the repository first
        // would take the files from under it. The base class then finds no program and does the
        // rest.
        app.reset();
        repo.reset();
        TovikAppTest::TearDown();
    }

    // Trimming drops git's final newline, so an output can be compared with a plain id or name,
    // and an empty listing is an empty string.
    QString gitOut(const QStringList &args) const { return repo->git(args).trimmed(); }

    std::unique_ptr<TempRepo> repo;
};

TEST_F(TovikAppMenuCommandsTest, NewTagOpensTheSheetOverTheMainWindowAndTagsHead)
{
    app->menus()->action(KeyBindingID::newTag)->trigger();
    EXPECT_TRUE(app->showMenuCreateTag());
    auto *sheet = app->mainWindow()->findChild<CreateTagSheet *>(u"menu.create-tag-sheet"_s);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), u"v1"_s);
    sheet->submit();
    EXPECT_FALSE(app->showMenuCreateTag()) << "the sheet closes before the tag exists";
    ASSERT_TRUE(serveEventsUntil([&] { return !gitOut({u"tag"_s, u"--list"_s, u"v1"_s}).isEmpty(); }));
    // For an annotated tag rev-parse would print the id of the tag object, so equality with the
    // head also shows that the tag is a lightweight one.
    EXPECT_EQ(gitOut({u"rev-parse"_s, u"v1"_s}), repo->head());
}

TEST_F(TovikAppMenuCommandsTest, NewBranchOverDiscardedChangesAsksFirst)
{
    repo->write(u"a.txt"_s, "changed\n");
    // Goes from the menu to the open warning, and runs twice: once to cancel, once to confirm. A
    // fatal check inside it leaves only the lambda, which is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto request = [&] {
        // The last sheet is gone once its deletion has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(app->mainWindow()->findChild<CreateBranchSheet *>(), nullptr);
        app->menus()->action(KeyBindingID::newBranch)->trigger();
        auto *sheet = app->mainWindow()->findChild<CreateBranchSheet *>(u"menu.create-branch-sheet"_s);
        ASSERT_NE(sheet, nullptr);
        QTest::keyClicks(sheet->nameField(), u"fresh"_s);
        sheet->localChangesButton(LocalChangesOption::discard)->click();
        sheet->submit();
        EXPECT_FALSE(app->showMenuCreateBranch());
        ASSERT_TRUE(serveEventsUntil([&] { return app->showMenuDiscardConfirmAlert(); }));
    };
    // Looked up anew at each use, since the first alert is deleted before the second appears.
    const auto alert = [&] { return app->mainWindow()->findChild<QMessageBox *>(u"menu.discard-alert"_s); };

    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->informativeText(),
              u"Discard 1 uncommitted change(s)? This cannot be undone. Stashing is safer."_s);
    // The waiting request carries the one changed path, a.txt, and its count of 1, the same number
    // the warning shows.
    EXPECT_EQ(app->menuDiscardConfirmPending(),
              (PendingBranchCreation{u"fresh"_s, true, LocalChangesOption::discard, 1, {u"a.txt"_s}}));
    alert()->findChild<QAbstractButton *>(u"alert.cancel"_s)->click();
    EXPECT_FALSE(app->showMenuDiscardConfirmAlert());
    EXPECT_EQ(app->menuDiscardConfirmPending(), std::nullopt);
    EXPECT_EQ(repo->read(u"a.txt"_s), "changed\n");
    // Without this wait the second round could find the first alert and click a button on the
    // wrong one.
    ASSERT_TRUE(serveEventsUntil([&] { return alert() == nullptr; }));

    ASSERT_NO_FATAL_FAILURE(request());
    ASSERT_NE(alert(), nullptr);
    alert()->findChild<QAbstractButton *>(u"alert.confirm"_s)->click();
    ASSERT_TRUE(serveEventsUntil([&] { return gitOut({u"branch"_s, u"--show-current"_s}) == u"fresh"_s; }));
    // Read as soon as the new branch is current, with no further wait, so the discard must be
    // complete by then.
    EXPECT_EQ(repo->read(u"a.txt"_s), "a\n");
}

TEST_F(TovikAppMenuCommandsTest, StashChangesProposesANameAndThePromptStashes)
{
    repo->write(u"a.txt"_s, "changed\n");
    AppViewModel &model = app->appViewModel();
    // A draft left from an earlier prompt, which opening the prompt must clear.
    model.setStashPromptDraft(u"left over"_s);
    app->menus()->action(KeyBindingID::stashChanges)->trigger();
    // Only the prefix is compared, so the rest of the proposed name may vary from run to run.
    EXPECT_TRUE(model.stashPromptPlaceholder().startsWith(u"WIP_"_s)) << model.stashPromptPlaceholder().toStdString();
    EXPECT_EQ(model.stashPromptDraft(), QString());
    StashPromptWindow *prompt = app->stashPrompt().window();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());

    QTest::keyClicks(prompt->nameField(), u"before lunch"_s);
    prompt->stashButton()->click();
    EXPECT_FALSE(prompt->isVisible()) << "the prompt closes before the stash has run";
    ASSERT_TRUE(serveEventsUntil([&] { return !gitOut({u"stash"_s, u"list"_s}).isEmpty(); }));
    EXPECT_TRUE(gitOut({u"stash"_s, u"list"_s}).contains(u"before lunch"_s));
    EXPECT_EQ(model.stashPromptDraft(), QString());
}

TEST_F(TovikAppMenuCommandsTest, SearchHistoryShowsTheSearchAndClearsItWhenHidden)
{
    RepoGraphPaneViewModel *graph = app->appViewModel().activeTab()->repoGraphPaneViewModel();
    // Set before the search is shown, to tell the two directions apart: showing keeps the query,
    // hiding empties it.
    graph->search()->setSearchQuery(u"fix"_s);
    app->menus()->action(KeyBindingID::searchHistory)->trigger();
    EXPECT_TRUE(graph->search()->isSearchVisible());
    EXPECT_EQ(graph->search()->searchQuery(), u"fix"_s);
    app->menus()->action(KeyBindingID::searchHistory)->trigger();
    EXPECT_FALSE(graph->search()->isSearchVisible());
    EXPECT_EQ(graph->search()->searchQuery(), QString());
}

TEST_F(TovikAppTest, TheMenusFollowTheProgramsKeybindings)
{
    start();
    app->showMainWindow();
    QAction *fetch = app->menus()->action(KeyBindingID::fetch);
    EXPECT_EQ(fetch->shortcut(), QKeySequence(u"Ctrl+Shift+F"_s));
    // The action fetched above is checked again after this, so a rebinding must change the
    // existing action in place, from Ctrl+Shift+F to Ctrl+Alt+G.
    app->keybindingStore().rebind(KeyBindingID::fetch, KeyBinding{u"g"_s, 24});
    EXPECT_EQ(fetch->shortcut(), QKeySequence(u"Ctrl+Alt+G"_s));
    // The binding is stored: a new program starts with it.
    app.reset();
    start();
    app->showMainWindow();
    // The action is asked for again because the earlier pointer belonged to the program that was
    // reset.
    EXPECT_EQ(app->menus()->action(KeyBindingID::fetch)->shortcut(), QKeySequence(u"Ctrl+Alt+G"_s));
}

TEST_F(TovikAppTest, TheGraphMenuNamesTheSearchKeyOfTheKeybindings)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "a\n");
    repo.commitAll(u"first"_s);
    start();
    // Bound before the window and the graph exist, so the first check covers a graph that starts
    // with a changed key and the last one a change made under an open graph.
    app->keybindingStore().rebind(KeyBindingID::searchHistory, KeyBinding{u"k"_s, 24});
    MainView &window = app->showMainWindow();
    app->appViewModel().switchRepository(repo.entry());
    app->appViewModel().stopAutoFetch();
    auto *container = window.findChild<WorkspaceContainerView *>();
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(serveEventsUntil([&] { return container->graphView()->rowsModel()->rowCount() > 0; }));
    // Builds a new menu for row 0 on each call and returns the item's text, with the key after the
    // tab character. The text is copied out before the menu is destroyed; no menu or no such item
    // gives an empty string, which fails the comparison.
    const auto searchItem = [&] {
        std::unique_ptr<QMenu> menu = container->graphView()->contextMenuForRow(0);
        if (!menu)
            return QString();
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(u"Search Git History…"_s))
                return action->text();
        }
        return QString();
    };
    EXPECT_EQ(searchItem(), u"Search Git History…\tCtrl+Alt+K"_s);

    // A rebinding while the tab is open shows at once.
    app->keybindingStore().rebind(KeyBindingID::searchHistory, KeyBinding{u"j"_s, 24});
    EXPECT_EQ(searchItem(), u"Search Git History…\tCtrl+Alt+J"_s);
}

TEST_F(TovikAppTest, TheWelcomeKeyHintsNameOnlyTheOpenCommandsKey)
{
    start();
    MainView &window = app->showMainWindow();
    auto *detail = window.findChild<WelcomeDetailView *>();
    ASSERT_NE(detail, nullptr);
    // New Branch and Pull have nothing to do with the welcome actions: rebound or unbound, the
    // hint stays the key of Open Repository….
    app->keybindingStore().rebind(KeyBindingID::newBranch, KeyBinding{u"b"_s, 24});
    // An empty key leaves Pull without a shortcut.
    app->keybindingStore().rebind(KeyBindingID::pull, KeyBinding{QString(), 18});
    // Asks whether the label itself was hidden, which doesn't depend on the widgets around it
    // being on screen.
    EXPECT_FALSE(detail->keyCap(0)->isHidden());
    // Compared with the menu's live shortcut and then with fixed text, so the test also fails if
    // both changed together.
    EXPECT_EQ(detail->keyCap(0)->text(), app->menus()->action(KeyBindingID::openRepository)->shortcut().toString());
    EXPECT_EQ(detail->keyCap(0)->text(), u"Ctrl+Shift+O"_s);
    EXPECT_EQ(detail->hintWord(0)->text(), u"open"_s);
    EXPECT_EQ(detail->keyCap(1), nullptr);
}

} // namespace
