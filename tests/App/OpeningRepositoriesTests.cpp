/*
 * Opens repositories through the controls a user has and checks the tabs, the recent list, the
 * windows and the prompts that result. Each test prepares folders and stored preferences, starts
 * the program, acts on a widget or the model, and then serves events until the asynchronous git
 * work shows its outcome. The fixture stands in for the folder panel: a test sets chosenFolder
 * before pressing a control, and chooserParents then tells which window the panel was asked over.
 * Tables of cases run one test body over several controls, folder spellings, windows or colour
 * schemes. Where a test expects that nothing happened, it first lets pending work settle or waits
 * for the error to appear.
 */
#include "App/AppMenus.h"
#include "App/WindowRegistry.h"
#include "Models/AppearancePalettes.h"
#include "Models/TovikTheme.h"
#include "Services/ThemeEngine.h"
#include "Services/KeybindingStore.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceTabState.h"
#include "Services/CredentialManager.h"
#include "Views/Credentials/CredentialPromptView.h"
#include "Views/Shell/MainView.h"
#include "Views/Welcome/OpenRepositoryWindow.h"
#include "Views/Welcome/WelcomeActionCard.h"
#include "Views/Welcome/WelcomeActionRow.h"
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Welcome/WelcomeKeyCap.h"
#include "Views/Welcome/WelcomeSidebarView.h"

#include "App/ProgramFixture.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The accessors are public because the press functions in the table below are not members and
// reach the program through an OpeningTest reference.
class OpeningTest : public ProgramTest
{
public:
    TovikApp &program() const { return *app; }
    AppViewModel &model() const { return app->appViewModel(); }
    MainView &mainWindow() const { return *app->mainWindow(); }
    QWidget *openWindow() const { return app->windows().window(TovikApp::openRepositoryWindow); }

