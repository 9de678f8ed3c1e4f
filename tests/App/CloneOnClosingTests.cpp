#include "App/TovikApp.h"

#include <QtGui/QPalette>

#include "App/AppMenus.h"
#include "App/ProgramFixture.h"
#include "App/WindowRegistry.h"
#include "Models/KeyBindingID.h"
#include "Services/GitThreadPool.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/CloneSheetModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/Shell/MainView.h"
#include "Views/Welcome/CloneRepositorySheet.h"
#include "Views/Welcome/WelcomeActionCard.h"
#include "Views/Welcome/WelcomeDetailView.h"

#include "support/GuardedRun.h"
#include "support/ScriptFolder.h"
#include "support/Sleepers.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A clone started from File ▸ Open Repository… ▸ Clone…, waiting on a remote whose ssh never
// answers, when the user closes the main window: the program ends, and the clone with it, as
// its Cancel would end it.
class CloneOnClosing : public ProgramTest
{
protected:
    void TearDown() override
    {
        killSleepers(markers.path());
        ProgramTest::TearDown();
    }

    // Opens the clone sheet over the Open Repository window and starts the clone; false when a
    // step could not be taken.
    bool startCloneFromOpenRepositoryWindow()
    {
        app->menus()->action(KeyBindingID::openRepository)->trigger();
        QWidget *window = app->windows().window(TovikApp::openRepositoryWindow);
        auto *detail = window ? window->findChild<WelcomeDetailView *>() : nullptr;
        WelcomeActionCard *card = detail ? detail->card(u"clone"_s) : nullptr;
        if (!card)
            return false;
        card->click();
        auto *sheet = window->findChild<CloneRepositorySheet *>();
        if (!sheet || !sheet->isVisible())
            return false;
        QTest::keyClicks(sheet->urlField(), u"ssh://silent.invalid/team/widgets.git"_s);
        sheet->destinationField()->selectAll();
        QTest::keyClicks(sheet->destinationField(), destination);
        sheet->confirmButton()->click();
        return sheet->model()->isCloning();
    }

    QTemporaryDir markers;
    ScriptFolder scripts;
    ScopedEnvironmentVariable ssh{"GIT_SSH_COMMAND", scripts.shellPath(u"ssh"_s)};
    QString destination = dir.filePath(u"widgets"_s);
};

TEST_F(CloneOnClosing, ClosingTheMainWindowEndsTheProgramAndTheClone)
{
    ASSERT_TRUE(markers.isValid());
    scripts.write(u"ssh"_s, sleeperBody(markers.path()));
    start();
    ASSERT_TRUE(startCloneFromOpenRepositoryWindow());
    ASSERT_TRUE(serveEventsUntil([&] { return sleeperCount(markers.path()) == 1; }));
    ASSERT_TRUE(QFileInfo::exists(destination));
    const std::vector<pid_t> sleepers = sleeperIds(markers.path());

    MainView &window = *app->mainWindow();
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    EXPECT_EQ(runUntilQuit(), std::optional(0));

    const bool gitEnded = gitThreadPool()->waitForDone(30000);
    const bool sshEnded =
        QTest::qWaitFor([&] { return std::none_of(sleepers.begin(), sleepers.end(), processAlive); }, 30000);
    // What the clone's end would still hand to the program is served before looking.
    settleGitWork();
    EXPECT_TRUE(gitEnded);
    EXPECT_TRUE(sshEnded);
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(app->appViewModel().openTabs().isEmpty());
    EXPECT_TRUE(preferences->stringList(AppViewModel::recentsKey).value_or(QStringList()).isEmpty());
}

} // namespace
