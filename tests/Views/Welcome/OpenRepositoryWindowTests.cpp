/*
 * Checks the life of the open-repository window over an application model and a git service whose
 * answers the test gives. The fixture holds open calls, so a repository opens just when a test
 * answers it, and the window's reaction is read from its visibility and from the log lines of the
 * repo category. Other tests send a key or drops to the window, follow the detail pane as the
 * selected recent path changes, and compare colours with the theme. The window refers to the
 * model, so it has to go before the model does.
 */
#include "Views/Welcome/OpenRepositoryWindow.h"

#include "Models/GitServiceError.h"
#include "Views/DesignSystem/WindowTheme.h"
#include "Views/Welcome/WelcomeDetailView.h"
#include "Views/Welcome/WelcomePreviewView.h"
#include "Views/Welcome/WelcomeSidebarView.h"

#include "Models/TovikTheme.h"
#include "ViewModels/AppViewModelFixture.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fixture makes the model but no window, because some tests open a repository, add recents or
// prepare a theme before the window exists.
class OpenRepositoryWindowTest : public AppViewModelTest
{
protected:
    void SetUp() override
    {
        AppViewModelTest::SetUp();
        app = makeModel();
        // From here on an open stays unanswered until the test finishes or fails it. A test that
        // wants loads to run through calls stopHolding() first.
        git.hold(u"open"_s);
        // The records start empty after the model is made, so the exact lists compared later hold
        // nothing from the setup.
        clearRecords();
    }

    void TearDown() override
    {
        // The order matters: the window goes while the model it refers to is alive, then calls
        // still held are failed so that what awaits them can end, and settle() lets those endings
        // run before the base fixture is taken down.
        window.reset();
        git.failPending();
        ManualScheduler::settle();
        AppViewModelTest::TearDown();
    }

    void showWindow()
    {
        window = std::make_unique<OpenRepositoryWindow>(*app, WelcomeSheets{});
        // The widget still counts as shown, with its show events and isVisible(), but nothing
        // appears on the screen.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
    }

    // Opens the path through the model, its open answered as the test says.
    void open(const QString &path, std::exception_ptr error = nullptr)
    {
        // Taken before the open starts, since the count of held calls is the index the new call
        // will get: with two counted, the new one is number 2.
        const qsizetype index = git.heldCount(u"open"_s);
        app->openRepository(path);
        answerOpen(index, path, error);
        settle(*app);
    }

    QStringList repoLines() const { return sink.lines(u"repo"_s, Log::Level::info); }

    std::unique_ptr<AppViewModel> app;
    // Declared after the model: members are destroyed in reverse order, so the window goes first
    // here too.
    std::unique_ptr<OpenRepositoryWindow> window;
};

TEST_F(OpenRepositoryWindowTest, AnOpenFromWelcomeLogsOnceAndClosesTheWindow)
{
    showWindow();
    EXPECT_EQ(repoLines(), QStringList{u"op=repo.openPanel.shown"_s});
    open(u"/srv/first"_s);
    ASSERT_EQ(app->mode(), AppMode::working);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(repoLines().count(u"op=repo.opened"_s), 1);

    // Later changes of the mode find the window done.
    const QList<WorkspaceTabState *> tabs = app->openTabs();
    // The loop walks the list taken before the first close, so closing a tab does not change what
    // it iterates over.
    for (WorkspaceTabState *tab : tabs)
        app->closeTab(tab->id());
    settle(*app);
    ASSERT_EQ(app->mode(), AppMode::welcome);
    open(u"/srv/second"_s);
    ASSERT_EQ(app->mode(), AppMode::working);
    // Still one after two opens: the line came with the open that closed the window, and the later
    // open adds none.
    EXPECT_EQ(repoLines().count(u"op=repo.opened"_s), 1);
}

