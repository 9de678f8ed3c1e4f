#include "Views/Changes/ConflictBanner.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/ChangesPane.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/DesignSystem/TButton.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/DivergedBranches.h"
#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// The keyboard after the merge editor closes: a Space meant for the editor's button must never
// land on the banner's Skip, Continue or Abort.

namespace {

const QString unstagedList = u"changes-pane.unstaged-list"_s;
const QString openButton = u"conflict-banner.open-merge-editor"_s;
const QStringList bannerControls = {u"rebaseSkip"_s, u"rebaseContinue"_s, u"abortMerge"_s, u"abortRebase"_s};

using FileChangeSamples::conflictAt;

QString focusedName()
{
    QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : u"(nothing)"_s;
}

// The desktop gives the window back its activation once the sheet over it has gone.
[[nodiscard]] bool reactivate(QWidget &window)
{
    QCoreApplication::processEvents();
    if (window.isActiveWindow())
        return true;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Space as the window receives it: it goes to whatever holds the keyboard.
void pressSpace(QWidget &window)
{
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QCoreApplication::processEvents();
}

// While the sheet was up, the operation was aborted outside (the conflict gone with it), or quit
// there (the file left unmerged): either way the banner went.
enum class Resolved { never, whileOpen, afterClose, abortedElsewhere, quitElsewhere };

struct FocusCase
{
    std::string name;
    RepositoryState state;
    // Opened from the conflicted row with the keyboard in the list, else with the banner's button.
    bool fromRow;
    // Saved and staged, else cancelled.
    bool saved;
    // When the pane's refresh finds the file no longer unmerged.
    Resolved resolved;
    QString focused;
};

void PrintTo(const FocusCase &row, std::ostream *os) { *os << row.name; }

class ConflictBannerFocus : public testing::TestWithParam<FocusCase>
{
protected:
    ConflictBannerFocus() { repo.path = u"/r"_s; }
    ~ConflictBannerFocus() override
    {
        pane.reset();
        git.failPending();
        ManualScheduler::settle();
    }

    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    TestThemeEngine theme;
    ChangesPaneViewModel model{gitService, repo};
    WorkspaceViewModel workspace;
    std::unique_ptr<ChangesPane> pane;
};

} // namespace

TEST_P(ConflictBannerFocus, TheKeyboardGoesBackWhereItWasOrToTheChangesList)
{
    const FocusCase &row = GetParam();
    // The editor's load stays pending: this is about the sheet, not its content.
    git.hold(u"readBlob"_s);
    for (const QString &operation : bannerControls)
        git.hold(operation);
    model.setRepoState(row.state);
    model.setUnstagedFiles({conflictAt(u"a.c"_s)});
    pane = std::make_unique<ChangesPane>(&model, &workspace);
    WindowTheme::attach(pane.get(), &theme.engine());
    pane->resize(420, 600);
    pane->show();
    pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    auto *banner = pane->findChild<ConflictBanner *>();
    ASSERT_NE(banner, nullptr);

    if (row.fromRow) {
        pane->findChild<QWidget *>(unstagedList)->setFocus(Qt::TabFocusReason);
        model.openMergeEditor(conflictAt(u"a.c"_s));
    } else {
        banner->openMergeEditorButton()->setFocus(Qt::TabFocusReason);
        pressSpace(*pane);
    }
    ConflictResolutionView *editor = banner->mergeEditor();
    ASSERT_NE(editor, nullptr);

    const auto resolve = [&] {
        FileChange staged = conflictAt(u"a.c"_s);
        staged.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
        model.setUnstagedFiles({});
        model.setStagedFiles({staged});
    };
    if (row.resolved == Resolved::whileOpen)
        resolve();
    if (row.resolved == Resolved::abortedElsewhere)
        model.setUnstagedFiles({});
    if (row.resolved == Resolved::abortedElsewhere || row.resolved == Resolved::quitElsewhere)
        model.setRepoState(RepositoryState::clean);
    if (row.saved)
        editor->accept(); // what a save that wrote and staged the file does
    else
        QTest::mouseClick(editor->findChild<TButton *>(u"merge-editor.cancel"_s), Qt::LeftButton);
    ASSERT_EQ(banner->mergeEditor(), nullptr);
    ASSERT_TRUE(reactivate(*pane));
    if (row.resolved == Resolved::afterClose)
        resolve();
    QCoreApplication::processEvents();

    EXPECT_EQ(focusedName(), row.focused);
    pressSpace(*pane);
    for (const QString &operation : bannerControls)
        EXPECT_EQ(git.heldCount(operation), 0) << operation.toStdString();
    EXPECT_EQ(banner->abortConfirmation(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictBannerFocus,
    testing::Values(
        FocusCase{"rebase_saved_then_refreshed", RepositoryState::rebasing, false, true, Resolved::afterClose, unstagedList},
        FocusCase{"rebase_refreshed_while_open", RepositoryState::rebasing, false, true, Resolved::whileOpen, unstagedList},
        FocusCase{"rebase_cancelled", RepositoryState::rebasing, false, false, Resolved::never, openButton},
        FocusCase{"merge_saved_then_refreshed", RepositoryState::merging, false, true, Resolved::afterClose, unstagedList},
        FocusCase{"merge_cancelled", RepositoryState::merging, false, false, Resolved::never, openButton},
        FocusCase{"row_saved_then_refreshed", RepositoryState::rebasing, true, true, Resolved::afterClose, unstagedList},
        FocusCase{"row_cancelled", RepositoryState::rebasing, true, false, Resolved::never, unstagedList},
        FocusCase{"rebase_aborted_elsewhere_then_cancelled", RepositoryState::rebasing, false, false,
                  Resolved::abortedElsewhere, unstagedList},
        FocusCase{"rebase_quit_elsewhere_then_cancelled", RepositoryState::rebasing, false, false,
                  Resolved::quitElsewhere, unstagedList}),
    [](const testing::TestParamInfo<FocusCase> &info) { return info.param.name; });

// A real rebase stopped on a conflict, resolved with the keyboard: Save & Stage, the pane's
// refresh, then Space. The rebase stays where it stopped.
TEST(ConflictBannerFocusGit, SpaceAfterSaveAndStageDoesNotSkipTheRebase)
{
    TempRepo repo;
    divergeBranches(repo, {{u"c.txt"_s, "base\n", "ours\n", "theirs\n"}});
    ASSERT_NE(repo.gitResult({u"rebase"_s, u"other"_s}).exitCode, 0);
    const QString stoppedAt = repo.head();
    const QString rebaseFolder = repo.path() + u"/.git/rebase-merge"_s;
    ASSERT_TRUE(QDir(rebaseFolder).exists());

    TestThemeEngine theme;
    ChangesPaneViewModel model(std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()),
                                                                  Preferences::shared()),
                               repo.entry());
    WorkspaceViewModel workspace;
    ChangesPane pane(&model, &workspace);
    WindowTheme::attach(&pane, &theme.engine());
    pane.resize(420, 600);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    QCoro::waitFor(model.refreshStatus());
    auto *banner = pane.findChild<ConflictBanner *>();
    ASSERT_NE(banner, nullptr);
    ASSERT_EQ(model.repoState(), RepositoryState::rebasing);
    ASSERT_TRUE(banner->openMergeEditorButton()->isEnabled());

    banner->openMergeEditorButton()->setFocus(Qt::TabFocusReason);
    pressSpace(pane);
    ConflictResolutionView *editor = banner->mergeEditor();
    ASSERT_NE(editor, nullptr);
    ConflictResolutionViewModel *resolution = banner->conflictViewModel().get();
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
    ASSERT_EQ(resolution->loadError(), std::nullopt);
    // The default decision keeps ours.
    QTest::mouseClick(editor->findChild<TButton *>(u"merge-editor.save"_s), Qt::LeftButton);
    ASSERT_TRUE(serveEventsUntil([&] { return banner->mergeEditor() == nullptr; }));
    ASSERT_TRUE(reactivate(pane));
    // What the repository's watcher starts once the file is staged.
    QCoro::waitFor(model.refreshStatus());
    QCoreApplication::processEvents();
    ASSERT_FALSE(banner->openMergeEditorButton()->isEnabled());

    saveLightAndDarkScreenshots(pane, u"conflict-banner-focus-after-save"_s, QSize(420, 600));
    EXPECT_EQ(focusedName(), unstagedList);
    for (QWidget *destructive : {static_cast<QWidget *>(banner->skipButton()), static_cast<QWidget *>(banner->continueButton()),
                                 static_cast<QWidget *>(banner->abortButton())})
        EXPECT_FALSE(destructive->hasFocus()) << destructive->objectName().toStdString();

    pressSpace(pane);
    settleGitWork();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(rebaseFolder).exists());
    EXPECT_EQ(repo.head(), stoppedAt);
    // The resolution stays staged, waiting for Continue.
    EXPECT_EQ(repo.git({u"ls-files"_s, u"--unmerged"_s}), QString());
    EXPECT_EQ(model.repoState(), RepositoryState::rebasing);
    EXPECT_EQ(banner->abortConfirmation(), nullptr);
}
