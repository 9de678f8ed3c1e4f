/*
 * Puts real git repositories in front of the changes pane's model and checks how it splits a
 * status into staged and unstaged rows, and what unstaging a rename does to the index. The first
 * test piles several kinds of change into one repository, reads it with refreshStatus() and
 * compares both lists, the conflict and the line counts. The second unstages through the model in
 * one repository, runs git reset in another built the same way, and compares the two statuses.
 * Each repository must be fully prepared before refreshStatus(), because the rows come from that
 * read.
 */
#include "ViewModels/ChangesPaneViewModel.h"

#include "Services/NativeGitService.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"

#include "support/EventLoop.h"
#include "support/StatusPrinters.h"
#include "support/TempRepo.h"
#include "support/WaitForResult.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the row expected for one side of a file. The letter goes in the first status slot with
// the second unmodified, for staged and unstaged rows alike, so a file changed on both sides is
// expected as two independent rows.
FileChange side(const QString &id, const QString &path, TrackedStatus letter,
                std::optional<QString> originalPath = std::nullopt)
{
    FileChange file;
    file.id = id;
    file.path = path;
    file.originalPath = originalPath;
    file.status = FileStatusKind::tracked(letter, TrackedStatus::unmodified);
    file.displayStatus = letter;
    return file;
}

// A merge stopped on a conflict, with more changes made on top of it.
void makeEveryKindOfChange(const TempRepo &repo)
{
    repo.write(u"p"_s, "1\n");
    repo.write(u"old"_s, "moved\n");
    repo.write(u"c"_s, "base\n");
    repo.write(u".gitignore"_s, "i\n");
    repo.commitAll(u"base"_s);
    // The first branch's name depends on git's configuration, so it is read here instead of
    // assumed.
    const QString start = repo.git({u"branch"_s, u"--show-current"_s}).trimmed();
    repo.branch(u"other"_s);
    repo.checkout(u"other"_s);
    repo.write(u"c"_s, "theirs\n");
    repo.commitAll(u"theirs"_s);
    repo.checkout(start);
    repo.write(u"c"_s, "ours\n");
    repo.commitAll(u"ours"_s);
    // The merge has to stop: both branches rewrote the only line of "c". ASSERT_NE returns from
    // this helper alone, so the caller must check for a fatal failure itself.
    ASSERT_NE(repo.gitResult({u"merge"_s, u"other"_s}).exitCode, 0);

    // "p" ends with three versions, 1 in the commit, 2 in the index and 3 on disk, so it belongs
    // in both lists.
    repo.write(u"p"_s, "2\n");
    repo.git({u"add"_s, u"p"_s});
    repo.write(u"p"_s, "3\n");
    // "n" is new in the index and then edited on disk: added on the staged side, modified on the
    // unstaged side.
    repo.write(u"n"_s, "a\n");
    repo.git({u"add"_s, u"n"_s});
    repo.write(u"n"_s, "b\n");
    repo.git({u"mv"_s, u"old"_s, u"new"_s});
    repo.write(u"u"_s, "untracked\n");
    repo.write(u"i"_s, "ignored\n");
}