    // Opens the window through File ▸ Open Repository…, as the user does; it comes to the front.
    QWidget *openTheOpenRepositoryWindow()
    {
        // The window is looked up straight after the trigger, with no events served between, so
        // the action has to create it before it returns.
        app->menus()->action(KeyBindingID::openRepository)->trigger();
        QWidget *window = openWindow();
        if (window) {
            // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value. The caller still gets the window and tests it for null.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        repo = std::make_unique<TempRepo>();
        repo->write(u"a.txt"_s, "a\n");
        repo->write(u"sub/b.txt"_s, "b\n");
        repo->commitAll(u"base"_s);
    }

    void TearDown() override
    {
        // The base is torn down first, so both repositories still exist on disk while it finishes;
        // only then are their folders removed.
        ProgramTest::TearDown();
        other.reset();
        repo.reset();
    }

    // Compares the path exactly, so another spelling of the same folder does not count. False as
    // well while no tab is active, which makes it fit for polling.
    bool tabOpenAt(const QString &path) const
    {
        return model().activeTab() && model().activeTab()->repo().path == path;
    }

    // The path of the repository as git names its top level.
    static QString topLevel(const TempRepo &repository)
    {
        // trimmed() drops the newline git prints after the path. The result can differ from path()
        // when the folder is reached through a link.
        return repository.git({u"rev-parse"_s, u"--show-toplevel"_s}).trimmed();
    }

    std::unique_ptr<TempRepo> repo;
    // A second repository, made only by tests that need one; null otherwise.
    std::unique_ptr<TempRepo> other;
};

// One row of the table: a control that leads to the folder panel. A null result from press means
// the control or its window was not found, and the test fails there instead of waiting for a tab.
struct EntryPoint
{
    const char *name;
    // Whether a repository is open before the control is pressed (the tab bar shows only then).
    bool working;
    // Presses the control; returns the window the open panel must appear over.
    std::function<QWidget *(OpeningTest &)> press;
};

// GoogleTest finds this by its name and the argument's type and prints the case name in messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const EntryPoint &entry, std::ostream *os)
{
    *os << entry.name;
}

class OpeningFromEveryEntryPoint : public OpeningTest, public testing::WithParamInterface<EntryPoint>
{
};

// Works on the main window and the Open Repository window alike, as both hold a WelcomeDetailView.
// It returns the window it was given, which is the one the panel is expected over.
QWidget *clickWelcomeCard(QWidget *window)
{
    auto *detail = window->findChild<WelcomeDetailView *>();
    if (!detail)
        return nullptr;
    detail->card(u"open"_s)->click();
    return window;
}

QWidget *clickSidebarOpen(QWidget *window)
{
    auto *row = window->findChild<WelcomeActionRow *>(u"welcome-action-open"_s);
    if (!row)
        return nullptr;
    QTest::mouseClick(row, Qt::LeftButton);
    return window;
}

TEST_P(OpeningFromEveryEntryPoint, OpensTheChosenRepositoryInATab)
{
    start();
    if (GetParam().working) {
        // The first repository must have its tab before the control is pressed. This makes the
        // final count two tabs in a working case and one otherwise.
        other = std::make_unique<TempRepo>();
        other->commitAll(u"first"_s);
        model().openRepository(other->path());
        ASSERT_TRUE(serveEventsUntil([&] { return model().activeTab() != nullptr; }));
    }
    // Set only after the first repository is open and before the press, since the panel is
    // answered during the press.
    chosenFolder = repo->path();

    QWidget *expectedParent = GetParam().press(*this);
    ASSERT_NE(expectedParent, nullptr) << "the control is not on screen";
    // Checked without serving events: the request for a folder has to be made within the press
    // itself. Exactly one is expected, so a click handled twice fails here.
    ASSERT_EQ(chooserParents.size(), 1) << "the open panel was not asked for";
    EXPECT_EQ(chooserParents.constFirst().data(), expectedParent);
    ASSERT_TRUE(serveEventsUntil([&] { return tabOpenAt(repo->path()); }));
    EXPECT_EQ(model().mode(), AppMode::working);
    EXPECT_EQ(model().openTabs().size(), GetParam().working ? 2 : 1);
    // The newest repository comes first in the list. value(0) yields a default entry when the list
    // is empty, so a missing row fails the comparison instead of crashing.
    EXPECT_EQ(model().recentRepositories().value(0).path, repo->path());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, OpeningFromEveryEntryPoint,
    testing::Values(
        EntryPoint{"tabBarPlus", true,
                   [](OpeningTest &test) -> QWidget * {
                       // Without a tab bar there is no plus button to press, which is why this row
                       // opens a repository first.
                       if (!test.mainWindow().tabBar())
                           return nullptr;
                       QTest::mouseClick(test.mainWindow().tabBar()->openButton(), Qt::LeftButton);
                       return &test.mainWindow();
                   }},
        EntryPoint{"welcomeCard", false, [](OpeningTest &test) { return clickWelcomeCard(&test.mainWindow()); }},
        EntryPoint{"welcomeSidebarOpen", false,
                   [](OpeningTest &test) { return clickSidebarOpen(&test.mainWindow()); }},
        EntryPoint{"fileMenuThenItsCard", false,
                   [](OpeningTest &test) -> QWidget * {
                       QWidget *window = test.openTheOpenRepositoryWindow();
                       return window ? clickWelcomeCard(window) : nullptr;
                   }},
        EntryPoint{"fileMenuWhileWorkingThenItsSidebar", true,
                   [](OpeningTest &test) -> QWidget * {
                       // The main window shows a repository here, but the Open Repository window
                       // has a welcome sidebar of its own, and the panel must appear over that
                       // window.
                       QWidget *window = test.openTheOpenRepositoryWindow();
                       return window ? clickSidebarOpen(window) : nullptr;
                   }},
        EntryPoint{"fileMenuShortcutThenItsCard", false,
                   [](OpeningTest &test) -> QWidget * {
                       MainView &main = test.mainWindow();
                       // Qt matches a shortcut against the active window, so the key is sent only
                       // once the main window is known to be active.
                       QApplication::setActiveWindow(&main);
                       if (!QTest::qWaitForWindowActive(&main))
                           return nullptr;
                       QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
                       QWidget *window = test.openWindow();
                       if (!window || !QTest::qWaitForWindowActive(window))
                           return nullptr;
                       // The shortcut only brings up the window; the card in it is what asks for
                       // the folder.
                       return clickWelcomeCard(window);
                   }}),
    [](const testing::TestParamInfo<EntryPoint> &info) { return std::string(info.param.name); });

TEST_F(OpeningTest, CancellingThePanelOpensNothing)
{
    start();
    // An empty optional is the panel's answer when the user cancels.
    chosenFolder.reset();
    clickWelcomeCard(&mainWindow());
    // Proves that the panel was asked for, so the empty results below come from the cancel and not
    // from a click that missed.
    ASSERT_EQ(chooserParents.size(), 1);
    settleGitWork();
    EXPECT_EQ(model().mode(), AppMode::welcome);
    EXPECT_TRUE(model().openTabs().isEmpty());
    EXPECT_TRUE(model().recentRepositories().isEmpty());
}

TEST_F(OpeningTest, AFolderInsideTheWorkingTreeOpensItsRepositoryWhereStagingWorks)
{
    // Both files change before the program starts, so the first reading of the working tree
    // already lists two.
    repo->write(u"sub/b.txt"_s, "b changed\n");
    repo->write(u"a.txt"_s, "a changed\n");
    start();
    chosenFolder = repo->filePath(u"sub"_s);
    clickWelcomeCard(&mainWindow());
    ASSERT_TRUE(serveEventsUntil([&] { return model().activeTab() != nullptr; }));
    WorkspaceTabState *tab = model().activeTab();
    // The chosen folder was sub, yet the tab and the recent row must carry the repository's top
    // level.
    EXPECT_EQ(tab->repo().path, topLevel(*repo));
    EXPECT_EQ(model().recentRepositories().value(0).path, topLevel(*repo));

    // The loop below walks a copy of the list, so a list that changes through staging cannot upset
    // the iteration.
    ChangesPaneViewModel *changes = tab->changesPaneViewModel();
    ASSERT_TRUE(serveEventsUntil([&] { return changes->unstagedFiles().size() == 2; }));
    // One file in the chosen folder, one outside it.
    for (const FileChange &file : QList<FileChange>(changes->unstagedFiles()))
        changes->stageFile(file);
    // Staging runs in the background, so git's own index is polled until both files are in it. An
    // outcome read from the view model would not prove that the index changed.
    ASSERT_TRUE(serveEventsUntil([&] {
        return repo->git({u"diff"_s, u"--cached"_s, u"--name-only"_s}).split(u'\n', Qt::SkipEmptyParts).size() == 2;
    }));
    // git lists the names in path order, relative to the top level, so the whole output can be
    // compared.
    EXPECT_EQ(repo->git({u"diff"_s, u"--cached"_s, u"--name-only"_s}), u"a.txt\nsub/b.txt\n"_s);
    // Opening the top level afterwards finds the same tab.
    model().openRepository(topLevel(*repo));
    settleGitWork();
    EXPECT_EQ(model().openTabs().size(), 1);
}

// Another way of naming the repository's folder, made in `outside` when it needs a link.
struct SpellingCase
{
    const char *name;
    std::function<QString(const TempRepo &, const QTemporaryDir &outside)> spell;
};

void PrintTo(const SpellingCase &row, std::ostream *os)
{
    *os << row.name;
}

class OpeningUnderAnotherSpelling : public OpeningTest, public testing::WithParamInterface<SpellingCase>
{
};

// One repository is one tab and one recent row, however its folder is named when it is opened.
TEST_P(OpeningUnderAnotherSpelling, GoesToItsOneTabAndItsOneRecentRow)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Worked out before the program starts, so a link that the case needs already exists when its
    // path is opened.
    const QString spelled = GetParam().spell(*repo, outside);
    start();
    model().openRepository(repo->path());
    ASSERT_TRUE(serveEventsUntil([&] { return model().activeTab() != nullptr; }));
    settleGitWork();
    // Runs in both directions: the other spelling while the plain path is open, then the plain
    // path after the other spelling, then back. With the opening above, that makes four openings
    // for one tab.
    for (const QString &path : {spelled, repo->path(), spelled}) {
        model().openRepository(path);
        settleGitWork();
        ASSERT_TRUE(serveEventsUntil([&] { return model().activeTab() != nullptr; }));
    }
    EXPECT_EQ(model().openTabs().size(), 1);
    EXPECT_EQ(model().recentRepositories().size(), 1);
    // Reads the stored list too, since one row in memory could still hide several on disk. A key
    // that was not written counts as an empty list and fails.
    EXPECT_EQ(preferences->stringList(AppViewModel::recentsKey).value_or(QStringList()).size(), 1);
    // Whichever spelling came last, the tab keeps the path git gives.
    EXPECT_EQ(model().activeTab()->repo().path, topLevel(*repo));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, OpeningUnderAnotherSpelling,
    testing::Values(SpellingCase{"plain", [](const TempRepo &r, const QTemporaryDir &) -> QString { return r.path(); }},
                    SpellingCase{"trailingSlash",
                                 [](const TempRepo &r, const QTemporaryDir &) -> QString { return r.path() + u"/"_s; }},
                    SpellingCase{"throughALink",
                                 [](const TempRepo &r, const QTemporaryDir &outside) -> QString {
                                     // The link lies outside the repository, so its path has no
                                     // part in common with the repository folder that a comparison
                                     // of text could find.
                                     const QString link = outside.filePath(u"link"_s);
                                     EXPECT_TRUE(QFile::link(r.path(), link));
                                     return link;
                                 }},
                    SpellingCase{"aFolderInsideThroughALink",
                                 [](const TempRepo &r, const QTemporaryDir &outside) -> QString {
                                     const QString link = outside.filePath(u"link"_s);
                                     EXPECT_TRUE(QFile::link(r.path(), link));
                                     // Joins two differences in one path: it goes through the link
                                     // and ends below the top level. The folder sub exists from
                                     // SetUp.
                                     return link + u"/sub"_s;
                                 }}),
    [](const testing::TestParamInfo<SpellingCase> &info) { return std::string(info.param.name); });

