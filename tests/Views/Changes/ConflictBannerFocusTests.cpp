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
#include <QtCore/QFileInfo>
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
    // Another conflicted file, listed after the one opened; empty when there is none.
    QString second = {};
    // The file the merge editor opens on with the last Space; empty when none opens.
    QString opens = {};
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
    QList<FileChange> conflicted{conflictAt(u"a.c"_s)};
    if (!row.second.isEmpty())
        conflicted.append(conflictAt(row.second));
    model.setUnstagedFiles(conflicted);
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
        model.setUnstagedFiles(conflicted.mid(1));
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
    if (row.opens.isEmpty()) {
        EXPECT_EQ(banner->mergeEditor(), nullptr);
    } else {
        ASSERT_NE(banner->mergeEditor(), nullptr);
        EXPECT_EQ(banner->conflictViewModel()->conflict().path, row.opens);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictBannerFocus,
    testing::Values(
        FocusCase{"rebase_saved_then_refreshed", RepositoryState::rebasing, false, true, Resolved::afterClose, unstagedList},
        FocusCase{"rebase_refreshed_while_open", RepositoryState::rebasing, false, true, Resolved::whileOpen, unstagedList},
        FocusCase{"rebase_cancelled", RepositoryState::rebasing, false, false, Resolved::never, openButton, {}, u"a.c"_s},
        FocusCase{"merge_saved_then_refreshed", RepositoryState::merging, false, true, Resolved::afterClose, unstagedList},
        FocusCase{"merge_cancelled", RepositoryState::merging, false, false, Resolved::never, openButton, {}, u"a.c"_s},
        FocusCase{"row_saved_then_refreshed", RepositoryState::rebasing, true, true, Resolved::afterClose, unstagedList},
        FocusCase{"row_cancelled", RepositoryState::rebasing, true, false, Resolved::never, unstagedList},
        FocusCase{"rebase_aborted_elsewhere_then_cancelled", RepositoryState::rebasing, false, false,
                  Resolved::abortedElsewhere, unstagedList},
        FocusCase{"rebase_quit_elsewhere_then_cancelled", RepositoryState::rebasing, false, false,
                  Resolved::quitElsewhere, unstagedList},
        // Space before the refresh that follows the save has ended.
        FocusCase{"rebase_saved_space_before_refresh", RepositoryState::rebasing, false, true, Resolved::never, unstagedList},
        FocusCase{"merge_saved_space_before_refresh", RepositoryState::merging, false, true, Resolved::never, unstagedList},
        FocusCase{"row_saved_space_before_refresh", RepositoryState::rebasing, true, true, Resolved::never, unstagedList},
        FocusCase{"rebase_first_of_two_saved_space_before_refresh", RepositoryState::rebasing, false, true, Resolved::never,
                  openButton, u"b.c"_s, u"b.c"_s},
        FocusCase{"merge_first_of_two_saved_space_before_refresh", RepositoryState::merging, false, true, Resolved::never,
                  openButton, u"b.c"_s, u"b.c"_s},
        FocusCase{"merge_first_of_two_saved_then_refreshed", RepositoryState::merging, false, true, Resolved::afterClose,
                  openButton, u"b.c"_s, u"b.c"_s}),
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

namespace {

// Save & Stage in a real merge or rebase, then Space on the banner before any refresh has read
// the status again: the saved file must not be offered a second time.
struct SpaceBeforeRefreshCase
{
    std::string name;
    bool rebase;
    QList<DivergedFile> files;
    // The file the editor opens on with that Space; empty when none opens.
    QString opensOn;
};

void PrintTo(const SpaceBeforeRefreshCase &row, std::ostream *os) { *os << row.name; }

class ConflictBannerSpaceBeforeRefresh : public testing::TestWithParam<SpaceBeforeRefreshCase>
{
};

const DivergedFile conflictedC{u"c.txt"_s, "base\n", "ours c\n", "theirs c\n"};
const DivergedFile conflictedD{u"d.txt"_s, "base\n", "ours d\n", "theirs d\n"};

} // namespace

TEST_P(ConflictBannerSpaceBeforeRefresh, OffersOnlyTheFilesStillConflicted)
{
    const SpaceBeforeRefreshCase &row = GetParam();
    TempRepo repo;
    divergeBranches(repo, row.files);
    const QStringList stop = row.rebase ? QStringList{u"rebase"_s, u"other"_s} : QStringList{u"merge"_s, u"other"_s};
    ASSERT_NE(repo.gitResult(stop).exitCode, 0);
    const QString stoppedAt = repo.head();
    const QString inProgress = repo.path() + (row.rebase ? u"/.git/rebase-merge"_s : u"/.git/MERGE_HEAD"_s);
    ASSERT_TRUE(QFileInfo::exists(inProgress));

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
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isCheckingConflicts(); }));
    auto *banner = pane.findChild<ConflictBanner *>();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->openMergeEditorButton()->isEnabled());

    banner->openMergeEditorButton()->setFocus(Qt::TabFocusReason);
    pressSpace(pane);
    ConflictResolutionView *editor = banner->mergeEditor();
    ASSERT_NE(editor, nullptr);
    ConflictResolutionViewModel *resolution = banner->conflictViewModel().get();
    ASSERT_EQ(resolution->conflict().path, row.files.first().path);
    ASSERT_TRUE(serveEventsUntil([&] { return resolution->hasLoaded() || resolution->loadError(); }));
    ASSERT_EQ(resolution->loadError(), std::nullopt);
    QTest::mouseClick(editor->findChild<TButton *>(u"merge-editor.save"_s), Qt::LeftButton);
    ASSERT_TRUE(serveEventsUntil([&] { return banner->mergeEditor() == nullptr; }));
    // Saved and staged: no stage of the path is left unmerged.
    ASSERT_EQ(repo.git({u"ls-files"_s, u"--unmerged"_s, u"--"_s, row.files.first().path}), QString());
    ASSERT_TRUE(reactivate(pane));

    // No refresh has run since the save: the lists still hold what git said before it.
    pressSpace(pane);
    if (row.opensOn.isEmpty()) {
        EXPECT_EQ(banner->mergeEditor(), nullptr);
    } else {
        ASSERT_NE(banner->mergeEditor(), nullptr);
        EXPECT_EQ(banner->conflictViewModel()->conflict().path, row.opensOn);
        saveLightAndDarkScreenshots(pane, u"conflict-banner-space-before-refresh-"_s + QString::fromStdString(row.name),
                                    QSize(420, 600));
        banner->mergeEditor()->reject();
        QCoreApplication::processEvents();
    }
    settleGitWork();
    QCoreApplication::processEvents();
    // Neither skipped, continued nor aborted.
    EXPECT_EQ(banner->abortConfirmation(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(inProgress));
    EXPECT_EQ(repo.head(), stoppedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictBannerSpaceBeforeRefresh,
    testing::Values(SpaceBeforeRefreshCase{"rebase_last_file", true, {conflictedC}, QString()},
                    SpaceBeforeRefreshCase{"merge_last_file", false, {conflictedC}, QString()},
                    SpaceBeforeRefreshCase{"rebase_first_of_two", true, {conflictedC, conflictedD}, u"d.txt"_s},
                    SpaceBeforeRefreshCase{"merge_first_of_two", false, {conflictedC, conflictedD}, u"d.txt"_s}),
    [](const testing::TestParamInfo<SpaceBeforeRefreshCase> &info) { return info.param.name; });
