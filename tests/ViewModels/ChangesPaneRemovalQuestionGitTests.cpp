/*
 * Drives the pane's delete and discard actions on real temporary repositories and checks which
 * items lead to a question and which to a refusing toast. The fixture commits one file; a test
 * then puts its items on disk and calls open(), which reads git's status and builds the state, so
 * the items have to exist before that. perform() either sets a target, which an answer method
 * later acts on, or ends in a toast. Some outcomes are there when perform() returns and others
 * arrive through the event loop.
 */
#include "ViewModels/ChangesPaneStageState.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ChangesPaneViewModel.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/HeldGitPool.h"
#include "support/ManualScheduler.h"
#include "support/Submodules.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Deleting, or discarding an untracked item, asks first; an item that holds a repository of its
// own is never removed, so it is not asked about: the refusal is said at once.

namespace {

using FileChangeSamples::untrackedAt;

// With the prefix "Failed to delete file: ", item "x" and entry "x/deep/.git" the text starts:
// Failed to delete file: “x” holds a Git repository of its own (x/deep/.git). Item and entry are
// passed apart because the repository may lie deeper than the item.
QString keptText(const QString &prefix, const QString &item, const QString &gitEntry)
{
    return prefix + u"“"_s + item + u"” holds a Git repository of its own ("_s + gitEntry
           + u") and is kept: deleting it could lose that repository's commits and uncommitted work"_s;
}

class ChangesPaneRemovalQuestion : public testing::Test
{
protected:
    ChangesPaneRemovalQuestion()
    {
        repo.write(u"top.txt"_s, "top\n");
        repo.commitAll(u"top"_s);
    }
    // This body runs before the members are destroyed, so git work still under way ends while the
    // repository, model and state exist.
    ~ChangesPaneRemovalQuestion() override { settleGitWork(); }

    void open()
    {
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
        model->setToastManager(&toasts);
        QCoro::waitFor(model->refreshStatus());
        state = std::make_unique<ChangesPaneStageState>(model.get());
        // Any question, however briefly it was set, was asked.
        QObject::connect(state.get(), &ChangesPaneStageState::confirmationTargetsChanged, state.get(), [this] {
            if (state->fileToDiscard() || state->untrackedToDiscard() || state->fileToDelete())
                asked = true;
        });
    }

    // The row git's status gives for the path, in either list.
    FileChange row(const QString &path) const
    {
        // Unstaged rows come first, so a path in both lists gives its unstaged row.
        for (const FileChange &file : model->unstagedFiles() + model->stagedFiles())
            if (file.path == path)
                return file;
        ADD_FAILURE() << "no row for " << path.toStdString();
        return untrackedAt(path);
    }

    // -uall names the files inside untracked folders one by one. Without it such a folder is a
    // single line, and losing one of several files in it would not change the text.
    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s, u"-uall"_s}); }

    TempRepo repo;
    std::shared_ptr<NativeGitService> gitService = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<ChangesPaneViewModel> model;
    // Declared after model, whose raw pointer it is given, so it is destroyed first.
    std::unique_ptr<ChangesPaneStageState> state;
    bool asked = false;
};

struct KeptCase
{
    const char *name;
    // Builds the working tree; gives the repository's folder and the commit only it holds.
    std::function<std::pair<QString, QString>(const TempRepo &)> build;
    // The row acted on: from git's status, or (a folder git never lists whole) made here.
    QString path;
    bool fromStatus;
    StageRowAction action;
    // Told without reading a folder's listing: before perform returns.
    bool atOnce;
    QString toast;
};

void PrintTo(const KeptCase &row, std::ostream *os) { *os << row.name; }

class ChangesPaneKeptItemQuestion : public ChangesPaneRemovalQuestion, public testing::WithParamInterface<KeptCase>
{
};

// Serves two kinds of row: "folder/a/b/", which is the repository itself, and "folder/", where the
// .git entry lies two levels further down.
std::pair<QString, QString> nestedRepository(const TempRepo &repo)
{
    return {u"folder/a/b"_s, Submodules::makeNested(repo, u"folder/a/b"_s)};
}

std::pair<QString, QString> submoduleInPlace(const TempRepo &repo)
{
    return {u"inner"_s, Submodules::addInPlace(repo, u"inner"_s)};
}