// A list stored while every spelling had a row of its own reads as one row per repository.
TEST_F(OpeningTest, StoredRowsOfOneRepositoryUnderSeveralSpellingsAreOneRow)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString link = outside.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(repo->path(), link));
    other = std::make_unique<TempRepo>();
    other->commitAll(u"first"_s);
    // Written before the start, since the program reads its list from the preferences. Three of
    // the four entries name the same repository, with the other one between them.
    preferences->setValue(AppViewModel::recentsKey,
                          QStringList{repo->path() + u"/"_s, other->path(), link, repo->path()});
    start();
    settleGitWork();
    QStringList shown;
    for (const RepoEntry &entry : model().recentRepositories())
        shown.append(entry.path);
    // The first spelling of a repository keeps its place and its text; the link and the plain path
    // are dropped as repeats. Four stored entries become two rows.
    EXPECT_EQ(shown, (QStringList{repo->path() + u"/"_s, other->path()}));

    model().openRepository(link);
    ASSERT_TRUE(serveEventsUntil([&] { return model().activeTab() != nullptr; }));
    settleGitWork();
    shown.clear();
    for (const RepoEntry &entry : model().recentRepositories())
        shown.append(entry.path);
    // Opening through the link replaces the row with the trailing slash by the top level path,
    // still first, instead of adding a third row.
    EXPECT_EQ(shown, (QStringList{topLevel(*repo), other->path()}));
}

