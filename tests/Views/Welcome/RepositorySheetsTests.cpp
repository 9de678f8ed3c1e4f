/*
 * Drives the clone and init sheets with real key presses and clicks, over their models, a fake git
 * service and a fake file chooser. Holding a git call freezes a sheet in its busy state, so a test
 * can look at its buttons, then finish or fail the call and wait for the sheet to react. What a
 * sheet makes arrives as a path in a list of opened repositories, or, in the last test, as the
 * active repository of an application model. Each sheet owns its model, and the services both
 * refer to must outlive them.
 */
#include "Views/Welcome/CloneRepositorySheet.h"
#include "Views/Welcome/InitRepositorySheet.h"
#include "Views/Welcome/RepositorySheets.h"

#include "Models/GitServiceError.h"
#include "Models/OperationCancelledError.h"
#include "Services/Preferences.h"
#include "ViewModels/AppViewModel.h"
#include "ViewModels/CloneSheetModel.h"
#include "ViewModels/InitSheetModel.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/TInlineBanner.h"
#include "Views/DesignSystem/TSpinner.h"
#include "Views/DesignSystem/TovikTextField.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/FakeFileChooser.h"
#include "support/FakeGitService.h"
#include "support/FakeWorkspaceTab.h"
#include "support/ManualScheduler.h"
#include "support/PixelProbe.h"
#include "support/Screenshots.h"
#include "support/TestThemeEngine.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds each sheet on demand, since a test may first have to hold a git call or choose another
// home folder.
class RepositorySheetsTest : public testing::Test
{
protected:
    // The home folder is the base of the proposed destination. A test that needs the folder on
    // disk passes a temporary one in place of the default.
    void makeClone(const QString &home = u"/home/ann"_s)
    {
        // The model hands over a finished clone by calling this function, so the opened list stays
        // empty after a failed or cancelled clone.
        cloneModel = new CloneSheetModel(git, preferences, scheduler, [this](const QString &p) { opened.append(p); },
                                         home);
        clone = std::make_unique<CloneRepositorySheet>(cloneModel, files.chooser());
        WindowTheme::attach(clone.get(), &engine.engine());
        // The model is created without a parent because the sheet does not exist yet. From here
        // the sheet deletes it, so cloneModel must not be used once the sheet is gone.
        cloneModel->setParent(clone.get());
    }
    void makeInit()
    {
        initModel = new InitSheetModel(git, [this](const QString &p) { opened.append(p); }, u"/home/ann"_s);
        init = std::make_unique<InitRepositorySheet>(initModel, files.chooser());
        WindowTheme::attach(init.get(), &engine.engine());
        // Ownership passes to the sheet in the same way as for the clone model.
        initModel->setParent(init.get());
    }

    TestThemeEngine engine;
    QTemporaryDir folder;
    // Kept in the temporary folder, so the tests do not touch the user's own settings. The folder
    // is declared first because its path is needed here.
    Preferences preferences{folder.filePath(u"Tovik.ini"_s)};
    ManualScheduler scheduler;
    // Held as a shared pointer for the application model of the last test; the reference below
    // serves the sheets' models, which take the service itself.
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    FakeFileChooser files;
    QStringList opened;
    CloneSheetModel *cloneModel = nullptr;
    InitSheetModel *initModel = nullptr;
    // The sheets are declared last and so destroyed first, while the services, scheduler and
    // preferences their models refer to still exist.
    std::unique_ptr<CloneRepositorySheet> clone;
    std::unique_ptr<InitRepositorySheet> init;
};

TEST_F(RepositorySheetsTest, TheCloneSheetProposesADestinationAndEnablesCloneForBothFields)
{
    makeClone();
    clone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clone.get()));
    EXPECT_EQ(clone->width(), 500);
    EXPECT_TRUE(clone->urlField()->hasFocus());
    EXPECT_EQ(clone->urlField()->accessibleName(), u"Repository URL"_s);
    EXPECT_EQ(clone->destinationField()->placeholderText(), u"/path/to/destination"_s);
    EXPECT_EQ(clone->confirmButton()->accessibleName(), u"Clone repository"_s);
    EXPECT_FALSE(clone->confirmButton()->isEnabled());

    // Return does nothing while Clone is disabled.
    QTest::keyClick(clone->urlField(), Qt::Key_Return);
    EXPECT_EQ(git.clonedRepos.size(), 0);

    // The destination is the home folder plus the last part of the address without .git:
    // widgets.git gives /home/ann/widgets. Filling it in also completes the second field, so Clone
    // becomes enabled.
    QTest::keyClicks(clone->urlField(), u"https://example.org/team/widgets.git"_s);
    EXPECT_EQ(clone->destinationField()->text(), u"/home/ann/widgets"_s);
    EXPECT_TRUE(clone->confirmButton()->isEnabled());

    // Browse starts the save dialog with the folder name; Cancel keeps the field.
    QTest::mouseClick(clone->browseButton(), Qt::LeftButton);
    EXPECT_EQ(clone->destinationField()->text(), u"/home/ann/widgets"_s);
    // The chooser had no answer for the first click, which therefore counted as cancelled; the
    // next click gets this path.
    files.answer(u"/srv/elsewhere"_s);
    QTest::mouseClick(clone->browseButton(), Qt::LeftButton);
    EXPECT_EQ(clone->destinationField()->text(), u"/srv/elsewhere"_s);
    // The first request is the cancelled one, made while the field still proposed the folder name
    // widgets.
    EXPECT_EQ(files.requests().first(), (FakeFileChooser::Request{u"Choose Clone Destination"_s, u"widgets"_s, {}}));
}

