/*
 * Drives the row menus of the changes list over a real git repository and checks what an answered
 * question leaves on disk. A shared fixture refreshes the view model, shows a stage over it, and
 * lets choose() play the user by triggering a context menu entry. The parameterized test clicks a
 * dialog button and serves events until the repository shows the expected effect; another fixture
 * nests two repositories and expects a refusal toast instead of a question. The repository must be
 * filled before build(), which reads the status and counts the rows.
 */
#include "Views/Changes/ChangesPaneStage.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneStageState.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"
#include "ViewModels/WorkspaceViewModel.h"
#include "Views/Changes/StageListModel.h"
#include "Views/DesignSystem/ToastBadge.h"
#include "Views/DesignSystem/ToastOverlay.h"
#include "Views/DesignSystem/WindowTheme.h"

#include "support/EventLoop.h"
#include "support/ManualAnimationDriver.h"
#include "support/ManualScheduler.h"
#include "support/Screenshots.h"
#include "support/Submodules.h"
#include "support/TempRepo.h"
#include "support/TestThemeEngine.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The three questions of the changes list, asked from a row's menu over a real repository: its
// Cancel keeps the file as it was, its answer does what it says.
struct ConfirmationCase
{
    const char *name;
    QString path;
    QString menuItem;
    // A pointer to the getter rather than to a dialog, so the test can ask twice: once for the
    // open question and again after the click, when it must return null.
    QMessageBox *(ChangesPaneStage::*dialog)() const;
    // alert.cancel, alert.confirm or alert.alternative.
    QString button;
    // Whether the repository shows the answer's effect (for Cancel: that nothing changed).
    std::function<bool(const TempRepo &)> done;
    // The file is listed afterwards (a deleted tracked file is, as deleted).
    bool listedAfter;
};

// GoogleTest prints a parameter through this operator, so a failure names the case instead of
// dumping the struct's bytes.
std::ostream &operator<<(std::ostream &os, const ConfirmationCase &c) { return os << c.name; }

bool exists(const TempRepo &repo, const QString &path) { return QFileInfo::exists(repo.filePath(path)); }