TEST(ChangesPaneStatusGit, SplitsARealStatus)
{
    TempRepo repo;
    makeEveryKindOfChange(repo);
    if (testing::Test::HasFatalFailure())
        return;
    auto git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    // Read straight from the service, to compare the model's conflict row with the row git's
    // status gave.
    const QList<FileChange> status = waitForResult(git->status(repo.entry())).files;
    ChangesPaneViewModel model(git, repo.entry());
    QCoro::waitFor(model.refreshStatus());

    EXPECT_EQ(model.stagedFiles(), (QList<FileChange>{
                                       side(u"staged:n"_s, u"n"_s, TrackedStatus::added),
                                       side(u"staged:new"_s, u"new"_s, TrackedStatus::renamed, u"old"_s),
                                       side(u"staged:p"_s, u"p"_s, TrackedStatus::modified),
                                   }));
    // The four are "n", "p", "c" and "u"; "i" matches .gitignore and must not be listed. ASSERT
    // stops here on another size, before the indexing below.
    ASSERT_EQ(model.unstagedFiles().size(), 4);
    // git lists conflicts after the other tracked paths.
    EXPECT_EQ(model.unstagedFiles()[0], side(u"n"_s, u"n"_s, TrackedStatus::modified));
    EXPECT_EQ(model.unstagedFiles()[1], side(u"p"_s, u"p"_s, TrackedStatus::modified));
    const FileChange &conflict = model.unstagedFiles()[2];
    EXPECT_EQ(conflict.path, u"c"_s);
    EXPECT_EQ(conflict.status, FileStatusKind::unmerged(ConflictType::bothModified));
    EXPECT_TRUE(conflict.oursHash.has_value());
    EXPECT_TRUE(conflict.theirsHash.has_value());
    // Conflicts and untracked files go over unchanged.
    EXPECT_TRUE(status.contains(conflict));
    EXPECT_EQ(model.unstagedFiles()[3].path, u"u"_s);
    EXPECT_EQ(model.unstagedFiles()[3].status, FileStatusKind::untracked());

    EXPECT_EQ(model.repoState(), RepositoryState::merging);
    ASSERT_TRUE(model.firstConflict().has_value());
    EXPECT_EQ(model.firstConflict()->oursHash, conflict.oursHash);
    // "n" adds a line, "p" changes one; the pure rename adds none.
    EXPECT_EQ(model.stagedAdditions(), 2);
    // The one deletion is the line "1" that "2" replaced in the index; the "3" on disk does not
    // count as staged.
    EXPECT_EQ(model.stagedDeletions(), 1);
}

} // namespace

namespace {

// A staged rename beside a staged edit, in two repositories made alike.
void stageARename(const TempRepo &repo)
{
    repo.write(u"oldname.txt"_s, "moved\n");
    repo.write(u"kept.txt"_s, "1\n");
    repo.commitAll(u"base"_s);
    repo.git({u"mv"_s, u"oldname.txt"_s, u"newname.txt"_s});
    repo.write(u"kept.txt"_s, "2\n");
    repo.git({u"add"_s, u"kept.txt"_s});
}

struct RenameUnstageCase
{
    const char *name;
    bool selected; // Unstage Selected, else the row's own button
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const RenameUnstageCase &row, std::ostream *os)
{
    *os << row.name;
}

class ChangesPaneRenameUnstage : public testing::TestWithParam<RenameUnstageCase>
{
};

} // namespace

// Unstaging the row leaves both paths as "git reset -- old new" does: no half of the rename
// stays staged.
TEST_P(ChangesPaneRenameUnstage, PutsBothPathsBack)
{
    TempRepo repo;
    stageARename(repo);
    TempRepo twin;
    stageARename(twin);
    auto git =
        std::make_shared<NativeGitService>(std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared());
    ChangesPaneViewModel model(git, repo.entry());
    QCoro::waitFor(model.refreshStatus());
    const auto rename = std::find_if(model.stagedFiles().cbegin(), model.stagedFiles().cend(),
                                     [](const FileChange &file) { return file.path == u"newname.txt"_s; });
    ASSERT_NE(rename, model.stagedFiles().cend());
    ASSERT_EQ(rename->originalPath, u"oldname.txt"_s);
    // Copied out, so the action does not depend on an iterator into a list that a refresh may
    // replace.
    const FileChange row = *rename;

    if (GetParam().selected)
        model.unstageSelected({row});
    else
        model.unstageFile(row);
    // Unstaging finishes on the event loop. Reading the status before the row stops waiting could
    // still see the old index.
    ASSERT_TRUE(serveEventsUntil([&] { return !model.isWaiting(u"newname.txt"_s, true); }));
    twin.git({u"reset"_s, u"-q"_s, u"--"_s, u"oldname.txt"_s, u"newname.txt"_s});

    const QStringList status{u"status"_s, u"--porcelain=v1"_s, u"-uall"_s};
    EXPECT_EQ(repo.git(status), twin.git(status));
    // The literal keeps two equally wrong repositories from passing. Had only the new name been
    // unstaged, the old one would show as "D " in the index column instead of " D".
    EXPECT_EQ(repo.git(status), u"M  kept.txt\n D oldname.txt\n?? newname.txt\n"_s);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ChangesPaneRenameUnstage,
                         testing::Values(RenameUnstageCase{"rowButton", false},
                                         RenameUnstageCase{"unstageSelected", true}),
                         [](const testing::TestParamInfo<RenameUnstageCase> &info) { return info.param.name; });