// A tracked file was deleted and a folder of its name holds a repository further down: git lists
// the deletion as the row "x", and the item at that path is the folder.
std::pair<QString, QString> repositoryWhereAFileWas(const TempRepo &repo)
{
    // The commit has to come before the removal, or git would have no deletion to list, and the
    // removal before the nested repository, because a folder cannot take the name while the file
    // has it.
    repo.write(u"x"_s, "x\n");
    repo.commitAll(u"x"_s);
    repo.remove(u"x"_s);
    return {u"x/deep"_s, Submodules::makeNested(repo, u"x/deep"_s)};
}

} // namespace

TEST_P(ChangesPaneKeptItemQuestion, IsNotAskedAndTheToastSaysWhy)
{
    const KeptCase &c = GetParam();
    const auto [folder, commit] = c.build(repo);
    open();
    const QString before = status();
    const FileChange target = c.fromStatus ? row(c.path) : untrackedAt(c.path);

    state->perform(c.action, target);
    if (c.atOnce) {
        EXPECT_EQ(toastMessages(toasts), QStringList{c.toast}) << "said before perform returned";
    }
    ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
    // A toast alone does not prove that no removal is still running; the disk is looked at only
    // after the work has ended.
    settleGitWork();

    EXPECT_EQ(toastMessages(toasts), QStringList{c.toast});
    EXPECT_EQ(toasts.toasts().first().type, ToastType::warning);
    EXPECT_FALSE(asked) << "a question whose only answer is a refusal was asked";
    EXPECT_FALSE(state->fileToDelete());
    EXPECT_FALSE(state->untrackedToDiscard());
    EXPECT_FALSE(state->fileToDiscard());
    // Finding the .git entry is not enough: a partial removal could leave it and lose objects, so
    // the commit that only this repository holds is looked up as well.
    EXPECT_TRUE(QFileInfo::exists(repo.filePath(folder + u"/.git"_s)));
    EXPECT_TRUE(Submodules::holdsCommit(repo, folder, commit)) << "the repository's own commit is gone";
    EXPECT_EQ(status(), before);
    // A folder row made by the test was never in the lists, so there is none to look for.
    if (c.fromStatus) {
        EXPECT_TRUE(ChangesPaneViewModel::firstIndexWithPath(model->unstagedFiles() + model->stagedFiles(), target.path))
            << "the row stays";
    }
}

// atOnce follows from where the .git entry lies: directly in the item for "folder/a/b/" and
// "inner", so perform() can tell at once; further down for "folder/" and "x", which takes a walk.
// The last row's toast says "file", since git lists "x" as a deleted file although a folder is
// there now.
INSTANTIATE_TEST_SUITE_P(
    Items, ChangesPaneKeptItemQuestion,
    testing::Values(
        KeptCase{"NestedRepositoryDeleted", nestedRepository, u"folder/a/b/"_s, true, StageRowAction::deleteFile, true,
                 keptText(u"Failed to delete folder: "_s, u"folder/a/b"_s, u"folder/a/b/.git"_s)},
        // The words its question's "Delete File" answer gave.
        KeptCase{"NestedRepositoryDiscarded", nestedRepository, u"folder/a/b/"_s, true, StageRowAction::discard, true,
                 keptText(u"Failed to delete folder: "_s, u"folder/a/b"_s, u"folder/a/b/.git"_s)},
        KeptCase{"SubmoduleDeleted", submoduleInPlace, u"inner"_s, true, StageRowAction::deleteFile, true,
                 keptText(u"Failed to delete folder: "_s, u"inner"_s, u"inner/.git"_s)},
        KeptCase{"FolderAboveARepositoryDeleted", nestedRepository, u"folder/"_s, false, StageRowAction::deleteFile,
                 false, keptText(u"Failed to delete folder: "_s, u"folder"_s, u"folder/a/b/.git"_s)},
        KeptCase{"FolderAboveARepositoryDiscarded", nestedRepository, u"folder/"_s, false, StageRowAction::discard,
                 false, keptText(u"Failed to delete folder: "_s, u"folder"_s, u"folder/a/b/.git"_s)},
        KeptCase{"DeletedFileWhoseNameARepositoryFolderTook", repositoryWhereAFileWas, u"x"_s, true,
                 StageRowAction::deleteFile, false,
                 keptText(u"Failed to delete file: "_s, u"x"_s, u"x/deep/.git"_s)}),
    [](const testing::TestParamInfo<KeptCase> &info) { return info.param.name; });