// The file's bytes; none while it is missing (git may be rewriting it as the test looks).
std::optional<QByteArray> contentOf(const TempRepo &repo, const QString &path)
{
    QFile file(repo.filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool untouched(const TempRepo &repo)
{
    // A missing file gives an empty optional, which equals no string, so a removed file counts as
    // touched. The stash list is checked too, because stashing and restoring could leave both
    // files looking right.
    return contentOf(repo, u"tracked.txt"_s) == "changed\n" && contentOf(repo, u"new.txt"_s) == "fresh\n"
           && repo.git({u"stash"_s, u"list"_s}).isEmpty();
}

// The changes list over a real repository, its rows' menus at hand.
class ChangesListOverGit : public testing::Test
{
protected:
    ~ChangesListOverGit() override
    {
        // The widget goes first, while the model and workspace it points to still live; the git
        // work that settles next then has no stage left to update.
        stage.reset();
        settleGitWork();
    }

    // Takes the number of unstaged rows expected; both fixtures prepare two. It returns void
    // because the ASSERT macros need that.
    void build(qsizetype rows = 2)
    {
        // Runs the event loop until the refresh has finished, so the stage is built over lists
        // that are already filled.
        QCoro::waitFor(model.refreshStatus());
        ASSERT_EQ(model.unstagedFiles().size(), rows);
        stage = std::make_unique<ChangesPaneStage>(&model, &workspace, [] { return true; });
        WindowTheme::attach(stage.get(), &theme.engine());
        stage->resize(360, 420);
        stage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(stage.get()));
    }

    // Opens the row's menu and chooses the item.
    void choose(const QString &path, const QString &item)
    {
        // Passing false picks the unstaged side, for the model as well as for the view.
        StageListModel *rows = stage->listModel(false);
        const QRect row = stage->list(false)->visualRect(rows->indexOfFile(path));
        ASSERT_TRUE(row.isValid()) << path.toStdString();
        bool chosen = false;
        // The handler runs inside the emit below, on the same thread, so it can write to the local
        // flag and the flag can be read straight afterwards. The close is queued so that it runs
        // from the event loop, after the handler has returned.
        const QMetaObject::Connection connection =
            QObject::connect(stage.get(), &ChangesPaneStage::contextMenuAboutToShow, stage.get(), [&](QMenu *menu) {
                for (QAction *action : menu->actions()) {
                    // A disabled entry is passed over like a missing one, and the final assertion
                    // then fails with the entry's name.
                    if (action->text() == item && action->isEnabled()) {
                        action->trigger();
                        chosen = true;
                    }
                }
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            });
        // The position is in viewport coordinates, as visualRect() gives it; the offset moves it
        // inside the row.
        Q_EMIT stage->list(false)->customContextMenuRequested(row.topLeft() + QPoint(30, 4));
        // The lambda holds references to this call's locals, so it must not outlive the call; it
        // would also fire again at the next choose().
        QObject::disconnect(connection);
        ASSERT_TRUE(chosen) << item.toStdString();
    }

    // Declaration order matters: the model is built from the repository and the service, and the
    // stage, which points to the model and the workspace, comes last so that it is destroyed
    // first.
    TempRepo repo;
    std::shared_ptr<NativeGitService> git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    TestThemeEngine theme;
    ChangesPaneViewModel model{git, repo.entry()};
    WorkspaceViewModel workspace;
    std::unique_ptr<ChangesPaneStage> stage;
};

class ChangesPaneConfirmationGit : public ChangesListOverGit, public testing::WithParamInterface<ConfirmationCase>
{
protected:
    ChangesPaneConfirmationGit()
    {
        // Committing before overwriting makes tracked.txt a modified file, while new.txt is never
        // added and stays untracked. These are the two rows build() expects by default.
        repo.write(u"tracked.txt"_s, "committed\n");
        repo.commitAll(u"start"_s);
        repo.write(u"tracked.txt"_s, "changed\n");
        repo.write(u"new.txt"_s, "fresh\n");
    }
};

TEST_P(ChangesPaneConfirmationGit, TheAnswerDoesWhatItSays)
{
    const ConfirmationCase &c = GetParam();
    build();
    choose(c.path, c.menuItem);
    QMessageBox *dialog = ((*stage).*c.dialog)();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(untouched(repo)) << "asking changes nothing";
    auto *button = dialog->findChild<QPushButton *>(c.button);
    ASSERT_NE(button, nullptr) << c.button.toStdString();
    button->click();
    EXPECT_EQ(((*stage).*c.dialog)(), nullptr) << "the question is closed";

    // Git works in separate processes, so the effect is polled for. In the cancelled cases the
    // condition holds from the first look, and the refresh below then confirms that the row is
    // still there.
    EXPECT_TRUE(serveEventsUntil([&] { return c.done(repo); }));
    // The list follows the repository: a kept file is still listed, a handled one is not.
    QCoro::waitFor(model.refreshStatus());
    EXPECT_EQ(stage->listModel(false)->indexOfFile(c.path).isValid(), c.listedAfter);
    // The state must hold no pending file for any of the three questions, whichever one was asked.
    EXPECT_FALSE(stage->state()->fileToDiscard());
    EXPECT_FALSE(stage->state()->untrackedToDiscard());
    EXPECT_FALSE(stage->state()->fileToDelete());
}

// Git keeps the untracked files of a stash in the third parent of the stash commit, so
// stash@{0}^3:new.txt reads the stashed file directly.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChangesPaneConfirmationGit,
    testing::Values(
        ConfirmationCase{"DiscardCancelled", u"tracked.txt"_s, u"Discard Changes"_s,
                         &ChangesPaneStage::discardConfirmation, u"alert.cancel"_s, untouched, true},
        ConfirmationCase{"DiscardConfirmed", u"tracked.txt"_s, u"Discard Changes"_s,
                         &ChangesPaneStage::discardConfirmation, u"alert.confirm"_s,
                         [](const TempRepo &repo) { return contentOf(repo, u"tracked.txt"_s) == "committed\n"; }, false},
        ConfirmationCase{"UntrackedCancelled", u"new.txt"_s, u"Discard Changes"_s,
                         &ChangesPaneStage::untrackedConfirmation, u"alert.cancel"_s, untouched, true},
        ConfirmationCase{"UntrackedDeleted", u"new.txt"_s, u"Discard Changes"_s,
                         &ChangesPaneStage::untrackedConfirmation, u"alert.confirm"_s,
                         [](const TempRepo &repo) {
                             // The file is gone after stashing as well; the empty stash list is
                             // what tells a deletion from a stash.
                             return !exists(repo, u"new.txt"_s) && repo.git({u"stash"_s, u"list"_s}).isEmpty();
                         }, false},
        ConfirmationCase{"UntrackedStashed", u"new.txt"_s, u"Discard Changes"_s,
                         &ChangesPaneStage::untrackedConfirmation, u"alert.alternative"_s,
                         [](const TempRepo &repo) {
                             // Kept in the stash, with its content, and only it.
                             return !exists(repo, u"new.txt"_s) && contentOf(repo, u"tracked.txt"_s) == "changed\n"
                                    && repo.gitResult({u"show"_s, u"stash@{0}^3:new.txt"_s}).out == "fresh\n";
                         }, false},
        ConfirmationCase{"DeleteCancelled", u"tracked.txt"_s, u"Delete This File"_s,
                         &ChangesPaneStage::deleteConfirmation, u"alert.cancel"_s, untouched, true},
        ConfirmationCase{"DeleteConfirmed", u"tracked.txt"_s, u"Delete This File"_s,
                         &ChangesPaneStage::deleteConfirmation, u"alert.confirm"_s,
                         [](const TempRepo &repo) { return !exists(repo, u"tracked.txt"_s); }, true}),
    [](const testing::TestParamInfo<ConfirmationCase> &info) { return std::string(info.param.name); });