TEST_F(OpeningTest, AFolderInNoRepositoryIsNamedInTheErrorAndNotRemembered)
{
    start();
    // The folder must have no repository above it either, because the search for one goes up
    // through its parents. The space in the name shows that the message quotes the path unchanged.
    const QString plain = dir.filePath(u"plain folder"_s);
    ASSERT_TRUE(QDir().mkpath(plain));
    chosenFolder = plain;
    clickWelcomeCard(&mainWindow());
    // The failure arrives asynchronously; once the message is there, the checks that nothing was
    // opened or remembered have a meaning.
    ASSERT_TRUE(serveEventsUntil([&] { return !model().toastManager().toasts().isEmpty(); }));
    EXPECT_EQ(model().toastManager().toasts().constFirst().message,
              u"Failed to open repository: No Git repository in \""_s + plain + u"\" or in any folder above it."_s);
    EXPECT_EQ(model().mode(), AppMode::welcome);
    EXPECT_TRUE(model().openTabs().isEmpty());
    EXPECT_TRUE(model().recentRepositories().isEmpty());
    // Nor in the stored list a new run would read.
    EXPECT_TRUE(preferences->stringList(AppViewModel::recentsKey).value_or(QStringList()).isEmpty());
}

// The number of Open Repository windows on screen.
int openRepositoryWindowsShown()
{
    // Counts visible top-level windows that contain an OpenRepositoryWindow, so one that exists
    // but is hidden adds nothing.
    int windows = 0;
    for (QWidget *each : QApplication::topLevelWidgets())
        windows += each->isVisible() && each->findChild<OpenRepositoryWindow *>() ? 1 : 0;
    return windows;
}