// Opened while other repositories are open, the window has done its work once one more opens.
TEST_F(OpenRepositoryWindowTest, OpenedWhileWorkingItClosesOnceARepositoryOpens)
{
    open(u"/srv/first"_s);
    ASSERT_EQ(app->mode(), AppMode::working);
    showWindow();
    EXPECT_TRUE(window->isVisible()) << "the tab already open does not close it";
    open(u"/srv/second"_s);
    EXPECT_EQ(app->openTabs().size(), 2);
    EXPECT_FALSE(window->isVisible());
    // Two repositories have opened but the count is one, because the first opened before there was
    // a window.
    EXPECT_EQ(repoLines().count(u"op=repo.opened"_s), 1);

    // A tab closed and another opened later find the window done.
    app->closeTab(app->openTabs().last()->id());
    settle(*app);
    open(u"/srv/third"_s);
    EXPECT_EQ(repoLines().count(u"op=repo.opened"_s), 1);
}

TEST_F(OpenRepositoryWindowTest, EscapeClosesIt)
{
    window = std::make_unique<OpenRepositoryWindow>(*app, WelcomeSheets{});
    window->show();
    // The window is shown for real here, without WA_DontShowOnScreen, since it has to become
    // active before the key is sent.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app->openTabs().size(), 0);
}

TEST_F(OpenRepositoryWindowTest, AFailedOpenLeavesTheWindowOpen)
{
    showWindow();
    open(u"/srv/broken"_s,
         std::make_exception_ptr(GitServiceError::commandFailed(u"rev-parse"_s, u"fatal: not a git repository"_s)));
    // The failure has been delivered by now, as open() settles the model before it returns.
    EXPECT_EQ(app->mode(), AppMode::welcome);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(repoLines().count(u"op=repo.opened"_s), 0);
}

