/*
 * Covers two things the pane does to the working tree: adding a file to .gitignore and discarding
 * changes. Some fixtures use a fake git service, which counts status calls and can hold a call
 * until the test finishes or fails it, while the files touched are real ones in a temporary
 * folder. Others run real git from the first status to the restored content. Much of the work ends
 * after the call that began it, so the tests turn the event loop until a count, a status or
 * isDiscardingAll() shows that the step was reached.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "Services/WorkingTreeFiles.h"
#include "ViewModels/ToastManager.h"

#include "support/EventLoop.h"
#include "support/FakeGitService.h"
#include "support/HeldGitPool.h"
#include "support/ManualScheduler.h"
#include "support/TempRepo.h"
#include "support/ToastMessages.h"
#include "support/FileChangeSamples.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using FileChangeSamples::untrackedAt;

// check-ignore exits with 0 for an ignored path, and the path need not exist. An error also gives
// a non-zero code and so reads as not ignored. The -- keeps an odd name from being taken for an
// option.
bool isIgnored(const TempRepo &repo, const QString &path)
{
    return repo.gitResult({u"check-ignore"_s, u"-q"_s, u"--"_s, path}).exitCode == 0;
}

// lookAlike is a neighbouring name that must stay visible. It catches a pattern that is too wide:
// an unescaped *.c would ignore x.c as well.
struct IgnoreCase
{
    const char *name;
    QString path;
    QString lookAlike;
};

class ChangesPaneIgnore : public testing::TestWithParam<IgnoreCase>
{
};

// The service is fake but the repository is real, so git itself judges the .gitignore the model
// wrote. The row is gone from the list before the event loop turns; the status call is waited for
// afterwards.
TEST_P(ChangesPaneIgnore, IgnoresExactlyTheNamedFile)
{
    TempRepo repo;
    auto gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    ChangesPaneViewModel model(gitService, repo.entry());
    model.setUnstagedFiles({untrackedAt(GetParam().path), untrackedAt(GetParam().lookAlike)});
    model.ignoreFile(untrackedAt(GetParam().path));

    EXPECT_TRUE(isIgnored(repo, GetParam().path));
    EXPECT_FALSE(isIgnored(repo, GetParam().lookAlike));
    ASSERT_EQ(model.unstagedFiles().size(), 1);
    EXPECT_EQ(model.unstagedFiles()[0].path, GetParam().lookAlike);
    ASSERT_TRUE(serveEventsUntil([&] { return git.statusCallCount == 1; }));
}

// Unescaped, these names fail in different ways: [ab].txt matches a.txt but not itself, #notes is
// a comment, !keep negates a pattern, and the space ending "trail " is dropped, which would ignore
// trail instead.
INSTANTIATE_TEST_SUITE_P(Names, ChangesPaneIgnore,
                         testing::Values(IgnoreCase{"Plain", u"build.log"_s, u"build.lo"_s},
                                         IgnoreCase{"Star", u"*.c"_s, u"x.c"_s},
                                         IgnoreCase{"Bracket", u"[ab].txt"_s, u"a.txt"_s},
                                         IgnoreCase{"Hash", u"#notes"_s, u"notes"_s},
                                         IgnoreCase{"Bang", u"!keep"_s, u"keep"_s},
                                         IgnoreCase{"TrailingSpace", u"trail "_s, u"trail"_s},
                                         IgnoreCase{"Backslash", u"back\\slash"_s, u"backslash"_s},
                                         IgnoreCase{"Question", u"q?"_s, u"qa"_s},
                                         IgnoreCase{"InFolder", u"dir/a b.txt"_s, u"a b.txt"_s}),
                         [](const testing::TestParamInfo<IgnoreCase> &info) { return info.param.name; });

// The folder is a plain directory, not a repository, since these tests look only at the bytes of
// .gitignore and at how the model reacts.
class ChangesPaneIgnoreFile : public testing::Test
{
protected:
    ChangesPaneIgnoreFile()
    {
        repo.path = folder.path();
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo);
        model->setToastManager(&toasts);
        model->setUnstagedFiles({untrackedAt(u"new.txt"_s)});
    }

    // Opening with WriteOnly truncates the file, and the QFile closes on return, so the model
    // finds exactly these bytes.
    void writeGitignore(const QByteArray &bytes)
    {
        QFile file(folder.filePath(u".gitignore"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The marker keeps a file that is absent, or cannot be opened, apart from one that is empty.
    QByteArray gitignore() const
    {
        QFile file(folder.filePath(u".gitignore"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A refusal shows one toast, keeps the row and starts no refresh. The rounds of event
    // processing give a queued refresh the chance to run before the count is checked for zero.
    void expectRefused()
    {
        EXPECT_EQ(toastMessages(toasts), QStringList{u"Failed to update .gitignore"_s});
        EXPECT_EQ(model->unstagedFiles().size(), 1);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(git.statusCallCount, 0);
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<ChangesPaneViewModel> model;
};

// Four starting points: no file, a file ending in a line feed, one without it, and an empty one.
// "*.o" needs a line feed first, or the result would be the single pattern *.onew.txt, while the
// empty file must not gain a blank line. Ignoring the same name twice writes it twice.
TEST_F(ChangesPaneIgnoreFile, AppendsLinesAfterAFinalLineFeed)
{
    model->ignoreFile(untrackedAt(u"new.txt"_s));
    EXPECT_EQ(gitignore(), "new.txt\n");
    model->ignoreFile(untrackedAt(u"new.txt"_s));
    EXPECT_EQ(gitignore(), "new.txt\nnew.txt\n");

    writeGitignore("*.o");
    model->ignoreFile(untrackedAt(u"new.txt"_s));
    EXPECT_EQ(gitignore(), "*.o\nnew.txt\n");

    writeGitignore("");
    model->ignoreFile(untrackedAt(u"new.txt"_s));
    EXPECT_EQ(gitignore(), "new.txt\n");
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_TRUE(model->unstagedFiles().isEmpty());
}

// A line feed ends a pattern in .gitignore, so this name cannot be written as one line; the
// refusal comes before the file is created.
TEST_F(ChangesPaneIgnoreFile, RefusesANameWithALineBreak)
{
    model->ignoreFile(untrackedAt(u"two\nlines"_s));
    EXPECT_EQ(gitignore(), "<missing>");
    expectRefused();
}

TEST_F(ChangesPaneIgnoreFile, LeavesAGitignoreThatIsNotUtf8Unchanged)
{
    // The byte e9 followed by a line feed is not valid UTF-8, so decoding the file and writing it
    // back could not be relied on to keep it.
    writeGitignore("caf\xe9\n");
    model->ignoreFile(untrackedAt(u"new.txt"_s));
    EXPECT_EQ(gitignore(), "caf\xe9\n");
    expectRefused();
}

// The linked file lies outside the folder, so an append through the link would change something
// that does not belong to this repository.
TEST_F(ChangesPaneIgnoreFile, DoesNotWriteThroughALinkedGitignore)
{
    QTemporaryDir elsewhere;
    QFile target(elsewhere.filePath(u"shared-ignore"_s));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("x\n");
    target.close();
    ASSERT_TRUE(QFile::link(target.fileName(), folder.filePath(u".gitignore"_s)));
    model->ignoreFile(untrackedAt(u"new.txt"_s));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "x\n");
    expectRefused();
}

// Escaping depends on position: # is escaped at the start but not inside a#x!, and each of the two
// trailing spaces gets its own backslash. In a[1].txt only the opening bracket needs one, because
// without it no set begins. A carriage return gives no line at all.
TEST(GitignoreLine, EscapesPatternCharactersOnly)
{
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"src/main.c"_s), "src/main.c");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"a*b"_s), "a\\*b");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"a[1].txt"_s), "a\\[1].txt");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"#x"_s), "\\#x");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"a#x!"_s), "a#x!");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"two  "_s), "two\\ \\ ");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"caf\u00e9"_s), "caf\xc3\xa9");
    EXPECT_EQ(WorkingTreeFiles::gitignoreLine(u"a\rb"_s), std::nullopt);
}

// Discard-all against real git.
class ChangesPaneDiscardAllGit : public testing::Test
{
protected:
    ChangesPaneDiscardAllGit()
    {
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo.entry());
        model->setToastManager(&toasts);
    }

    // The refresh fills the lists that the discard works from. The flag has to be set as soon as
    // discardAll() returns, otherwise the wait would end at once and the tests would look at an
    // untouched tree.
    void discardAll()
    {
        QCoro::waitFor(model->refreshStatus());
        model->discardAll();
        ASSERT_TRUE(model->isDiscardingAll());
        ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
    }

    QString status() const { return repo.git({u"status"_s, u"--porcelain"_s, u"-uall"_s}); }

    TempRepo repo;
    std::shared_ptr<NativeGitService> gitService =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    NativeGitService &git = *gitService;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<ChangesPaneViewModel> model;
};

// A rename, an added-then-modified file and a modified one, each staged.
void stageTheHardCases(const TempRepo &repo)
{
    // After this, mm.txt has three versions: 1 in the commit, 2 in the index and 3 on disk. am.txt
    // has a in the index, b on disk and none in the commit, so discarding it means removing it.
    repo.write(u"mm.txt"_s, "1\n");
    repo.write(u"old.txt"_s, "moved\n");
    repo.commitAll(u"base"_s);
    repo.write(u"mm.txt"_s, "2\n");
    repo.git({u"add"_s, u"mm.txt"_s});
    repo.write(u"mm.txt"_s, "3\n");
    repo.write(u"am.txt"_s, "a\n");
    repo.git({u"add"_s, u"am.txt"_s});
    repo.write(u"am.txt"_s, "b\n");
    repo.git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
}

TEST_F(ChangesPaneDiscardAllGit, LeavesACleanTreeAfterStagedRenamesAndNewFiles)
{
    stageTheHardCases(repo);
    discardAll();
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(repo.read(u"old.txt"_s), "moved\n");
    // The content must come from the commit; a restore from the index without unstaging first
    // would leave 2.
    EXPECT_EQ(repo.read(u"mm.txt"_s), "1\n");
    EXPECT_TRUE(toasts.toasts().isEmpty());
    EXPECT_TRUE(model->unstagedFiles().isEmpty());
    EXPECT_TRUE(model->stagedFiles().isEmpty());
}

TEST_F(ChangesPaneDiscardAllGit, SparesNestedRepositoriesAndWhatLinksPointAt)
{
    stageTheHardCases(repo);
    repo.write(u"added.txt"_s, "new\n");
    repo.git({u"add"_s, u"added.txt"_s});
    repo.write(u"untracked.txt"_s, "u\n");
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkpath(u"data"_s));
    QFile kept(outside.filePath(u"data/kept.txt"_s));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept\n");
    kept.close();
    // The link leads to a folder with a file in it, so a removal that followed links would delete
    // kept.txt outside the repository.
    ASSERT_TRUE(QFile::link(outside.filePath(u"data"_s), repo.filePath(u"link"_s)));
    ASSERT_TRUE(QDir(repo.path()).mkpath(u"nested"_s));
    ASSERT_EQ(TempRepo::runGit({u"init"_s, u"-q"_s}, repo.filePath(u"nested"_s)).exitCode, 0);

    discardAll();
    // Even with -uall git reports a nested repository as one folder entry. The discard leaves it
    // in place, and it is the one failure the toast counts.
    EXPECT_EQ(status(), u"?? nested/\n"_s);
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(u"data/kept.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(repo.filePath(u"nested/.git"_s)));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Failed to discard 1 file(s)"_s});
}

// Status gives both a deleted a and an untracked a/b. The folder has to go before the file can
// return, because one path cannot be both.
TEST_F(ChangesPaneDiscardAllGit, BringsBackADeletedFileWhoseNameAnUntrackedFolderTook)
{
    repo.write(u"a"_s, "tracked\n");
    repo.commitAll(u"base"_s);
    QFile::remove(repo.filePath(u"a"_s));
    repo.write(u"a/b"_s, "untracked\n");
    discardAll();
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(repo.read(u"a"_s), "tracked\n");
    EXPECT_TRUE(toasts.toasts().isEmpty());
}

TEST_F(ChangesPaneDiscardAllGit, TheTreeShowsADeletedFileBesideTheUntrackedFolderOfItsName)
{
    repo.write(u"a"_s, "tracked\n");
    repo.commitAll(u"base"_s);
    QFile::remove(repo.filePath(u"a"_s));
    repo.write(u"a/b"_s, "untracked\n");
    QCoro::waitFor(model->refreshStatus());
    const QList<FileTreeNode> &tree = model->unstagedTree();
    ASSERT_EQ(tree.size(), 2);
    EXPECT_TRUE(tree[0].isFolder());
    EXPECT_EQ(tree[0].name, u"a"_s);
    ASSERT_EQ(tree[0].children.size(), 1);
    ASSERT_TRUE(tree[0].children[0].file);
    EXPECT_EQ(tree[0].children[0].file->path, u"a/b"_s);
    ASSERT_TRUE(tree[1].file);
    EXPECT_EQ(tree[1].file->path, u"a"_s);

    // Each is discarded on its own: the untracked file first, then the deleted one comes back.
    // Polled without the index lock, which the discard itself may be holding.
    const auto quietStatus = [&] {
        return repo.git({u"--no-optional-locks"_s, u"status"_s, u"--porcelain"_s, u"-uall"_s});
    };
    // Copies, so that the second discard does not depend on the tree staying as it was while the
    // first one runs.
    const FileChange untracked = *tree[0].children[0].file;
    const FileChange deleted = *tree[1].file;
    model->discardFile(untracked);
    // This output means that a/b is gone and a is still missing. Waiting for it fixes the order,
    // since a cannot be restored while a folder holds its name.
    ASSERT_TRUE(serveEventsUntil([&] { return quietStatus() == u" D a\n"_s; }));
    model->discardFile(deleted);
    ASSERT_TRUE(serveEventsUntil([&] { return quietStatus().isEmpty(); }));
    EXPECT_EQ(repo.read(u"a"_s), "tracked\n");
}

// Discard-all with the calls held.
class ChangesPaneDiscardAll : public testing::Test
{
protected:
    // The git calls go to the fake, but the folder exists on disk, so the removal of untracked
    // files can be checked for real.
    ChangesPaneDiscardAll()
    {
        repo.path = folder.path();
        model = std::make_unique<ChangesPaneViewModel>(gitService, repo);
        model->setToastManager(&toasts);
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeGitService> gitService = std::make_shared<FakeGitService>();
    FakeGitService &git = *gitService;
    RepoEntry repo;
    ManualScheduler scheduler;
    ToastManager toasts{scheduler};
    std::unique_ptr<ChangesPaneViewModel> model;
};

// The id is separate from the path because one file can be listed both staged and unstaged, as
// "staged:a" and "a" below.
FileChange modifiedAt(const QString &id, const QString &path)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.status = FileStatusKind::tracked(TrackedStatus::modified, TrackedStatus::unmodified);
    file.displayStatus = TrackedStatus::modified;
    return file;
}

// A path as git's status gives it, with its index and working-tree letters.
FileChange trackedAt(const QString &path, TrackedStatus index, TrackedStatus worktree)
{
    FileChange file;
    file.id = path;
    file.path = path;
    file.status = FileStatusKind::tracked(index, worktree);
    // The index letter wins when there is one; a file changed only on disk shows its working-tree
    // letter.
    file.displayStatus = index != TrackedStatus::unmodified ? index : worktree;
    return file;
}

TEST_F(ChangesPaneDiscardAll, RunsOnceAtATimeAndCountsDistinctFailedPaths)
{
    // What is discarded is what git has when the discard's turn comes.
    git.fileChanges = {trackedAt(u"a"_s, TrackedStatus::modified, TrackedStatus::modified),
                       trackedAt(u"b"_s, TrackedStatus::modified, TrackedStatus::unmodified),
                       trackedAt(u"hidden"_s, TrackedStatus::unmodified, TrackedStatus::modified)};
    model->setUnstagedFiles({modifiedAt(u"a"_s, u"a"_s), modifiedAt(u"hidden"_s, u"hidden"_s)});
    model->setStagedFiles({modifiedAt(u"staged:a"_s, u"a"_s), modifiedAt(u"staged:b"_s, u"b"_s)});
    // The search text matches none of the paths, which shows that the discard works from the full
    // lists and not from the filtered view.
    model->setSearchActive(true);
    model->setSearchText(u"zzz"_s);
    model->setSelectedFiles({model->unstagedFiles()[0]});
    git.hold(u"unstageFiles"_s);
    git.hold(u"discardChanges"_s);

    model->discardAll();
    // The second call must do nothing while the first runs: just one unstage call is held below.
    model->discardAll();
    EXPECT_TRUE(model->isDiscardingAll());
    EXPECT_TRUE(model->selectedFiles().isEmpty());
    ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"unstageFiles"_s) == 1; }));
    // Only the listed files leave the index.
    EXPECT_EQ(git.heldCall(u"unstageFiles"_s, 0).arguments.value(1), u"a,b"_s);
    // A failed unstage does not end the discard; the restores still follow, and a and b already
    // count as failed.
    git.fail(u"unstageFiles"_s, 0, GitServiceError::commandFailed(u"reset"_s, u"locked"_s));
    // The lists as they were, the filter notwithstanding: a, hidden, then a and b again.
    QStringList restored;
    // Waiting for exactly i + 1 held calls also checks that restores run one after another: if all
    // four were issued together, the count would pass 1 and the first wait would fail. Failing the
    // last one makes b fail a second time, yet the toast says 2, for the distinct paths a and b.
    for (qsizetype i = 0; i < 4; ++i) {
        ASSERT_TRUE(serveEventsUntil([&] { return git.heldCount(u"discardChanges"_s) == i + 1; }));
        restored.append(git.heldCall(u"discardChanges"_s, i).arguments.value(1));
        if (i == 3)
            git.fail(u"discardChanges"_s, i, GitServiceError::commandFailed(u"restore"_s, u"no"_s));
        else
            git.finish(u"discardChanges"_s, i);
    }
    EXPECT_EQ(restored, (QStringList{u"a"_s, u"hidden"_s, u"a"_s, u"b"_s}));
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Failed to discard 2 file(s)"_s});
}

// Holding the unstage calls makes them countable, and a call made by mistake would stay
// unanswered. The file is deleted from disk although the git service is fake, so its removal does
// not depend on a git command.
TEST_F(ChangesPaneDiscardAll, NothingStagedNeedsNoUnstage)
{
    QFile file(folder.filePath(u"u.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    git.fileChanges = {untrackedAt(u"u.txt"_s)};
    model->setUnstagedFiles(git.fileChanges);
    git.hold(u"unstageAll"_s);
    git.hold(u"unstageFiles"_s);
    model->discardAll();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
    EXPECT_EQ(git.heldCount(u"unstageAll"_s), 0);
    EXPECT_EQ(git.heldCount(u"unstageFiles"_s), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"u.txt"_s)));
    EXPECT_TRUE(toasts.toasts().isEmpty());
}


// The three names cover a file at the top, one in a folder and one with a line feed, which would
// break if paths were passed on as lines.
TEST_F(ChangesPaneDiscardAll, RemovesUntrackedFilesWhileTheWindowGoesOnAnswering)
{
    const QStringList names{u"u1.txt"_s, u"folder/u2.txt"_s, u"two\nlines.txt"_s};
    QList<FileChange> files;
    for (const QString &name : names) {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(name)).path()));
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        files.append(untrackedAt(name));
    }
    // Listed but never created, so its removal is the single failure in the final toast.
    files.append(untrackedAt(u"gone-already.txt"_s));
    // The discard reads status again when its turn comes, so the fake has to report the same files
    // as the pane's lists.
    git.fileChanges = files;
    model->setUnstagedFiles(files);

    // Taken before the discard starts, so no removal can run until open() and the checks in
    // between see every file still there.
    HeldGitPool pool;
    model->discardAll();
    // The removal waits for a worker; the event loop keeps turning meanwhile.
    bool served = false;
    // A zero timer fires only when the event loop turns, so served stays false if discardAll()
    // blocks the thread.
    QTimer::singleShot(0, model.get(), [&served] { served = true; });
    ASSERT_TRUE(serveEventsUntil([&] { return served; }));
    EXPECT_TRUE(model->isDiscardingAll());
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();

    pool.open();
    ASSERT_TRUE(serveEventsUntil([&] { return !model->isDiscardingAll(); }));
    for (const QString &name : names)
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    // Only listed files are removed; the folder stays even though its one file is gone.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(u"folder"_s)));
    EXPECT_EQ(toastMessages(toasts), QStringList{u"Failed to discard 1 file(s)"_s});
}

} // namespace