// A submodule's and a nested repository's rows are folders holding repositories of their own,
// which are never removed: nothing asks about them, the toast says at once why they stay.
class ChangesPaneRepositoryRowsGit : public ChangesListOverGit
{
protected:
    ChangesPaneRepositoryRowsGit()
    {
        // top.txt is committed and adds no row, so the two inner repositories make up the two rows
        // build() expects.
        repo.write(u"top.txt"_s, "top\n");
        repo.commitAll(u"start"_s);
        innerCommit = Submodules::addInPlace(repo, u"inner"_s);
        nestedCommit = Submodules::makeNested(repo, u"folder/a/b"_s);
        model.setToastManager(&toasts);
    }
    // The toast manager belongs to this class and dies before the base destructor settles the git
    // work. The model lives on through that, so it must drop its pointer here; the stage goes
    // first because the overlay on it points to the manager as well.
    ~ChangesPaneRepositoryRowsGit() override
    {
        stage.reset();
        model.setToastManager(nullptr);
    }

    // Builds the expected refusal for a path without a trailing slash, even where the row's own
    // path ends in one.
    static QString kept(const QString &item)
    {
        return u"Failed to delete folder: “"_s + item + u"” holds a Git repository of its own ("_s + item
               + u"/.git) and is kept: deleting it could lose that repository's commits and uncommitted work"_s;
    }

    ManualAnimationDriver animations;
    ManualScheduler scheduler;
    // Takes the scheduler by reference, so it has to be declared after it.
    ToastManager toasts{scheduler};
    QString innerCommit;
    QString nestedCommit;
};

TEST_F(ChangesPaneRepositoryRowsGit, NoQuestionIsAskedAndTheToastSaysWhy)
{
    build();
    // The stage is the parent and deletes the overlay with itself.
    auto *overlay = new ToastOverlay(&toasts, stage.get());
    overlay->show();
    const auto noQuestion = [&] {
        EXPECT_EQ(stage->deleteConfirmation(), nullptr);
        EXPECT_EQ(stage->untrackedConfirmation(), nullptr);
        EXPECT_EQ(stage->discardConfirmation(), nullptr);
        // Catches a message box that none of the three getters would report.
        EXPECT_EQ(stage->findChild<QMessageBox *>(), nullptr);
    };

    choose(u"inner"_s, u"Delete This File"_s);
    noQuestion();
    EXPECT_EQ(toastMessages(toasts), QStringList{kept(u"inner"_s)});
    choose(u"folder/a/b/"_s, u"Discard Changes"_s);
    noQuestion();
    choose(u"folder/a/b/"_s, u"Delete This File"_s);
    noQuestion();
    // The same refusal twice is one toast that counts its repeats.
    EXPECT_EQ(toastMessages(toasts), (QStringList{kept(u"inner"_s), kept(u"folder/a/b"_s)}));

    // Moves the hand-driven animation clock past the badge's own duration, so that the badges have
    // arrived before they are read and photographed.
    animations.advanceBy(ToastBadge::animationMilliseconds + 50);
    ASSERT_EQ(overlay->badges().size(), 2);
    // Only the start is compared, since this toast stands for two refusals and its badge can carry
    // a count behind the message.
    EXPECT_TRUE(overlay->badges().at(1)->text().startsWith(kept(u"folder/a/b"_s)));
    saveLightAndDarkScreenshots(*stage, u"changes-repository-rows-kept"_s, QSize(520, 420));

    // Lets a deletion that was started by mistake finish first; otherwise the checks below could
    // pass merely by looking too early.
    settleGitWork();
    EXPECT_TRUE(Submodules::holdsCommit(repo, u"inner"_s, innerCommit));
    EXPECT_TRUE(Submodules::holdsCommit(repo, u"folder/a/b"_s, nestedCommit));
    QCoro::waitFor(model.refreshStatus());
    EXPECT_TRUE(stage->listModel(false)->indexOfFile(u"inner"_s).isValid());
    EXPECT_TRUE(stage->listModel(false)->indexOfFile(u"folder/a/b/"_s).isValid());
}

} // namespace