// Wherever the command's key is pressed, and however often, the one Open Repository window comes
// to the front: no second one opens, and no folder is asked for.
struct ShortcutCase
{
    const char *name;
    // Whether a repository is open: the main window shows its welcome screen when none is.
    bool working;
    // Where the key is pressed while the Open Repository window is open.
    bool inTheOpenRepositoryWindow;
};

void PrintTo(const ShortcutCase &row, std::ostream *os)
{
    *os << row.name;
}

class TheShortcut : public OpeningTest, public testing::WithParamInterface<ShortcutCase>
{
};

TEST_P(TheShortcut, BringsTheOneOpenRepositoryWindowToTheFront)
{
    start();
    if (GetParam().working) {
        other = std::make_unique<TempRepo>();
        other->commitAll(u"first"_s);
        model().openRepository(other->path());
        ASSERT_TRUE(serveEventsUntil([&] { return model().activeTab() != nullptr; }));
    }
    // The window is opened once up front and its pointer kept. A replacement made by a later key
    // press would show as a different pointer.
    QWidget *window = openTheOpenRepositoryWindow();
    ASSERT_NE(window, nullptr);
    QWidget *pressedIn = GetParam().inTheOpenRepositoryWindow ? window : &mainWindow();
    QApplication::setActiveWindow(pressedIn);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pressedIn));

    for (int press = 0; press < 3; ++press) {
        // The focus is looked up again for each press, because the first one may have moved it to
        // the other window. Where no widget has the focus, the key goes to the window of the case.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : pressedIn;
        QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    EXPECT_EQ(openWindow(), window);
    EXPECT_EQ(openRepositoryWindowsShown(), 1);
    // The shortcut must stop at showing the window; a folder panel opened directly would leave its
    // parent here.
    EXPECT_TRUE(chooserParents.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, TheShortcut,
                         testing::Values(ShortcutCase{"fromTheWelcomeScreen", false, false},
                                         ShortcutCase{"fromTheWorkingMainWindow", true, false},
                                         ShortcutCase{"insideTheWindowOverTheWelcomeScreen", false, true},
                                         ShortcutCase{"insideTheWindowWhileWorking", true, true}),
                         [](const testing::TestParamInfo<ShortcutCase> &info) { return std::string(info.param.name); });

// --- The Open Repository window looks like the main window's welcome screen

class OpenRepositoryWindowLook : public OpeningTest, public testing::WithParamInterface<ColorScheme>
{
};

TEST_P(OpenRepositoryWindowLook, DrawsWithTheUsersThemeLikeTheMainWindow)
{
    const ColorScheme scheme = GetParam();
    start(scheme);
    QApplication::setPalette(AppearancePalettes::forScheme(scheme));
    // A theme other than the default, so a window without the engine cannot match by chance.
    program().themeEngine().preview(TovikTheme::shoq());
    program().themeEngine().commit();
    // Both windows get the same size, so the two views are laid out alike and the same point can
    // be compared in each.
    mainWindow().resize(1100, 640);
    QWidget *window = openTheOpenRepositoryWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1100, 640);
    auto *windowDetail = window->findChild<WelcomeDetailView *>();
    auto *mainDetail = mainWindow().findChild<WelcomeDetailView *>();
    ASSERT_NE(windowDetail, nullptr);
    ASSERT_NE(mainDetail, nullptr);
    // Delivers posted events, such as layout requests, before anything is drawn into an image.
    QCoreApplication::sendPostedEvents();
    // The scheme is part of the name, so the two runs do not write over each other's picture.
    const QString name = u"program-open-repository-window-"_s + (scheme == ColorScheme::light ? u"light"_s : u"dark"_s);
    saveScreenshot(*window, name);

    // The same view over the same tiles: alike pixel for pixel when both draw with one theme.
    const QImage inWindow = windowDetail->grab(QRect(0, 0, 40, 40)).toImage();
    const QImage inMain = mainDetail->grab(QRect(0, 0, 40, 40)).toImage();
    EXPECT_EQ(inWindow.pixelColor(6, 6), inMain.pixelColor(6, 6));
    // The title's colour is read from the palette, since the pixels of smoothed text would mix it
    // with the background.
    const auto titleColour = [](QWidget *detail) {
        return detail->findChild<QLabel *>(u"welcome.title"_s)->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(titleColour(windowDetail), titleColour(mainDetail));
    auto *windowSidebar = window->findChild<WelcomeSidebarView *>();
    auto *mainSidebar = mainWindow().findChild<WelcomeSidebarView *>();
    ASSERT_NE(windowSidebar, nullptr);
    ASSERT_NE(mainSidebar, nullptr);
    EXPECT_EQ(windowSidebar->grab(QRect(0, 0, 8, 8)).toImage().pixelColor(4, 4),
              mainSidebar->grab(QRect(0, 0, 8, 8)).toImage().pixelColor(4, 4));
}

INSTANTIATE_TEST_SUITE_P(Schemes, OpenRepositoryWindowLook, testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const testing::TestParamInfo<ColorScheme> &info) {
                             return std::string(info.param == ColorScheme::light ? "light" : "dark");
                         });