TEST_F(RepositorySheetsTest, WhileCloningOnlyCancelIsEnabledAndAFailureShowsTheBanner)
{
    git.hold(u"cloneRepository"_s);
    makeClone();
    clone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clone.get()));
    QTest::keyClicks(clone->urlField(), u"https://example.org/widgets.git"_s);
    QTest::keyClick(clone->urlField(), Qt::Key_Return);
    ASSERT_EQ(git.heldCount(u"cloneRepository"_s), 1);
    EXPECT_TRUE(clone->confirmButton()->isLoading());
    EXPECT_FALSE(clone->confirmButton()->isEnabled());
    // A remote that never answers must not hold the sheet: Cancel stops the clone.
    EXPECT_TRUE(clone->cancelButton()->isEnabled());

    git.fail(u"cloneRepository"_s, 0, GitServiceError::commandFailed(u"clone"_s, u"fatal: no such host"_s));
    // The model ends through the event loop, so the test waits for it, for at most 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cloneModel->isCloning(); }, 20000));
    ASSERT_NE(clone->errorBanner(), nullptr);
    EXPECT_TRUE(clone->errorBanner()->title().contains(u"fatal: no such host"_s));
    EXPECT_TRUE(clone->cancelButton()->isEnabled());
    EXPECT_EQ(clone->urlField()->text(), u"https://example.org/widgets.git"_s);

    QTest::keyClick(clone.get(), Qt::Key_Escape);
    EXPECT_FALSE(clone->isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RepositorySheetsTest, EscapeWhileCloningStopsTheCloneAndClosesTheSheet)
{
    git.hold(u"cloneRepository"_s);
    makeClone();
    clone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clone.get()));
    QTest::keyClicks(clone->urlField(), u"https://example.org/widgets.git"_s);
    QTest::keyClick(clone->urlField(), Qt::Key_Return);
    ASSERT_EQ(git.heldCount(u"cloneRepository"_s), 1);

    QTest::keyClick(clone.get(), Qt::Key_Escape);

    // Escape asks the call to stop and hides the sheet at once, while the call itself is still
    // unanswered.
    EXPECT_TRUE(git.isCancelled(u"cloneRepository"_s, 0));
    EXPECT_FALSE(clone->isVisible());
    // The held call does not end by itself when cancelled. It is ended here as a cancelled one, so
    // the model can leave its cloning state while the sheet still exists.
    git.fail(u"cloneRepository"_s, 0, OperationCancelledError());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cloneModel->isCloning(); }, 20000));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RepositorySheetsTest, AnEmptyCloneAsksBeforeItsFirstPush)
{
    QTemporaryDir home;
    makeClone(home.path());
    // The same path the sheet will propose for widgets.git, so the destination is a real folder
    // when the README is to be created.
    QDir(home.path()).mkdir(u"widgets"_s);
    clone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clone.get()));
    QTest::keyClicks(clone->urlField(), u"https://example.org/widgets.git"_s);
    QTest::mouseClick(clone->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clone->emptyRepoPrompt() != nullptr; }, 20000));

    QMessageBox *prompt = clone->emptyRepoPrompt();
    EXPECT_EQ(prompt->windowTitle(), u"Empty Repository"_s);
    EXPECT_TRUE(prompt->text().startsWith(u"This repository is empty. Tovik will create a README.md file"_s));
    saveScreenshot(*prompt, u"clone-empty-prompt-light"_s);
    QAbstractButton *initialize = nullptr;
    // The button is found by its accessible name, which does not depend on the order of the
    // buttons in the box.
    for (QAbstractButton *button : prompt->buttons()) {
        if (button->accessibleName() == u"Initialize & Push"_s)
            initialize = button;
    }
    ASSERT_NE(initialize, nullptr);
    initialize->click();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !clone->isVisible(); }, 20000));
    EXPECT_EQ(git.pushedRemotes, QStringList{u"origin"_s});
    // The model's timed work runs on the manual scheduler, so time is moved on before the opened
    // paths are read.
    scheduler.advance(100);
    EXPECT_EQ(opened, QStringList{home.filePath(u"widgets"_s)});
}

