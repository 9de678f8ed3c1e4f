#include "ViewModels/ChangesPaneStageState.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/RepoActionQueue.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// A question about a file is answered after git's state changed under it (in a terminal, while
// the question was open): the answer destroys no more than the question named, and says why it
// did less.

namespace {

struct AnsweredCase
{
    const char *name;
    // The working tree when the question is asked.
    std::function<void(const TempRepo &)> before;
    QString path;
    StageRowAction action;
    // The question the action asks, and its answer's button.
    const std::optional<FileChange> &(ChangesPaneStageState::*question)() const;
    void (ChangesPaneStageState::*answer)();
    // Made while the question is open.
    std::function<void(const TempRepo &)> change;
    QString status;
    // Files that must be there afterwards, with their content.
    QList<std::pair<QString, QByteArray>> kept;
    QString toast;
};

void PrintTo(const AnsweredCase &row, std::ostream *os) { *os << row.name; }

class ChangesPaneAnswered : public testing::Test
{
protected:
    ChangesPaneAnswered()
    {
        repo.write(u"a.txt"_s, "a\n");
        repo.commitAll(u"base"_s);
    }
    ~ChangesPaneAnswered() override { settleGitWork(); }

    // The unstaged row of the path, as the pane shows it.
    FileChange row(const QString &path) const
    {
        for (const FileChange &file : model->unstagedFiles())
            if (file.path == path)
                return file;
        ADD_FAILURE() << "no row for " << path.toStdString();
        return {};
    }

    // Without the index lock, which an action of the pane may be holding.
    QString status() const
    {
        return repo.git({u"--no-optional-locks"_s, u"status"_s, u"--porcelain"_s, u"-uall"_s});
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> gitService = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<ChangesPaneViewModel> model;
};

class ChangesPaneAnsweredQuestion : public ChangesPaneAnswered, public testing::WithParamInterface<AnsweredCase>
{
};

} // namespace

TEST_P(ChangesPaneAnsweredQuestion, DestroysNoMoreThanItNamedAndSaysSo)
{
    const AnsweredCase &c = GetParam();
    c.before(repo);
    model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
    model->setToastManager(&toasts);
    QCoro::waitFor(model->refreshStatus());
    ChangesPaneStageState state(model.get());

    state.perform(c.action, row(c.path));
    ASSERT_TRUE(serveEventsUntil([&] { return (state.*c.question)().has_value(); }));
    c.change(repo);
    const std::shared_ptr<RepoActionQueue> queue = RepoActionQueue::of(repo.entry().path);
    (state.*c.answer)();
    // The answer's turn ends with its step: whatever it did is done then.
    ASSERT_TRUE(serveEventsUntil([&] { return !queue->isBusy(); }));
    settleGitWork();

    EXPECT_EQ(status(), c.status);
    for (const auto &[path, content] : c.kept)
        EXPECT_EQ(repo.read(path), content) << path.toStdString();
    EXPECT_EQ(toastMessages(toasts), QStringList{c.toast});
}

namespace {

void addedThenEdited(const TempRepo &repo)
{
    repo.write(u"new.txt"_s, "new\n");
    repo.git({u"add"_s, u"new.txt"_s});
    repo.write(u"new.txt"_s, "edited\n");
}

void untrackedFile(const TempRepo &repo)
{
    repo.write(u"new.txt"_s, "new\n");
}

void folderInItsPlace(const TempRepo &repo)
{
    QFile::remove(repo.filePath(u"new.txt"_s));
    repo.write(u"new.txt/one.txt"_s, "one\n");
    repo.write(u"new.txt/two.txt"_s, "two\n");
}

const QString untrackedNew = u"Nothing was discarded: “new.txt” is not tracked"_s;

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangesPaneAnsweredQuestion,
    testing::Values(
        AnsweredCase{"DiscardOfAnEditedNewFileThatLeftTheIndex", addedThenEdited, u"new.txt"_s,
                     StageRowAction::discard, &ChangesPaneStageState::fileToDiscard,
                     &ChangesPaneStageState::confirmDiscard,
                     [](const TempRepo &repo) { repo.git({u"restore"_s, u"--staged"_s, u"new.txt"_s}); },
                     u"?? new.txt\n"_s, {{u"new.txt"_s, "edited\n"}}, untrackedNew},
        AnsweredCase{"DiscardOfAnEditedFileTakenOutOfTheIndex",
                     [](const TempRepo &repo) { repo.write(u"a.txt"_s, "mine\n"); }, u"a.txt"_s,
                     StageRowAction::discard, &ChangesPaneStageState::fileToDiscard,
                     &ChangesPaneStageState::confirmDiscard,
                     [](const TempRepo &repo) { repo.git({u"rm"_s, u"-q"_s, u"--cached"_s, u"a.txt"_s}); },
                     u"D  a.txt\n?? a.txt\n"_s, {{u"a.txt"_s, "mine\n"}},
                     u"Nothing was discarded: “a.txt” is not tracked"_s},
        AnsweredCase{"DeleteOfAFileAFolderReplaced", untrackedFile, u"new.txt"_s, StageRowAction::deleteFile,
                     &ChangesPaneStageState::fileToDelete, &ChangesPaneStageState::confirmDelete, folderInItsPlace,
                     u"?? new.txt/one.txt\n?? new.txt/two.txt\n"_s,
                     {{u"new.txt/one.txt"_s, "one\n"}, {u"new.txt/two.txt"_s, "two\n"}},
                     u"Nothing was deleted: “new.txt” is now a folder"_s},
        AnsweredCase{"DiscardOfAnUntrackedFileAFolderReplaced", untrackedFile, u"new.txt"_s,
                     StageRowAction::discard, &ChangesPaneStageState::untrackedToDiscard,
                     &ChangesPaneStageState::deleteUntracked, folderInItsPlace,
                     u"?? new.txt/one.txt\n?? new.txt/two.txt\n"_s,
                     {{u"new.txt/one.txt"_s, "one\n"}, {u"new.txt/two.txt"_s, "two\n"}},
                     u"Nothing was deleted: “new.txt” is now a folder"_s}),
    [](const testing::TestParamInfo<AnsweredCase> &info) { return std::string(info.param.name); });

// The question of an untracked file still removes it, and a tracked file's discard still brings
// back its committed content: only what the question did not name is kept.
TEST_F(ChangesPaneAnswered, UnchangedQuestionsStillDoWhatTheyNamed)
{
    untrackedFile(repo);
    repo.write(u"a.txt"_s, "mine\n");
    model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
    model->setToastManager(&toasts);
    QCoro::waitFor(model->refreshStatus());
    ChangesPaneStageState state(model.get());

    state.perform(StageRowAction::discard, row(u"new.txt"_s));
    ASSERT_TRUE(serveEventsUntil([&] { return state.untrackedToDiscard().has_value(); }));
    state.deleteUntracked();
    state.perform(StageRowAction::discard, row(u"a.txt"_s));
    ASSERT_TRUE(state.fileToDiscard().has_value());
    state.confirmDiscard();
    ASSERT_TRUE(serveEventsUntil([&] { return status().isEmpty(); }));
    settleGitWork();
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"new.txt"_s)));
    EXPECT_EQ(repo.read(u"a.txt"_s), "a\n");
    EXPECT_TRUE(toasts.toasts().isEmpty());
}