namespace {

// target and answer have to fit the action: discarding an untracked file sets untrackedToDiscard,
// answered by deleteUntracked, while deleting sets fileToDelete, answered by confirmDelete.
struct AskedCase
{
    const char *name;
    QString path;
    bool fromStatus;
    StageRowAction action;
    bool atOnce;
    // The target the question is about, and its answer's button.
    const std::optional<FileChange> &(ChangesPaneStageState::*target)() const;
    void (ChangesPaneStageState::*answer)();
};

void PrintTo(const AskedCase &row, std::ostream *os) { *os << row.name; }

class ChangesPanePlainItemQuestion : public ChangesPaneRemovalQuestion, public testing::WithParamInterface<AskedCase>
{
protected:
    ChangesPanePlainItemQuestion()
    {
        // The base constructor has run and committed this file, so the new text makes it a
        // modified row; the files below stay untracked.
        repo.write(u"top.txt"_s, "changed\n");
        repo.write(u"plain.txt"_s, "p\n");
        repo.write(u"plain/x/y.txt"_s, "y\n");
        // A file that only looks like a repository's entry.
        repo.write(u"plain/x/.gitkeep"_s, "");
    }
};

} // namespace

TEST_P(ChangesPanePlainItemQuestion, IsAskedAboutAndTheAnswerRemovesIt)
{
    const AskedCase &c = GetParam();
    open();
    const FileChange target = c.fromStatus ? row(c.path) : untrackedAt(c.path);

    state->perform(c.action, target);
    if (c.atOnce) {
        EXPECT_EQ(((*state).*c.target)(), target) << "asked before perform returned";
    }
    ASSERT_TRUE(serveEventsUntil([&] { return ((*state).*c.target)().has_value(); }));
    EXPECT_EQ(((*state).*c.target)(), target);
    EXPECT_TRUE(toasts.toasts().isEmpty());

    ((*state).*c.answer)();
    settleGitWork();
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(c.path)));
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Items, ChangesPanePlainItemQuestion,
    testing::Values(AskedCase{"UntrackedFileDiscarded", u"plain.txt"_s, true, StageRowAction::discard, true,
                              &ChangesPaneStageState::untrackedToDiscard, &ChangesPaneStageState::deleteUntracked},
                    AskedCase{"UntrackedFileDeleted", u"plain.txt"_s, true, StageRowAction::deleteFile, true,
                              &ChangesPaneStageState::fileToDelete, &ChangesPaneStageState::confirmDelete},
                    AskedCase{"ModifiedFileDeleted", u"top.txt"_s, true, StageRowAction::deleteFile, true,
                              &ChangesPaneStageState::fileToDelete, &ChangesPaneStageState::confirmDelete},
                    // Only a walk through it tells that it holds no repository.
                    AskedCase{"FolderWithoutARepositoryDeleted", u"plain/"_s, false, StageRowAction::deleteFile, false,
                              &ChangesPaneStageState::fileToDelete, &ChangesPaneStageState::confirmDelete}),
    [](const testing::TestParamInfo<AskedCase> &info) { return info.param.name; });

TEST_F(ChangesPaneRemovalQuestion, ALaterQuestionReplacesOneStillBeingChecked)
{
    repo.write(u"plain/x/y.txt"_s, "y\n");
    repo.write(u"plain.txt"_s, "p\n");
    open();
    // Keeps the check of "plain/" from ending until open(). The question about plain.txt needs no
    // such check and is set meanwhile; when the folder's check ends afterwards, its result has to
    // be dropped, or two questions would stand at once.
    HeldGitPool pool;
    state->perform(StageRowAction::deleteFile, untrackedAt(u"plain/"_s));
    state->perform(StageRowAction::discard, row(u"plain.txt"_s));
    pool.open();
    settleGitWork();
    EXPECT_FALSE(state->fileToDelete()) << "the earlier question came after the later one";
    ASSERT_TRUE(state->untrackedToDiscard());
    EXPECT_EQ(state->untrackedToDiscard()->path, u"plain.txt"_s);
}

TEST_F(ChangesPaneRemovalQuestion, ACheckThatEndsAfterThePaneClosedDoesNothing)
{
    Submodules::makeNested(repo, u"folder/a/b"_s);
    open();
    // Holds the check back so that the state is destroyed while it is still under way. The folder
    // does hold a repository, so a check that still reported would show as a toast; the model and
    // the toast manager are alive to take it.
    HeldGitPool pool;
    state->perform(StageRowAction::deleteFile, untrackedAt(u"folder/"_s));
    state.reset();
    pool.open();
    settleGitWork();
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(repo.filePath(u"folder/a/b/.git"_s)));
}