// The window's own sentence offers a drop anywhere in it: a folder dropped on its sidebar opens,
// and the window then closes as after any open; a file alone is refused.
TEST_F(OpenRepositoryWindowTest, AFolderDroppedAnywhereOnTheWindowOpens)
{
    QTemporaryDir folders;
    ASSERT_TRUE(QDir(folders.path()).mkpath(u"repo"_s));
    QFile file(folders.filePath(u"notes.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    showWindow();
    // Plays a drag as Qt does: the drop is sent only to a target that accepted the enter event.
    // The result is true when both events were accepted, so a refusal at either step reads as
    // false.
    const auto dropOn = [](QWidget *target, const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    };

    EXPECT_FALSE(dropOn(window->sidebar(), {QUrl::fromLocalFile(file.fileName())}));
    EXPECT_EQ(git.heldCount(u"open"_s), 0);

    const QString repo = folders.filePath(u"repo"_s);
    // The file comes first and the folder second, so the folder has to be found among the urls and
    // not just taken from the front.
    EXPECT_TRUE(dropOn(window->sidebar(), {QUrl::fromLocalFile(file.fileName()), QUrl::fromLocalFile(repo)}));
    // Index 0 is the dropped folder's open, because the refused drop before it started no call.
    answerOpen(0, repo);
    settle(*app);
    EXPECT_EQ(app->mode(), AppMode::working);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(OpenRepositoryWindowTest, EveryShowLogsOnce)
{
    showWindow();
    window->hide();
    window->show();
    EXPECT_EQ(repoLines(), (QStringList{u"op=repo.openPanel.shown"_s, u"op=repo.openPanel.shown"_s}));
}

TEST_F(OpenRepositoryWindowTest, TheDetailFollowsTheSelection)
{
    showWindow();
    EXPECT_NE(qobject_cast<WelcomeDetailView *>(window->detail()), nullptr);
    EXPECT_EQ(window->splitter()->indexOf(window->sidebar()), 0);

    app->setSelectedRecentRepoPath(u"/srv/a"_s);
    auto *preview = qobject_cast<WelcomePreviewView *>(window->detail());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->repoPath(), u"/srv/a"_s);
    EXPECT_EQ(window->splitter()->indexOf(preview), 1);

    // Another path keeps the preview and points it there.
    app->setSelectedRecentRepoPath(u"/srv/b"_s);
    // The same pointer as before: a change from one path to another reuses the widget, while a
    // change to or from no selection swaps it.
    EXPECT_EQ(window->detail(), preview);
    EXPECT_EQ(preview->repoPath(), u"/srv/b"_s);

    app->setSelectedRecentRepoPath(std::nullopt);
    EXPECT_NE(qobject_cast<WelcomeDetailView *>(window->detail()), nullptr);
    // The replaced pane must have left the splitter; had it stayed, the count would be 3.
    EXPECT_EQ(window->splitter()->count(), 2);
    EXPECT_EQ(window->splitter()->indexOf(window->detail()), 1);
}

TEST_F(OpenRepositoryWindowTest, SizesItsColumns)
{
    window = std::make_unique<OpenRepositoryWindow>(*app, WelcomeSheets{});
    EXPECT_EQ(window->minimumSize(), QSize(800, 500));
    EXPECT_EQ(window->sidebar()->minimumWidth(), 200);
    EXPECT_EQ(window->sidebar()->maximumWidth(), 300);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1000, 600);
    window->show();
    // The sidebar starts at 240, between its limits of 200 and 300, so a column that merely sat at
    // a limit would fail here.
    EXPECT_EQ(window->splitter()->sizes().value(0), 240);
    // A wider window widens the detail only.
    window->resize(1200, 600);
    // A resize may leave layout work in the event queue; it is delivered before the columns are
    // measured again.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->splitter()->sizes().value(0), 240);
}

TEST_F(OpenRepositoryWindowTest, Screenshots)
{
    // With the hold from SetUp in place the preview's open would never be answered, and the wait
    // for its branches below would fail.
    git.stopHolding(u"open"_s);
    for (const QString &path : {u"/srv/orbit"_s, u"/srv/tovik"_s}) {
        RepoEntry entry;
        entry.path = path;
        app->addToRecents(path, entry);
    }
    window = std::make_unique<OpenRepositoryWindow>(*app, WelcomeSheets{});
    saveLightAndDarkScreenshots(*window, u"open-repository-window"_s, QSize(900, 560));
    app->setSelectedRecentRepoPath(u"/srv/orbit"_s);
    auto *preview = qobject_cast<WelcomePreviewView *>(window->detail());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(serveEventsUntil([&] { return preview->branches().has_value(); }));
    saveLightAndDarkScreenshots(*window, u"open-repository-window-preview"_s, QSize(900, 560));
}

// With the program's theme engine on it the window draws like the main window: the sidebar in the
// theme's panel colour and the heading in its text colour, for the appearance in use.
TEST_F(OpenRepositoryWindowTest, DrawsWithTheThemeEngineInLightAndDark)
{
    git.stopHolding(u"open"_s);
    TestThemeEngine theme;
    theme->preview(TovikTheme::shoq());
    RepoEntry entry;
    entry.path = u"/srv/orbit"_s;
    app->addToRecents(entry.path, entry);
    window = std::make_unique<OpenRepositoryWindow>(*app, WelcomeSheets{});
    WindowTheme::attach(window.get(), &theme.engine());
    saveLightAndDarkScreenshots(*window, u"open-repository-window-themed"_s, QSize(900, 560));
    QList<QColor> panels;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        setScheme(*window, scheme);
        saveScreenshot(*window, u"open-repository-window-themed-"_s + (scheme == ColorScheme::light ? u"light"_s : u"dark"_s));
        const ThemeTokens &tokens = theme->tokens(scheme);
        // The probe sits four pixels in from the lower left corner: a sidebar 560 high is read at
        // (4, 556).
        EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*window->sidebar(), QPoint(4, window->sidebar()->height() - 4)),
                                     tokens.panel));
        auto *title = window->detail()->findChild<QLabel *>(u"welcome.title"_s);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), tokens.fg);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->text(), u"Tovik"_s);
        panels.append(tokens.panel);
    }
    // The light and dark panel colours must differ, or the checks in the loop could pass with one
    // scheme drawn twice.
    EXPECT_NE(panels.value(0), panels.value(1));
}

} // namespace