TEST_F(RepositorySheetsTest, TheInitSheetShowsItsSpinnerWhileCreatingAndOpensTheResult)
{
    git.hold(u"initRepository"_s);
    makeInit();
    init->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(init.get()));
    EXPECT_TRUE(init->directoryField()->hasFocus());
    EXPECT_EQ(init->branchField()->placeholderText(), u"Uses git default"_s);
    EXPECT_FALSE(init->confirmButton()->isEnabled());

    files.answer(u"/srv/new"_s);
    QTest::mouseClick(init->browseButton(), Qt::LeftButton);
    EXPECT_EQ(init->directoryField()->text(), u"/srv/new"_s);
    EXPECT_EQ(files.requests().first().caption, u"Choose Directory"_s);
    QTest::keyClicks(init->branchField(), u" dev "_s);
    QTest::mouseClick(init->confirmButton(), Qt::LeftButton);

    ASSERT_EQ(git.heldCount(u"initRepository"_s), 1);
    EXPECT_TRUE(init->spinner()->isVisible());
    EXPECT_FALSE(init->cancelButton()->isEnabled());
    EXPECT_FALSE(init->confirmButton()->isEnabled());
    // Unlike the clone sheet, this one cannot be left while it works: Cancel is disabled and
    // Escape leaves it open.
    QTest::keyClick(init.get(), Qt::Key_Escape);
    EXPECT_TRUE(init->isVisible());

    RepoEntry created;
    created.path = u"/srv/new"_s;
    git.finish(u"initRepository"_s, 0, created);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !init->isVisible(); }, 20000));
    EXPECT_EQ(opened, QStringList{u"/srv/new"_s});
    // The branch typed as " dev " reached git as "dev", without the spaces around it.
    EXPECT_EQ(git.heldCall(u"initRepository"_s, 0).arguments, (QStringList{u"/srv/new"_s, u"dev"_s}));
}

TEST_F(RepositorySheetsTest, RendersLightAndDark)
{
    makeClone();
    cloneModel->setUrlText(u"https://example.org/team/widgets.git"_s);
    git.shouldThrowOnClone = true;
    // The clone is run to its failing end before the screenshot, so the picture shows the sheet
    // after an error.
    QCoro::waitFor(cloneModel->startClone());
    saveLightAndDarkScreenshots(*clone, u"clone-sheet"_s, clone->sizeHint());

    makeInit();
    // A bare name instead of a full path: creating ends with the error banner that is checked
    // below.
    initModel->setDirectoryPath(u"new"_s);
    QCoro::waitFor(initModel->create());
    saveLightAndDarkScreenshots(*init, u"init-sheet"_s, init->sizeHint());
    EXPECT_NE(init->errorBanner(), nullptr);
    // Each sheet on the panel colour of its window's theme, in either scheme.
    for (RepositorySheetDialog *sheet : std::initializer_list<RepositorySheetDialog *>{clone.get(), init.get()}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            setScheme(*sheet, scheme);
            EXPECT_TRUE(PixelProbe::near(PixelProbe::pixelAt(*sheet, QPoint(4, sheet->height() - 4)),
                                         engine->tokens(scheme).panel))
                << sheet->metaObject()->className() << (scheme == ColorScheme::light ? " light" : " dark");
        }
    }
}

} // namespace

namespace {

// Presented over the application model: what the sheet makes opens as a tab.
TEST_F(RepositorySheetsTest, APresentedSheetOpensItsRepositoryThroughTheApplicationModel)
{
    auto tabCalls = std::make_shared<TabCallLog>();
    AppViewModel app(gitService, preferences, scheduler, FakeWorkspaceTab::factory(tabCalls));
    QWidget window;
    window.show();
    // A QPointer turns null when the sheet is deleted, which lets the end of the test see the
    // deletion without touching a dangling pointer.
    QPointer<InitRepositorySheet> sheet = presentInitSheet(app, git, &window);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    sheet->model()->setDirectoryPath(u"/srv/new"_s);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);

    EXPECT_TRUE(QTest::qWaitFor([&] { return app.activeRepository().has_value(); }, 20000));
    EXPECT_EQ(app.activeRepository()->path, u"/srv/new"_s);
    // WA_DeleteOnClose deletes the sheet later, from the event loop, so its end is waited for and
    // not expected at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 20000));
}

} // namespace