// --- Credentials

TEST_F(OpeningTest, ACredentialQuestionDuringACloneFromTheOpenRepositoryWindowAppearsOverIt)
{
    start();
    QWidget *window = openTheOpenRepositoryWindow();
    ASSERT_NE(window, nullptr);
    auto *detail = window->findChild<WelcomeDetailView *>();
    ASSERT_NE(detail, nullptr);
    // The sheet is looked up as soon as click() returns, so it has to open without blocking; a
    // dialog run in its own event loop would hold the test here.
    detail->card(u"clone"_s)->click();
    auto *sheet = window->findChild<QDialog *>();
    ASSERT_NE(sheet, nullptr) << "no clone sheet over the window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    // What git's askpass asks while the clone runs.
    QFuture<QString> answer = program().credentialManager().showPromptAndWait(u"Username for 'https://h':"_s);
    CredentialPromptView *prompt = nullptr;
    // The assignment inside the condition is meant: it keeps the prompt that ended the wait for
    // the checks below.
    ASSERT_TRUE(serveEventsUntil([&] { return (prompt = window->findChild<CredentialPromptView *>()) != nullptr; }));
    // Compares the top-level window of the prompt's parent rather than the parent itself, so a
    // parent nested inside that window is accepted too.
    EXPECT_EQ(prompt->parentWidget()->window(), window);
    EXPECT_EQ(mainWindow().findChild<CredentialPromptView *>(), nullptr);
    EXPECT_TRUE(prompt->isVisible());

    prompt->reject();
    // result() blocks until the future has finished, so events are served first to let the
    // rejection reach it. A rejected prompt gives an empty answer.
    ASSERT_TRUE(serveEventsUntil([&] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), QString());
    sheet->reject();
}

