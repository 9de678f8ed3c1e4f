/*
 * Checks that the changes pane never deletes or discards away a folder that holds a git repository
 * of its own, whether nested or a submodule, while plain untracked files still go. A case first
 * builds its repository, then open() creates the model and reads the status, an action runs on one
 * row, and the test waits for it to end before it looks at the toast, the disk and git's status.
 * Building must come before open(), since rows are looked up in the lists read there. The
 * fixture's repository, toasts and model are shared by the parameterized fixtures derived from it.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"
#include "support/Submodules.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using FileChangeSamples::untrackedAt;

// The changes pane over real git, in a repository with one commit.
class ChangesPaneSubmodules : public testing::Test
{
protected:
    // The commit gives the repository a HEAD and a tracked file, top.txt, which the Discard All
    // test later edits to see it restored.
    ChangesPaneSubmodules()
    {
        repo.write(u"top.txt"_s, "top\n");
        repo.commitAll(u"top"_s);
    }

    void open()
    {
        // The toast manager is attached before any action runs, because waitForToast() and the
        // final checks read the outcome from it.
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
        model->setToastManager(&toasts);
        QCoro::waitFor(model->refreshStatus());
    }

    // The row git's status gives for the path, in either list.
    FileChange row(const QString &path) const
    {
        // Unstaged rows come first, so a path present in both lists gives its unstaged row.
        for (const FileChange &file : model->unstagedFiles() + model->stagedFiles())
            if (file.path == path)
                return file;
        // A function that returns a value cannot use ASSERT, so the failure is recorded and a
        // made-up row lets the test run on to its end.
        ADD_FAILURE() << "no row for " << path.toStdString();
        return untrackedAt(path);
    }

    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s, u"-uall"_s}); }

    // Until the operation has said something and its refresh, if any, has ended.
    void waitForToast()
    {
        // Only for actions that end in a toast: where success is silent this would wait in vain,
        // and settleGitWork() is called directly instead.
        ASSERT_TRUE(serveEventsUntil([&] { return !toasts.toasts().isEmpty(); }));
        settleGitWork();
    }

    TempRepo repo;
    std::shared_ptr<NativeGitService> gitService = std::make_shared<NativeGitService>(
        std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    // Declared last and so destroyed first, while the toast manager it was given a pointer to
    // still exists.
    std::unique_ptr<ChangesPaneViewModel> model;
};

enum class Action { deleteFile, discard };

// One attempt to remove a folder that must survive, with the exact toast expected for it.
struct KeptCase
{
    const char *name;
    // Builds what is asked about; gives the repository's folder and the commit only it holds.
    std::function<std::pair<QString, QString>(const TempRepo &, const TempRepo &)> build;
    // The row acted on: from git's status, or (for a folder above the repository) made here.
    QString path;
    // False for "folder/": git's status names the nested repository "folder/a/b/" and not the
    // folders above it, so row() would find nothing.
    bool fromStatus;
    Action action;
    QString toast;
};

void PrintTo(const KeptCase &row, std::ostream *os) { *os << row.name; }

class ChangesPaneKeepsRepositories : public ChangesPaneSubmodules, public testing::WithParamInterface<KeptCase>
{
protected:
    // A second repository to clone from. It is made for each case, though only cloned() uses it.
    TempRepo source;
};

std::pair<QString, QString> inPlace(const TempRepo &repo, const TempRepo &)
{
    return {u"inner"_s, Submodules::addInPlace(repo, u"inner"_s)};
}

// The folder comes back without the trailing slash that the row's path has, as the test appends
// "/.git" to it.
std::pair<QString, QString> nested(const TempRepo &repo, const TempRepo &)
{
    return {u"folder/a/b"_s, Submodules::makeNested(repo, u"folder/a/b"_s)};
}

std::pair<QString, QString> cloned(const TempRepo &repo, const TempRepo &source)
{
    // The submodule must exist before the edit, which then sits in its working tree without being
    // committed anywhere.
    const QString commit = Submodules::addCloned(repo, source, u"sub"_s);
    // Uncommitted work that only the submodule's folder holds.
    repo.write(u"sub/source.txt"_s, "edited\n");
    return {u"sub"_s, commit};
}

} // namespace

TEST_P(ChangesPaneKeepsRepositories, NothingIsRemovedAndTheToastSaysWhy)
{
    const KeptCase &c = GetParam();
    const auto [folder, commit] = c.build(repo, source);
    // The case is built by now, so this first status read already lists its row.
    open();
    const QString before = status();
    const FileChange target = c.fromStatus ? row(c.path) : untrackedAt(c.path);

    if (c.action == Action::deleteFile)
        model->deleteFile(target);
    else
        model->discardFile(target);
    waitForToast();

    // Comparing whole lists also fails on a second toast, not just on a wrong text.
    EXPECT_EQ(toastMessages(toasts), QStringList{c.toast});
    // exists() accepts both forms of .git: a folder, or the small file a submodule uses to point
    // into its parent's .git/modules.
    EXPECT_TRUE(QFileInfo::exists(repo.filePath(folder + u"/.git"_s)));
    EXPECT_TRUE(Submodules::holdsCommit(repo, folder, commit)) << "the repository's own commit is gone";
    // An unchanged status shows that the refusal came before anything was removed or staged.
    EXPECT_EQ(status(), before);
}

// The toast names the folder without its trailing slash and gives the path of the .git that was
// found. For the row "folder/" that is folder/a/b/.git, so the search has to go down more than one
// level.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ChangesPaneKeepsRepositories,
    testing::Values(
        KeptCase{"SubmoduleAddedInPlace", inPlace, u"inner"_s, true, Action::deleteFile,
                 u"Failed to delete folder: “inner” holds a Git repository of its own (inner/.git) and is kept: "
                 u"deleting it could lose that repository's commits and uncommitted work"_s},
        KeptCase{"NestedRepositoryRow", nested, u"folder/a/b/"_s, true, Action::deleteFile,
                 u"Failed to delete folder: “folder/a/b” holds a Git repository of its own (folder/a/b/.git) and is "
                 u"kept: deleting it could lose that repository's commits and uncommitted work"_s},
        KeptCase{"FolderTwoLevelsAboveARepository", nested, u"folder/"_s, false, Action::deleteFile,
                 u"Failed to delete folder: “folder” holds a Git repository of its own (folder/a/b/.git) and is "
                 u"kept: deleting it could lose that repository's commits and uncommitted work"_s},
        KeptCase{"NestedRepositoryDiscarded", nested, u"folder/a/b/"_s, true, Action::discard,
                 u"Discard failed: “folder/a/b” holds a Git repository of its own (folder/a/b/.git) and is "
                 u"kept: deleting it could lose that repository's commits and uncommitted work"_s},
        KeptCase{"SubmoduleUnderGitModules", cloned, u"sub"_s, true, Action::deleteFile,
                 u"Failed to delete folder: “sub” holds a Git repository of its own (sub/.git) and is kept: "
                 u"deleting it could lose that repository's commits and uncommitted work"_s}),
    [](const testing::TestParamInfo<KeptCase> &info) { return info.param.name; });

TEST_F(ChangesPaneSubmodules, AClonedSubmoduleKeepsItsHistoryAndItsUncommittedWork)
{
    // The plain fixture has no source repository, so the test makes its own.
    TempRepo source;
    const QString commit = Submodules::addCloned(repo, source, u"sub"_s);
    repo.write(u"sub/source.txt"_s, "edited\n");
    open();
    model->deleteFile(row(u"sub"_s));
    waitForToast();
    // A cloned submodule's history lives under the parent's .git/modules, so it is checked apart
    // from the working folder, as is the uncommitted edit.
    EXPECT_TRUE(QFileInfo(repo.filePath(u".git/modules/sub"_s)).isDir());
    EXPECT_TRUE(Submodules::holdsCommit(repo, u"sub"_s, commit));
    EXPECT_EQ(repo.read(u"sub/source.txt"_s), "edited\n");
}

TEST_F(ChangesPaneSubmodules, PlainUntrackedFilesAndFoldersAreStillDeleted)
{
    repo.write(u"plain.txt"_s, "p\n");
    repo.write(u"plain/x/y.txt"_s, "y\n");
    open();
    // Both deletions are started before either is waited for, so they must not get in each other's
    // way.
    model->deleteFile(untrackedAt(u"plain.txt"_s));
    model->deleteFile(untrackedAt(u"plain/"_s));
    settleGitWork();
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"plain.txt"_s)));
    EXPECT_FALSE(QFileInfo::exists(repo.filePath(u"plain"_s)));
    // Empty output means both untracked entries are gone and the tracked top.txt was not touched.
    EXPECT_EQ(status(), QString());
    // Success is silent, which is why this test cannot use waitForToast().
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

namespace {

struct DiscardCase
{
    const char *name;
    // Leaves the submodule "sub" changed as the case says.
    std::function<void(const TempRepo &, const TempRepo &)> change;
};

void PrintTo(const DiscardCase &row, std::ostream *os) { *os << row.name; }

class ChangesPaneSubmoduleDiscard : public ChangesPaneSubmodules, public testing::WithParamInterface<DiscardCase>
{
protected:
    TempRepo source;
};

// Shared by both tests below: a single discard shows it as it is, Discard All puts its count of
// failures in front.
const QString submoduleSaid = u"Nothing was discarded in “sub”: it is a submodule, and a submodule's changes are "
                              u"discarded inside it. Open it as a repository of its own to discard them."_s;

} // namespace

TEST_P(ChangesPaneSubmoduleDiscard, SaysThatNothingWasDiscardedAndChangesNothing)
{
    GetParam().change(repo, source);
    open();
    const QString before = status();
    const QString head = repo.git({u"-C"_s, u"sub"_s, u"rev-parse"_s, u"HEAD"_s});
    const QByteArray content = repo.read(u"sub/source.txt"_s);
    // A precondition for both cases. In this format a moved HEAD and an edited file inside the
    // submodule look the same: modified on disk, not staged.
    ASSERT_EQ(before, u" M sub\n"_s);

    model->discardFile(row(u"sub"_s));
    waitForToast();

    EXPECT_EQ(toastMessages(toasts), QStringList{submoduleSaid});
    EXPECT_EQ(status(), before);
    // The status line alone would not notice a different commit checked out in the submodule, so
    // HEAD and the file's content are compared too.
    EXPECT_EQ(repo.git({u"-C"_s, u"sub"_s, u"rev-parse"_s, u"HEAD"_s}), head);
    EXPECT_EQ(repo.read(u"sub/source.txt"_s), content);
    ASSERT_EQ(model->unstagedFiles().size(), 1) << "the row stays";
}

TEST_P(ChangesPaneSubmoduleDiscard, DiscardAllRestoresTheRestAndNamesTheSubmodule)
{
    GetParam().change(repo, source);
    repo.write(u"top.txt"_s, "changed\n");
    open();
    model->discardAll();
    // Waits for the flag and not the toast, so the whole batch has ended before the files are
    // read.
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));

    EXPECT_EQ(status(), u" M sub\n"_s);
    EXPECT_EQ(repo.read(u"top.txt"_s), "top\n");
    // The count is 1 because top.txt was restored and only the submodule was left.
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Failed to discard 1 file(s): "_s + submoduleSaid});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangesPaneSubmoduleDiscard,
    testing::Values(DiscardCase{"NewCommitCheckedOut",
                                [](const TempRepo &repo, const TempRepo &source) {
                                    // The clone is left at a commit the parent has not recorded,
                                    // and that alone makes "sub" show as modified.
                                    Submodules::addCloned(repo, source, u"sub"_s);
                                }},
                    DiscardCase{"DirtyContent",
                                [](const TempRepo &repo, const TempRepo &source) {
                                    Submodules::addCloned(repo, source, u"sub"_s);
                                    // Recording the commit in the parent removes the difference of
                                    // the first case, so the edit below is the only change left.
                                    repo.git({u"commit"_s, u"-q"_s, u"-am"_s, u"record the new commit"_s});
                                    repo.write(u"sub/source.txt"_s, "edited\n");
                                }}),
    [](const testing::TestParamInfo<DiscardCase> &info) { return info.param.name; });
