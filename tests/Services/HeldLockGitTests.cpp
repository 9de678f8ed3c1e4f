/*
 * Runs git commands through NativeGitService in a temporary repository where a lock file is
 * already taken, and checks the GitServiceError that comes back. The HeldIndexLock fixture builds
 * the repository and takes index.lock as its last step. Each row of the table below supplies one
 * command and waits for its future itself, so that the error surfaces inside the try block of the
 * test. A separate test takes the lock of a branch instead, which leaves the index free and blocks
 * the commit at the ref.
 */
#include "Services/NativeGitService.h"

#include "Models/GitServiceError.h"
#include "Services/Preferences.h"
#include "Services/SubprocessExecutor.h"
#include "support/TempRepo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// An index.lock left behind by a git that was killed (or held by one still running) refuses every
// command that writes the index. The failure names the lock and says how to clear it, in a few
// words, whichever way git itself words it: six lines, "fatal: stash failed", or nothing.

namespace {

struct LockCase
{
    const char *name;
    // The git subcommand as the message spells it: the stage row expects "git add failed: "
    // followed by the advice.
    QString command;
    std::function<void(NativeGitService &, const RepoEntry &)> run;
};

// googletest prints a row through this when it reports a failure; without it the struct would show
// as raw bytes.
void PrintTo(const LockCase &row, std::ostream *os) { *os << row.name; }

class HeldIndexLock : public testing::TestWithParam<LockCase>
{
protected:
    void SetUp() override
    {
        repo.write(u"a.txt"_s, "one\n");
        repo.commitAll(u"base"_s);
        repo.branch(u"side"_s);
        repo.checkout(u"side"_s);
        repo.write(u"b.txt"_s, "side\n");
        repo.commitAll(u"side"_s);
        // main gets a commit of its own after side was cut, so merging side would be a real merge
        // and not a fast-forward.
        repo.checkout(u"main"_s);
        repo.write(u"c.txt"_s, "main\n");
        repo.commitAll(u"main"_s);
        repo.write(u"a.txt"_s, "changed\n");
        // The lock comes last, because the commits and checkouts above have to write the index
        // themselves.
        repo.write(u".git/index.lock"_s, {});
    }

    TempRepo repo;
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
};

TEST_P(HeldIndexLock, TheFailureNamesTheLockAndHowToClearIt)
{
    // Taken before the command runs and compared byte for byte afterwards: a refused command must
    // leave both the index and the lock as they were.
    const QByteArray index = repo.read(u".git/index"_s);
    try {
        GetParam().run(git, repo.entry());
        FAIL() << "the command ran despite the lock";
    } catch (const GitServiceError &error) {
        const QString lock = QDir::cleanPath(repo.filePath(u".git/index.lock"_s));
        EXPECT_EQ(error.errorDescription(),
                  u"git "_s + GetParam().command + u" failed: "_s + GitServiceError::heldLockAdvice(lock));
    }
    EXPECT_TRUE(QFile::exists(repo.filePath(u".git/index.lock"_s)));
    EXPECT_EQ(repo.read(u".git/index"_s), index);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HeldIndexLock,
    testing::Values(
        LockCase{"stage", u"add"_s,
                 [](NativeGitService &git, const RepoEntry &repo) { git.stage(repo, u"a.txt"_s).waitForFinished(); }},
        LockCase{"commit", u"commit"_s,
                 [](NativeGitService &git, const RepoEntry &repo) { git.commit(repo, u"m"_s).waitForFinished(); }},
        // git refuses before it reads the message from its input.
        LockCase{"commitOfALongMessage", u"commit"_s,
                 [](NativeGitService &git, const RepoEntry &repo) {
                     git.commit(repo, QString(1024 * 1024, u'x')).waitForFinished();
                 }},
        LockCase{"stash", u"stash"_s,
                 [](NativeGitService &git, const RepoEntry &repo) {
                     git.stashSave(repo, u"wip"_s, false).waitForFinished();
                 }},
        LockCase{"checkout", u"checkout"_s,
                 [](NativeGitService &git, const RepoEntry &repo) {
                     git.checkoutBranch(repo, u"side"_s).waitForFinished();
                 }},
        LockCase{"merge", u"merge"_s,
                 [](NativeGitService &git, const RepoEntry &repo) { git.merge(repo, u"side"_s).waitForFinished(); }},
        LockCase{"reset", u"reset"_s,
                 [](NativeGitService &git, const RepoEntry &repo) {
                     git.reset(repo, u"HEAD"_s, ResetMode::mixed).waitForFinished();
                 }}),
    [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

// Another lock git could not take is named the same way.
TEST(HeldLock, ABranchLockIsNamedToo)
{
    TempRepo repo;
    repo.write(u"a.txt"_s, "one\n");
    repo.commitAll(u"base"_s);
    // Only the ref of main is locked and index.lock is free, so the add below succeeds and git is
    // stopped when the commit has to move the branch.
    repo.write(u".git/refs/heads/main.lock"_s, {});
    NativeGitService git{std::make_shared<SubprocessExecutor>(Preferences::shared()), Preferences::shared()};
    repo.write(u"a.txt"_s, "two\n");
    repo.git({u"add"_s, u"a.txt"_s});
    try {
        git.commit(repo.entry(), u"m"_s).waitForFinished();
        FAIL() << "the commit ran despite the lock";
    } catch (const GitServiceError &error) {
        // Looks for the advice anywhere in the text, where the index cases compare the entire
        // message.
        EXPECT_TRUE(error.errorDescription().contains(
            GitServiceError::heldLockAdvice(QDir::cleanPath(repo.filePath(u".git/refs/heads/main.lock"_s)))))
            << error.errorDescription().toStdString();
    }
}

} // namespace