TEST_F(OpeningTest, ACredentialQuestionWithoutTheOpenRepositoryWindowAppearsOverTheMainWindow)
{
    start();
    QFuture<QString> answer = program().credentialManager().showPromptAndWait(u"Password for 'https://h':"_s);
    CredentialPromptView *prompt = nullptr;
    ASSERT_TRUE(serveEventsUntil([&] { return (prompt = mainWindow().findChild<CredentialPromptView *>()) != nullptr; }));
    // With no Open Repository window, the parent must be the main window itself.
    EXPECT_EQ(prompt->parentWidget(), &mainWindow());
    prompt->reject();
    ASSERT_TRUE(serveEventsUntil([&] { return answer.isFinished(); }));
}

// --- Key hints

TEST_F(OpeningTest, TheWelcomeKeyHintsShowTheOpenCommandsBindingAndFollowIt)
{
    start();
    QWidget *window = openTheOpenRepositoryWindow();
    ASSERT_NE(window, nullptr);
    // Gives four texts: the detail view's hint and the sidebar row's hint, first for the main
    // window and then for the other. A hidden key cap counts as an empty text.
    const auto hints = [&] {
        QStringList shown;
        for (QWidget *host : {static_cast<QWidget *>(&mainWindow()), window}) {
            auto *detail = host->findChild<WelcomeDetailView *>();
            auto *open = host->findChild<WelcomeActionRow *>(u"welcome-action-open"_s);
            // Returns a list that equals none of the expected ones, so an absent widget is not
            // mistaken for an unbound key.
            if (!detail || !open)
                return QStringList{u"missing"_s};
            shown << (detail->keyCap(0)->isHidden() ? QString() : detail->keyCap(0)->text() + u' ' + detail->hintWord(0)->text())
                  << open->hint();
        }
        return shown;
    };
    // The hints name the key of File ▸ Open Repository…, which does open.
    const QString key = app->menus()->action(KeyBindingID::openRepository)->shortcut().toString();
    EXPECT_EQ(key, u"Ctrl+Shift+O"_s);
    EXPECT_EQ(hints(), (QStringList{key + u" open"_s, key, key + u" open"_s, key}));

    // The expected texts show the mapping: command becomes Ctrl, option becomes Alt and the letter
    // is shown in upper case. No events are served before the comparison, so menu and hints must
    // update within rebind().
    app->keybindingStore().rebind(KeyBindingID::openRepository, KeyBinding{u"k"_s, KeyBinding::command | KeyBinding::option});
    EXPECT_EQ(app->menus()->action(KeyBindingID::openRepository)->shortcut().toString(), u"Ctrl+Alt+K"_s);
    EXPECT_EQ(hints(), (QStringList{u"Ctrl+Alt+K open"_s, u"Ctrl+Alt+K"_s, u"Ctrl+Alt+K open"_s, u"Ctrl+Alt+K"_s}));

    // Unbound, there is no key to show.
    app->keybindingStore().rebind(KeyBindingID::openRepository, KeyBinding{QString(), KeyBinding::command});
    // A binding with an empty key counts as unbound even though it has a modifier, so no lone Ctrl
    // may remain in any of the four places.
    EXPECT_EQ(hints(), (QStringList{QString(), QString(), QString(), QString()}));
}

} // namespace
